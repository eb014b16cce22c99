#pragma once
// clsPDF builds a PDF 1.1 document in memory: pages of Courier text lines with automatic page breaks, vector
// drawing and bitmaps as inline images. Value hands the finished document out, SavePDF writes it to a file;
// the document stays open, so printing and drawing may go on after either.
//
// Units are points (1/72 inch). Callers give positions with the origin at the top left of the page and y
// growing downward. Colours are 32-bit values with red in bits 0 to 7, green 8 to 15 and blue 16 to 23. Texts
// are UTF-8 and are written in Windows-1252 (characters outside it become "?"); the document holds one byte a
// character.
//
// Failures reach the caller as exceptions: std::system_error for a file that cannot be read or written,
// std::invalid_argument for values the class refuses (a lines-per-page value below 1, a bitmap without
// pixels, a coordinate beyond kLargestCoordinate). A refused call changes nothing.

#include "documents/bitmap.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace vermalto {

// The largest coordinate in points, in either direction, that the class takes for a position, a size, a
// margin, the page size or the line width; a value beyond it, infinity and NaN are refused. Readers take a
// number without a decimal point as a 64-bit integer at most, and the page holds sums of up to three of these
// values (page height - y - box height), which stay below 2^63 from here.
inline constexpr float kLargestCoordinate = 1e18f;

// Local date and time as written into the document's creation date.
struct PdfTimestamp {
    int year = 2000;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
};
using PdfClock = std::function<PdfTimestamp()>;
// The system's local time, without time zone.
PdfTimestamp LocalNow();

class clsPDF {
  public:
    // The clock gives the creation date of every document this instance starts.
    explicit clsPDF(PdfClock clock = LocalNow);

    // Properties. Writing a colour or the line width marks it to be written before the next drawing.
    void SetColor(std::int32_t colour);  // DrawColor, then FillColor
    std::int32_t DrawColor() const { return drawColor_; }
    void SetDrawColor(std::int32_t colour);
    float DrawWidth() const { return drawWidth_; }
    void SetDrawWidth(float width);
    // NewPage on a page without text lines emits no empty page.
    bool DropBlankPages() const { return dropBlankPages_; }
    void SetDropBlankPages(bool drop) { dropBlankPages_ = drop; }
    std::int32_t FillColor() const { return fillColor_; }
    void SetFillColor(std::int32_t colour);
    // -1 fill, 0 stroke, 1 close, fill and stroke, 2 close and stroke; sets the operator of the next path.
    std::int32_t FillMode() const { return fillMode_; }
    void SetFillMode(std::int32_t mode);
    std::int16_t FontSize() const { return fontSize_; }
    void SetFontSize(std::int16_t size) { fontSize_ = size; }
    // Page height as oriented; writing sets the portrait paper height and PaperSize 0.
    float Height() const { return orientation_ == 0 ? paperHeight_ : paperWidth_; }
    void SetHeight(float height);
    float LeftMargin() const { return leftMargin_; }
    void SetLeftMargin(float margin);
    // Text lines printed on the open page; 0 while no page is open.
    std::int32_t LineNumber() const { return lineNumber_; }
    std::int16_t LinesPerPage() const { return linesPerPage_; }
    // Throws std::invalid_argument below 1.
    void SetLinesPerPage(std::int16_t lines);
    // A line of PrintText equal to this text ends the page instead of being printed; form feed by default.
    std::string NewPageString() const;
    void SetNewPageString(std::string_view text);
    std::int32_t PageNumber() const { return pageNumber_; }
    // 0 portrait, any other value landscape.
    std::int32_t Orientation() const { return orientation_; }
    void SetOrientation(std::int32_t orientation);
    // 1 to 8 are A0 to A7 and set the paper size; any other number is stored and changes nothing else.
    std::int32_t PaperSize() const { return paperSize_; }
    void SetPaperSize(std::int32_t paperSize);
    float TopMargin() const { return topMargin_; }
    void SetTopMargin(float margin);
    // Page width as oriented; writing sets the portrait paper width and PaperSize 0.
    float Width() const { return orientation_ == 0 ? paperWidth_ : paperHeight_; }
    void SetWidth(float width);

    // Events, raised synchronously. Drawing in PageStarted lies under the page's text, in PageFinished over
    // it.
    void SetPageFinishedHandler(std::function<void()> handler) { pageFinished_ = std::move(handler); }
    void SetPageStartedHandler(std::function<void()> handler) { pageStarted_ = std::move(handler); }

    // Discards the document and starts a new, empty one; values other than 0 replace FontSize and
    // LinesPerPage.
    void Clear(std::int16_t fontSize = 0, std::int16_t linesPerPage = 0);
    // A rectangle from (x, y) to (x + width, y + height), painted with the next flush of its mode's operator.
    void DrawBox(float x, float y, float width, float height, std::int32_t fillMode = 0);
    // A circle of radius r around (x, y), painted at once; its points x ± r and y ± r are coordinates too.
    void DrawCircle(float x, float y, float r, std::int32_t fillMode = 0);
    void DrawCurveTo(float x1, float y1, float x2, float y2, float x3, float y3);
    // A line stroked together with the lines drawn right before and after it.
    void DrawLine(float x1, float y1, float x2, float y2);
    void DrawLineTo(float x, float y);
    // The bitmap as an inline image filling the box (x, y, width, height); negative sizes mirror it inside
    // the same box. 8, 4, 2 and 1 bits per component; grey samples instead of RGB with forceGrey.
    void DrawPicture(float x, float y, float width, float height, const Bitmap& pic, bool forceGrey = false);
    void DrawPicture4(float x, float y, float width, float height, const Bitmap& pic, bool forceGrey = false);
    void DrawPicture2(float x, float y, float width, float height, const Bitmap& pic, bool forceGrey = false);
    void DrawPicture1(float x, float y, float width, float height, const Bitmap& pic, bool forceGrey = false);
    // Paints the path drawn since the last paint with the mode's operator.
    void DrawShape(std::int32_t fillMode = 0);
    // Free Courier text whose base line lies one line spacing below (x, y); angle in radians,
    // counter-clockwise.
    void DrawText(float x, float y, std::string_view text, float angle = 0.0f);
    void MoveTo(float x, float y);
    // Ends the open page; values other than 0 replace FontSize and LinesPerPage for the pages that follow.
    void NewPage(std::int16_t fontSize = 0, std::int16_t linesPerPage = 0);
    // One text line of the page, starting a page when none is open and a new one when the page is full.
    void PrintLine(std::string_view zeile);
    // The lines of the text, split at its own line break; a line equal to NewPageString ends the page.
    void PrintText(std::string_view text);
    // The lines of a Windows-1252 text file; a missing or empty file prints one empty line.
    void PrintFile(const std::string& pathTxt);

    // The finished document's bytes.
    std::string Value();
    // Writes Value to the file, created or emptied.
    void SavePDF(const std::string& pathPdf);

  private:
    struct SavedState;

    void PrintAnsiLine(std::string_view ansi);
    void PrintAnsiText(std::string_view ansi);
    void DrawPictureBits(int bits, float x, float y, float width, float height, const Bitmap& pic,
                         bool forceGrey);

    void AppendDocument(std::string_view text);
    void AppendGraphics(std::string_view text);
    void WriteLine(std::string_view text);
    void AddGraphics(std::string_view line);
    void FlushPendingOperator();
    void SetPendingOperator(std::string_view op);
    void SetPaintMode(std::int32_t mode);
    float DocY(float y) const { return Height() - y; }
    void SetCurrentPoint(float x, float y);
    void ForgetCurrentPoint() { hasCurrentPoint_ = false; }

    void NewObject();
    void ReserveObject() { ++objectCount_; }
    void RecordOffset(std::int32_t object);
    void BeginObjectNumber(std::int32_t object);
    void BeginObject();
    void EndObject();
    void WriteDocumentHeader();
    void StartPage();
    void EndPage();
    void WritePagesAndTrailer();
    void MoveGraphicsIntoDocument();
    static void CheckLinesPerPage(std::int16_t lines);
    static void CheckCoordinates(std::initializer_list<float> values);

    PdfClock clock_;
    std::function<void()> pageFinished_;
    std::function<void()> pageStarted_;

    std::int32_t drawColor_ = 0;
    float drawWidth_ = 0.0f;
    bool dropBlankPages_ = true;
    std::int32_t fillColor_ = 0;
    std::int32_t fillMode_ = 0;
    std::int16_t fontSize_ = 10;
    float leftMargin_ = 80.0f;
    std::int32_t lineNumber_ = 0;
    std::int16_t linesPerPage_ = 72;
    std::string newPageString_ = "\f";  // Windows-1252
    std::int32_t pageNumber_ = 0;
    std::int32_t orientation_ = 0;
    std::int32_t paperSize_ = 5;
    float paperWidth_ = 596.0f;
    float paperHeight_ = 842.0f;
    float topMargin_ = 60.0f;

    // The document's bytes; after Value the finished tail may stand beyond docLength_ until the next append.
    std::string docBuffer_;
    std::size_t docLength_ = 0;
    std::string gfxBuffer_;
    std::string pendingPaintOp_;
    bool drawColorDirty_ = false;
    bool fillColorDirty_ = false;
    bool drawWidthDirty_ = false;
    float curX_ = 0.0f;
    float curY_ = 0.0f;
    // False where the content stream has no current point: at a page's start and after a path was painted.
    bool hasCurrentPoint_ = false;
    std::int32_t objectCount_ = 0;
    std::vector<std::size_t> objOffset_;  // by object number; entry 0 unused
    std::vector<std::int32_t> pageObj_;   // by page number; entry 0 unused
    std::size_t streamStart_ = 0;
    std::size_t finalLength_ = 0;
    bool finalized_ = false;
};

}  // namespace vermalto
