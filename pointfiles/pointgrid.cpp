/*
 * Wraps a database row source over table "Daten" in a row source that passes reads, sorting,
 * refresh and detaching straight through and adds only the write rules. A cell takes an edit when
 * the database source allows it and the field is Punkt, C, or an input field of the loaded import.
 * Free texts go to StoreEditedText, input cells to RebuildEditedRecord, both keyed by the row's
 * record key. BindPointGrid clears the grid, binds a source sorted by Punkt and then sets up the
 * columns, which must follow the binding because SetUpColumns reads the bound grid's column count
 * and captions.
 */
#include "pointfiles/pointgrid.h"

#include "base/errors.h"
#include "foundation/pointdb.h"
#include "platform/grid/dbrowsource.h"
#include "platform/grid/grid.h"
#include "pointfiles/importrecords.h"
#include "pointfiles/pointedit.h"
#include "pointfiles/pointgridcolumns.h"

#include <utility>

namespace vermalto {

namespace {

using namespace daten;

const QString kDaten = QStringLiteral("Daten");

class PointGridRows : public GridRowSource {
  public:
    PointGridRows(MainWindowControls& controls, SharedState& state, std::unique_ptr<DbRowSource> rows)
        : controls_(controls), state_(state), rows_(std::move(rows)) {}

    QStringList ColumnNames() const override { return rows_->ColumnNames(); }
    int RowCount() const override { return rows_->RowCount(); }
    bool FetchRows(int first, int count, std::vector<QStringList>& rows) override {
        return rows_->FetchRows(first, count, rows);
    }
    bool FetchFields(int first, int count, const std::vector<int>& fields,
                     std::vector<QStringList>& rows) override {
        return rows_->FetchFields(first, count, fields, rows);
    }
    bool FetchFieldBytes(int first, int count, const std::vector<int>& fields, db::Utf8Rows& rows) override {
        return rows_->FetchFieldBytes(first, count, fields, rows);
    }
    void Refresh() override { rows_->Refresh(); }
    bool SortBy(int field, bool descending) override { return rows_->SortBy(field, descending); }
    std::int64_t RowKey(int row) const override { return rows_->RowKey(row); }
    void Detach() override { rows_->Detach(); }

    bool CanWrite(int field) const override {
        if (!rows_->CanWrite(field)) return false;
        // InputFields is asked anew on each call, so the writable cells follow the import loaded
        // now; field 3, for example, is writable when bit value 8 is set.
        return IsFreeText(field) || (InputFields(state_.PunktImport) & (std::uint64_t{1} << field)) != 0;
    }
    bool WriteText(int row, int field, const QString& text, QString& error) override {
        // WriteText repeats the CanWrite test because it can be called without it, and checks the
        // row before RowKey is asked for it.
        if (!CanWrite(field) || row < 0 || row >= RowCount()) {
            error = QStringLiteral("Die Daten können nicht geändert werden.");
            return false;
        }
        // RowKey maps the displayed row to the record's rowid, so the edit reaches the right
        // record whatever the sort order.
        if (IsFreeText(field)) return StoreEditedText(state_, rows_->RowKey(row), field, text, error);
        return RebuildEditedRecord(controls_, state_, rows_->RowKey(row), field, text, error);
    }

  private:
    static bool IsFreeText(int field) { return field == kPunkt || field == kC; }

    MainWindowControls& controls_;
    SharedState& state_;
    std::unique_ptr<DbRowSource> rows_;
};

// Every column first 1300 twips wide, then set up by PointGridColumns.
void SetUpColumns(Grid& grid) {
    const int count = grid.ColumnCount();
    // Grid columns are counted from 1 up to ColumnCount.
    for (int i = 1; i <= count; ++i) {
        grid.SetColumnWidth(i, 1300);
        // Every setting is a test of its own on the caption as the settings before left it.
        for (const PointGridColumn& column : PointGridColumns()) {
            if (grid.ColumnAt(i).caption != column.key) continue;
            grid.SetColumnCaption(i, column.caption);
            grid.SetColumnWidth(i, column.width);
            // A setting can only hide a column; a column that is already hidden stays hidden.
            if (!column.visible) grid.SetColumnVisible(i, false);
        }
    }
}

}  // namespace

std::unique_ptr<GridRowSource> PointGridSource(MainWindowControls& controls, SharedState& state,
                                               const QString& orderBy) {
    auto rows = std::make_unique<DbRowSource>(state.PunktDatenbank, kDaten, orderBy);
    // A source that fails to open is not bound; the table's error text goes into the thrown Error.
    if (!rows->Ok()) throw Error::Engine(3078, rows->ErrorText());
    return std::make_unique<PointGridRows>(controls, state, std::move(rows));
}

void BindPointGrid(MainWindowControls& controls, SharedState& state) {
    Grid& grid = controls.GridKooDb;
    grid.ClearGrid(true);
    grid.BindRowSource(PointGridSource(controls, state, QStringLiteral("Punkt")));
    SetUpColumns(grid);
}

void BindPointGridUnsorted(MainWindowControls& controls, SharedState& state) {
    // Unlike BindPointGrid, this binding does not clear the grid first.
    controls.GridKooDb.BindRowSource(PointGridSource(controls, state, QString()));
    SetUpColumns(controls.GridKooDb);
}

}  // namespace vermalto
