/*
 * Helpers for the PDF tests that read a document's raw bytes and run outside tools on a saved
 * file. Lines and PageContent cut the raw text apart. ExpectConsistentStructure uses Lines to walk
 * the cross-reference table found through the last startxref, then checks every stream whose
 * length is an indirect object. SaveChecked, PdfText and RenderPage each call RunTool with one
 * command line and count a nonzero exit or any stderr output as a test failure. RenderPage reads
 * the image pdftoppm wrote back through ReadBytes and ParsePpm.
 */
#include "pdfsupport.h"

#include <gtest/gtest.h>

#include <regex>

namespace vermalto::testing {

std::vector<std::string> Lines(std::string_view doc) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < doc.size()) {
        // Lines split on CR only, and an LF right after a CR is swallowed, so "a\r\nb\r" gives "a"
        // and "b". A lone LF stays inside its line, and trailing text without a CR still becomes
        // the last line.
        std::size_t end = doc.find('\r', pos);
        if (end == std::string_view::npos) end = doc.size();
        lines.emplace_back(doc.substr(pos, end - pos));
        pos = end + 1;
        if (pos < doc.size() && doc[pos] == '\n') ++pos;
    }
    return lines;
}

std::string PageContent(const std::string& doc, int page) {
    std::size_t pos = 0;
    // Pages count from 1, and each pass skips past one "stream" CR LF keyword. A page of 0 or less
    // leaves pos at 0, and too few streams give an empty string.
    for (int i = 0; i < page; ++i) {
        pos = doc.find("stream\r\n", pos);
        if (pos == std::string::npos) return {};
        pos += 8;
    }
    // If no "endstream" follows, end is npos and substr clamps to the rest of the document.
    const std::size_t end = doc.find("endstream", pos);
    return doc.substr(pos, end - pos);
}

void ExpectConsistentStructure(const std::string& doc) {
    const std::size_t startxrefAt = doc.rfind("startxref\r");
    ASSERT_NE(startxrefAt, std::string::npos);
    // 10 is the length of "startxref\r". stoul reads the digits after it and stops at the next CR.
    const std::size_t xrefAt = std::stoul(doc.substr(startxrefAt + 10));
    ASSERT_EQ(doc.compare(xrefAt, 5, "xref\r"), 0);
    const std::vector<std::string> table = Lines(std::string_view(doc).substr(xrefAt));
    // table[0] is the "xref" line and table[1] is the subsection header "0 N". Skipping its first
    // two characters reads N, the entry count including the free entry 0.
    const int size = std::stoi(table[1].substr(2));
    EXPECT_EQ(table[2], "0000000000 65535 f");
    for (int object = 1; object < size; ++object) {
        const std::string& entry = table[2 + object];
        // Each entry is 18 characters once Lines has removed its end of line: a 10-digit offset,
        // then " 00000 n".
        ASSERT_EQ(entry.size(), 18u) << entry;
        EXPECT_EQ(entry.substr(10), " 00000 n");
        const std::string expected = std::to_string(object) + " 0 obj\r";
        EXPECT_EQ(doc.compare(std::stoul(entry.substr(0, 10)), expected.size(), expected), 0)
            << "object " << object;
    }
    // Each stream's length object follows its stream: "N 0 obj" CR <length> CR "endobj".
    const std::regex lengthRef("/Length (\\d+) 0 R\r>>\rstream\r\n");
    for (auto it = std::sregex_iterator(doc.begin(), doc.end(), lengthRef); it != std::sregex_iterator();
         ++it) {
        const std::size_t dataStart = static_cast<std::size_t>(it->position() + it->length());
        const std::size_t dataEnd = doc.find("endstream\rendobj\r", dataStart);
        const std::string header = (*it)[1].str() + " 0 obj\r";
        // The search starts at dataEnd, so a length object written before its stream would count
        // as missing.
        const std::size_t lengthObject = doc.find(header, dataEnd);
        ASSERT_NE(lengthObject, std::string::npos);
        // For a stream of 42 data bytes, the text after "N 0 obj" CR must parse as 42.
        EXPECT_EQ(std::stoul(doc.substr(lengthObject + header.size())), dataEnd - dataStart);
    }
}

std::string SaveChecked(clsPDF& pdf, const TempDir& dir, const std::string& name) {
    const std::string path = dir.File(name);
    pdf.SavePDF(path);
    const ToolResult check = RunTool("qpdf", {"--check", path});
    // EXPECT rather than ASSERT, so the path is still returned and the caller can go on inspecting
    // a file that failed the check.
    EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
    EXPECT_NE(check.out.find("No syntax or stream encoding errors found"), std::string::npos) << check.out;
    EXPECT_EQ(check.err, "");
    return path;
}

std::string PdfText(const std::string& path) {
    const ToolResult text = RunTool("pdftotext", {"-layout", "-enc", "UTF-8", path, "-"});
    EXPECT_EQ(text.exitCode, 0) << text.err;
    EXPECT_EQ(text.err, "");
    return text.out;
}

Ppm RenderPage(const std::string& path, int dpi) {
    const std::string prefix = path + "-render";
    const ToolResult render =
        RunTool("pdftoppm", {"-r", std::to_string(dpi), "-f", "1", "-l", "1", "-singlefile", path, prefix});
    EXPECT_EQ(render.exitCode, 0) << render.err;
    EXPECT_EQ(render.err, "");
    return ParsePpm(ReadBytes(prefix + ".ppm"));
}

}  // namespace vermalto::testing
