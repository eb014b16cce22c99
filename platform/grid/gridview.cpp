/*
 * Connects a Grid to a Qt table view. GridModel answers the view by asking the Grid with 1-based
 * row and column numbers, and keeps its own row and column counts, which change only in Reset.
 * GridDelegate routes cell editing through the grid's BeginCellEdit and EndCellEdit and remembers
 * the one open editor. GridTable reports refused edits and mouse releases to the grid. GridView
 * builds the caption and the table, and SyncFromControl pulls the grid's state in: revisions
 * decide between a model reset and a refresh of values, then columns, selection and editing are
 * applied, while syncing_ keeps the signals this causes from flowing back into the grid.
 */
#include "platform/grid/gridview.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <cmath>

namespace vermalto {

namespace {

// Alternating row colours of the program's grids.
const QColor kEvenRowColor(255, 255, 240);
const QColor kOddRowColor(250, 250, 255);

// Maps a Qt mouse button to the number the grid's mouse events carry: right gives 2, middle gives
// 4, and left or any other button gives 1.
int VbButton(Qt::MouseButton button) {
    switch (button) {
        case Qt::RightButton:
            return 2;
        case Qt::MiddleButton:
            return 4;
        default:
            return 1;
    }
}

// Packs the modifiers as bit flags (Shift 1, Control 2, Alt 4), so Shift+Alt gives 5.
int VbShift(Qt::KeyboardModifiers modifiers) {
    return (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0) |
           (modifiers & Qt::AltModifier ? 4 : 0);
}

}  // namespace

// --- model ---

int GridModel::rowCount(const QModelIndex& parent) const {
    // Answers the count taken at the last Reset rather than the grid's live count, so the view
    // sees a stable size while the grid changes.
    return parent.isValid() ? 0 : rows_;
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columns_;
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    // The grid counts from 1, so Qt index (0,0) is grid cell (1,1).
    const int row = index.row() + 1;
    const int column = index.column() + 1;
    // A style is looked up only when the grid has an onRowDisplay handler and the cell still lies
    // inside the grid, since the model's counts can exceed those of a grid shrunk since the last
    // Reset; otherwise null.
    const auto style = [&]() -> const GridCellStyle* {
        if (!grid_.onRowDisplay || column > grid_.ColumnCount() || row > grid_.RowCount()) return nullptr;
        return &grid_.RowStyle(row)[static_cast<std::size_t>(index.column())];
    };
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return grid_.CellText(row, column);
        case Qt::CheckStateRole:
            // Check marks appear only in the first column, and only when the grid shows check
            // boxes.
            if (grid_.CheckBoxes() && index.column() == 0)
                return grid_.RowChecked(row) ? Qt::Checked : Qt::Unchecked;
            return {};
        case Qt::BackgroundRole: {
            if (const GridCellStyle* cell = style(); cell && cell->backColor)
                return ToQColor(*cell->backColor);
            // Without a style colour, rows alternate by their 1-based number: row 1 takes the odd
            // colour and row 2 the even one.
            return row % 2 == 0 ? kEvenRowColor : kOddRowColor;
        }
        case Qt::ForegroundRole: {
            if (const GridCellStyle* cell = style(); cell && cell->foreColor)
                return ToQColor(*cell->foreColor);
            return {};
        }
        case Qt::ToolTipRole: {
            const GridCellStyle* cell = style();
            return cell && !cell->toolTip.isEmpty() ? QVariant(cell->toolTip) : QVariant();
        }
        default:
            return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < grid_.ColumnCount()) {
        // Captions come from the grid's column at section + 1; other headers, including the
        // vertical one, fall back to Qt's defaults.
        return grid_.ColumnAt(section + 1).caption;
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // The grid decides editability per cell, so the view offers an editor only where CellEditable
    // allows.
    if (grid_.CellEditable(index.row() + 1, index.column() + 1)) flags |= Qt::ItemIsEditable;
    if (grid_.CheckBoxes() && index.column() == 0) flags |= Qt::ItemIsUserCheckable;
    return flags;
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid()) return false;
    const int row = index.row() + 1;
    const int column = index.column() + 1;
    if (role == Qt::CheckStateRole) {
        // Hands the box's new state to SetRowChecked and reports success.
        grid_.SetRowChecked(row, value.toInt() == Qt::Checked);
        return true;
    }
    if (role != Qt::EditRole) return false;
    // If this is the cell whose edit the delegate started, the grid's edit is ended with the typed
    // text; otherwise the text goes through CommitCellText, whose result is returned to the view.
    if (grid_.EditingCell() == std::pair{row, column}) {
        grid_.EndCellEdit(value.toString());
        return true;
    }
    return grid_.CommitCellText(row, column, value.toString());
}

void GridModel::Reset() {
    // Between begin and end the model takes up the grid's current counts; rowCount and columnCount
    // answer with these until the next Reset.
    beginResetModel();
    rows_ = grid_.RowCount();
    columns_ = grid_.ColumnCount();
    endResetModel();
}

void GridModel::ValuesChanged() {
    // An empty model has no valid corner index, so nothing is emitted.
    if (rows_ == 0 || columns_ == 0) return;
    emit dataChanged(index(0, 0), index(rows_ - 1, columns_ - 1));
}

// --- delegate ---

QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    // The grid must agree to the edit. If it refuses while an edit is still marked as running,
    // that edit is ended without a value. Returning null tells Qt to open no editor.
    if (!grid_.BeginCellEdit(index.row() + 1, index.column() + 1)) {
        if (grid_.EditingCell() != std::pair{0, 0}) grid_.EndCellEdit(std::nullopt);
        return nullptr;
    }
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    // Remembered for CommitAndClose and ApplyEditing; being a QPointer, editor_ clears itself if
    // the widget is deleted.
    editor_ = editor;
    return editor;
}

void GridDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const {
    // Forgets the editor only if it is the tracked one.
    if (editor == editor_) editor_ = nullptr;
    // An edit ended without a commit (Escape) leaves the cell as it was.
    if (grid_.EditingCell() != std::pair{0, 0}) grid_.EndCellEdit(std::nullopt);
    QStyledItemDelegate::destroyEditor(editor, index);
}

void GridDelegate::CommitAndClose() {
    // The commit changes the grid, which syncs the view again: let go of the editor before.
    const QPointer<QWidget> editor = editor_;
    editor_ = nullptr;
    if (editor) emit commitData(editor);
    if (editor) emit closeEditor(editor, QAbstractItemDelegate::NoHint);
}

// --- table ---

bool GridTable::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    // Only an attempt that Qt did not turn into an editor is examined further.
    if (QTableView::edit(index, trigger, event)) return true;
    constexpr EditTriggers kUserTries = DoubleClicked | EditKeyPressed | AnyKeyPressed;
    // A refusal is reported only for a user trigger (double click or key) that the table is set to
    // react to, on a cell the model flags as not editable. Programmatic edits, and attempts that
    // failed for other reasons, are not reported.
    const bool refused = index.isValid() && (trigger & kUserTries) && (editTriggers() & trigger) &&
                         !(model()->flags(index) & Qt::ItemIsEditable);
    if (refused) grid_.ReportEditRefused(index.row() + 1, index.column() + 1);
    return false;
}

void GridTable::mouseReleaseEvent(QMouseEvent* event) {
    // Qt's handling runs first, so the selection and current row already reflect the click when
    // the grid hears of it.
    QTableView::mouseReleaseEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    GridMouseEvent report;
    report.button = VbButton(event->button());
    report.shift = VbShift(event->modifiers());
    // A release outside any cell reports row and column 0.
    report.row = index.isValid() ? index.row() + 1 : 0;
    report.column = index.isValid() ? index.column() + 1 : 0;
    grid_.MouseUp(report);
}

// --- view ---

GridView::GridView(Grid& grid, QWidget* parent) : QWidget(parent), ViewOf(grid) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    caption_ = new ElidingLabel(this);
    caption_->setAlignment(Qt::AlignCenter);
    layout->addWidget(caption_);
    table_ = new GridTable(grid, this);
    layout->addWidget(table_);

    model_ = new GridModel(grid, this);
    delegate_ = new GridDelegate(grid, this);
    table_->setModel(model_);
    table_->setItemDelegate(delegate_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    table_->setWordWrap(false);
    table_->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    QHeaderView* rows = table_->verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    // Fixed row height of the font's height plus 6 pixels; together with ScrollPerItem the view
    // scrolls by whole rows.
    rows->setDefaultSectionSize(fontMetrics().height() + 6);
    rows->setMinimumWidth(TwipsToPixels(600));
    table_->horizontalHeader()->setHighlightSections(false);

    // Gives the grid a text measure in the view's font. Dividing by widthScale_ undoes the scale
    // ApplyColumns applies, so 120 pixels at scale 1.5 become 80.
    grid.measureText = [this](const QString& text) {
        return static_cast<int>(std::ceil(fontMetrics().horizontalAdvance(text) / widthScale_));
    };

    connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // A change made while syncing comes from the grid itself and is not echoed back. A
                // user's row change is recorded as shown, so ApplySelection does not move the view
                // again.
                if (syncing_ || !control_ || !current.isValid()) return;
                currentShown_ = current.row() + 1;
                control_->ActivateRow(current.row() + 1);
            });
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!syncing_) SelectionFromUser();
    });
    // A click on a column header (not a drag of it): a running edit is committed first, as the row it
    // edits may move.
    connect(table_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (syncing_ || !control_) return;
        delegate_->CommitAndClose();
        control_->ColumnHeaderClick(section + 1);
        SyncFromControl();  // the header flips its indicator itself, also when the click sorted nothing
    });
    Attach();
}

GridView::~GridView() {
    // Removes the measure lambda that captures this view, so the grid cannot call into a destroyed
    // widget.
    if (control_) control_->measureText = nullptr;
}

void GridView::SelectionFromUser() {
    std::vector<std::pair<int, int>> ranges;
    // Each selected range becomes a 1-based pair of first and last row; its column extent is
    // dropped.
    for (const QItemSelectionRange& range : table_->selectionModel()->selection()) {
        ranges.push_back({range.top() + 1, range.bottom() + 1});
    }
    control_->SetSelectionFromUser(ranges);
    // Records what the grid made of the request, so the next ApplySelection does not select it
    // again.
    selectionShown_ = control_->SelectionRanges();
}

void GridView::ApplyColumns() {
    QHeaderView* header = table_->horizontalHeader();
    header->setSectionsMovable(control_->ColumnsMovable());
    header->setSectionsClickable(true);
    const int sortColumn = control_->SortColumn();
    header->setSortIndicatorShown(sortColumn > 0);
    if (sortColumn > 0)
        header->setSortIndicator(sortColumn - 1,
                                 control_->SortDescending() ? Qt::DescendingOrder : Qt::AscendingOrder);
    for (int column = 1; column <= control_->ColumnCount(); ++column) {
        const GridColumn& col = control_->ColumnAt(column);
        // Only what differs is changed. A hidden state equal to the visible flag means the view
        // and the grid disagree.
        if (table_->isColumnHidden(column - 1) == col.visible)
            table_->setColumnHidden(column - 1, !col.visible);
        // The width in pixels is width × widthScale_ / kTwipsPerPixel, rounded to the nearest
        // pixel.
        const int pixels = static_cast<int>(std::lround(col.width * widthScale_ / kTwipsPerPixel));
        if (col.visible && table_->columnWidth(column - 1) != pixels)
            table_->setColumnWidth(column - 1, pixels);
    }
}

void GridView::SetWidthScale(double scale) {
    // A zero or negative scale falls back to 1.0, which keeps the division in measureText defined.
    widthScale_ = scale > 0 ? scale : 1.0;
    // While the grid suspends redraw, the new scale takes effect at the next SyncFromControl.
    if (control_ && !control_->RedrawSuspended()) ApplyColumns();
}

void GridView::ApplySelection() {
    const auto ranges = control_->SelectionRanges();
    QItemSelectionModel* selection = table_->selectionModel();
    // The Qt selection is rebuilt only when the grid's ranges differ from those last shown, so a
    // sync that changed nothing else does not clear and reselect.
    if (ranges != selectionShown_) {
        QItemSelection items;
        // Each range spans every column, in line with row selection. lastColumn is clamped to 0
        // for a grid without columns.
        const int lastColumn = std::max(0, control_->ColumnCount() - 1);
        for (const auto& [first, last] : ranges) {
            items.select(model_->index(first - 1, 0), model_->index(last - 1, lastColumn));
        }
        selection->select(items, QItemSelectionModel::ClearAndSelect);
        selectionShown_ = ranges;
    }
    const int current = control_->CurrentRow();
    if (current != currentShown_) {
        currentShown_ = current;
        // Keeps the current cell's column when moving to another row; with no current index, -1
        // becomes column 0.
        const int column = std::max(0, table_->currentIndex().column());
        if (current > 0) {
            const QModelIndex index = model_->index(current - 1, column);
            // NoUpdate moves the current index without touching the selection just applied.
            selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
            table_->scrollTo(index);
        } else {
            selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        }
    }
}

void GridView::ApplyEditing() {
    const auto [row, column] = control_->EditingCell();
    // Leaving edit mode commits and closes any open editor.
    if (!control_->EditMode()) {
        delegate_->CommitAndClose();
        return;
    }
    // When the grid is editing a cell and no editor is open, the view opens one at that cell.
    if (row > 0 && !delegate_->OpenEditor()) {
        const QModelIndex index = model_->index(row - 1, column - 1);
        table_->setCurrentIndex(index);
        table_->edit(index);
    }
}

void GridView::SyncFromControl() {
    // Nothing is pulled while the grid suspends redraw, and the model keeps its old counts until
    // then.
    if (!control_ || control_->RedrawSuspended()) return;
    syncing_ = true;
    ApplyCommon(*this, *control_, false);
    caption_->SetFullText(control_->GridCaption());
    caption_->setVisible(control_->CaptionVisible());
    table_->setSelectionMode(control_->MultiSelect() ? QAbstractItemView::ExtendedSelection
                                                     : QAbstractItemView::SingleSelection);
    // A new structure revision resets the model and forgets the shown selection and current row; a
    // new data revision alone only refreshes the values. Both seen values start at all ones, so
    // the first sync always resets.
    if (control_->StructureRevision() != structureSeen_) {
        structureSeen_ = control_->StructureRevision();
        dataSeen_ = control_->DataRevision();
        model_->Reset();
        selectionShown_.clear();
        currentShown_ = 0;
    } else if (control_->DataRevision() != dataSeen_) {
        dataSeen_ = control_->DataRevision();
        model_->ValuesChanged();
    }
    ApplyColumns();
    ApplySelection();
    // Cleared before ApplyEditing, so signals from setting the current cell there do reach the
    // grid.
    syncing_ = false;
    ApplyEditing();
    table_->viewport()->update();
}

}  // namespace vermalto
