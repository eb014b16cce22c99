#include "platform/grid/grid.h"

#include "foundation/codec.h"
#include "foundation/numtext.h"
#include "foundation/text.h"

#include <QSaveFile>

#include <algorithm>
#include <stdexcept>

namespace vermalto {

namespace {

constexpr int kBlockRows = 256;
constexpr std::size_t kMaxBlocks = 64;
constexpr std::size_t kMaxStyledRows = 4096;
constexpr int kBoundColumnWidth = 1300;
constexpr int kAdjustSampleRows = 1000;
constexpr int kAdjustMaxTwips = 15000;
constexpr int kCellPaddingPixels = 12;
constexpr qsizetype kExportChunkChars = 1 << 20;

const QString kFileMagic = QStringLiteral("VermaltoGrid");
const QString kFileVersion = QStringLiteral("1");

QString IntText(int value) {
    return NumText(static_cast<double>(value));
}

// Characters that Windows-1252 holds; anything else is written as an escape so the file loses nothing.
bool InCodePage(QChar c) {
    if (c.unicode() < 0x80) return true;
    static const QString upper = [] {
        QByteArray bytes;
        for (int b = 0x80; b <= 0xFF; ++b)
            bytes.append(static_cast<char>(b));
        return FromAnsi(bytes);
    }();
    return upper.contains(c);
}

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
                i += 4;
                break;
            }
            default:
                return std::nullopt;
        }
    }
    return out;
}

std::optional<int> ParseCount(QStringView text) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < 0) return std::nullopt;
    return value;
}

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
                if (c.unicode() >= 0x20 || c == u'\t') out += c;  // other control characters are not XML
        }
    }
    return out;
}

// Streams text into a file that replaces the target only when complete.
class ChunkWriter {
  public:
    ChunkWriter(const QString& path, bool ansi) : file_(path), ansi_(ansi) {
        ok_ = file_.open(QIODevice::WriteOnly);
    }
    bool ok() const { return ok_; }
    void Add(const QString& text) {
        buffer_ += text;
        if (buffer_.size() >= kExportChunkChars) Flush();
    }
    bool Commit() {
        Flush();
        if (!ok_) {
            file_.cancelWriting();
            return false;
        }
        return file_.commit();
    }

  private:
    void Flush() {
        if (!ok_ || buffer_.isEmpty()) return;
        const QByteArray bytes = ansi_ ? ToAnsi(buffer_) : buffer_.toUtf8();
        if (file_.write(bytes) != bytes.size()) ok_ = false;
        buffer_.clear();
    }
    QSaveFile file_;
    bool ansi_;
    bool ok_ = false;
    QString buffer_;
};

using Ranges = std::vector<std::pair<int, int>>;

Ranges Normalize(Ranges ranges) {
    std::sort(ranges.begin(), ranges.end());
    Ranges merged;
    for (const auto& [first, last] : ranges) {
        if (first > last) continue;
        if (!merged.empty() && first <= merged.back().second + 1) {
            merged.back().second = std::max(merged.back().second, last);
        } else {
            merged.push_back({first, last});
        }
    }
    return merged;
}

}  // namespace

// --- helpers of the row display and row handles ---

QString GridRowDisplay::CellText(const QString& key) const {
    return grid_.CellText(row_, key);
}

GridCellStyle* GridRowDisplay::Style(const QString& key) {
    const int column = grid_.ColumnIndex(key);
    if (column < 1 || column > static_cast<int>(styles_.size())) return nullptr;
    return &styles_[static_cast<std::size_t>(column - 1)];
}

void GridRowDisplay::SetBackColor(const QString& key, std::uint32_t color) {
    if (GridCellStyle* style = Style(key)) style->backColor = color;
}

void GridRowDisplay::SetForeColor(const QString& key, std::uint32_t color) {
    if (GridCellStyle* style = Style(key)) style->foreColor = color;
}

void GridRowDisplay::SetToolTip(const QString& key, const QString& text) {
    if (GridCellStyle* style = Style(key)) style->toolTip = text;
}

QString GridRow::CellText(const QString& key) const {
    return grid_->CellText(row_, key);
}

// --- Grid ---

Grid::Grid(QString name, Frame* container) : Control(std::move(name), container) {
    SetBackColor(kColorWhite);
}

Grid::~Grid() {
    if (source_) source_->Detach();
}

void Grid::Notify() {
    if (suspended_) {
        pendingNotify_ = true;
        return;
    }
    pendingNotify_ = false;
    Changed();
}

void Grid::StructureChanged() {
    ++structureRevision_;
    DropCaches();
    Notify();
}

void Grid::DataChanged() {
    ++dataRevision_;
    styles_.clear();
    Notify();
}

void Grid::DropCaches() const {
    blocks_.clear();
    styles_.clear();
}

void Grid::SuspendRedraw(bool suspend) {
    if (suspended_ == suspend) return;
    suspended_ = suspend;
    if (!suspend) Notify();
}

void Grid::RefreshGrid() {
    if (source_) {
        const int before = boundRowCount_;
        source_->Refresh();
        boundRowCount_ = source_->RowCount();
        DropCaches();
        ClampRows();
        if (boundRowCount_ != before) {
            StructureChanged();
            return;
        }
    }
    DataChanged();
}

void Grid::SetGridCaption(const QString& caption) {
    if (caption_ == caption) return;
    caption_ = caption;
    Notify();
}

void Grid::SetMultiSelect(bool on) {
    multiSelect_ = on;
    Notify();
}

void Grid::SetCheckBoxes(bool on) {
    checkBoxes_ = on;
    StructureChanged();
}

void Grid::SetColumnsMovable(bool on) {
    columnsMovable_ = on;
    Notify();
}

void Grid::SetCaptionVisible(bool on) {
    captionVisible_ = on;
    Notify();
}

// --- columns ---

void Grid::ClearGrid(bool columnsToo) {
    if (source_) {
        source_->Detach();
        source_.reset();
    }
    boundRowCount_ = 0;
    boundChecked_.clear();
    rows_.clear();
    if (columnsToo) columns_.clear();
    currentRow_ = 0;
    selection_.clear();
    editing_ = {0, 0};
    StructureChanged();
}

int Grid::AddColumn(const QString& key, const QString& caption, int widthTwips) {
    columns_.push_back(GridColumn{key, caption, widthTwips, 0, true});
    StructureChanged();
    return ColumnCount();
}

const GridColumn& Grid::ColumnAt(int column) const {
    if (column < 1 || column > ColumnCount()) throw std::out_of_range("grid column out of range");
    return columns_[static_cast<std::size_t>(column - 1)];
}

int Grid::ColumnIndex(const QString& key) const {
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (columns_[i].key == key) return static_cast<int>(i + 1);
    }
    return 0;
}

void Grid::SetColumnVisible(int column, bool visible) {
    if (column < 1 || column > ColumnCount()) return;
    columns_[static_cast<std::size_t>(column - 1)].visible = visible;
    Notify();
}

void Grid::SetColumnWidth(int column, int widthTwips) {
    if (column < 1 || column > ColumnCount()) return;
    columns_[static_cast<std::size_t>(column - 1)].width = std::max(0, widthTwips);
    Notify();
}

void Grid::SetColumnCaption(int column, const QString& caption) {
    if (column < 1 || column > ColumnCount()) return;
    columns_[static_cast<std::size_t>(column - 1)].caption = caption;
    Notify();
}

void Grid::SetColumnFitWidth(int column, int widthTwips) {
    if (column < 1 || column > ColumnCount()) return;
    columns_[static_cast<std::size_t>(column - 1)].fitWidth = std::max(0, widthTwips);
}

void Grid::AdjustColumn(int column) {
    if (column < 1 || column > ColumnCount()) return;
    const auto measure = [this](const QString& text) {
        const int pixels = measureText ? measureText(text) : static_cast<int>(text.size()) * 7;
        return PixelsToTwips(pixels + kCellPaddingPixels);
    };
    GridColumn& col = columns_[static_cast<std::size_t>(column - 1)];
    int width = std::max(col.fitWidth, measure(col.caption));
    const int sample = std::min(RowCount(), kAdjustSampleRows);
    for (int row = 1; row <= sample; ++row)
        width = std::max(width, measure(CellText(row, column)));
    col.width = std::min(width, kAdjustMaxTwips);
    Notify();
}

// --- rows ---

int Grid::RowCount() const {
    return source_ ? boundRowCount_ : static_cast<int>(rows_.size());
}

const QStringList* Grid::BoundRow(int row) const {
    if (!source_ || row < 1 || row > boundRowCount_) return nullptr;
    const int index = row - 1;
    const int blockIndex = index / kBlockRows;
    auto it = blocks_.find(blockIndex);
    if (it == blocks_.end()) {
        if (blocks_.size() >= kMaxBlocks) {
            auto oldest = std::min_element(blocks_.begin(), blocks_.end(), [](const auto& a, const auto& b) {
                return a.second.lastUse < b.second.lastUse;
            });
            blocks_.erase(oldest);
        }
        Block block;
        if (!source_->FetchRows(blockIndex * kBlockRows, kBlockRows, block.rows)) block.rows.clear();
        it = blocks_.emplace(blockIndex, std::move(block)).first;
    }
    it->second.lastUse = ++useClock_;
    const std::size_t offset = static_cast<std::size_t>(index % kBlockRows);
    return offset < it->second.rows.size() ? &it->second.rows[offset] : nullptr;
}

QString Grid::CellText(int row, int column) const {
    if (column < 1) return {};
    if (source_) {
        const QStringList* cells = BoundRow(row);
        return cells ? cells->value(column - 1) : QString();
    }
    if (row < 1 || row > static_cast<int>(rows_.size())) return {};
    return rows_[static_cast<std::size_t>(row - 1)].cells.value(column - 1);
}

QString Grid::CellText(int row, const QString& key) const {
    return CellText(row, ColumnIndex(key));
}

int Grid::FindRow(const QString& text, int column, int fromRow, bool wholeCell) const {
    if (column < 1 || column > ColumnCount()) return 0;
    for (int row = std::max(1, fromRow); row <= RowCount(); ++row) {
        const QString cell = CellText(row, column);
        if (wholeCell ? cell == text : cell.contains(text)) return row;
    }
    return 0;
}

int Grid::AddRow(const QString& tabText) {
    if (source_) return 0;
    QStringList fields = tabText.split(u'\t');
    QStringList cells;
    cells.reserve(ColumnCount());
    for (int i = 0; i < ColumnCount(); ++i)
        cells << (i < fields.size() ? fields[i] : QString());
    rows_.push_back({std::move(cells), false});
    StructureChanged();
    return RowCount();
}

bool Grid::SetCellText(int row, int column, const QString& text) {
    if (source_ || row < 1 || row > RowCount() || column < 1 || column > ColumnCount()) return false;
    QStringList& cells = rows_[static_cast<std::size_t>(row - 1)].cells;
    while (cells.size() < ColumnCount())
        cells << QString();
    if (cells[column - 1] != text) {
        cells[column - 1] = text;
        DataChanged();
    }
    return true;
}

bool Grid::SetCellText(int row, const QString& key, const QString& text) {
    return SetCellText(row, ColumnIndex(key), text);
}

void Grid::RemoveRowsAt(const std::vector<int>& rows) {
    if (rows.empty()) return;
    std::vector<char> remove(rows_.size(), 0);
    for (const int row : rows)
        remove[static_cast<std::size_t>(row - 1)] = 1;
    std::vector<ListRow> kept;
    kept.reserve(rows_.size() - rows.size());
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (!remove[i]) kept.push_back(std::move(rows_[i]));
    }
    rows_ = std::move(kept);
    const int next = std::min(rows.front(), RowCount());
    editing_ = {0, 0};
    selection_.clear();
    currentRow_ = 0;
    StructureChanged();
    SetCurrentRow(next);
}

bool Grid::RemoveRows() {
    if (source_) return false;
    std::vector<int> rows = SelectedRows();
    if (rows.empty()) return false;
    bool cancel = false;
    if (onBeforeDeleteRows) onBeforeDeleteRows(0, cancel);
    if (cancel) return false;
    rows = SelectedRows();  // the handler may have changed the grid
    std::erase_if(rows, [this](int row) { return row > RowCount(); });
    RemoveRowsAt(rows);
    return !rows.empty();
}

bool Grid::RemoveRow(int row) {
    if (source_ || row < 1 || row > RowCount()) return false;
    bool cancel = false;
    if (onBeforeDeleteRows) onBeforeDeleteRows(row, cancel);
    if (cancel || row > RowCount()) return false;
    RemoveRowsAt({row});
    return true;
}

// --- check marks ---

bool Grid::RowChecked(int row) const {
    if (row < 1 || row > RowCount()) return false;
    if (source_) return boundChecked_.contains(row);
    return rows_[static_cast<std::size_t>(row - 1)].checked;
}

void Grid::SetRowChecked(int row, bool checked) {
    if (row < 1 || row > RowCount() || RowChecked(row) == checked) return;
    if (source_) {
        if (checked) {
            boundChecked_.insert(row);
        } else {
            boundChecked_.erase(row);
        }
    } else {
        rows_[static_cast<std::size_t>(row - 1)].checked = checked;
    }
    ++dataRevision_;
    Notify();
    if (onRowCheckChanged) onRowCheckChanged(row, checked);
}

// --- current and selected rows ---

void Grid::SetCurrentRow(int row) {
    if (row < 0 || row > RowCount()) row = 0;
    currentRow_ = row;
    selection_.clear();
    if (row > 0) selection_[row] = row;
    Notify();
}

int Grid::SelectedRowCount() const {
    int count = 0;
    for (const auto& [first, last] : selection_)
        count += last - first + 1;
    return count;
}

bool Grid::RowSelected(int row) const {
    auto it = selection_.upper_bound(row);
    if (it == selection_.begin()) return false;
    --it;
    return row <= it->second;
}

std::vector<int> Grid::SelectedRows() const {
    std::vector<int> rows;
    for (const auto& [first, last] : selection_) {
        for (int row = first; row <= last; ++row)
            rows.push_back(row);
    }
    return rows;
}

void Grid::SelectRows(int first, int last, bool selected) {
    first = std::max(first, 1);
    last = std::min(last, RowCount());
    if (first > last) return;
    Ranges ranges(selection_.begin(), selection_.end());
    if (selected) {
        ranges.push_back({first, last});
    } else {
        Ranges cut;
        for (const auto& [a, b] : ranges) {
            if (b < first || a > last) {
                cut.push_back({a, b});
                continue;
            }
            if (a < first) cut.push_back({a, first - 1});
            if (b > last) cut.push_back({last + 1, b});
        }
        ranges = std::move(cut);
    }
    selection_.clear();
    for (const auto& [a, b] : Normalize(std::move(ranges)))
        selection_[a] = b;
    Notify();
}

void Grid::ClearSelection() {
    selection_.clear();
    Notify();
}

void Grid::SetSelectionFromUser(std::vector<std::pair<int, int>> ranges) {
    selection_.clear();
    for (auto [a, b] : Normalize(std::move(ranges))) {
        a = std::max(a, 1);
        b = std::min(b, RowCount());
        if (a <= b) selection_[a] = b;
    }
    Notify();
}

void Grid::ClampRows() {
    const int count = RowCount();
    if (currentRow_ > count) currentRow_ = count;
    Ranges ranges;
    for (const auto& [a, b] : selection_) {
        if (a <= count) ranges.push_back({a, std::min(b, count)});
    }
    selection_.clear();
    for (const auto& [a, b] : ranges)
        selection_[a] = b;
    boundChecked_.erase(boundChecked_.upper_bound(count), boundChecked_.end());
}

// --- editing ---

void Grid::SetEditMode(bool on) {
    if (editMode_ == on) return;
    editMode_ = on;
    // The view commits and closes a running editor when it sees the mode end.
    if (!on && editing_ != std::pair{0, 0} && !View()) editing_ = {0, 0};
    Notify();
}

bool Grid::StartCellEdit(int row, int column) {
    if (!editMode_ || source_ || row < 1 || row > RowCount() || column < 1 || column > ColumnCount()) {
        return false;
    }
    editing_ = {row, column};
    currentRow_ = row;
    Notify();
    return true;
}

void Grid::EndCellEdit(std::optional<QString> committedText) {
    const auto [row, column] = editing_;
    editing_ = {0, 0};
    if (committedText && row > 0) SetCellText(row, column, *committedText);
}

// --- user actions ---

void Grid::MouseUp(const GridMouseEvent& event) {
    if (onGridMouseUp) onGridMouseUp(event);
}

void Grid::ActivateRow(int row) {
    if (row < 1 || row > RowCount()) return;
    currentRow_ = row;
    if (onRowActivated) onRowActivated();
}

// --- bound mode ---

void Grid::BindRowSource(std::unique_ptr<GridRowSource> source) {
    if (source_) source_->Detach();
    source_ = std::move(source);
    rows_.clear();
    columns_.clear();
    boundChecked_.clear();
    selection_.clear();
    currentRow_ = 0;
    editing_ = {0, 0};
    boundRowCount_ = 0;
    if (source_) {
        for (const QString& name : source_->ColumnNames()) {
            columns_.push_back(GridColumn{name, name, kBoundColumnWidth, 0, true});
        }
        boundRowCount_ = source_->RowCount();
    }
    StructureChanged();
}

void Grid::Unbind() {
    if (!source_) return;
    source_->Detach();
    source_.reset();
    boundRowCount_ = 0;
    boundChecked_.clear();
    selection_.clear();
    currentRow_ = 0;
    StructureChanged();
}

const std::vector<GridCellStyle>& Grid::RowStyle(int row) const {
    auto it = styles_.find(row);
    if (it != styles_.end() && it->second.size() == columns_.size()) return it->second;
    if (styles_.size() >= kMaxStyledRows) styles_.clear();
    std::vector<GridCellStyle>& styles = styles_[row];
    styles.assign(columns_.size(), GridCellStyle{});
    if (onRowDisplay && row >= 1 && row <= RowCount()) {
        GridRowDisplay display(*this, row, styles);
        onRowDisplay(display);
    }
    return styles;
}

// --- files ---

bool Grid::SaveGridFile(const QString& path) const {
    QString text;
    const QString eol = QStringLiteral("\r\n");
    text += kFileMagic + u'\t' + kFileVersion + eol;
    text += QStringLiteral("Columns\t") + IntText(ColumnCount()) + eol;
    for (const GridColumn& column : columns_) {
        text += EscapeCell(column.key) + u'\t' + EscapeCell(column.caption) + u'\t' + IntText(column.width) +
                u'\t' + (column.visible ? u'1' : u'0') + u'\t' + IntText(column.fitWidth) + eol;
    }
    text += QStringLiteral("Rows\t") + IntText(RowCount()) + eol;
    for (int row = 1; row <= RowCount(); ++row) {
        text += RowChecked(row) ? u'1' : u'0';
        for (int column = 1; column <= ColumnCount(); ++column)
            text += u'\t' + EscapeCell(CellText(row, column));
        text += eol;
    }
    return WriteAnsiFile(path, text);
}

bool Grid::LoadGridFile(const QString& path) {
    QString text;
    if (!ReadAnsiFile(path, text)) return false;
    const QList<QStringView> lines = SplitLines(text);
    qsizetype next = 0;
    const auto take = [&]() -> std::optional<QList<QStringView>> {
        if (next >= lines.size()) return std::nullopt;
        return lines[next++].split(u'\t');
    };

    const auto header = take();
    if (!header || header->size() != 2 || (*header)[0] != kFileMagic || (*header)[1] != kFileVersion)
        return false;
    const auto columnsLine = take();
    if (!columnsLine || columnsLine->size() != 2 || (*columnsLine)[0] != u"Columns") return false;
    const auto columnCount = ParseCount((*columnsLine)[1]);
    if (!columnCount) return false;

    std::vector<GridColumn> columns;
    for (int i = 0; i < *columnCount; ++i) {
        const auto fields = take();
        if (!fields || fields->size() != 5) return false;
        const auto key = UnescapeCell((*fields)[0]);
        const auto caption = UnescapeCell((*fields)[1]);
        const auto width = ParseCount((*fields)[2]);
        const auto fitWidth = ParseCount((*fields)[4]);
        const QStringView visible = (*fields)[3];
        if (!key || !caption || !width || !fitWidth || (visible != u"0" && visible != u"1")) return false;
        columns.push_back(GridColumn{*key, *caption, *width, *fitWidth, visible == u"1"});
    }

    const auto rowsLine = take();
    if (!rowsLine || rowsLine->size() != 2 || (*rowsLine)[0] != u"Rows") return false;
    const auto rowCount = ParseCount((*rowsLine)[1]);
    if (!rowCount) return false;
    std::vector<ListRow> rows;
    rows.reserve(static_cast<std::size_t>(*rowCount));
    for (int i = 0; i < *rowCount; ++i) {
        const auto fields = take();
        if (!fields || fields->size() != *columnCount + 1) return false;
        const QStringView check = (*fields)[0];
        if (check != u"0" && check != u"1") return false;
        ListRow row;
        row.checked = check == u"1";
        for (qsizetype f = 1; f < fields->size(); ++f) {
            const auto cell = UnescapeCell((*fields)[f]);
            if (!cell) return false;
            row.cells << *cell;
        }
        rows.push_back(std::move(row));
    }
    if (next != lines.size()) return false;  // trailing text: not a file this grid wrote

    if (source_) {
        source_->Detach();
        source_.reset();
    }
    boundRowCount_ = 0;
    boundChecked_.clear();
    columns_ = std::move(columns);
    rows_ = std::move(rows);
    currentRow_ = 0;
    selection_.clear();
    editing_ = {0, 0};
    StructureChanged();
    return true;
}

std::vector<int> Grid::ParseColumnList(const QString& columns) const {
    std::vector<int> result;
    const QString trimmed = columns.trimmed();
    if (trimmed.isEmpty()) {
        for (int column = 1; column <= ColumnCount(); ++column)
            result.push_back(column);
        return result;
    }
    QString list = trimmed;
    list.replace(u';', u',');
    for (const QString& part : list.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int column = part.trimmed().toInt(&ok);
        if (ok && column >= 1 && column <= ColumnCount()) result.push_back(column);
    }
    return result;
}

bool Grid::ExportGrid(const QString& path, const QString& separator) const {
    return ExportGrid(path, GridExportFormat::Text, QString(), separator);
}

bool Grid::ExportGrid(const QString& path, GridExportFormat format, const QString& columns,
                      const QString& separator) const {
    const std::vector<int> chosen = ParseColumnList(columns);
    const bool spreadsheet = format == GridExportFormat::Spreadsheet;
    ChunkWriter writer(path, !spreadsheet);
    if (!writer.ok()) return false;
    const QString eol = QStringLiteral("\r\n");

    if (spreadsheet) {
        writer.Add(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + eol +
                   QStringLiteral("<?mso-application progid=\"Excel.Sheet\"?>") + eol +
                   QStringLiteral("<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
                                  "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">") +
                   eol + QStringLiteral("<Worksheet ss:Name=\"Tabelle1\"><Table>") + eol +
                   QStringLiteral("<Row>"));
        for (const int column : chosen) {
            writer.Add(QStringLiteral("<Cell><Data ss:Type=\"String\">") + XmlText(ColumnAt(column).caption) +
                       QStringLiteral("</Data></Cell>"));
        }
        writer.Add(QStringLiteral("</Row>") + eol);
    }

    const int rowCount = RowCount();
    for (int row = 1; row <= rowCount; ++row) {
        bool skip = false;
        if (onExportRow) onExportRow(row, rowCount, skip);
        if (skip) continue;
        QString line;
        if (spreadsheet) {
            line = QStringLiteral("<Row>");
            for (const int column : chosen) {
                line += QStringLiteral("<Cell><Data ss:Type=\"String\">") + XmlText(CellText(row, column)) +
                        QStringLiteral("</Data></Cell>");
            }
            line += QStringLiteral("</Row>");
        } else {
            for (std::size_t i = 0; i < chosen.size(); ++i) {
                if (i > 0) line += separator;
                line += CellText(row, chosen[i]);
            }
        }
        writer.Add(line + eol);
    }
    if (spreadsheet) writer.Add(QStringLiteral("</Table></Worksheet></Workbook>") + eol);
    return writer.Commit();
}

}  // namespace vermalto
