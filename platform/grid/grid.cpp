/*
 * Holds a grid's rows either in its own list or read from a GridRowSource once bound, along with
 * columns, current row, selection ranges, check marks and edit state, and reports changes through
 * Notify. Bound rows are never copied into rows_: they are read in cached blocks, and grid rows
 * and columns are 1-based while the source takes 0-based ones. StructureChanged drops the row
 * blocks and the per-row styles, DataChanged only the styles, so any change of row count or order
 * must take the first path or clear the blocks itself. Handlers such as onBeforeDeleteRows may
 * change the grid, so state is checked again after they return.
 */
#include "platform/grid/grid.h"

#include "base/services.h"
#include "platform/grid/gridfile.h"

#include <algorithm>
#include <stdexcept>

namespace vermalto {

namespace {

// Rows per cached block of a bound grid; with kMaxBlocks that keeps at most 256 × 64 = 16384 rows
// in memory.
constexpr int kBlockRows = 256;
constexpr std::size_t kMaxBlocks = 64;
// Once this many rows have cached styles, the whole style cache is cleared and rebuilt as rows are
// drawn.
constexpr std::size_t kMaxStyledRows = 4096;
constexpr int kBoundColumnWidth = 1300;
// AdjustColumn measures only the first 1000 rows, so fitting a large bound grid reads at most four
// blocks.
constexpr int kAdjustSampleRows = 1000;
constexpr int kAdjustMaxTwips = 15000;
constexpr int kCellPaddingPixels = 12;

using Ranges = std::vector<std::pair<int, int>>;

// Sorts the pairs, drops reversed ones and merges overlapping or touching ranges: (5,7), (1,3),
// (4,4) sort to (1,3), (4,4), (5,7); 4 ≤ 3 + 1 merges to (1,4), then 5 ≤ 4 + 1 gives (1,7).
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

// Gives null for an unknown key, since ColumnIndex returns 0, and for a column beyond the styles
// vector, so the setters below do nothing then.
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

// While redraw is suspended the change is only recorded; SuspendRedraw(false) then sends it.
void Grid::Notify() {
    if (suspended_) {
        pendingNotify_ = true;
        return;
    }
    pendingNotify_ = false;
    Changed();
}

// Blocks are dropped because rows may have moved or vanished, so cached rows could show under the
// wrong row number.
void Grid::StructureChanged() {
    ++structureRevision_;
    DropCaches();
    Notify();
}

// Keeps the row blocks, so this is only enough when the source's rows stayed in place.
void Grid::DataChanged() {
    ++dataRevision_;
    styles_.clear();
    Notify();
}

void Grid::DropCaches() const {
    blocks_.clear();
    styles_.clear();
}

// Resuming always notifies, whether or not a change came in while suspended.
void Grid::SuspendRedraw(bool suspend) {
    if (suspended_ == suspend) return;
    suspended_ = suspend;
    if (!suspend) Notify();
}

// The source reloads first. Caches are dropped even when the count is unchanged because values may
// differ, and the current row and selection are clamped before the view hears of it. A changed row
// count is reported as a structure change; an unbound grid just redraws.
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

void Grid::SetAutoSort(bool on) {
    autoSort_ = on;
    Notify();
}

// --- columns ---

void Grid::ClearGrid(bool columnsToo) {
    DropSource();
    rows_.clear();
    if (columnsToo) columns_.clear();
    currentRow_ = 0;
    selection_.clear();
    editing_ = {0, 0};
    StructureChanged();
}

// Returns the new column's 1-based number, which equals the new column count.
int Grid::AddColumn(const QString& key, const QString& caption, int widthTwips) {
    columns_.push_back(GridColumn{key, caption, widthTwips, 0, true});
    StructureChanged();
    return ColumnCount();
}

const GridColumn& Grid::ColumnAt(int column) const {
    if (column < 1 || column > ColumnCount()) throw std::out_of_range("grid column out of range");
    return columns_[static_cast<std::size_t>(column - 1)];
}

// 1-based; with duplicate keys the first column wins; 0 when no column has the key, which the
// callers below treat as no column.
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

// Sets only a lower limit for AdjustColumn, so there is no redraw here.
void Grid::SetColumnFitWidth(int column, int widthTwips) {
    if (column < 1 || column > ColumnCount()) return;
    columns_[static_cast<std::size_t>(column - 1)].fitWidth = std::max(0, widthTwips);
}

// The width is the largest of the fit width, the caption and the sampled cells, capped at
// kAdjustMaxTwips. Without measureText each character counts 7 pixels, so a 10-character cell
// measures 70 + 12 = 82 pixels before conversion to twips.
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

// Row 300 is index 299, so block 1 at offset 43. A miss at the limit evicts the block used longest
// ago. A failed fetch is cached as an empty block, so its rows read as empty until the caches are
// dropped. The pointer may be invalidated by the next call that evicts its block.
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

// Column 0 from an unknown key reads empty, and so does a cell past the end of a short row.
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

// Rows are 1-based and clamped to the grid, with `end` exclusive: firstRow 0 with count 10 on 5
// rows gives rows 1 to 5. A bound grid asks the source once for each distinct field and then lays
// the values out per requested column.
bool Grid::ReadColumns(int firstRow, int count, const std::vector<int>& columns,
                       std::vector<QStringList>& rows) const {
    rows.clear();
    const int first = std::max(firstRow, 1);
    const int end = std::min(firstRow + count, RowCount() + 1);
    if (first >= end) return true;
    if (!source_) {
        for (int row = first; row < end; ++row) {
            QStringList cells;
            for (const int column : columns)
                cells << CellText(row, column);
            rows.push_back(std::move(cells));
        }
        return true;
    }
    // The fields asked for, each once; a column outside the grid reads empty.
    std::vector<int> fields;
    // Columns {3, 1, 3, 99} give fields {2, 0} and place {0, 1, 0, -1}, so the third column reuses
    // the first value and 99 reads empty.
    std::vector<int> place;  // per column: its field's index in `fields`, -1 for none
    for (const int column : columns) {
        if (column < 1 || column > ColumnCount()) {
            place.push_back(-1);
            continue;
        }
        const auto it = std::find(fields.begin(), fields.end(), column - 1);
        place.push_back(static_cast<int>(it - fields.begin()));
        if (it == fields.end()) fields.push_back(column - 1);
    }
    std::vector<QStringList> read;
    if (!source_->FetchFields(first - 1, end - first, fields, read)) return false;
    rows.reserve(read.size());
    for (const QStringList& values : read) {
        QStringList cells;
        cells.reserve(static_cast<qsizetype>(columns.size()));
        for (const int at : place)
            cells << (at < 0 ? QString() : values.value(at));
        rows.push_back(std::move(cells));
    }
    return true;
}

// A bound grid whose columns all exist is read as bytes straight from the source. Any other case
// goes through the text overload and is converted with Assign. Each path resets `rows` first, so a
// failure leaves no rows with the requested width.
bool Grid::ReadColumns(int firstRow, int count, const std::vector<int>& columns, db::Utf8Rows& rows) const {
    const int fields = static_cast<int>(columns.size());
    const bool inGrid = std::all_of(columns.begin(), columns.end(),
                                    [this](int column) { return column >= 1 && column <= ColumnCount(); });
    if (!source_ || !inGrid) {
        // An unbound grid holds its texts already; a column outside the grid is no export's case.
        std::vector<QStringList> texts;
        rows.Reset(0, fields);
        if (!ReadColumns(firstRow, count, columns, texts)) return false;
        rows.Assign(texts, fields);
        return true;
    }
    rows.Reset(0, fields);
    const int first = std::max(firstRow, 1);
    const int end = std::min(firstRow + count, RowCount() + 1);
    if (first >= end) return true;
    std::vector<int> read;
    read.reserve(columns.size());
    for (const int column : columns)
        read.push_back(column - 1);
    return source_->FetchFieldBytes(first - 1, end - first, read, rows);
}

// Returns the first matching row at or after fromRow, or 0. On a bound grid each row is read
// through the block cache, so a search can load the whole table.
int Grid::FindRow(const QString& text, int column, int fromRow, bool wholeCell) const {
    if (column < 1 || column > ColumnCount()) return 0;
    for (int row = std::max(1, fromRow); row <= RowCount(); ++row) {
        const QString cell = CellText(row, column);
        if (wholeCell ? cell == text : cell.contains(text)) return row;
    }
    return 0;
}

// A bound grid takes no rows and returns 0. Fields beyond the column count are dropped and missing
// ones become empty. The result is the new row's number.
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

// The row is padded to the column count first because AddRow and loaded files may leave it
// shorter. An unchanged text returns true without a redraw.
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

// `rows` must hold valid 1-based row numbers. The new current row is the first listed row clamped
// to the new count: removing rows 3 and 4 of 5 leaves 3 rows and makes row 3 current.
void Grid::RemoveRowsAt(const std::vector<int>& rows) {
    if (rows.empty()) return;
    std::vector<char> remove(rows_.size(), 0);
    for (const int row : rows)
        remove[static_cast<std::size_t>(row - 1)] = 1;
    std::vector<GridListRow> kept;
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

// The handler gets row 0 for a selection delete. The selection is read again after it returns, and
// rows past the count are dropped, because the handler may have removed rows.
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

// The handler may shrink the grid, so the row is checked against the count again.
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
    // Bound check marks live in boundChecked_ by row number, not in the source, so a sort has to
    // move them.
    if (row < 1 || row > RowCount()) return false;
    if (source_) return boundChecked_.contains(row);
    return rows_[static_cast<std::size_t>(row - 1)].checked;
}

// Setting a mark to its current state sends no event. The handler runs after the redraw request,
// so it sees the new state.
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

// selection_ maps each range's first row to its last, with ranges disjoint and sorted. The only
// candidate is the range before upper_bound: with (2,5) and (9,9), row 4 lands on (2,5) and is
// selected, while row 7 also lands on (2,5) but is past 5.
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

// Deselecting cuts each overlapping range around [first, last]: (1,10) minus (4,6) leaves (1,3)
// and (7,10). The result is normalized so ranges stay disjoint and merged.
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

// Merges before clamping to the grid, and drops ranges that fall wholly outside it.
void Grid::SetSelectionFromUser(std::vector<std::pair<int, int>> ranges) {
    selection_.clear();
    for (auto [a, b] : Normalize(std::move(ranges))) {
        a = std::max(a, 1);
        b = std::min(b, RowCount());
        if (a <= b) selection_[a] = b;
    }
    Notify();
}

// Drops selection ranges that start past the count and shortens the rest. Check marks past the
// count are erased, since those rows no longer exist.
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

// Unbound cells are always editable in edit mode; bound ones only where the source can write the
// field.
bool Grid::CellEditable(int row, int column) const {
    if (!editMode_ || row < 1 || row > RowCount() || column < 1 || column > ColumnCount()) return false;
    return !source_ || source_->CanWrite(column - 1);
}

// Asks no handler; BeginCellEdit is the check that lets onBeforeCellEdit cancel.
bool Grid::StartCellEdit(int row, int column) {
    if (!CellEditable(row, column)) return false;
    editing_ = {row, column};
    currentRow_ = row;
    Notify();
    return true;
}

// The edit is cleared before committing, so handlers run during the commit see no edit in
// progress. No text means the edit was cancelled.
void Grid::EndCellEdit(std::optional<QString> committedText) {
    const auto [row, column] = editing_;
    editing_ = {0, 0};
    if (committedText && row > 0) CommitCellText(row, column, *committedText);
}

bool Grid::BeginCellEdit(int row, int column) {
    if (!CellEditable(row, column)) return false;
    bool cancel = false;
    if (onBeforeCellEdit) onBeforeCellEdit(row, column, cancel);
    return !cancel;
}

// An unbound grid stores through SetCellText and does not ask onBeforeCellEdit. A bound grid skips
// the write when the text is unchanged. onStoreCellEdit, when set, decides whether and how the
// write runs. A stored change drops only its row's block. The redraw happens even on failure so
// the old text shows again, and the failure handler is not called for a cancel.
bool Grid::CommitCellText(int row, int column, const QString& text) {
    if (!source_) return SetCellText(row, column, text);
    if (!CellEditable(row, column)) return false;
    if (CellText(row, column) == text) return true;
    bool cancel = false;
    if (onBeforeCellEdit) onBeforeCellEdit(row, column, cancel);
    QString error;
    bool stored = false;
    if (!cancel) {
        const auto store = [&] { return source_->WriteText(row - 1, column - 1, text, error); };
        stored = onStoreCellEdit ? onStoreCellEdit(store) : store();
    }
    // A write may change more fields of the record than the cell: its rows are read again.
    if (stored) blocks_.erase((row - 1) / kBlockRows);
    DataChanged();  // the cell shows what the table holds: the new text, or the old one again
    if (!stored && !cancel && onCellEditFailed) onCellEditFailed(row, column, error);
    return stored;
}

void Grid::ReportEditRefused(int row, int column) {
    // While the redraw is suspended the view still shows the rows from before, which the grid may no longer
    // hold (an import empties it and fills it again): a try on them is refused all the same.
    const bool shown = row <= RowCount() || suspended_;
    if (!editMode_ || row < 1 || !shown || column < 1 || column > ColumnCount()) return;
    if (CellEditable(row, column)) return;
    if (onCellEditRefused) onCellEditRefused(row, column);
}

// --- user actions ---

void Grid::MouseUp(const GridMouseEvent& event) {
    if (onGridMouseUp) onGridMouseUp(event);
}

// Changes neither selection nor redraw, unlike SetCurrentRow.
void Grid::ActivateRow(int row) {
    if (row < 1 || row > RowCount()) return;
    currentRow_ = row;
    if (onRowActivated) onRowActivated();
}

// --- sorting ---

void Grid::ResetSort() {
    sortColumn_ = 0;
    sortDescending_ = false;
}

// Before sorting, each marked row is recorded by its source key; after it, the new order is
// scanned and rows are marked again wherever those keys now sit. A selection of every row is not
// recorded, since it covers the same range after the sort. Rows whose key is -1 lose their marks.
// A failed sort returns before any state changes.
bool Grid::SortByColumn(int column, bool descending) {
    if (!source_ || column < 1 || column > ColumnCount()) return false;
    // What stays with its record: the current row, the check marks and the selection, by the record's key.
    enum : char { kCurrent = 1, kChecked = 2, kSelected = 4 };
    const int count = boundRowCount_;
    const bool allSelected =
        selection_.size() == 1 && selection_.begin()->first == 1 && selection_.begin()->second == count;
    std::unordered_map<std::int64_t, char> marks;
    const auto mark = [&](int row, char what) {
        const std::int64_t key = source_->RowKey(row - 1);
        if (key >= 0) marks[key] |= what;
    };
    if (currentRow_ > 0) mark(currentRow_, kCurrent);
    for (const int row : boundChecked_)
        mark(row, kChecked);
    if (!allSelected) {
        for (const auto& [first, last] : selection_)
            for (int row = first; row <= last; ++row)
                mark(row, kSelected);
    }

    Services& services = CurrentServices();
    services.SetWaitCursor(true);
    const bool sorted = source_->SortBy(column - 1, descending);
    services.SetWaitCursor(false);
    if (!sorted) return false;

    sortColumn_ = column;
    sortDescending_ = descending;
    editing_ = {0, 0};
    if (!marks.empty()) {
        currentRow_ = 0;
        boundChecked_.clear();
        std::vector<int> selected;
        std::size_t found = 0;
        // The scan stops once every recorded key is found, so a few marks near the top cost only a
        // short read.
        for (int row = 1; row <= count && found < marks.size(); ++row) {
            const auto it = marks.find(source_->RowKey(row - 1));
            if (it == marks.end()) continue;
            ++found;
            if (it->second & kCurrent) currentRow_ = row;
            if (it->second & kChecked) boundChecked_.insert(row);
            if (it->second & kSelected) selected.push_back(row);
        }
        if (!allSelected) {
            Ranges ranges;
            for (const int row : selected)
                ranges.push_back({row, row});
            selection_.clear();
            for (const auto& [a, b] : Normalize(std::move(ranges)))
                selection_[a] = b;
        }
    }
    DropCaches();
    DataChanged();
    return true;
}

// The sort runs descending only for a second click on the column currently sorted ascending.
// Clicks on column 2 alternate ascending, descending, ascending; a different column always starts
// ascending.
void Grid::ColumnHeaderClick(int column) {
    if (!autoSort_ || !source_ || column < 1 || column > ColumnCount()) return;
    bool cancel = false;
    if (onBeforeSort) onBeforeSort(column, cancel);
    if (cancel) return;
    SortByColumn(column, column == sortColumn_ && !sortDescending_);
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
    ResetSort();
    if (source_) {
        for (const QString& name : source_->ColumnNames()) {
            columns_.push_back(GridColumn{name, name, kBoundColumnWidth, 0, true});
        }
        boundRowCount_ = source_->RowCount();
    }
    StructureChanged();
}

// Sends no notification; callers follow with StructureChanged.
void Grid::DropSource() {
    if (source_) {
        source_->Detach();
        source_.reset();
    }
    ResetSort();
    boundRowCount_ = 0;
    boundChecked_.clear();
}

// Columns stay, and rows_ was emptied when binding, so the unbound grid is left with columns and
// no rows.
void Grid::Unbind() {
    if (!source_) return;
    DropSource();
    selection_.clear();
    currentRow_ = 0;
    StructureChanged();
}

// A cached entry is reused only while its size matches the column count, so adding or removing
// columns rebuilds it. onRowDisplay fills the styles for rows inside the grid. The returned
// reference lasts until the cache is cleared.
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
    return WriteGridFile(*this, path);
}

// A file that cannot be read leaves the grid unchanged. The source is dropped only after a
// successful read.
bool Grid::LoadGridFile(const QString& path) {
    std::optional<GridFileContent> content = ReadGridFile(path);
    if (!content) return false;
    DropSource();
    columns_ = std::move(content->columns);
    rows_ = std::move(content->rows);
    currentRow_ = 0;
    selection_.clear();
    editing_ = {0, 0};
    StructureChanged();
    return true;
}

bool Grid::ExportGrid(const QString& path, const QString& separator) const {
    return ExportGridFile(*this, path, GridExportFormat::Text, QString(), separator);
}

bool Grid::ExportGrid(const QString& path, GridExportFormat format, const QString& columns,
                      const QString& separator) const {
    return ExportGridFile(*this, path, format, columns, separator);
}

}  // namespace vermalto
