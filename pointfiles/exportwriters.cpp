#include "pointfiles/exportwriters.h"

#include "foundation/busy.h"
#include "foundation/codec.h"
#include "foundation/errors.h"
#include "foundation/numtext.h"
#include "foundation/pointdb.h"
#include "foundation/text.h"
#include "platform/db/database.h"
#include "platform/services/services.h"
#include "pointfiles/xlsworkbook.h"

#include <QStringList>

#include <array>
#include <cmath>
#include <exception>

namespace vermalto {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kProgressText = QStringLiteral(" Zeilen exportiert...");
// The failure number of a path or file access failure.
constexpr int kFileAccessError = 75;
// Text collected before it is encoded and written, in characters.
constexpr qsizetype kBlockChars = 1 << 16;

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

// Types 1, 2, 4 and 8: one pass over the records, one line per record that has its coordinates and is not
// blank. Returns the number of missing coordinate values.
int WriteTextExport(SharedState& state, const QString& separator, bool geograf) {
    ExportTextFile file(state.ExportDatei);
    SharedCursor cursor(state);
    db::Recordset& records = cursor.Records();
    const std::vector<TextColumn> columns = TextColumns(records, state.ExportSpaltenNr);
    const int count = records.RecordCount();
    if (count > 0) records.MoveFirst();

    int missing = 0;
    QString line;
    FixedColumnRecord record;
    for (int k = 1; k <= count && !records.Eof(); ++k) {
        ZeigeFortschritt(state.progress, k, 0, count, true, kProgressText);
        line.truncate(0);
        bool skip = false;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const db::Value value = records.Field(columns[i].field);
            // A field without value counts as the empty text.
            const bool empty =
                value.isNull() || (value.kind() == db::Value::Kind::Text && value.text().isEmpty());
            if (columns[i].coordinate && empty) {
                skip = true;
                ++missing;
            }
            if (i > 0) line += separator;
            if (!empty) line += value.kind() == db::Value::Kind::Text ? value.text() : value.textOrEmpty();
        }
        const QStringView trimmed = TrimBlanks(line);
        if (!skip && !trimmed.isEmpty()) {
            if (geograf) {
                GeografRecord(trimmed, record);
                file.Write(record.End());
            } else {
                file.Write(trimmed);
                file.Write(kCrLf);
            }
        }
        records.MoveNext();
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
    if (!file_.open(QIODevice::WriteOnly)) throw Error::Engine(kFileAccessError, file_.errorString());
    pending_.reserve(kBlockChars + 1024);
}

void ExportTextFile::Write(QStringView text) {
    pending_ += text;
    if (pending_.size() >= kBlockChars) Flush();
}

void ExportTextFile::Flush() {
    if (pending_.isEmpty()) return;
    const QByteArray bytes = ToAnsi(pending_);
    if (file_.write(bytes) != bytes.size()) throw Error::Engine(kFileAccessError, file_.errorString());
    pending_.truncate(0);
}

void ExportTextFile::Commit() {
    Flush();
    if (!file_.commit()) throw Error::Engine(kFileAccessError, file_.errorString());
}

// --- FixedColumnRecord ---

void FixedColumnRecord::MoveTo(int column) {
    if (ended_) {
        text_.truncate(0);
        lineStart_ = 0;
        ended_ = false;
    }
    const qsizetype before = column - 1;
    const qsizetype written = text_.size() - lineStart_;
    if (written > before) {
        text_ += kCrLf;
        lineStart_ = text_.size();
        text_.resize(lineStart_ + before, u' ');
    } else if (written < before) {
        text_.resize(text_.size() + before - written, u' ');
    }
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

QString GeografNumber(QStringView value) {
    if (value.isEmpty()) return {};
    try {
        return FormatMask(CDbl(value), u"0.000");
    } catch (const std::exception&) {
        return value.toString();
    }
}

void GeografRecord(QStringView line, FixedColumnRecord& record) {
    // The fields 1 to 5 split at single blanks, as GetField gives them; missing ones are empty.
    std::array<QStringView, 5> f{};
    qsizetype start = 0;
    for (QStringView& field : f) {
        if (start > line.size()) break;
        const qsizetype blank = line.indexOf(u' ', start);
        const qsizetype end = blank < 0 ? line.size() : blank;
        field = line.sliced(start, end - start);
        start = end + 1;
    }
    record.PlaceRight(1, f[0], 15);
    record.PlaceRight(18, f[1], 8);
    record.PlaceRight(28, GeografNumber(f[2]), 11);
    record.PlaceRight(41, GeografNumber(f[3]), 11);
    if (!f[4].isEmpty()) record.PlaceRight(54, GeografNumber(f[4]), 11);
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

void GridKooDb_ExportZeilePruefen(MainWindowControls& controls, SharedState& state, int row, int rowCount,
                                  bool& skip) {
    const QString key = state.ExportLageFlag ? QStringLiteral("sBgZiel") : QStringLiteral("sYe");
    if (TrimBlanks(controls.GridKooDb.CellText(row, key)).isEmpty()) skip = true;
    ZeigeFortschritt(state.progress, row, 0, rowCount, true, kProgressText);
}

void ExcelXlsExport(MainWindowControls& controls, SharedState& state) {
    const Grid& grid = controls.GridKooDb;
    const int rowCount = grid.RowCount();
    std::vector<int> rows;
    for (int row = 1; row <= rowCount; ++row) {
        bool skip = false;
        GridKooDb_ExportZeilePruefen(controls, state, row, rowCount, skip);
        if (!skip) rows.push_back(row);
    }
    if (rows.size() > static_cast<std::size_t>(XlsWorkbook::kMaxRows)) {
        CurrentServices().MsgBox(
            NumText(static_cast<double>(rows.size())) +
                QStringLiteral(" Zeilen passen nicht in eine Excel-Datei (höchstens ") +
                NumText(XlsWorkbook::kMaxRows) +
                QStringLiteral(" Zeilen)! Wählen Sie bitte ein anderes Format! Abbruch!"),
            vbCritical, QStringLiteral("Vermalto"));
        return;
    }

    std::vector<int> columns = ExportFieldNumbers(state.ExportSpaltenNr);
    std::erase_if(columns, [&grid](int column) { return column > grid.ColumnCount(); });
    XlsWorkbook book;
    QStringList cells;
    for (const int row : rows) {
        cells.clear();
        for (const int column : columns)
            cells << grid.CellText(row, column);
        book.AddRow(cells);
    }
    book.Save(state.ExportDatei);
}

}  // namespace vermalto
