#pragma once
// Shared checks of the PDF tests: the document's own structure, and the outside tools' view of a saved file.

#include "documents/pdf.h"
#include "testtools.h"

#include <string>
#include <string_view>
#include <vector>

namespace vermalto::testing {

// A writer whose creation date is fixed, so documents can be compared byte for byte.
inline PdfClock FixedClock() {
    return [] { return PdfTimestamp{2024, 3, 9, 14, 5, 7}; };
}

// The document's lines; every line ends in a carriage return (the stream keyword in CR LF).
std::vector<std::string> Lines(std::string_view doc);
// The content stream of page 1, 2, ...: the bytes between "stream" CR LF and "endstream".
std::string PageContent(const std::string& doc, int page);
// Every cross-reference offset points at its object, startxref at the table, and every stream's length object
// holds the stream's byte count.
void ExpectConsistentStructure(const std::string& doc);

// Saves the document, expects qpdf --check to pass, and returns the path.
std::string SaveChecked(clsPDF& pdf, const TempDir& dir, const std::string& name);
// pdftotext's text of the file (layout kept), pages separated by form feeds.
std::string PdfText(const std::string& path);
// Page 1 rendered by pdftoppm at the given resolution.
Ppm RenderPage(const std::string& path, int dpi);

}  // namespace vermalto::testing
