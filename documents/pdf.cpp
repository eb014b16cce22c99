/*
 * Builds a PDF text document in memory, with Courier lines of text and simple vector drawings, and
 * hands it out as a string or a file. Clear writes the fixed objects 1 to 5, and each page then
 * adds three more: the page, its content stream and the stream's length. Printed lines go straight
 * into the document, while drawings collect in a graphics buffer that is moved into the open
 * page's stream when a page starts or ends. A path's paint operator is held back until a colour,
 * width, mode or move change flushes it. Value finishes a copy beyond the document's length and
 * then restores the state, so writing can go on afterwards.
 */
#include "documents/pdf.h"

#include "documents/ansitext.h"
#include "documents/pdftext.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <system_error>

namespace vermalto {

using pdftext::NumToPdf;
using pdftext::SingleText;

namespace {

// A4 comes from A0 by halving; the portrait A0 sheet in points.
constexpr int kA0Width = 2384;
constexpr int kA0Height = 3371;

// Pads with leading zeros and turns negatives into 0, so 7 at width 2 gives "07". A value wider
// than the width is kept whole.
std::string Digits(int value, std::size_t width) {
    std::string text = std::to_string(value < 0 ? 0 : value);
    if (text.size() < width) text.insert(0, width - text.size(), '0');
    return text;
}

// Joins the six fields into the fourteen digits that /CreationDate takes; a month of 3 becomes
// "03".
std::string DateText(const PdfTimestamp& t) {
    return Digits(t.year, 4) + Digits(t.month, 2) + Digits(t.day, 2) + Digits(t.hour, 2) +
           Digits(t.minute, 2) + Digits(t.second, 2);
}

// Closes the stream on every exit path, throws included; WriteTextFile releases the stream so it
// can check fclose itself.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Gives an error text like "Cannot open 'path'", with the errno value as a generic-category code.
[[noreturn]] void ThrowFileError(int error, const std::string& what, const std::string& path) {
    throw std::system_error(error, std::generic_category(), what + " '" + path + "'");
}

// The whole file, one character a byte; the empty text for a missing or empty file.
std::string ReadTextFile(const std::string& path) {
    // The error_code overload does not throw, and a status that cannot be found counts as not
    // existing, so such a path also reads as empty.
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (!std::filesystem::exists(status)) return {};
    if (std::filesystem::is_directory(status)) ThrowFileError(EISDIR, "Cannot read", path);
    FilePtr file(std::fopen(path.c_str(), "rb"));
    if (!file) ThrowFileError(errno, "Cannot open", path);
    std::string text;
    // Reads 64 KiB at a time until fread returns 0, at end of file or on an error.
    char chunk[65536];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0)
        text.append(chunk, got);
    // ferror tells a read error from end of file; errno may still be 0 then, so EIO stands in.
    if (std::ferror(file.get())) ThrowFileError(errno ? errno : EIO, "Cannot read", path);
    return text;
}

void WriteTextFile(const std::string& path, const std::string& bytes) {
    FilePtr file(std::fopen(path.c_str(), "wb"));
    if (!file) ThrowFileError(errno, "Cannot create", path);
    // Empty bytes skip fwrite, but the file is still created or truncated to zero length.
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
        ThrowFileError(errno ? errno : EIO, "Cannot write", path);
    }
    // The stream is released before fclose so the deleter cannot close it a second time; a failed
    // close can report buffered data that was never written.
    if (std::fclose(file.release()) != 0) ThrowFileError(errno ? errno : EIO, "Cannot write", path);
}

}  // namespace

// tm counts years from 1900 and months from 0, so both are shifted to calendar values.
PdfTimestamp LocalNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

// What Value saves of the open document before it finishes a copy, and puts back afterwards.
struct clsPDF::SavedState {
    // Only the length of the document is saved, not its bytes: the finishing text lies past this
    // length and is cut off by the next AppendDocument.
    std::size_t docLength;
    std::string gfxBuffer;
    std::int32_t lineNumber;
    std::int32_t pageNumber;
    std::int32_t objectCount;
    std::string pendingPaintOp;
    bool drawColorDirty;
    bool fillColorDirty;
    bool drawWidthDirty;
    float curX;
    float curY;
    bool hasCurrentPoint;
};

// An empty clock falls back to the local time. Paper size 5 is 596 by 842 points. Clear runs last,
// so a new instance already holds header objects 1 to 5.
clsPDF::clsPDF(PdfClock clock) : clock_(std::move(clock)) {
    if (!clock_) clock_ = LocalNow;
    SetDropBlankPages(true);
    SetFontSize(10);
    newPageString_ = "\f";
    SetPaperSize(5);
    SetLinesPerPage(72);
    SetLeftMargin(80.0f);
    SetTopMargin(60.0f);
    SetFillMode(0);
    pageObj_.resize(17);
    objOffset_.resize(65);
    Clear();
}

// ---- properties ----

void clsPDF::SetColor(std::int32_t colour) {
    SetDrawColor(colour);
    SetFillColor(colour);
}

// An unchanged colour returns early, so no operator is repeated. The pending path is flushed first
// so that it is painted in the old colour; the dirty flag makes AddGraphics write the new colour
// before the next drawing.
void clsPDF::SetDrawColor(std::int32_t colour) {
    if (colour == drawColor_) return;
    drawColor_ = colour;
    FlushPendingOperator();
    drawColorDirty_ = true;
}

// Checked before anything changes, so a rejected width leaves the state as it was.
void clsPDF::SetDrawWidth(float width) {
    CheckCoordinates({width});
    if (width == drawWidth_) return;
    drawWidth_ = width;
    FlushPendingOperator();
    drawWidthDirty_ = true;
}

void clsPDF::SetFillColor(std::int32_t colour) {
    if (colour == fillColor_) return;
    fillColor_ = colour;
    FlushPendingOperator();
    fillColorDirty_ = true;
}

// Modes -1 to 2 become the pending paint operator; other values only flush the path so far.
void clsPDF::SetFillMode(std::int32_t mode) {
    fillMode_ = mode;
    FlushPendingOperator();
    SetPaintMode(mode);
}

// The page size is written when the document is finished, so a finished copy no longer matches after a
// change.
void clsPDF::SetHeight(float height) {
    // paperSize_ 0 marks a size set by hand.
    CheckCoordinates({height});
    paperHeight_ = height;
    paperSize_ = 0;
    finalized_ = false;
}

void clsPDF::SetWidth(float width) {
    CheckCoordinates({width});
    paperWidth_ = width;
    paperSize_ = 0;
    finalized_ = false;
}

void clsPDF::SetLeftMargin(float margin) {
    CheckCoordinates({margin});
    leftMargin_ = margin;
}

void clsPDF::SetTopMargin(float margin) {
    CheckCoordinates({margin});
    topMargin_ = margin;
}

void clsPDF::SetOrientation(std::int32_t orientation) {
    orientation_ = orientation;
    finalized_ = false;
}

// Sizes 1 to 8 step down from A0. Each step halves the height with integer division and swaps the
// sides: 2384x3371, 1685x2384, 1192x1685, 842x1192, then 596x842 for size 5. Other sizes are
// stored but leave the dimensions alone.
void clsPDF::SetPaperSize(std::int32_t paperSize) {
    paperSize_ = paperSize;
    if (paperSize < 1 || paperSize > 8) return;
    int width = kA0Width;
    int height = kA0Height;
    for (int size = 1; size < paperSize; ++size) {
        const int halved = height / 2;
        height = width;
        width = halved;
    }
    paperWidth_ = static_cast<float>(width);
    paperHeight_ = static_cast<float>(height);
    finalized_ = false;
}

void clsPDF::CheckLinesPerPage(std::int16_t lines) {
    // The first line of a page would otherwise end a page that was never started.
    if (lines < 1)
        throw std::invalid_argument("Lines per page must be at least 1, not " + std::to_string(lines));
}

void clsPDF::CheckCoordinates(std::initializer_list<float> values) {
    for (const float value : values) {
        // Written as a negated <= so that NaN fails too, as well as the infinities.
        if (!(std::fabs(value) <= kLargestCoordinate)) {
            char text[32];
            const auto end = std::to_chars(text, text + sizeof text, value).ptr;
            throw std::invalid_argument("Coordinates must lie within +-1e18 points, not " +
                                        std::string(text, end));
        }
    }
}

void clsPDF::SetLinesPerPage(std::int16_t lines) {
    CheckLinesPerPage(lines);
    linesPerPage_ = lines;
}

std::string clsPDF::NewPageString() const {
    return Win1252ToUtf8(newPageString_);
}

// Kept in Windows-1252 because PrintAnsiText compares it with pieces of already converted text.
void clsPDF::SetNewPageString(std::string_view text) {
    newPageString_ = Utf8ToWin1252(text);
}

// ---- buffers and state bookkeeping ----

void clsPDF::AppendDocument(std::string_view text) {
    // Whatever a finished copy left beyond the document's length is overwritten from here on.
    docBuffer_.resize(docLength_);
    docBuffer_.append(text);
    docLength_ = docBuffer_.size();
    finalized_ = false;
}

void clsPDF::AppendGraphics(std::string_view text) {
    gfxBuffer_.append(text);
    finalized_ = false;
}

// Each line ends in a lone CR; object offsets count the bytes of these lines.
void clsPDF::WriteLine(std::string_view text) {
    AppendDocument(text);
    AppendDocument("\r");
}

// Pending state changes go out before the line, in a fixed order: draw colour, fill colour, then
// width.
void clsPDF::AddGraphics(std::string_view line) {
    if (drawColorDirty_) {
        AppendGraphics(pdftext::ColorOperator(drawColor_, true) + "\r");
        drawColorDirty_ = false;
    }
    if (fillColorDirty_) {
        AppendGraphics(pdftext::ColorOperator(fillColor_, false) + "\r");
        fillColorDirty_ = false;
    }
    if (drawWidthDirty_) {
        AppendGraphics(NumToPdf(drawWidth_) + " w\r");
        drawWidthDirty_ = false;
    }
    AppendGraphics(line);
    AppendGraphics("\r");
}

void clsPDF::FlushPendingOperator() {
    // With nothing pending, the current point is left as it is.
    if (pendingPaintOp_.empty()) return;
    AppendGraphics(pendingPaintOp_ + "\r");
    pendingPaintOp_.clear();
    // A painted path leaves no current point in the content stream.
    ForgetCurrentPoint();
}

// An unchanged operator does not flush, so shapes drawn in a row in one mode share a single path
// and one paint operator.
void clsPDF::SetPendingOperator(std::string_view op) {
    if (op == pendingPaintOp_) return;
    FlushPendingOperator();
    pendingPaintOp_ = op;
}

// PDF operators: f fills, S strokes, b closes, fills and strokes, s closes and strokes. Other
// modes leave the pending operator as it was.
void clsPDF::SetPaintMode(std::int32_t mode) {
    switch (mode) {
        case -1:
            SetPendingOperator("f");
            break;
        case 0:
            SetPendingOperator("S");
            break;
        case 1:
            SetPendingOperator("b");
            break;
        case 2:
            SetPendingOperator("s");
            break;
        default:
            break;
    }
}

void clsPDF::SetCurrentPoint(float x, float y) {
    curX_ = x;
    curY_ = y;
    hasCurrentPoint_ = true;
}

void clsPDF::MoveGraphicsIntoDocument() {
    // Skipping the empty case keeps AppendDocument from clearing finalized_ for nothing.
    if (gfxBuffer_.empty()) return;
    AppendDocument(gfxBuffer_);
    gfxBuffer_.clear();
}

// ---- objects ----

void clsPDF::RecordOffset(std::int32_t object) {
    // The table grows by doubling the index, so object 65 in a table of 65 grows it to 130. The
    // offset stored is where the "N 0 obj" line starts, for the xref table.
    const auto index = static_cast<std::size_t>(object);
    if (index >= objOffset_.size()) objOffset_.resize(2 * index);
    objOffset_[index] = docLength_;
}

void clsPDF::NewObject() {
    ++objectCount_;
    RecordOffset(objectCount_);
    WriteLine(std::to_string(objectCount_) + " 0 obj");
}

// Used for object 3, whose number was reserved earlier; a later write overwrites the recorded
// offset.
void clsPDF::BeginObjectNumber(std::int32_t object) {
    RecordOffset(object);
    WriteLine(std::to_string(object) + " 0 obj");
}

void clsPDF::BeginObject() {
    NewObject();
    WriteLine("<<");
}

void clsPDF::EndObject() {
    WriteLine(">>");
    WriteLine("endobj");
}

// The numbering follows the order of writing. StartPage and the trailer refer to objects 2, 3 and
// 5 by fixed number, so this order must stay.
void clsPDF::WriteDocumentHeader() {
    finalized_ = false;
    WriteLine("%PDF-1.1");
    WriteLine("%\xE2\xE3\xCF\xD3");
    BeginObject();  // 1: information
    WriteLine("/CreationDate (D:" + DateText(clock_()) + ")");
    WriteLine("/Producer (Rostamo)");
    EndObject();
    BeginObject();  // 2: catalogue
    WriteLine("/Type /Catalog");
    WriteLine("/Pages 3 0 R");
    EndObject();
    ReserveObject();  // 3: pages, written when the document is finished
    BeginObject();    // 4: font
    WriteLine("/Type /Font");
    WriteLine("/Subtype /Type1");
    WriteLine("/Name /F1");
    WriteLine("/BaseFont /Courier");
    WriteLine("/Encoding /WinAnsiEncoding");
    EndObject();
    BeginObject();  // 5: resources
    WriteLine("/Font << /F1 4 0 R >>");
    WriteLine("/ProcSet [ /PDF /Text ]");
    EndObject();
}

// ---- pages ----

void clsPDF::StartPage() {
    // pageObj_ is indexed by page number from 1. With the page as object n, its stream is n+1, and
    // n+2 is the length object that EndPage creates.
    ++pageNumber_;
    if (static_cast<std::size_t>(pageNumber_) >= pageObj_.size()) pageObj_.resize(2 * pageNumber_);

    BeginObject();
    pageObj_[pageNumber_] = objectCount_;
    WriteLine("/Type /Page");
    WriteLine("/Parent 3 0 R");
    WriteLine("/Resources 5 0 R");
    WriteLine("/Contents " + std::to_string(objectCount_ + 1) + " 0 R");
    EndObject();

    BeginObject();
    // The length is an indirect reference because the stream's size is known only at EndPage. The
    // following ">>" closes the stream's dictionary, so no EndObject is needed here.
    WriteLine("/Length " + std::to_string(objectCount_ + 1) + " 0 R");
    WriteLine(">>");
    // The keyword is followed by CR LF: a lone CR there is not a valid stream start.
    AppendDocument("stream\r\n");
    // The stream length is measured from here, after the CR LF.
    streamStart_ = docLength_;

    // Every page repeats the state its first drawing needs.
    if (drawWidth_ != 0.0f) drawWidthDirty_ = true;
    if (drawColor_ != 0) drawColorDirty_ = true;
    if (fillColor_ != 0) fillColorDirty_ = true;

    // Painting queued since the last page is flushed into the graphics buffer, and that buffer is
    // placed in this page's stream below.
    SetPendingOperator("");
    curX_ = 0.0f;
    // The reset point is the top-left corner in PDF coordinates, where y grows upwards.
    curY_ = paperHeight_;
    ForgetCurrentPoint();

    // Whatever the callback draws is moved into the stream before BT, so it lies beneath the
    // page's text.
    if (pageStarted_) pageStarted_();

    FlushPendingOperator();
    MoveGraphicsIntoDocument();

    // PDF text is painted with the fill colour; it is reset to black for the text and marked dirty
    // so the next shape sets it again.
    if (fillColor_ != 0) {
        WriteLine("0 g");  // the page's text is black
        fillColorDirty_ = true;
    }

    // The text starts at the left margin and topMargin_ below the top. A leading equal to the font
    // size makes each ' operator move down one line before it shows text.
    WriteLine("BT");
    WriteLine("/F1 " + std::to_string(fontSize_) + " Tf");
    WriteLine(SingleText(leftMargin_) + " " + SingleText(Height() - topMargin_) + " Td");
    WriteLine(std::to_string(fontSize_) + " TL");
}

void clsPDF::EndPage() {
    // The text object is closed before the callback, so its drawings come after the text and cover
    // it.
    WriteLine("ET");
    if (pageFinished_) pageFinished_();

    FlushPendingOperator();
    MoveGraphicsIntoDocument();
    ForgetCurrentPoint();

    // Taken before "endstream", so the last content line's CR is counted.
    const std::size_t streamLength = docLength_ - streamStart_;
    WriteLine("endstream");
    WriteLine("endobj");
    // This number matches the /Length reference of StartPage only if no object was created in
    // between.
    NewObject();
    WriteLine(std::to_string(streamLength));
    WriteLine("endobj");

    // lineNumber_ 0 means no page is open; the next printed line starts one.
    lineNumber_ = 0;
    finalized_ = false;
}

// The pages object is written only now, so its count, size and page list reflect the state at the
// end of the document.
void clsPDF::WritePagesAndTrailer() {
    BeginObjectNumber(3);
    WriteLine("<<");
    WriteLine("/Type /Pages");
    WriteLine("/Count " + std::to_string(pageNumber_));
    WriteLine("/MediaBox [0 0 " + SingleText(Width()) + " " + SingleText(Height()) + "]");
    std::string kids = "/Kids [ ";
    for (std::int32_t page = 1; page <= pageNumber_; ++page)
        kids += std::to_string(pageObj_[page]) + " 0 R ";
    kids += "]";
    WriteLine(kids);
    EndObject();

    // startxref must give the byte offset of the "xref" keyword itself.
    const std::size_t xrefPosition = docLength_;
    WriteLine("xref");
    WriteLine("0 " + std::to_string(objectCount_ + 1));
    WriteLine("0000000000 65535 f");
    for (std::int32_t object = 1; object <= objectCount_; ++object) {
        std::string offset = std::to_string(objOffset_[object]);
        // Offsets are zero-padded to ten digits, so 1234 becomes 0000001234.
        if (offset.size() < 10) offset.insert(0, 10 - offset.size(), '0');
        WriteLine(offset + " 00000 n");
    }
    WriteLine("trailer");
    WriteLine("<<");
    WriteLine("/Size " + std::to_string(objectCount_ + 1));
    WriteLine("/Root 2 0 R");
    WriteLine("/Info 1 0 R");
    WriteLine(">>");
    WriteLine("startxref");
    WriteLine(std::to_string(xrefPosition));
    WriteLine("%%EOF");
    finalized_ = true;
}

// ---- document members ----

void clsPDF::Clear(std::int16_t fontSize, std::int16_t linesPerPage) {
    // A font size or line count of 0 keeps the current value. The count is validated before
    // anything changes, so a bad count leaves the document as it was.
    if (linesPerPage != 0) CheckLinesPerPage(linesPerPage);
    if (fontSize != 0) fontSize_ = fontSize;
    if (linesPerPage != 0) linesPerPage_ = linesPerPage;
    pageNumber_ = 0;
    lineNumber_ = 0;
    objectCount_ = 0;
    docLength_ = 0;
    docBuffer_.clear();
    gfxBuffer_.clear();
    pendingPaintOp_.clear();
    ForgetCurrentPoint();
    WriteDocumentHeader();
}

void clsPDF::NewPage(std::int16_t fontSize, std::int16_t linesPerPage) {
    if (linesPerPage != 0) CheckLinesPerPage(linesPerPage);
    if (fontSize != 0) fontSize_ = fontSize;
    if (linesPerPage != 0) linesPerPage_ = linesPerPage;
    // An open page is ended. With none open, a blank page is made only when dropBlankPages_ is
    // false, so by default repeated calls add nothing.
    if (lineNumber_ != 0) {
        EndPage();
    } else if (!dropBlankPages_) {
        StartPage();
        EndPage();
    }
}

std::string clsPDF::Value() {
    // finalized_ survives restore, so until the next append or page-size change the finished copy
    // still lies past docLength_ and is returned without being rebuilt.
    if (finalized_) return docBuffer_.substr(0, finalLength_);

    const SavedState saved{docLength_,      gfxBuffer_,      lineNumber_,     pageNumber_,
                           objectCount_,    pendingPaintOp_, drawColorDirty_, fillColorDirty_,
                           drawWidthDirty_, curX_,           curY_,           hasCurrentPoint_};
    const auto restore = [&] {
        docLength_ = saved.docLength;
        gfxBuffer_ = saved.gfxBuffer;
        lineNumber_ = saved.lineNumber;
        pageNumber_ = saved.pageNumber;
        objectCount_ = saved.objectCount;
        pendingPaintOp_ = saved.pendingPaintOp;
        drawColorDirty_ = saved.drawColorDirty;
        fillColorDirty_ = saved.fillColorDirty;
        drawWidthDirty_ = saved.drawWidthDirty;
        curX_ = saved.curX;
        curY_ = saved.curY;
        hasCurrentPoint_ = saved.hasCurrentPoint;
    };
    // On any exception the state is restored and the document stays unfinished, and the exception
    // is passed on.
    try {
        if (lineNumber_ != 0) EndPage();
        WritePagesAndTrailer();
    } catch (...) {
        restore();
        finalized_ = false;
        throw;
    }
    // The finished length is remembered before restore puts the document's own length back; the
    // open page stays open.
    finalLength_ = docLength_;
    restore();
    return docBuffer_.substr(0, finalLength_);
}

void clsPDF::SavePDF(const std::string& pathPdf) {
    WriteTextFile(pathPdf, Value());
}

// ---- drawing ----

void clsPDF::MoveTo(float x, float y) {
    // The same point in a row is skipped. Otherwise the path so far is painted, so each move
    // begins a new shape.
    CheckCoordinates({x, y});
    const float docY = DocY(y);
    if (hasCurrentPoint_ && x == curX_ && docY == curY_) return;
    FlushPendingOperator();
    SetCurrentPoint(x, docY);
    AddGraphics(NumToPdf(x) + " " + NumToPdf(docY) + " m");
}

// Without a flush, the line extends the current path.
void clsPDF::DrawLineTo(float x, float y) {
    CheckCoordinates({x, y});
    SetCurrentPoint(x, DocY(y));
    AddGraphics(NumToPdf(x) + " " + NumToPdf(curY_) + " l");
}

void clsPDF::DrawCurveTo(float x1, float y1, float x2, float y2, float x3, float y3) {
    CheckCoordinates({x1, y1, x2, y2, x3, y3});
    AddGraphics(NumToPdf(x1) + " " + NumToPdf(DocY(y1)) + " " + NumToPdf(x2) + " " + NumToPdf(DocY(y2)) +
                " " + NumToPdf(x3) + " " + NumToPdf(DocY(y3)) + " c");
    SetCurrentPoint(x3, DocY(y3));
}

// A different pending operator is flushed first, so lines drawn in a row share one stroked path.
void clsPDF::DrawLine(float x1, float y1, float x2, float y2) {
    CheckCoordinates({x1, y1, x2, y2});
    SetPendingOperator("S");
    SetCurrentPoint(x2, DocY(y2));
    AddGraphics(NumToPdf(x1) + " " + NumToPdf(DocY(y1)) + " m " + NumToPdf(x2) + " " + NumToPdf(DocY(y2)) +
                " l");
}

// y is the box's top edge measured from the top, and re takes the lower-left corner: on a page 842
// high, y 100 and height 50 give 692.
void clsPDF::DrawBox(float x, float y, float width, float height, std::int32_t fillMode) {
    CheckCoordinates({x, y, width, height});
    SetPaintMode(fillMode);
    AddGraphics(NumToPdf(x) + " " + NumToPdf(Height() - y - height) + " " + NumToPdf(width) + " " +
                NumToPdf(height) + " re");
}

void clsPDF::DrawCircle(float x, float y, float r, std::int32_t fillMode) {
    const auto f = [](double value) { return static_cast<float>(value); };
    // The extreme points are checked here, so the path below cannot be refused half-way.
    CheckCoordinates({x, y, r, f(std::fabs(double{x}) + std::fabs(double{r})),
                      f(std::fabs(double{y}) + std::fabs(double{r}))});
    // Four cubic curves approximate the quarter circles.
    const double k = 0.5522847 * r;
    // Flushed before MoveTo so that no earlier path is joined to the circle. The last curve ends
    // at the starting point (x, y+r).
    FlushPendingOperator();
    MoveTo(x, y + r);
    DrawCurveTo(f(x + k), y + r, x + r, f(y + k), x + r, y);
    DrawCurveTo(x + r, f(y - k), f(x + k), y - r, x, y - r);
    DrawCurveTo(f(x - k), y - r, x - r, f(y - k), x - r, y);
    DrawCurveTo(x - r, f(y + k), f(x - k), y + r, x, y + r);
    DrawShape(fillMode);
}

// Paints whatever path was built since the last flush, with the given mode.
void clsPDF::DrawShape(std::int32_t fillMode) {
    SetPaintMode(fillMode);
    FlushPendingOperator();
}

// Each call gets its own text object in the graphics buffer, separate from the page's text object.
// The angle is in radians.
void clsPDF::DrawText(float x, float y, std::string_view text, float angle) {
    CheckCoordinates({x, y});
    const float docY = DocY(y);
    const std::string escaped = pdftext::EscapeText(Utf8ToWin1252(text));
    FlushPendingOperator();
    AddGraphics("BT");
    AddGraphics("/F1 " + std::to_string(fontSize_) + " Tf");
    if (angle == 0.0f) {
        AddGraphics(NumToPdf(x) + " " + NumToPdf(docY) + " Td");
    } else {
        const std::string c = NumToPdf(std::cos(static_cast<double>(angle)));
        const std::string s = NumToPdf(std::sin(static_cast<double>(angle)));
        // Flips the sign as text so that no "--" can appear: "0.5" becomes "-0.5".
        const std::string negatedSine = s.front() == '-' ? s.substr(1) : "-" + s;
        AddGraphics(c + " " + s + " " + negatedSine + " " + c + " " + NumToPdf(x) + " " + NumToPdf(docY) +
                    " Tm");
    }
    AddGraphics("(" + escaped + ")'");
    AddGraphics("ET");
    ForgetCurrentPoint();
}

// ---- page text ----

void clsPDF::PrintLine(std::string_view zeile) {
    PrintAnsiLine(Utf8ToWin1252(zeile));
}

void clsPDF::PrintAnsiLine(std::string_view ansi) {
    // At or beyond the limit: LinesPerPage may have been lowered while the page was open.
    if (lineNumber_ >= linesPerPage_) EndPage();
    // Pages start lazily, on the first line printed.
    if (lineNumber_ == 0) StartPage();
    WriteLine("(" + pdftext::EscapeText(ansi) + ")'");
    ++lineNumber_;
}

void clsPDF::PrintText(std::string_view text) {
    PrintAnsiText(Utf8ToWin1252(text));
}

// Splits at the break that DetectLineBreak returns. A piece equal to newPageString_ starts a new
// page instead of being printed, so "a\r\n\f\r\nb" prints a, then b on the next page. Empty text,
// or a trailing break, prints one empty line.
void clsPDF::PrintAnsiText(std::string_view ansi) {
    const std::string_view lineBreak = pdftext::DetectLineBreak(ansi, "\r\n");
    std::size_t pos = 0;
    while (true) {
        const std::size_t end = ansi.find(lineBreak, pos);
        const std::string_view piece =
            ansi.substr(pos, end == std::string_view::npos ? ansi.npos : end - pos);
        if (piece == newPageString_) {
            NewPage();
        } else {
            PrintAnsiLine(piece);
        }
        if (end == std::string_view::npos) break;
        pos = end + lineBreak.size();
    }
}

void clsPDF::PrintFile(const std::string& pathTxt) {
    // A missing file reads as empty text and so prints a single empty line.
    PrintAnsiText(ReadTextFile(pathTxt));
}

}  // namespace vermalto
