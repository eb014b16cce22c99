/*
 * Writes and reads the grid's own text file, and exports a grid as separated text or as a
 * SpreadsheetML workbook. WriteGridFile builds the whole file in memory: a magic and version line,
 * a Columns count followed by one line per column, then a Rows count followed by one line per row
 * holding its check mark and escaped cells, all with CR LF line ends. ParseGridFile reads that
 * same layout strictly and rejects any deviation, including extra lines at the end; ReadGridFile
 * wraps it so that no exception escapes. ExportGridFile streams its rows through ChunkWriter,
 * which writes text in chunks and replaces the target only when every write succeeded.
 */
#include "platform/grid/gridfile.h"

#include "base/codec.h"
#include "base/files.h"
#include "base/numtext.h"
#include "base/text.h"

#include <QSaveFile>

#include <algorithm>
#include <exception>

namespace vermalto {

namespace {

// ChunkWriter writes its buffer once it holds 1,048,576 characters, so a large export never keeps
// its whole text in memory.
constexpr qsizetype kExportChunkChars = 1 << 20;

const QString kFileMagic = QStringLiteral("VermaltoGrid");
const QString kFileVersion = QStringLiteral("1");

QString IntText(int value) {
    return NumText(static_cast<double>(value));
}

// Characters that Windows-1252 holds; anything else is written as an escape so the file loses nothing.
bool InCodePage(QChar c) {
    // ASCII always passes. Any other character is looked up in the 128 characters that bytes 0x80
    // to 0xFF decode to; that string is built once, on the first call.
    if (c.unicode() < 0x80) return true;
    static const QString upper = [] {
        QByteArray bytes;
        for (int b = 0x80; b <= 0xFF; ++b)
            bytes.append(static_cast<char>(b));
        return FromAnsi(bytes);
    }();
    return upper.contains(c);
}

// Backslash, tab, CR and LF are escaped so that a cell can never split a field or a line of the
// file. UnescapeCell reverses each escape exactly.
QString EscapeCell(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
            case '\\':
                out += QStringLiteral("\\\\");
                break;
            case '\t':
                out += QStringLiteral("\\t");
                break;
            case '\r':
                out += QStringLiteral("\\r");
                break;
            case '\n':
                out += QStringLiteral("\\n");
                break;
            default:
                if (InCodePage(c)) {
                    out += c;
                } else {
                    out += QStringLiteral("\\u") + QString::number(c.unicode(), 16).rightJustified(4, u'0');
                }
        }
    }
    return out;
}

// Returns nullopt on a trailing backslash, an unknown escape letter or bad hex digits, and
// ParseGridFile then rejects the whole file.
std::optional<QString> UnescapeCell(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\\') {
            out += c;
            continue;
        }
        if (++i >= text.size()) return std::nullopt;
        switch (text[i].unicode()) {
            case '\\':
                out += u'\\';
                break;
            case 't':
                out += u'\t';
                break;
            case 'r':
                out += u'\r';
                break;
            case 'n':
                out += u'\n';
                break;
            case 'u': {
                if (i + 4 >= text.size()) return std::nullopt;
                bool ok = false;
                const ushort code = text.mid(i + 1, 4).toUShort(&ok, 16);
                if (!ok) return std::nullopt;
                out += QChar(code);
                // Skips the four hex digits; the loop's increment then moves past the last one.
                i += 4;
                break;
            }
            default:
                return std::nullopt;
        }
    }
    return out;
}

// Counts and widths must be whole numbers of at least 0. Zero is accepted, so a file may have no
// columns or no rows.
std::optional<int> ParseCount(QStringView text) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < 0) return std::nullopt;
    return value;
}

// Escapes text for SpreadsheetML data. CR is dropped and LF becomes a character reference, so a CR
// LF line break inside a cell survives as a single line break.
QString XmlText(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
            case '&':
                out += QStringLiteral("&amp;");
                break;
            case '<':
                out += QStringLiteral("&lt;");
                break;
            case '>':
                out += QStringLiteral("&gt;");
                break;
            case '"':
                out += QStringLiteral("&quot;");
                break;
            case '\r':
                break;
            case '\n':
                out += QStringLiteral("&#10;");
                break;
            default:
                // Tab is kept, and every other character below 0x20 is dropped.
                if (c.unicode() >= 0x20 || c == u'\t') out += c;  // other control characters are not XML
        }
    }
    return out;
}

// Streams text into a file that replaces the target only when complete.
class ChunkWriter {
  public:
    // ok_ is false when the file cannot be opened. Add then does nothing, and Commit cancels the
    // write.
    ChunkWriter(const QString& path, bool ansi) : file_(path), ansi_(ansi) { ok_ = OpenForWriting(file_); }
    bool ok() const { return ok_; }
    void Add(const QString& text) {
        buffer_ += text;
        if (buffer_.size() >= kExportChunkChars) Flush();
    }
    // Flushes the last partial chunk before committing. After any failed write the save file is
    // cancelled, so the target keeps its previous content.
    bool Commit() {
        Flush();
        if (!ok_) {
            file_.cancelWriting();
            return false;
        }
        return file_.commit();
    }

  private:
    // Once a write has failed, later flushes discard their text, so that failure is kept until
    // Commit.
    void Flush() {
        if (!ok_ || buffer_.isEmpty()) return;
        // In ansi mode the text is encoded with the code page, as for text export; otherwise it is
        // encoded as UTF-8, which the spreadsheet header declares.
        const QByteArray bytes = ansi_ ? ToAnsi(buffer_) : buffer_.toUtf8();
        if (!WriteAll(file_, bytes)) ok_ = false;
        buffer_.clear();
    }
    QSaveFile file_;
    bool ansi_;
    bool ok_ = false;
    QString buffer_;
};

// The listed column numbers (separated by "," or ";"; empty: all), those outside the grid left out.
std::vector<int> ParseColumnList(const Grid& grid, const QString& columns) {
    std::vector<int> result;
    const QString trimmed = columns.trimmed();
    if (trimmed.isEmpty()) {
        for (int column = 1; column <= grid.ColumnCount(); ++column)
            result.push_back(column);
        return result;
    }
    QString list = trimmed;
    list.replace(u';', u',');
    for (const QString& part : list.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int column = part.trimmed().toInt(&ok);
        if (ok && column >= 1 && column <= grid.ColumnCount()) result.push_back(column);
    }
    return result;
}

}  // namespace

// Every row is read through CellText and RowChecked, so a bound grid is saved with the texts and
// check marks it shows.
bool WriteGridFile(const Grid& grid, const QString& path) {
    QString text;
    const QString eol = QStringLiteral("\r\n");
    text += kFileMagic + u'\t' + kFileVersion + eol;
    text += QStringLiteral("Columns\t") + IntText(grid.ColumnCount()) + eol;
    for (int c = 1; c <= grid.ColumnCount(); ++c) {
        const GridColumn& column = grid.ColumnAt(c);
        text += EscapeCell(column.key) + u'\t' + EscapeCell(column.caption) + u'\t' + IntText(column.width) +
                u'\t' + (column.visible ? u'1' : u'0') + u'\t' + IntText(column.fitWidth) + eol;
    }
    text += QStringLiteral("Rows\t") + IntText(grid.RowCount()) + eol;
    for (int row = 1; row <= grid.RowCount(); ++row) {
        // The check mark comes first, then one tab-separated field per column. ParseGridFile
        // expects exactly column count + 1 fields on each row.
        text += grid.RowChecked(row) ? u'1' : u'0';
        for (int column = 1; column <= grid.ColumnCount(); ++column)
            text += u'\t' + EscapeCell(grid.CellText(row, column));
        text += eol;
    }
    return WriteAnsiFile(path, text);
}

namespace {

// Each check returns nullopt at its first mismatch, so a file is either taken whole or not at all.
std::optional<GridFileContent> ParseGridFile(const QString& path) {
    QString text;
    if (!ReadAnsiFile(path, text)) return std::nullopt;
    const QList<QStringView> lines = SplitLines(text);
    qsizetype next = 0;
    // Splits the next line at tabs. Escaping keeps tabs out of cell text, so the fields match the
    // columns. Returns nullopt once the lines run out.
    const auto take = [&]() -> std::optional<QList<QStringView>> {
        if (next >= lines.size()) return std::nullopt;
        return lines[next++].split(u'\t');
    };

    const auto header = take();
    if (!header || header->size() != 2 || (*header)[0] != kFileMagic || (*header)[1] != kFileVersion)
        return std::nullopt;
    const auto columnsLine = take();
    if (!columnsLine || columnsLine->size() != 2 || (*columnsLine)[0] != u"Columns") return std::nullopt;
    const auto columnCount = ParseCount((*columnsLine)[1]);
    if (!columnCount) return std::nullopt;

    std::vector<GridColumn> columns;
    for (int i = 0; i < *columnCount; ++i) {
        const auto fields = take();
        // key, caption, width, visibility and fitting width: the five fields WriteGridFile writes
        // for each column.
        if (!fields || fields->size() != 5) return std::nullopt;
        const auto key = UnescapeCell((*fields)[0]);
        const auto caption = UnescapeCell((*fields)[1]);
        const auto width = ParseCount((*fields)[2]);
        const auto fitWidth = ParseCount((*fields)[4]);
        const QStringView visible = (*fields)[3];
        if (!key || !caption || !width || !fitWidth || (visible != u"0" && visible != u"1"))
            return std::nullopt;
        columns.push_back(GridColumn{*key, *caption, *width, *fitWidth, visible == u"1"});
    }

    const auto rowsLine = take();
    if (!rowsLine || rowsLine->size() != 2 || (*rowsLine)[0] != u"Rows") return std::nullopt;
    const auto rowCount = ParseCount((*rowsLine)[1]);
    if (!rowCount) return std::nullopt;
    std::vector<GridListRow> rows;
    // Every row is a line: a damaged count reserves no more than the lines that are left.
    rows.reserve(static_cast<std::size_t>(std::min<qsizetype>(*rowCount, lines.size() - next)));
    for (int i = 0; i < *rowCount; ++i) {
        const auto fields = take();
        if (!fields || fields->size() != qsizetype{*columnCount} + 1) return std::nullopt;
        const QStringView check = (*fields)[0];
        if (check != u"0" && check != u"1") return std::nullopt;
        GridListRow row;
        row.checked = check == u"1";
        for (qsizetype f = 1; f < fields->size(); ++f) {
            const auto cell = UnescapeCell((*fields)[f]);
            if (!cell) return std::nullopt;
            row.cells << *cell;
        }
        rows.push_back(std::move(row));
    }
    if (next != lines.size()) return std::nullopt;  // trailing text: not a file this grid wrote

    return GridFileContent{std::move(columns), std::move(rows)};
}

}  // namespace

// Catches the exceptions thrown while reading or parsing, so callers only see nullopt.
std::optional<GridFileContent> ReadGridFile(const QString& path) noexcept {
    try {
        return ParseGridFile(path);
    } catch (const std::exception&) {
        return std::nullopt;  // a file too large for memory is not one this program can load either
    }
}

bool ExportGridFile(const Grid& grid, const QString& path, GridExportFormat format, const QString& columns,
                    const QString& separator) {
    const std::vector<int> chosen = ParseColumnList(grid, columns);
    const bool spreadsheet = format == GridExportFormat::Spreadsheet;
    // Text export uses the code page encoding, and spreadsheet export uses UTF-8.
    ChunkWriter writer(path, !spreadsheet);
    if (!writer.ok()) return false;
    const QString eol = QStringLiteral("\r\n");

    if (spreadsheet) {
        // Every cell is written with type String, so numbers stay text in the spreadsheet. The
        // caption row is always written, even when every data row is skipped.
        writer.Add(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + eol +
                   QStringLiteral("<?mso-application progid=\"Excel.Sheet\"?>") + eol +
                   QStringLiteral("<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
                                  "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">") +
                   eol + QStringLiteral("<Worksheet ss:Name=\"Tabelle1\"><Table>") + eol +
                   QStringLiteral("<Row>"));
        for (const int column : chosen) {
            writer.Add(QStringLiteral("<Cell><Data ss:Type=\"String\">") +
                       XmlText(grid.ColumnAt(column).caption) + QStringLiteral("</Data></Cell>"));
        }
        writer.Add(QStringLiteral("</Row>") + eol);
    }

    const int rowCount = grid.RowCount();
    // rowCount is read once. onExportRow gets each row number with that total before the row is
    // written, and setting skip leaves the row out.
    for (int row = 1; row <= rowCount; ++row) {
        bool skip = false;
        if (grid.onExportRow) grid.onExportRow(row, rowCount, skip);
        if (skip) continue;
        QString line;
        if (spreadsheet) {
            line = QStringLiteral("<Row>");
            for (const int column : chosen) {
                line += QStringLiteral("<Cell><Data ss:Type=\"String\">") +
                        XmlText(grid.CellText(row, column)) + QStringLiteral("</Data></Cell>");
            }
            line += QStringLiteral("</Row>");
        } else {
            // Cell texts go into the line unescaped, joined only by the separator.
            for (std::size_t i = 0; i < chosen.size(); ++i) {
                if (i > 0) line += separator;
                line += grid.CellText(row, chosen[i]);
            }
        }
        writer.Add(line + eol);
    }
    if (spreadsheet) writer.Add(QStringLiteral("</Table></Worksheet></Workbook>") + eol);
    // The result is false when the file could not be opened, a chunk could not be written or the
    // commit failed.
    return writer.Commit();
}

}  // namespace vermalto
