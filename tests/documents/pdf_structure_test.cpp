// Document structure of clsPDF: objects, pages, cross-reference table, trailer and the finished copy.

#include "documents/pdf.h"
#include "pdfsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace vermalto {
namespace {

using testing::ExpectConsistentStructure;
using testing::FixedClock;
using testing::Lines;
using testing::PageContent;
using testing::PdfText;
using testing::SaveChecked;
using testing::TempDir;

// True when some line of the document, as split by Lines, equals the text exactly.
bool HasLine(const std::string& doc, const std::string& line) {
    const auto lines = Lines(doc);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Counts non-overlapping matches, since the search resumes after each one.
std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    for (std::size_t pos = text.find(what); pos != std::string::npos;
         pos = text.find(what, pos + what.size())) {
        ++count;
    }
    return count;
}

TEST(PdfStructure, OneLineDocument) {
    clsPDF pdf(FixedClock());
    pdf.PrintLine("abc");
    const std::string doc = pdf.Value();

    const std::vector<std::string> lines = Lines(doc);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "%PDF-1.1");
    // The second line is a comment of bytes above 127.
    EXPECT_EQ(lines[1], "%\xE2\xE3\xCF\xD3");
    // Object numbers: 1 is the info, 2 the catalog, 3 the page tree, 4 the font and 5 the
    // resources, followed by three objects per page (page, content stream and length). The page
    // tree is written last, just before xref, once all its kids are known.
    EXPECT_NE(doc.find("1 0 obj\r<<\r/CreationDate (D:20240309140507)\r/Producer (Rostamo)\r>>\rendobj\r"),
              std::string::npos);
    EXPECT_NE(doc.find("2 0 obj\r<<\r/Type /Catalog\r/Pages 3 0 R\r>>\rendobj\r"), std::string::npos);
    EXPECT_NE(doc.find("4 0 obj\r<<\r/Type /Font\r/Subtype /Type1\r/Name /F1\r/BaseFont /Courier\r"
                       "/Encoding /WinAnsiEncoding\r>>\rendobj\r5 0 obj\r<<\r/Font << /F1 4 0 R >>\r"
                       "/ProcSet [ /PDF /Text ]\r>>\rendobj\r"),
              std::string::npos);
    EXPECT_NE(
        doc.find("6 0 obj\r<<\r/Type /Page\r/Parent 3 0 R\r/Resources 5 0 R\r/Contents 7 0 R\r>>\rendobj\r"
                 "7 0 obj\r<<\r/Length 8 0 R\r>>\rstream\r\n"),
        std::string::npos);
    EXPECT_EQ(PageContent(doc, 1), "BT\r/F1 10 Tf\r80 782 Td\r10 TL\r(abc)'\rET\r");
    // The stream length is a separate indirect object written after the stream. It holds the
    // number of content bytes.
    EXPECT_NE(
        doc.find("endstream\rendobj\r8 0 obj\r" + std::to_string(PageContent(doc, 1).size()) + "\rendobj\r"),
        std::string::npos);
    // The cross-reference table opens with free entry 0 and lists 9 entries, for objects 0 to 8.
    EXPECT_NE(
        doc.find("3 0 obj\r<<\r/Type /Pages\r/Count 1\r/MediaBox [0 0 596 842]\r/Kids [ 6 0 R ]\r>>\rendobj\r"
                 "xref\r0 9\r0000000000 65535 f\r"),
        std::string::npos);
    EXPECT_NE(doc.find("trailer\r<<\r/Size 9\r/Root 2 0 R\r/Info 1 0 R\r>>\rstartxref\r"), std::string::npos);
    EXPECT_TRUE(doc.ends_with("\r%%EOF\r"));
    ExpectConsistentStructure(doc);

    TempDir dir;
    const std::string path = SaveChecked(pdf, dir, "abc.pdf");
    // The extracted text closes the page with a form feed.
    EXPECT_EQ(PdfText(path), "abc\n\f");
}

TEST(PdfStructure, StreamKeywordEndsInCrLfAndLengthCountsFromThere) {
    clsPDF pdf(FixedClock());
    pdf.PrintLine("x");
    const std::string doc = pdf.Value();
    // Only the stream keyword is followed by CR LF. Every other line ends in CR alone, including
    // endstream.
    EXPECT_EQ(Count(doc, "stream\r\n"), 1u);
    EXPECT_EQ(Count(doc, "stream\r"), 2u);  // the keyword and "endstream"
    EXPECT_EQ(doc.find("endstream\r\n"), std::string::npos);
    ExpectConsistentStructure(doc);
}

TEST(PdfStructure, CreationDateComesFromTheClock) {
    int calls = 0;
    clsPDF pdf([&] {
        ++calls;
        return PdfTimestamp{1999, 12, 31, 23, 59, 58};
    });
    // After construction, a Value and a Clear, the count is 2, so those three calls do not each
    // read the clock.
    EXPECT_NE(pdf.Value().find("/CreationDate (D:19991231235958)"), std::string::npos);
    clsPDF same(FixedClock());
    clsPDF other(FixedClock());
    same.PrintLine("a");
    other.PrintLine("a");
    // A fixed clock makes the output repeatable byte for byte. The comparisons across documents in
    // these tests rely on this.
    EXPECT_EQ(same.Value(), other.Value());
    pdf.Clear();
    EXPECT_EQ(calls, 2);
}

TEST(PdfStructure, LandscapeSwapsThePage) {
    clsPDF pdf(FixedClock());
    // Orientation 1 swaps width and height, and the first baseline moves to 596 - 60 = 536.
    pdf.SetOrientation(1);
    EXPECT_EQ(pdf.Width(), 842.0f);
    EXPECT_EQ(pdf.Height(), 596.0f);
    pdf.PrintLine("quer");
    const std::string doc = pdf.Value();
    EXPECT_TRUE(HasLine(doc, "/MediaBox [0 0 842 596]"));
    EXPECT_TRUE(HasLine(doc, "80 536 Td"));
    TempDir dir;
    SaveChecked(pdf, dir, "landscape.pdf");
}

TEST(PdfStructure, PaperSizesAndFreeSizes) {
    struct Case {
        int paperSize;
        float width;
        float height;
    };
    // Sizes 1 to 8 are in whole points, and each size's width is the next size's height.
    constexpr Case kCases[] = {{1, 2384, 3371}, {2, 1685, 2384}, {3, 1192, 1685}, {4, 842, 1192},
                               {5, 596, 842},   {6, 421, 596},   {7, 298, 421},   {8, 210, 298}};
    clsPDF pdf(FixedClock());
    for (const Case& c : kCases) {
        pdf.SetPaperSize(c.paperSize);
        EXPECT_EQ(pdf.PaperSize(), c.paperSize);
        EXPECT_EQ(pdf.Width(), c.width) << c.paperSize;
        EXPECT_EQ(pdf.Height(), c.height) << c.paperSize;
    }
    // An unknown size is stored, but the page keeps the dimensions of the last known size.
    for (const int unknown : {9, 0, -1}) {
        pdf.SetPaperSize(6);
        pdf.SetPaperSize(unknown);
        EXPECT_EQ(pdf.PaperSize(), unknown);
        EXPECT_EQ(pdf.Width(), 421.0f);
        EXPECT_EQ(pdf.Height(), 596.0f);
    }

    pdf.SetPaperSize(5);
    // Setting the height by hand marks the size as free (0) and keeps the width.
    pdf.SetHeight(500);
    EXPECT_EQ(pdf.PaperSize(), 0);
    EXPECT_EQ(pdf.Width(), 596.0f);
    EXPECT_EQ(pdf.Height(), 500.0f);
    pdf.SetOrientation(1);
    EXPECT_EQ(pdf.Width(), 500.0f);
    EXPECT_EQ(pdf.Height(), 596.0f);
    // In landscape, SetWidth changes the value that Height reports, while Width stays 500. The
    // MediaBox prints 300.5 without trailing zeros.
    pdf.SetWidth(300.5f);
    EXPECT_EQ(pdf.Height(), 300.5f);
    pdf.PrintLine("x");
    EXPECT_TRUE(HasLine(pdf.Value(), "/MediaBox [0 0 500 300.5]"));
}

TEST(PdfStructure, ChangingThePageAfterValueFinishesAnew) {
    clsPDF pdf(FixedClock());
    pdf.PrintLine("x");
    // Value can be called while the document is still being built. A later orientation or
    // paper-size change shows in the next Value, so the closing objects are rebuilt each time.
    EXPECT_TRUE(HasLine(pdf.Value(), "/MediaBox [0 0 596 842]"));
    pdf.SetOrientation(1);
    EXPECT_TRUE(HasLine(pdf.Value(), "/MediaBox [0 0 842 596]"));
    pdf.SetPaperSize(4);
    EXPECT_TRUE(HasLine(pdf.Value(), "/MediaBox [0 0 1192 842]"));
}

TEST(PdfStructure, NewPageEndsTheOpenPageOrWritesAnEmptyOne) {
    clsPDF pdf(FixedClock());
    // With no page open and blank pages dropped, NewPage does nothing and the page number stays 0.
    pdf.NewPage();  // nothing open, blank pages dropped
    EXPECT_EQ(pdf.PageNumber(), 0);
    pdf.PrintLine("one");
    EXPECT_EQ(pdf.LineNumber(), 1);
    // NewPage(fontSize, linesPerPage) ends page 1 and sets both values for the pages that follow.
    // The line count resets to 0.
    pdf.NewPage(12, 40);
    EXPECT_EQ(pdf.LineNumber(), 0);
    EXPECT_EQ(pdf.FontSize(), 12);
    EXPECT_EQ(pdf.LinesPerPage(), 40);
    pdf.SetDropBlankPages(false);
    // With dropping off, NewPage writes page 2 even though nothing was printed on it. Its stream
    // holds only the text block's setup.
    pdf.NewPage();
    EXPECT_EQ(pdf.PageNumber(), 2);
    pdf.PrintLine("three");
    const std::string doc = pdf.Value();
    EXPECT_TRUE(HasLine(doc, "/Count 3"));
    // Page objects are 6, 9 and 12: three objects per page after the five fixed ones.
    EXPECT_TRUE(HasLine(doc, "/Kids [ 6 0 R 9 0 R 12 0 R ]"));
    EXPECT_EQ(PageContent(doc, 2), "BT\r/F1 12 Tf\r80 782 Td\r12 TL\rET\r");
    EXPECT_EQ(PageContent(doc, 3), "BT\r/F1 12 Tf\r80 782 Td\r12 TL\r(three)'\rET\r");
    ExpectConsistentStructure(doc);
    TempDir dir;
    const std::string path = SaveChecked(pdf, dir, "pages.pdf");
    EXPECT_EQ(PdfText(path), "one\n\f\fthree\n\f");
}

TEST(PdfStructure, DocumentWithoutPages) {
    clsPDF pdf(FixedClock());
    // A drawing made with no page open stays pending and is never written. The document then has
    // objects 0 to 5 only, hence the xref line "0 6".
    pdf.DrawLine(1, 1, 2, 2);  // waits for a page that never comes
    const std::string doc = pdf.Value();
    EXPECT_TRUE(HasLine(doc, "/Count 0"));
    EXPECT_TRUE(HasLine(doc, "/Kids [ ]"));
    EXPECT_TRUE(HasLine(doc, "0 6"));
    ExpectConsistentStructure(doc);
    TempDir dir;
    SaveChecked(pdf, dir, "empty.pdf");
}

TEST(PdfStructure, ValueTwiceAndPrintingAfterValue) {
    clsPDF pdf(FixedClock());
    pdf.PrintLine("first");
    const std::string once = pdf.Value();
    EXPECT_EQ(pdf.Value(), once);
    // Value does not close the page. Printing continues on it, and the next Value gives the same
    // bytes as if the first had never been called.
    EXPECT_EQ(pdf.LineNumber(), 1);  // the page stays open
    EXPECT_EQ(pdf.PageNumber(), 1);

    pdf.PrintLine("second");
    pdf.NewPage();
    pdf.PrintLine("third");
    const std::string doc = pdf.Value();
    EXPECT_EQ(PageContent(doc, 1), "BT\r/F1 10 Tf\r80 782 Td\r10 TL\r(first)'\r(second)'\rET\r");
    EXPECT_EQ(Count(doc, "%%EOF"), 1u);
    EXPECT_EQ(Count(doc, "xref"), 2u);  // the table and "startxref"
    ExpectConsistentStructure(doc);

    // The same output without the Value in between gives the same bytes.
    clsPDF direct(FixedClock());
    direct.PrintLine("first");
    direct.PrintLine("second");
    direct.NewPage();
    direct.PrintLine("third");
    EXPECT_EQ(direct.Value(), doc);

    TempDir dir;
    EXPECT_EQ(PdfText(SaveChecked(pdf, dir, "continued.pdf")), "first\nsecond\n\fthird\n\f");
}

TEST(PdfStructure, ValueWithOpenPageShowsItsDrawingOnce) {
    clsPDF pdf(FixedClock());
    pdf.PrintLine("x");
    pdf.DrawLine(10, 20, 110, 20);
    const std::string early = pdf.Value();
    // Text and drawings are kept apart per page and joined on output. The later line lands inside
    // BT ... ET, and the line with its S appears only once.
    EXPECT_EQ(PageContent(early, 1), "BT\r/F1 10 Tf\r80 782 Td\r10 TL\r(x)'\rET\r10 822 m 110 822 l\rS\r");

    pdf.PrintLine("y");
    const std::string late = pdf.Value();
    EXPECT_EQ(PageContent(late, 1),
              "BT\r/F1 10 Tf\r80 782 Td\r10 TL\r(x)'\r(y)'\rET\r10 822 m 110 822 l\rS\r");
    ExpectConsistentStructure(late);
    TempDir dir;
    SaveChecked(pdf, dir, "open.pdf");
}

TEST(PdfStructure, ClearLeavesNothingOfTheOldDocument) {
    clsPDF pdf(FixedClock());
    pdf.PrintLine("old");
    pdf.DrawLine(1, 2, 3, 4);  // its "S" is still pending
    // Clear(fontSize, linesPerPage) discards every page and the pending S, then starts a fresh
    // document with the new settings.
    pdf.Clear(14, 5);
    EXPECT_EQ(pdf.PageNumber(), 0);
    EXPECT_EQ(pdf.LineNumber(), 0);
    EXPECT_EQ(pdf.FontSize(), 14);
    EXPECT_EQ(pdf.LinesPerPage(), 5);
    pdf.PrintLine("new");
    const std::string doc = pdf.Value();
    EXPECT_EQ(doc.find("old"), std::string::npos);
    EXPECT_EQ(PageContent(doc, 1), "BT\r/F1 14 Tf\r80 782 Td\r14 TL\r(new)'\rET\r");
    EXPECT_EQ(Count(doc, "%PDF-1.1"), 1u);
    ExpectConsistentStructure(doc);
}

TEST(PdfStructure, PageBreakAfterLinesPerPage) {
    clsPDF pdf(FixedClock());
    for (int i = 1; i <= 72; ++i)
        pdf.PrintLine("line " + std::to_string(i));
    EXPECT_EQ(pdf.PageNumber(), 1);
    EXPECT_EQ(pdf.LineNumber(), 72);
    pdf.PrintLine("line 73");
    EXPECT_EQ(pdf.PageNumber(), 2);
    EXPECT_EQ(pdf.LineNumber(), 1);

    // Lowering the limit on a fuller page ends that page at the next line.
    pdf.PrintLine("line 74");
    pdf.PrintLine("line 75");
    pdf.SetLinesPerPage(2);
    pdf.PrintLine("line 76");
    EXPECT_EQ(pdf.PageNumber(), 3);
    EXPECT_EQ(pdf.LineNumber(), 1);
    const std::string doc = pdf.Value();
    EXPECT_NE(PageContent(doc, 1).find("(line 72)'\rET\r"), std::string::npos);
    EXPECT_EQ(PageContent(doc, 2),
              "BT\r/F1 10 Tf\r80 782 Td\r10 TL\r(line 73)'\r(line 74)'\r(line 75)'\rET\r");
    TempDir dir;
    SaveChecked(pdf, dir, "break.pdf");
}

TEST(PdfStructure, LinesPerPageBelowOneIsRefused) {
    clsPDF pdf(FixedClock());
    pdf.PrintLine("a");
    const std::string before = pdf.Value();
    // A refused value throws before anything changes. NewPage(20, -1) and Clear(20, -1) keep the
    // old font size, line count and document.
    EXPECT_THROW(pdf.SetLinesPerPage(0), std::invalid_argument);
    EXPECT_THROW(pdf.SetLinesPerPage(-3), std::invalid_argument);
    EXPECT_THROW(pdf.NewPage(20, -1), std::invalid_argument);
    EXPECT_THROW(pdf.Clear(20, -1), std::invalid_argument);
    EXPECT_EQ(pdf.LinesPerPage(), 72);
    EXPECT_EQ(pdf.FontSize(), 10);
    EXPECT_EQ(pdf.LineNumber(), 1);
    EXPECT_EQ(pdf.Value(), before);
    // With a limit of 1, every line after the first opens a new page, so a, b and c fill pages 1
    // to 3.
    pdf.SetLinesPerPage(1);
    pdf.PrintLine("b");
    pdf.PrintLine("c");
    EXPECT_EQ(pdf.PageNumber(), 3);
}

// Readers take a number without a decimal point as a 64-bit integer at most, and the page's numbers are sums
// of up to three coordinates: values beyond 1e18 points are refused like a lines-per-page value below 1.
TEST(PdfStructure, CoordinatesBeyondTheLimitAreRefused) {
    constexpr float kHuge = 1e19f;
    constexpr float kInf = std::numeric_limits<float>::infinity();
    const MemoryBitmap pixel(1, 1, 0);
    // Each call passes 1e18 in magnitude, is infinite or NaN, or forms a sum beyond the limit:
    // 9e17 plus a radius of 2e17 gives 1.1e18.
    const std::pair<const char*, std::function<void(clsPDF&)>> kRefused[] = {
        {"MoveTo", [](clsPDF& p) { p.MoveTo(kHuge, 0); }},
        {"DrawLineTo", [](clsPDF& p) { p.DrawLineTo(0, -kHuge); }},
        {"DrawCurveTo", [](clsPDF& p) { p.DrawCurveTo(0, 0, 0, 0, 0, 3e38f); }},
        {"DrawLine", [](clsPDF& p) { p.DrawLine(0, 0, kInf, 0); }},
        {"DrawBox", [](clsPDF& p) { p.DrawBox(0, 0, 10, -kHuge, -1); }},
        {"DrawBox NaN", [](clsPDF& p) { p.DrawBox(std::nanf(""), 0, 10, 10); }},
        {"DrawCircle", [](clsPDF& p) { p.DrawCircle(0, 0, kHuge); }},
        {"DrawCircle beyond by its radius", [](clsPDF& p) { p.DrawCircle(9e17f, 0, 2e17f); }},
        {"DrawText", [](clsPDF& p) { p.DrawText(kHuge, 0, "x"); }},
        {"DrawPicture", [&](clsPDF& p) { p.DrawPicture(0, 0, 10, kHuge, pixel); }},
        {"DrawPicture1", [&](clsPDF& p) { p.DrawPicture1(-kInf, 0, 10, 10, pixel); }},
        {"SetWidth", [](clsPDF& p) { p.SetWidth(kHuge); }},
        {"SetHeight", [](clsPDF& p) { p.SetHeight(-kHuge); }},
        {"SetLeftMargin", [](clsPDF& p) { p.SetLeftMargin(kHuge); }},
        {"SetTopMargin", [](clsPDF& p) { p.SetTopMargin(kInf); }},
        {"SetDrawWidth", [](clsPDF& p) { p.SetDrawWidth(kHuge); }},
    };
    clsPDF pdf(FixedClock());
    pdf.PrintLine("a");
    pdf.DrawLine(0, 0, 10, 10);
    const std::string before = pdf.Value();
    for (const auto& [name, call] : kRefused)
        EXPECT_THROW(call(pdf), std::invalid_argument) << name;
    // Refused calls leave the document and every setting as they were.
    EXPECT_EQ(pdf.Value(), before);
    EXPECT_EQ(pdf.Width(), 596.0f);
    EXPECT_EQ(pdf.Height(), 842.0f);
    EXPECT_EQ(pdf.LeftMargin(), 80.0f);
    EXPECT_EQ(pdf.TopMargin(), 60.0f);
    EXPECT_EQ(pdf.DrawWidth(), 0.0f);

    // Everything at the limit, with the largest sums the writer forms: the document passes qpdf.
    constexpr float kLimit = 1e18f;
    clsPDF large(FixedClock());
    large.SetWidth(kLimit);
    large.SetHeight(kLimit);
    large.SetLeftMargin(-kLimit);
    large.SetTopMargin(-kLimit);
    large.SetDrawWidth(kLimit);
    large.PrintLine("a");
    // The box at x 1e18 with width -1e18 and the circle at -5e17 with radius 5e17 reach the limit
    // in their sums without passing it.
    large.DrawBox(kLimit, -kLimit, -kLimit, -kLimit);
    large.DrawCircle(-5e17f, -5e17f, 5e17f);
    large.DrawPicture(kLimit, -kLimit, -kLimit, -kLimit, pixel);
    large.DrawText(-kLimit, -kLimit, "b", 1.0f);
    large.NewPage();
    TempDir dir;
    SaveChecked(large, dir, "large.pdf");
    SaveChecked(pdf, dir, "refused.pdf");
}

TEST(PdfStructure, EventsPlaceDrawingUnderAndOverTheText) {
    clsPDF pdf(FixedClock());
    int started = 0;
    int finished = 0;
    pdf.SetPageStartedHandler([&] {
        ++started;
        // The started handler runs as the page opens, so its box comes before BT. The finished
        // handler runs when NewPage closes the page, so its line follows ET.
        pdf.DrawBox(0, 0, 10, 10, -1);
    });
    pdf.SetPageFinishedHandler([&] {
        ++finished;
        pdf.DrawLine(0, 0, 5, 5);
    });
    pdf.PrintLine("text");
    EXPECT_EQ(started, 1);
    EXPECT_EQ(finished, 0);
    pdf.NewPage();
    EXPECT_EQ(finished, 1);
    const std::string doc = pdf.Value();
    // The line from 0,0 to 5,5 appears as 0 842 m 5 837 l.
    EXPECT_EQ(PageContent(doc, 1),
              "0 832 10 10 re\rf\rBT\r/F1 10 Tf\r80 782 Td\r10 TL\r(text)'\rET\r0 842 m 5 837 l\rS\r");
    TempDir dir;
    SaveChecked(pdf, dir, "events.pdf");
}

TEST(PdfStructure, FillColourOfThePageSurvivesTheBlackText) {
    clsPDF pdf(FixedClock());
    pdf.SetFillColor(0x0000FF);
    pdf.SetPageStartedHandler([&] { pdf.DrawBox(0, 0, 10, 10, -1); });
    pdf.PrintLine("text");
    pdf.DrawBox(20, 20, 10, 10, -1);
    const std::string content = PageContent(pdf.Value(), 1);
    // The text is set in black with 0 g after the page-start box. The red fill is then written
    // again before the next box, so the text's colour does not carry over to it.
    EXPECT_EQ(content,
              "1 0 0 rg\r0 832 10 10 re\rf\r0 g\rBT\r/F1 10 Tf\r80 782 Td\r10 TL\r(text)'\rET\r"
              "1 0 0 rg\r20 812 10 10 re\rf\r");
}

TEST(PdfStructure, StateIsRepeatedOnEveryPage) {
    clsPDF pdf(FixedClock());
    pdf.SetDrawColor(0x00FF00);
    pdf.SetDrawWidth(1.5f);
    pdf.PrintLine("p1");
    pdf.DrawLine(0, 0, 1, 1);
    pdf.NewPage();
    pdf.PrintLine("p2");
    pdf.DrawLine(0, 0, 1, 1);
    const std::string doc = pdf.Value();
    for (const int page : {1, 2}) {
        // Colour and width are written again on each page before its first drawing, since every
        // content stream starts from the default graphics state.
        EXPECT_NE(PageContent(doc, page).find("ET\r0 1 0 RG\r1.5 w\r0 842 m 1 841 l\rS\r"), std::string::npos)
            << page;
    }
}

TEST(PdfStructure, SavePdfWritesExactlyTheValue) {
    clsPDF pdf(FixedClock());
    pdf.PrintText("Gr\u00FC\u00DFe (aus) C:\\temp\r\nzweite Zeile");
    TempDir dir;
    const std::string path = SaveChecked(pdf, dir, "exact.pdf");
    // The saved file matches Value byte for byte.
    EXPECT_EQ(testing::ReadBytes(path), pdf.Value());
    EXPECT_TRUE(pdf.Value().ends_with("%%EOF\r"));
    EXPECT_EQ(PdfText(path), "Gr\u00FC\u00DFe (aus) C:\\temp\nzweite Zeile\n\f");

    // An existing file is emptied first.
    testing::WriteBytes(path, std::string(100000, 'x'));
    // Saving over a longer file truncates it, so no leftover x bytes follow %%EOF.
    pdf.SavePDF(path);
    EXPECT_EQ(testing::ReadBytes(path), pdf.Value());
}

TEST(PdfStructure, FileErrorsReachTheCaller) {
    clsPDF pdf(FixedClock());
    pdf.PrintLine("a");
    const std::string before = pdf.Value();
    TempDir dir;
    // Both file errors throw std::system_error and leave the document unchanged. PrintFile on a
    // folder throws, whereas a missing file prints an empty line.
    EXPECT_THROW(pdf.SavePDF(dir.File("missing-folder/x.pdf")), std::system_error);
    EXPECT_THROW(pdf.PrintFile(dir.File("")), std::system_error);  // a folder
    EXPECT_EQ(pdf.Value(), before);
}

TEST(PdfStructure, LongDocumentStaysConsistent) {
    clsPDF pdf(FixedClock());
    for (int i = 0; i < 5000; ++i)
        pdf.PrintLine("Zeile " + std::to_string(i));
    // 69 full pages hold 4968 lines, which leaves 32 for page 70.
    EXPECT_EQ(pdf.PageNumber(), 70);  // 5000 lines at 72 a page
    const std::string doc = pdf.Value();
    // The xref has 216 entries: entry 0, the five fixed objects, and three per page, 1 + 5 + 3 *
    // 70.
    EXPECT_TRUE(HasLine(doc, "0 " + std::to_string(5 + 3 * 70 + 1)));
    ExpectConsistentStructure(doc);
    TempDir dir;
    const std::string text = PdfText(SaveChecked(pdf, dir, "long.pdf"));
    // The extracted text has one form feed per page.
    EXPECT_EQ(Count(text, "\f"), 70u);
    EXPECT_NE(text.find("Zeile 4999\n"), std::string::npos);
}

}  // namespace
}  // namespace vermalto
