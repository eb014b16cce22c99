// Paths, free text and page text of clsPDF.

#include "documents/pdf.h"
#include "pdfsupport.h"

#include <gtest/gtest.h>

namespace vermalto {
namespace {

using testing::FixedClock;
using testing::PageContent;
using testing::PdfText;
using testing::SaveChecked;
using testing::TempDir;

// The text block each page opens with under default settings: font F1 at size 10, first baseline
// at x 80 and y 782, leading 10. 782 is the 842-point page height minus the 60-point top margin.
constexpr const char* kTextBlock = "BT\r/F1 10 Tf\r80 782 Td\r10 TL\r";

// The graphics drawn while the page was open: everything after its text block.
std::string DrawingAfterText(clsPDF& pdf, int page = 1) {
    // Drawings are appended after the page's ET. A page without an ET yields an empty string.
    const std::string content = PageContent(pdf.Value(), page);
    const std::size_t et = content.find("ET\r");
    return et == std::string::npos ? std::string() : content.substr(et + 3);
}

class PdfDrawing : public ::testing::Test {
  protected:
    // Printing a line opens page 1, so each test's drawing calls land on a page instead of waiting
    // for one.
    PdfDrawing() : pdf(FixedClock()) { pdf.PrintLine("page"); }
    clsPDF pdf;
};

TEST_F(PdfDrawing, LineIsStrokedAtTheEnd) {
    pdf.DrawLine(10, 20, 110, 20);
    // The caller's y runs down from the top, so y 20 becomes 842 - 20 = 822. The S stays pending,
    // and joined lines share a single S written after the last of them.
    EXPECT_EQ(DrawingAfterText(pdf), "10 822 m 110 822 l\rS\r");
    pdf.DrawLine(110, 20, 110, 120);
    EXPECT_EQ(DrawingAfterText(pdf), "10 822 m 110 822 l\r110 822 m 110 722 l\rS\r");
}

TEST_F(PdfDrawing, BoxesShareTheirOperatorUntilTheModeChanges) {
    pdf.DrawBox(10, 10, 20, 30);
    pdf.DrawBox(50, 10, 20, 30);
    // Both boxes use the default stroking mode, so they share one S.
    EXPECT_EQ(DrawingAfterText(pdf), "10 802 20 30 re\r50 802 20 30 re\rS\r");

    clsPDF mixed(FixedClock());
    mixed.PrintLine("page");
    // Seen here: mode 0 strokes with S, -1 fills with f, 1 fills and strokes with b, and 2 writes
    // s. A box at y 10 with height 30 is written from its lower-left corner, at 842 - 10 - 30 =
    // 802.
    mixed.DrawBox(10, 10, 20, 30, 0);
    mixed.DrawBox(50, 10, 20, 30, -1);
    mixed.DrawBox(90, 10, 20, 30, 1);
    mixed.DrawBox(130, 10, 20, 30, 2);
    mixed.DrawBox(170, 10, 20, 30, 7);  // an unknown mode keeps the operator
    EXPECT_EQ(DrawingAfterText(mixed),
              "10 802 20 30 re\rS\r50 802 20 30 re\rf\r90 802 20 30 re\rb\r130 802 20 30 re\r170 802 20 30 "
              "re\rs\r");
}

TEST_F(PdfDrawing, MoveToTheCurrentPointWritesNothing) {
    pdf.MoveTo(10, 10);
    // Neither the repeated move nor the move to 50,30, where the curve ends, writes anything. The
    // curve's points map 20 to 822 and 30 to 812.
    pdf.MoveTo(10, 10);
    pdf.DrawLineTo(20, 10);
    pdf.DrawCurveTo(30, 10, 40, 20, 50, 30);
    pdf.MoveTo(50, 30);
    pdf.DrawLineTo(60, 30);
    pdf.DrawShape(-1);
    EXPECT_EQ(DrawingAfterText(pdf), "10 832 m\r20 832 l\r30 832 40 822 50 812 c\r60 812 l\rf\r");
}

TEST_F(PdfDrawing, EveryPathStartsWithAMove) {
    // After a painted path, and at a page's start, the stream has no current point.
    pdf.MoveTo(10, 10);
    pdf.DrawLineTo(20, 20);
    pdf.DrawShape();
    // The move is written even though 20,20 is where the last line ended, because the painted S
    // cleared the current point.
    pdf.MoveTo(20, 20);
    pdf.DrawLineTo(30, 30);
    pdf.DrawShape();
    EXPECT_EQ(DrawingAfterText(pdf), "10 832 m\r20 822 l\rS\r20 822 m\r30 812 l\rS\r");

    clsPDF fresh(FixedClock());
    // The handler runs as PrintLine opens the page, so its path comes before BT in the stream.
    fresh.SetPageStartedHandler([&] {
        fresh.MoveTo(0, 0);  // the page start's point, (0, paper height) in the document
        fresh.DrawLineTo(100, 100);
        fresh.DrawShape();
    });
    fresh.PrintLine("x");
    EXPECT_TRUE(PageContent(fresh.Value(), 1).starts_with("0 842 m\r100 742 l\rS\rBT\r"));
    TempDir dir;
    SaveChecked(fresh, dir, "moves.pdf");
}

TEST_F(PdfDrawing, CircleIsPaintedAtOnce) {
    pdf.DrawCircle(100, 100, 50);
    pdf.DrawCircle(100, 100, 50, -1);
    // The circle is drawn as four Bezier quarters starting from its bottom point. 27.614 is 50
    // times the usual circle control factor of about 0.5523. Centre y 100 maps to 742, bottom to
    // 692 and top to 792.
    const std::string circle =
        "100 692 m\r127.614 692 150 714.386 150 742 c\r150 769.614 127.614 792 100 792 c\r"
        "72.386 792 50 769.614 50 742 c\r50 714.386 72.386 692 100 692 c\r";
    // Each circle ends with its own operator instead of being joined with the next path.
    EXPECT_EQ(DrawingAfterText(pdf), circle + "S\r" + circle + "f\r");
    TempDir dir;
    SaveChecked(pdf, dir, "circles.pdf");
}

TEST_F(PdfDrawing, FreeTextUprightAndRotated) {
    // Parentheses are escaped with backslashes inside the PDF string. y 50 becomes 792.
    pdf.DrawText(50, 50, "a(b)c");
    // About pi/2. The text matrix 0 1 -1 0 turns the text a quarter turn counter-clockwise, while
    // -pi/2 gives 0 -1 1 0. The near-zero cosine prints as 0.
    pdf.DrawText(50, 50, "up", 1.5707963f);
    pdf.DrawText(50, 50, "down", -1.5707963f);
    EXPECT_EQ(DrawingAfterText(pdf),
              "BT\r/F1 10 Tf\r50 792 Td\r(a\\(b\\)c)'\rET\r"
              "BT\r/F1 10 Tf\r0 1 -1 0 50 792 Tm\r(up)'\rET\r"
              "BT\r/F1 10 Tf\r0 -1 1 0 50 792 Tm\r(down)'\rET\r");
    TempDir dir;
    const std::string text = PdfText(SaveChecked(pdf, dir, "text.pdf"));
    // The extracted text shows the unescaped string, so the escaping reads back as written.
    EXPECT_NE(text.find("a(b)c"), std::string::npos);
}

TEST_F(PdfDrawing, ColoursAndWidthPrecedeTheNextDrawing) {
    // The colour is read with red in the low byte: 0x99/255 = 0.6 red, 0x66 = 0.4 green, 0x33 =
    // 0.2 blue. SetColor sets both the stroke colour (RG) and the fill colour (rg).
    pdf.SetColor(0x336699);
    pdf.SetDrawWidth(0.25f);
    pdf.SetDrawWidth(0.25f);  // unchanged: written once
    pdf.DrawBox(0, 0, 1, 1, 1);
    // A white fill is written as the grey operator 1 g, because all three components are equal.
    // The unchanged width and stroke colour are not repeated.
    pdf.SetFillColor(0xFFFFFF);
    pdf.DrawBox(0, 0, 1, 1, 1);
    EXPECT_EQ(DrawingAfterText(pdf),
              "0.6 0.4 0.2 RG\r0.6 0.4 0.2 rg\r0.25 w\r0 841 1 1 re\rb\r1 g\r0 841 1 1 re\rb\r");
}

TEST_F(PdfDrawing, FillModeSetsTheOperatorOfTheNextPath) {
    // The operator set now paints the path in progress at its next flush, here the next move.
    pdf.MoveTo(0, 0);
    pdf.DrawLineTo(10, 10);
    pdf.DrawLineTo(0, 10);
    // Mode 2 applies when the path is flushed: MoveTo(20,20) ends the first path and paints it
    // with s.
    pdf.SetFillMode(2);
    EXPECT_EQ(pdf.FillMode(), 2);
    pdf.MoveTo(20, 20);
    pdf.DrawLineTo(30, 20);
    pdf.SetFillMode(-1);
    // Value flushes the second path under mode -1, which gives f.
    EXPECT_EQ(DrawingAfterText(pdf), "0 842 m\r10 832 l\r0 832 l\rs\r20 822 m\r30 822 l\rf\r");
}

TEST(PdfPageText, PrintTextSplitsAtItsOwnLineBreak) {
    struct Case {
        const char* text;
        const char* page1;
        const char* page2;
    };
    // CR LF, form feed, CR LF breaks the page without printing an empty line. A bare LF also ends
    // a line.
    constexpr Case kCases[] = {
        {"a\r\n\f\r\nb", "(a)'\r", "(b)'\r"},
        {"a\rb\r\rc", "(a\rb)'\r(c)'\r", ""},  // single carriage returns stay inside the lines
        {"a\nb\n", "(a)'\r(b)'\r()'\r", ""},   // a closing break prints a last empty line
        {"", "()'\r", ""},
    };
    for (const Case& c : kCases) {
        clsPDF pdf(FixedClock());
        pdf.PrintText(c.text);
        const std::string doc = pdf.Value();
        EXPECT_EQ(PageContent(doc, 1), std::string(kTextBlock) + c.page1 + "ET\r") << c.text;
        // An empty page2 means all the text stays on page 1.
        if (*c.page2 != 0) {
            EXPECT_EQ(PageContent(doc, 2), std::string(kTextBlock) + c.page2 + "ET\r") << c.text;
        }
        EXPECT_EQ(pdf.PageNumber(), *c.page2 != 0 ? 2 : 1) << c.text;
    }
}

TEST(PdfPageText, OwnNewPageString) {
    clsPDF pdf(FixedClock());
    // The custom string replaces the form feed as the page-break line. The form feed on its own
    // line is then printed as text.
    pdf.SetNewPageString("--Seite--");
    EXPECT_EQ(pdf.NewPageString(), "--Seite--");
    pdf.PrintText("eins\n--Seite--\nzwei\n\f");
    const std::string doc = pdf.Value();
    EXPECT_EQ(PageContent(doc, 1), std::string(kTextBlock) + "(eins)'\rET\r");
    EXPECT_EQ(PageContent(doc, 2), std::string(kTextBlock) + "(zwei)'\r(\f)'\rET\r");
}

TEST(PdfPageText, PrintFileReadsWindows1252) {
    TempDir dir;
    const std::string path = dir.File("liste.txt");
    // The file is in Windows-1252 with CR LF line ends. Bytes 0xDF and 0x80 go into the PDF
    // strings unchanged, and WinAnsiEncoding turns them back into ß and € on extraction.
    testing::WriteBytes(path,
                        "Stra\xDF"
                        "e 1\r\n\x80 5,00\r\nEnde");
    clsPDF pdf(FixedClock());
    pdf.PrintFile(path);
    EXPECT_EQ(PageContent(pdf.Value(), 1), std::string(kTextBlock) +
                                               "(Stra\xDF"
                                               "e 1)'\r(\x80 5,00)'\r(Ende)'\rET\r");
    // The extracted text ends each line with a newline and each page with a form feed.
    EXPECT_EQ(PdfText(SaveChecked(pdf, dir, "file.pdf")), "Stra\u00DFe 1\n\u20AC 5,00\nEnde\n\f");
}

TEST(PdfPageText, MissingFilePrintsOneEmptyLine) {
    TempDir dir;
    clsPDF pdf(FixedClock());
    pdf.PrintFile(dir.File("missing.txt"));
    EXPECT_EQ(pdf.PageNumber(), 1);
    EXPECT_EQ(PageContent(pdf.Value(), 1), std::string(kTextBlock) + "()'\rET\r");
    testing::WriteBytes(dir.File("empty.txt"), "");
    pdf.PrintFile(dir.File("empty.txt"));
    // The empty file also prints one empty line, which brings the line count to 2.
    EXPECT_EQ(pdf.LineNumber(), 2);
}

TEST(PdfPageText, TextOutsideWindows1252BecomesQuestionMarks) {
    clsPDF pdf(FixedClock());
    // The CJK character has no Windows-1252 byte and becomes ?, while é maps to byte 0xE9.
    pdf.PrintLine("\u4E2D \u00E9");
    EXPECT_EQ(PageContent(pdf.Value(), 1), std::string(kTextBlock) + "(? \xE9)'\rET\r");
}

// Where the renderer puts a filled box tells whether the y axis and the box size are converted right.
TEST(PdfRendering, BoxesLandWhereTheCallerPutsThem) {
    clsPDF pdf(FixedClock());
    // Rendered at 72 dpi, so one pixel is one point.
    pdf.SetPaperSize(8);  // A7, 210 x 298 points
    // Without this, NewPage would drop the page, which holds drawings but no text.
    pdf.SetDropBlankPages(false);
    // The box covers x 20 to 60 and y 30 to 40 from the top. The probes below sit just inside and
    // just outside those edges.
    pdf.DrawBox(20, 30, 40, 10, -1);  // caller's y grows downward
    pdf.SetFillColor(0x0000FF);
    pdf.DrawCircle(150, 200, 20, -1);
    pdf.NewPage();
    TempDir dir;
    const testing::Ppm page = testing::RenderPage(SaveChecked(pdf, dir, "boxes.pdf"), 72);
    ASSERT_EQ(page.width, 210);
    ASSERT_EQ(page.height, 298);
    // The sum of the three channels: 0 is black and 765 is white.
    const auto grey = [&](int x, int y) { return page.At(x, y, 0) + page.At(x, y, 1) + page.At(x, y, 2); };
    EXPECT_EQ(grey(40, 35), 0);  // inside the box
    EXPECT_EQ(grey(21, 31), 0);
    EXPECT_EQ(grey(58, 38), 0);
    EXPECT_EQ(grey(40, 27), 3 * 255);      // above it
    EXPECT_EQ(grey(40, 42), 3 * 255);      // below it
    EXPECT_EQ(grey(62, 35), 3 * 255);      // right of it
    // Fill 0x0000FF has its red in the low byte, so the circle renders red.
    EXPECT_EQ(page.At(150, 200, 0), 255);  // the circle's centre is red
    EXPECT_EQ(page.At(150, 200, 1), 0);
    // 17 points above the centre is still inside radius 20, while 24 points above, at 176, is
    // outside it.
    EXPECT_EQ(page.At(150, 183, 0), 255);
    EXPECT_EQ(page.At(150, 176, 1), 255);  // outside the radius
}

}  // namespace
}  // namespace vermalto
