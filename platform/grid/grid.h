#pragma once
// The grid control as a logic object, in two modes:
// - list mode: rows of text held by the grid (catalogues, dialog lists), its own file, text export;
// - bound mode: shows a GridRowSource (the point table), fetching windows of rows on demand.
// Rows and columns are numbered from 1; a column is addressed by its number (the field number in bound mode,
// whatever order the user drags the columns into on screen) or by its key. Widths are twips.
// A widget view (gridview.h) shows it; everything here works without one.

#include "platform/grid/rowsource.h"
#include "platform/ui/controls.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vermalto {

struct GridColumn {
    QString key;
    QString caption;
    int width = 1200;  // twips
    int fitWidth = 0;  // twips; the least width AdjustColumn gives the column
    bool visible = true;
};

// One row of a list grid.
struct GridListRow {
    QStringList cells;
    bool checked = false;
};

// Per-cell display set by the row display handler; unset colours draw as the grid's defaults.
struct GridCellStyle {
    std::optional<std::uint32_t> backColor;
    std::optional<std::uint32_t> foreColor;
    QString toolTip;
};

class Grid;

// One row as handed to the row display handler: its cells by key, and their display by key.
class GridRowDisplay {
  public:
    GridRowDisplay(const Grid& grid, int row, std::vector<GridCellStyle>& styles)
        : grid_(grid), row_(row), styles_(styles) {}
    int Row() const { return row_; }
    QString CellText(const QString& key) const;
    void SetBackColor(const QString& key, std::uint32_t color);
    void SetForeColor(const QString& key, std::uint32_t color);
    void SetToolTip(const QString& key, const QString& text);

  private:
    GridCellStyle* Style(const QString& key);
    const Grid& grid_;
    int row_;
    std::vector<GridCellStyle>& styles_;
};

// A row by number, for reading its cells by key.
class GridRow {
  public:
    GridRow(const Grid& grid, int row) : grid_(&grid), row_(row) {}
    int Row() const { return row_; }
    QString CellText(const QString& key) const;

  private:
    const Grid* grid_;
    int row_;
};

struct GridMouseEvent {
    int button = 1;  // 1 left, 2 right, 4 middle
    int shift = 0;   // 1 Shift, 2 Ctrl, 4 Alt
    int row = 0;     // 0 outside the rows
    int column = 0;  // 0 outside the columns
};

enum class GridExportFormat { Text, Spreadsheet };

class Grid : public Control {
  public:
    explicit Grid(QString name, Frame* container = nullptr);
    ~Grid() override;

    // --- drawing ---
    // True stops drawing (and the view's work); False resumes and redraws once.
    void SuspendRedraw(bool suspend);
    bool RedrawSuspended() const { return suspended_; }
    // Redraws; a bound grid first takes up the changes of its data (new values, rows added or removed).
    void RefreshGrid();
    const QString& GridCaption() const { return caption_; }
    void SetGridCaption(const QString& caption);

    // --- settings ---
    bool MultiSelect() const { return multiSelect_; }
    void SetMultiSelect(bool on);
    bool CheckBoxes() const { return checkBoxes_; }
    void SetCheckBoxes(bool on);
    bool ColumnsMovable() const { return columnsMovable_; }
    void SetColumnsMovable(bool on);
    bool CaptionVisible() const { return captionVisible_; }
    void SetCaptionVisible(bool on);
    // A click on a column header of a bound grid sorts the display by that column (ColumnHeaderClick).
    bool AutoSort() const { return autoSort_; }
    void SetAutoSort(bool on);

    // --- columns ---
    // Removes the rows and, with columnsToo, the columns; a bound grid is unbound first.
    void ClearGrid(bool columnsToo = true);
    // Returns the new column's number.
    int AddColumn(const QString& key, const QString& caption, int widthTwips = 1200);
    int ColumnCount() const { return static_cast<int>(columns_.size()); }
    // Column by number (1-based); throws std::out_of_range outside.
    const GridColumn& ColumnAt(int column) const;
    // Number of the first column with the key, 0 when none.
    int ColumnIndex(const QString& key) const;
    void SetColumnVisible(int column, bool visible);
    void SetColumnWidth(int column, int widthTwips);
    void SetColumnCaption(int column, const QString& caption);
    void SetColumnFitWidth(int column, int widthTwips);
    // Fits the column: at least its fitting width, wide enough for its caption and widest text in the
    // first rows, at most a screen's width.
    void AdjustColumn(int column);
    // Width in pixels of a text as the view's font draws it; without a view a plain estimate is used.
    std::function<int(const QString&)> measureText;

    // --- rows (both modes) ---
    int RowCount() const;
    QString CellText(int row, int column) const;
    QString CellText(int row, const QString& key) const;
    GridRow RowAt(int row) const { return GridRow(*this, row); }
    // The cells of rows [firstRow, firstRow + count) in the chosen columns (a column outside the grid reads
    // empty), in the order the grid shows them, without going through the rows the grid keeps for its
    // display: a bound grid reads only those fields. Fewer rows come back at the end. False when a bound
    // grid's source failed.
    bool ReadColumns(int firstRow, int count, const std::vector<int>& columns,
                     std::vector<QStringList>& rows) const;
    // The same cells as UTF-8 bytes, one row of `rows` per row read: FromUtf8Text of a cell is the text
    // above. A bound grid reads them from its source without a text per cell.
    bool ReadColumns(int firstRow, int count, const std::vector<int>& columns, db::Utf8Rows& rows) const;
    // The first row from `fromRow` on whose cell in `column` equals the text (wholeCell) or contains it;
    // 0 when none.
    int FindRow(const QString& text, int column, int fromRow = 1, bool wholeCell = true) const;

    // --- rows (list mode) ---
    // Adds a row from TAB-separated text, cells from the first column on (missing cells empty, extra
    // fields dropped). Returns its number; 0 on a bound grid.
    int AddRow(const QString& tabText);
    // Changes a cell of a list grid; false on a bound grid or outside the grid.
    bool SetCellText(int row, int column, const QString& text);
    bool SetCellText(int row, const QString& key, const QString& text);
    // Removes the selected rows after asking onBeforeDeleteRows(0, cancel); false when cancelled or when
    // nothing was removed.
    bool RemoveRows();
    // Removes one row after asking onBeforeDeleteRows(row, cancel).
    bool RemoveRow(int row);

    // --- check marks ---
    bool RowChecked(int row) const;
    // Raises onRowCheckChanged when the mark changes, whoever sets it.
    void SetRowChecked(int row, bool checked);

    // --- current and selected rows ---
    // 0 when none.
    int CurrentRow() const { return currentRow_; }
    // Sets the current row and selects it alone (0 clears both); raises nothing.
    void SetCurrentRow(int row);
    int SelectedRowCount() const;
    bool RowSelected(int row) const;
    std::vector<int> SelectedRows() const;
    void SelectRows(int first, int last, bool selected = true);
    // The selection as disjoint ranges of rows (first, last), ascending.
    std::vector<std::pair<int, int>> SelectionRanges() const {
        return {selection_.begin(), selection_.end()};
    }
    void ClearSelection();

    // --- in-place editing ---
    bool EditMode() const { return editMode_; }
    // Turning it off ends a running cell edit, keeping what was typed.
    void SetEditMode(bool on);
    // Whether a cell takes an edit: in edit mode, inside the grid, and on a bound grid only in a column whose
    // field the source writes as text.
    bool CellEditable(int row, int column) const;
    // Opens the editor on a cell (only where CellEditable).
    bool StartCellEdit(int row, int column);
    // The cell being edited, or (0, 0).
    std::pair<int, int> EditingCell() const { return editing_; }
    // The view reports an editor closed (with the text when committed).
    void EndCellEdit(std::optional<QString> committedText);
    // The view is about to open an editor on a cell: true when it may (CellEditable, and onBeforeCellEdit
    // did not cancel).
    bool BeginCellEdit(int row, int column);
    // Stores an edited text: a list grid keeps it in the cell; a bound grid asks onBeforeCellEdit again and
    // has its source write it into the record of the row; the row is read again, as the write may have
    // changed more of the record. When it cannot be stored the cell shows the stored value again and
    // onCellEditFailed reports why. True when stored.
    bool CommitCellText(int row, int column, const QString& text);
    // The user tried to edit a cell in edit mode that takes no editor: raises onCellEditRefused. While the
    // redraw is suspended, a row the grid no longer holds counts as shown.
    void ReportEditRefused(int row, int column);

    // --- user actions, reported by the view ---
    // A mouse button released over the grid.
    void MouseUp(const GridMouseEvent& event);
    // The user made a row current (click, keys, double click): it becomes current and onRowActivated runs.
    void ActivateRow(int row);
    // The user changed the selection.
    void SetSelectionFromUser(std::vector<std::pair<int, int>> ranges);

    // --- sorting (bound mode) ---
    // Sorts the display of a bound grid by a column: values that read as numbers by value, before the other
    // texts, which sort as a surveyor expects: blanks around them and case ignored, digit runs by value
    // (A2 before A10), German letters beside their base letter (Ä with A, Ö with O, Ü with U, ß as ss);
    // descending reverses that order. Ties keep the order of the table. Only the display changes: the table
    // keeps its stored order. The current row, the check marks and the selected rows stay with their
    // records. Shows the wait cursor while it sorts.
    // False when the grid is not bound or its source cannot sort; the order then stays.
    bool SortByColumn(int column, bool descending = false);
    // The column operation by key: sorts ascending by that column.
    bool SortByColumn(const QString& key) { return SortByColumn(ColumnIndex(key)); }
    // The column the display is sorted by (0: the order of the binding), and whether descending.
    int SortColumn() const { return sortColumn_; }
    bool SortDescending() const { return sortDescending_; }
    // The user clicked a column header: with AutoSort, after onBeforeSort, the grid is sorted by that
    // column, ascending, or reversed when it is sorted by that column already.
    void ColumnHeaderClick(int column);

    // --- bound mode ---
    // Shows the source: one column per field (key and caption the field name, width 1300), rows on demand.
    void BindRowSource(std::unique_ptr<GridRowSource> source);
    // Detaches the source and shows nothing; columns stay. To be called before the database is closed or
    // compacted.
    void Unbind();
    bool IsBound() const { return source_ != nullptr; }
    GridRowSource* RowSource() const { return source_.get(); }
    // Display of a row's cells, from onRowDisplay (computed once per row until the next refresh).
    const std::vector<GridCellStyle>& RowStyle(int row) const;

    // --- files (gridfile.h) ---
    // The grid's own file (columns with key, caption, width, visibility, fitting width; rows with check
    // marks), written atomically. False when it cannot be written.
    bool SaveGridFile(const QString& path) const;
    // Restores what SaveGridFile wrote; false when the file is missing, damaged or not a complete grid
    // file, and the grid then stays as it was (its rows, columns and redraw state). Throws nothing.
    bool LoadGridFile(const QString& path);
    // Text export: one CR LF line per row, every column's text in column order, separated by the
    // separator, no header; written atomically. Raises onExportRow per row.
    bool ExportGrid(const QString& path, const QString& separator) const;
    // Export of the listed columns (numbers separated by "," or ";"; empty: all) as text or as a
    // spreadsheet file (with a caption row). Raises onExportRow per row.
    bool ExportGrid(const QString& path, GridExportFormat format, const QString& columns,
                    const QString& separator = QStringLiteral(";")) const;

    // --- events ---
    // row: the single row to be removed, or 0 for the selected rows; set cancel to keep them.
    std::function<void(int row, bool& cancel)> onBeforeDeleteRows;
    std::function<void(const GridMouseEvent&)> onGridMouseUp;
    std::function<void()> onRowActivated;
    std::function<void(int row, bool checked)> onRowCheckChanged;
    std::function<void(GridRowDisplay&)> onRowDisplay;
    // row, row count, skip: set skip to leave the row out.
    std::function<void(int row, int rowCount, bool& skip)> onExportRow;
    // An editor is about to open on a cell, or a bound grid is about to store an edit: set cancel to refuse.
    std::function<void(int row, int column, bool& cancel)> onBeforeCellEdit;
    // A bound grid stores an edit through this when it is set: it runs `store` and gives back its result,
    // so that the owner can hold other work off while the record is written.
    std::function<bool(const std::function<bool()>& store)> onStoreCellEdit;
    // The user tried to edit a cell that takes no editor (edit mode on, the source does not write its
    // field, or the row is one the view still shows while the redraw is suspended).
    std::function<void(int row, int column)> onCellEditRefused;
    // A bound grid could not store an edit: the error's description.
    std::function<void(int row, int column, const QString& error)> onCellEditFailed;
    // column: the column a click on its header is about to sort by; set cancel to leave the order.
    std::function<void(int column, bool& cancel)> onBeforeSort;

    // Counts changes of rows and columns as a whole (binding, refresh, rows added or removed), so a view can
    // tell a reset from a change of single values.
    std::uint64_t StructureRevision() const { return structureRevision_; }
    std::uint64_t DataRevision() const { return dataRevision_; }

  private:
    struct Block {
        std::vector<QStringList> rows;
        std::uint64_t lastUse = 0;
    };

    void StructureChanged();
    void DataChanged();
    void Notify();
    const QStringList* BoundRow(int row) const;
    void DropCaches() const;
    void RemoveRowsAt(const std::vector<int>& rows);
    void ClampRows();
    void ResetSort();
    // Detaches and drops the bound source with its sort, row count and check marks.
    void DropSource();

    std::vector<GridColumn> columns_;
    std::vector<GridListRow> rows_;
    std::unique_ptr<GridRowSource> source_;
    int boundRowCount_ = 0;
    std::set<int> boundChecked_;

    QString caption_;
    bool suspended_ = false;
    bool pendingNotify_ = false;
    bool multiSelect_ = true;
    bool checkBoxes_ = false;
    bool columnsMovable_ = false;
    bool captionVisible_ = false;
    bool autoSort_ = false;
    int sortColumn_ = 0;
    bool sortDescending_ = false;
    bool editMode_ = false;
    std::pair<int, int> editing_{0, 0};
    int currentRow_ = 0;
    std::map<int, int> selection_;  // first row -> last row, disjoint, not adjacent

    mutable std::unordered_map<int, Block> blocks_;
    mutable std::uint64_t useClock_ = 0;
    mutable std::unordered_map<int, std::vector<GridCellStyle>> styles_;

    std::uint64_t structureRevision_ = 0;
    std::uint64_t dataRevision_ = 0;
};

}  // namespace vermalto
