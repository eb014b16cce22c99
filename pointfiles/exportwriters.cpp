#include "pointfiles/exportwriters.h"

#include "base/codec.h"
#include "base/errors.h"
#include "base/files.h"
#include "base/numtext.h"
#include "base/services.h"
#include "base/text.h"
#include "foundation/busy.h"
#include "foundation/pointdb.h"
#include "platform/db/database.h"
#include "pointfiles/xlsworkbook.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <string>
#include <string_view>

namespace vermalto {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kProgressText = QStringLiteral(" Zeilen exportiert...");
// The failure number of a path or file access failure.
constexpr int kFileAccessError = 75;
// The failure number of rows of the point table that cannot be read.
constexpr int kTableReadError = 3043;
// Text collected before it is written, in bytes.
constexpr qsizetype kBlockBytes = 1 << 16;

// The coordinate fields whose empty value keeps a record out of a text export.
bool IsCoordinateField(const QString& name) {
    return name == u"sYe" || name == u"sXe" || name == u"sYeZiel" || name == u"sXeZiel";
}

// Closes the shared cursor on table "Daten" at the end of a writer, also on its failure path.
class SharedCursor {
  public:
    explicit SharedCursor(SharedState& state) : state_(state) {
        state_.PunktRecordset = state_.PunktDatenbank.OpenTable(QStringLiteral("Daten"));
    }
    ~SharedCursor() {
        try {
            state_.PunktRecordset.Close();
        } catch (const std::exception&) {
        }
    }
    SharedCursor(const SharedCursor&) = delete;
    SharedCursor& operator=(const SharedCursor&) = delete;
    db::Recordset& Records() { return state_.PunktRecordset; }

  private:
    SharedState& state_;
};

// One chosen column of a text export.
struct TextColumn {
    int field;        // 0-based field of the record
    bool coordinate;  // an empty value keeps the record out
};

std::vector<TextColumn> TextColumns(const db::Recordset& records, const QString& exportSpaltenNr) {
    std::vector<TextColumn> columns;
    for (const int number : ExportFieldNumbers(exportSpaltenNr)) {
        if (number > records.FieldCount()) continue;
        columns.push_back({number - 1, IsCoordinateField(records.FieldName(number - 1))});
    }
    return columns;
}

void GeografRecordBytes(std::string_view line, std::string& out);

// Types 1, 2, 4 and 8: one pass over the records, one line per record that has its coordinates and is not
// blank. The line is built from the stored UTF-8 bytes and written as they are where they are ASCII.
// Returns the number of missing coordinate values.
int WriteTextExport(SharedState& state, const QString& separator, bool geograf) {
    ExportTextFile file(state.ExportDatei);
    SharedCursor cursor(state);
    db::Recordset& records = cursor.Records();
    const std::vector<TextColumn> columns = TextColumns(records, state.ExportSpaltenNr);
    const int count = records.RecordCount();
    // The chosen fields are read by a pass in the cursor's order that reads nothing else.
    QStringList names;
    for (const TextColumn& column : columns)
        names << records.FieldName(column.field);
    db::TableScan scan = state.PunktDatenbank.ScanTable(QStringLiteral("Daten"), names);
    const std::string between = separator.toStdString();

    int missing = 0;
    std::string line;
    std::string geografLine;
    FixedColumnRecord record;
    for (int k = 1; k <= count && scan.Next(); ++k) {
        ZeigeFortschritt(state.progress, k, 0, count, true, kProgressText);
        line.clear();
        bool skip = false;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (i > 0) line += between;
            // A field without value counts as the empty text.
            const QUtf8StringView value = scan.Utf8(static_cast<int>(i));
            if (value.isEmpty() && columns[i].coordinate) {
                skip = true;
                ++missing;
            }
            line.append(value.data(), static_cast<std::size_t>(value.size()));
        }
        const std::string_view trimmed = TrimBlanks(line);
        if (skip || trimmed.empty()) continue;
        if (!geograf) {
            file.WriteUtf8(trimmed);
            file.WriteAscii("\r\n");
        } else if (IsAscii(trimmed)) {
            // Characters and bytes are one: the columns can be counted in bytes, and the line is ASCII.
            GeografRecordBytes(trimmed, geografLine);
            file.WriteAscii(geografLine);
        } else {
            GeografRecord(
                FromUtf8Text(QByteArrayView(trimmed.data(), static_cast<qsizetype>(trimmed.size()))), record);
            file.Write(record.End());
        }
    }
    file.Commit();
    return missing;
}

void TextExport(SharedState& state, const QString& separator, bool geograf) {
    const int missing = WriteTextExport(state, separator, geograf);
    if (missing > 0) {
        CurrentServices().MsgBox(NumText(missing) + QStringLiteral(" Koordinaten ohne gültigen Wert!   ") +
                                     u'\n' +
                                     QStringLiteral("Die betroffenen Punkte wurden nicht exportiert!   "),
                                 vbExclamation, QStringLiteral("Umrechnung Zone"));
    }
}

}  // namespace

std::vector<int> ExportFieldNumbers(const QString& exportSpaltenNr) {
    std::vector<int> numbers;
    for (const QStringView entry : QStringView(exportSpaltenNr).split(u',')) {
        double number = 0;
        try {
            number = CDbl(entry);
        } catch (const std::exception&) {
            continue;
        }
        if (number >= 1 && number <= static_cast<double>(kDatenFields.size()) && number == std::floor(number))
            numbers.push_back(static_cast<int>(number));
    }
    return numbers;
}

// --- ExportTextFile ---

ExportTextFile::ExportTextFile(const QString& path) : path_(path), file_(path) {
    if (!OpenForWriting(file_)) throw Error::Engine(kFileAccessError, file_.errorString());
    encoded_.reserve(kBlockBytes + 1024);
}

void ExportTextFile::Write(QStringView text) {
    // ASCII is the same in Windows-1252: such a text, the common case, needs no converter.
    const qsizetype start = encoded_.size();
    const auto size = static_cast<std::size_t>(text.size());
    encoded_.resize(start + text.size());
    if (NarrowAscii(reinterpret_cast<const char16_t*>(text.data()), encoded_.data() + start, size) != size) {
        encoded_.truncate(start);
        encoded_ += ToAnsi(text.toString());
    }
    if (encoded_.size() >= kBlockBytes) Flush();
}

void ExportTextFile::WriteUtf8(std::string_view text) {
    if (IsAscii(text)) {
        WriteAscii(text);
        return;
    }
    encoded_ += ToAnsi(FromUtf8Text(QByteArrayView(text.data(), static_cast<qsizetype>(text.size()))));
    if (encoded_.size() >= kBlockBytes) Flush();
}

void ExportTextFile::WriteAscii(std::string_view bytes) {
    encoded_.append(bytes.data(), static_cast<qsizetype>(bytes.size()));
    if (encoded_.size() >= kBlockBytes) Flush();
}

void ExportTextFile::Flush() {
    if (encoded_.isEmpty()) return;
    if (!WriteAll(file_, encoded_)) throw Error::Engine(kFileAccessError, file_.errorString());
    encoded_.truncate(0);
}

void ExportTextFile::Commit() {
    Flush();
    if (!file_.commit()) throw Error::Engine(kFileAccessError, file_.errorString());
}

// --- FixedColumnRecord ---

namespace {

// The column rules of FixedColumnRecord over a text of characters (QString) or of bytes that are characters
// (std::string of ASCII).
void AppendBlanks(QString& text, qsizetype count) {
    text.resize(text.size() + count, u' ');
}
void AppendBlanks(std::string& text, qsizetype count) {
    text.append(static_cast<std::size_t>(count), ' ');
}
void AppendCrLf(QString& text) {
    text += kCrLf;
}
void AppendCrLf(std::string& text) {
    text += "\r\n";
}
template <typename T>
qsizetype SizeOf(const T& text) {
    return static_cast<qsizetype>(text.size());
}

template <typename Text>
void MoveToColumn(Text& text, qsizetype& lineStart, int column) {
    const qsizetype before = column - 1;
    const qsizetype written = SizeOf(text) - lineStart;
    if (written > before) {
        AppendCrLf(text);
        lineStart = SizeOf(text);
        AppendBlanks(text, before);
    } else if (written < before) {
        AppendBlanks(text, before - written);
    }
}

// FixedColumnRecord over bytes, for lines of ASCII; one object per record.
class ByteColumnRecord {
  public:
    explicit ByteColumnRecord(std::string& text) : text_(text) { text_.clear(); }
    void PlaceRight(int column, std::string_view item, int width) {
        MoveToColumn(text_, lineStart_, column);
        if (SizeOf(item) < width) AppendBlanks(text_, width - SizeOf(item));
        text_.append(item);
    }
    void End() { AppendCrLf(text_); }

  private:
    std::string& text_;
    qsizetype lineStart_ = 0;
};

}  // namespace

void FixedColumnRecord::MoveTo(int column) {
    if (ended_) {
        // The record before is given out: this item begins the next, in the same room.
        text_.truncate(0);
        lineStart_ = 0;
        ended_ = false;
    }
    MoveToColumn(text_, lineStart_, column);
}

void FixedColumnRecord::Place(int column, QStringView item) {
    MoveTo(column);
    text_ += item;
}

void FixedColumnRecord::PlaceRight(int column, QStringView item, int width) {
    MoveTo(column);
    if (item.size() < width) text_.resize(text_.size() + width - item.size(), u' ');
    text_ += item;
}

void FixedColumnRecord::Add(QStringView item) {
    MoveTo(static_cast<int>(text_.size() - lineStart_) + 1);
    text_ += item;
}

const QString& FixedColumnRecord::End() {
    MoveTo(static_cast<int>(text_.size() - lineStart_) + 1);
    text_ += kCrLf;
    ended_ = true;
    return text_;
}

// --- Geograf ---

namespace {

// The mask "0.000" of a number: sign, at most 16 integer digits, point, three decimals.
template <typename Char>
using GeografDigits = std::array<Char, 24>;

char16_t UnitOf(QChar c) {
    return c.unicode();
}
char16_t UnitOf(char c) {
    return static_cast<unsigned char>(c);
}

template <typename View>
bool IsDigitAt(View value, qsizetype at) {
    const char16_t c = UnitOf(value[static_cast<decltype(value.size())>(at)]);
    return c >= u'0' && c <= u'9';
}

// The mask "0.000" of a plain decimal text ("-" optional, digits, "." and digits) of at most 15 significant
// and 15 integer digits, written to `out`; returns its length, or 0 for any other text. Such a text is its
// own 15-digit value, so rounding its digits (halves away from zero) gives what FormatMask gives for the
// number CDbl reads from it, without reading one. For texts of QChar and of ASCII bytes alike.
template <typename View, typename Char>
qsizetype PlainGeografNumber(View value, GeografDigits<Char>& out) {
    const auto size = static_cast<qsizetype>(value.size());
    const auto at = [&value](qsizetype i) { return UnitOf(value[static_cast<decltype(value.size())>(i)]); };
    qsizetype i = 0;
    const bool negative = size > 0 && at(0) == u'-';
    if (negative) ++i;
    while (i < size && at(i) == u'0')
        ++i;
    const qsizetype integerStart = i;
    while (i < size && IsDigitAt(value, i))
        ++i;
    const qsizetype integerEnd = i;
    qsizetype fractionStart = i;
    if (i < size && at(i) == u'.') fractionStart = ++i;
    while (i < size && IsDigitAt(value, i))
        ++i;
    const qsizetype fractionEnd = i;
    const bool anyDigit = integerEnd > (negative ? 1 : 0) || fractionEnd > fractionStart;
    if (i != size || !anyDigit) return 0;

    const qsizetype integerDigits = integerEnd - integerStart;
    qsizetype significantEnd = fractionEnd;
    while (significantEnd > fractionStart && at(significantEnd - 1) == u'0')
        --significantEnd;
    qsizetype significantStart = fractionStart;
    if (integerDigits == 0) {
        while (significantStart < significantEnd && at(significantStart) == u'0')
            ++significantStart;
    }
    if (integerDigits > 15 || integerDigits + (significantEnd - significantStart) > 15) return 0;

    // The value times 1000 in whole digits, rounded at the fourth decimal; one place kept for a carry.
    std::array<char16_t, 20> digits{};
    qsizetype count = 1;
    digits[0] = u'0';
    for (qsizetype k = integerStart; k < integerEnd; ++k)
        digits[count++] = at(k);
    for (qsizetype k = fractionStart; k < fractionStart + 3; ++k)
        digits[count++] = k < fractionEnd ? at(k) : u'0';
    if (fractionEnd - fractionStart > 3 && at(fractionStart + 3) >= u'5') {
        qsizetype k = count - 1;
        while (digits[k] == u'9')
            digits[k--] = u'0';
        ++digits[k];
    }
    qsizetype first = 0;
    while (first < count - 4 && digits[first] == u'0')
        ++first;
    qsizetype length = 0;
    if (negative &&
        std::any_of(digits.begin() + first, digits.begin() + count, [](char16_t c) { return c != u'0'; }))
        out[length++] = static_cast<Char>('-');
    for (qsizetype k = first; k < count - 3; ++k)
        out[length++] = static_cast<Char>(digits[k]);
    out[length++] = static_cast<Char>('.');
    for (qsizetype k = count - 3; k < count; ++k)
        out[length++] = static_cast<Char>(digits[k]);
    return length;
}

void PlaceGeografNumber(FixedColumnRecord& record, int column, QStringView value) {
    GeografDigits<char16_t> digits;
    const qsizetype length = PlainGeografNumber(value, digits);
    if (length > 0)
        record.PlaceRight(column, QStringView(digits.data(), length), 11);
    else
        record.PlaceRight(column, GeografNumber(value), 11);
}

void PlaceGeografNumber(ByteColumnRecord& record, int column, std::string_view value) {
    GeografDigits<char> digits;
    const qsizetype length = PlainGeografNumber(value, digits);
    if (length > 0) {
        record.PlaceRight(column, std::string_view(digits.data(), static_cast<std::size_t>(length)), 11);
    } else {
        // Any other ASCII text gives an ASCII text: its number in the mask, or itself.
        const QString text =
            GeografNumber(QString::fromLatin1(value.data(), static_cast<qsizetype>(value.size())));
        record.PlaceRight(column, text.toStdString(), 11);
    }
}

QStringView SliceOf(QStringView line, qsizetype start, qsizetype end) {
    return line.sliced(start, end - start);
}
std::string_view SliceOf(std::string_view line, qsizetype start, qsizetype end) {
    return line.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}
qsizetype BlankFrom(QStringView line, qsizetype start) {
    return line.indexOf(u' ', start);
}
qsizetype BlankFrom(std::string_view line, qsizetype start) {
    const std::size_t at = line.find(' ', static_cast<std::size_t>(start));
    return at == std::string_view::npos ? -1 : static_cast<qsizetype>(at);
}

template <typename View, typename Record>
void PlaceGeografFields(View line, Record& record) {
    // The fields 1 to 5 split at single blanks, as GetField gives them; missing ones are empty.
    std::array<View, 5> f{};
    qsizetype start = 0;
    const auto size = static_cast<qsizetype>(line.size());
    for (View& field : f) {
        if (start > size) break;
        const qsizetype blank = BlankFrom(line, start);
        const qsizetype end = blank < 0 ? size : blank;
        field = SliceOf(line, start, end);
        start = end + 1;
    }
    record.PlaceRight(1, f[0], 15);
    record.PlaceRight(18, f[1], 8);
    PlaceGeografNumber(record, 28, f[2]);
    PlaceGeografNumber(record, 41, f[3]);
    if (!f[4].empty()) PlaceGeografNumber(record, 54, f[4]);
}

// The Geograf record of an ASCII line, in bytes, ended with CR LF, into `out`.
void GeografRecordBytes(std::string_view line, std::string& out) {
    ByteColumnRecord record(out);
    PlaceGeografFields(line, record);
    record.End();
}

}  // namespace

QString GeografNumber(QStringView value) {
    if (value.isEmpty()) return {};
    GeografDigits<char16_t> digits;
    if (const qsizetype length = PlainGeografNumber(value, digits); length > 0)
        return QString(reinterpret_cast<const QChar*>(digits.data()), length);
    try {
        return FormatMask(CDbl(value), u"0.000");
    } catch (const std::exception&) {
        return value.toString();
    }
}

void GeografRecord(QStringView line, FixedColumnRecord& record) {
    PlaceGeografFields(line, record);
}

QString GeografRecord(QStringView line) {
    FixedColumnRecord record;
    GeografRecord(line, record);
    return record.End();
}

// --- writers ---

void AsciiExport(MainWindowControls&, SharedState& state, const QString& separator) {
    TextExport(state, separator, false);
}

void ExcelCsvExport(MainWindowControls&, SharedState& state) {
    TextExport(state, QStringLiteral(";"), false);
}

void GeografIn(MainWindowControls&, SharedState& state) {
    TextExport(state, QStringLiteral(" "), true);
}

namespace {

// The column the row filter reads.
QString RowFilterKey(const SharedState& state) {
    return state.ExportLageFlag ? QStringLiteral("sBgZiel") : QStringLiteral("sYe");
}

// The row filter's rule on the text of its column (characters, or UTF-8 bytes whose blanks are single
// bytes), and the progress of the row.
template <typename Text>
bool RowFilterSkips(SharedState& state, const Text& filterText, int row, int rowCount) {
    const bool skip = TrimBlanks(filterText).empty();
    ZeigeFortschritt(state.progress, row, 0, rowCount, true, kProgressText);
    return skip;
}

// Rows the spreadsheet export reads at a time.
constexpr int kXlsWindowRows = 1024;

}  // namespace

void GridKooDb_ExportZeilePruefen(MainWindowControls& controls, SharedState& state, int row, int rowCount,
                                  bool& skip) {
    if (RowFilterSkips(state, controls.GridKooDb.CellText(row, RowFilterKey(state)), row, rowCount))
        skip = true;
}

void ExcelXlsExport(MainWindowControls& controls, SharedState& state) {
    const Grid& grid = controls.GridKooDb;
    const int rowCount = grid.RowCount();
    std::vector<int> columns = ExportFieldNumbers(state.ExportSpaltenNr);
    std::erase_if(columns, [&grid](int column) { return column > grid.ColumnCount(); });
    // One pass over the rows in the grid's order, the row filter, then the row's cells. Only the filter's
    // column and the chosen ones are read, a window of rows at a time; once more rows are kept than a sheet
    // holds, only the filter's column, for the count. The file is written after the pass.
    std::vector<int> read{grid.ColumnIndex(RowFilterKey(state))};
    const std::vector<int> filterOnly = read;
    read.insert(read.end(), columns.begin(), columns.end());
    XlsWorkbook book;
    book.Reserve(static_cast<std::size_t>(std::min(rowCount, XlsWorkbook::kMaxRows)) * columns.size());
    std::vector<std::string_view> cells(columns.size());
    qsizetype kept = 0;
    db::Utf8Rows window;
    for (int first = 1; first <= rowCount; first += kXlsWindowRows) {
        // A window that cannot be read stops the export: its rows would be left out as if they had no values.
        if (!grid.ReadColumns(first, kXlsWindowRows, kept > XlsWorkbook::kMaxRows ? filterOnly : read,
                              window))
            throw Error::Engine(
                kTableReadError,
                QStringLiteral("Die Zeilen ab Zeile %1 konnten nicht gelesen werden.").arg(first));
        const int end = std::min(rowCount + 1, first + kXlsWindowRows);
        for (int row = first; row < end; ++row) {
            const int index = row - first;
            const bool readable = index < window.RowCount();
            if (RowFilterSkips(state, readable ? window.Cell(index, 0) : std::string_view(), row, rowCount) ||
                ++kept > XlsWorkbook::kMaxRows)
                continue;
            for (std::size_t c = 0; c < cells.size(); ++c)
                cells[c] = window.Cell(index, static_cast<int>(c) + 1);
            book.AddRow(cells);
        }
    }
    if (kept > XlsWorkbook::kMaxRows) {
        CurrentServices().MsgBox(
            NumText(static_cast<double>(kept)) +
                QStringLiteral(" Zeilen passen nicht in eine Excel-Datei (höchstens ") +
                NumText(XlsWorkbook::kMaxRows) +
                QStringLiteral(" Zeilen)! Wählen Sie bitte ein anderes Format! Abbruch!"),
            vbCritical, QStringLiteral("Vermalto"));
        return;
    }
    book.Save(state.ExportDatei);
}

}  // namespace vermalto
