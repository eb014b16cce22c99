#pragma once
// The point table of the run benchmarks: the database as start-up creates it, the point grid bound to table
// "Daten", a catalogue loaded into its grid, and the floor's walk that reads and writes the same fields as a
// run with texts taken from pools.

#include "base/files.h"
#include "base/numtext.h"
#include "foundation/dao.h"
#include "foundation/maincontrols.h"
#include "foundation/pointdb.h"
#include "foundation/sharedstate.h"
#include "geodesy/catalogues.h"
#include "platform/db/database.h"
#include "platform/grid/dbrowsource.h"
#include "platform/grid/grid.h"

#include <QString>
#include <QStringView>

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

namespace vermalto {

// Texts per field, taken in turn by the floor.
template <std::size_t N>
using TextPools = std::array<std::vector<QString>, N>;

// The point database as start-up creates it in state.TempVerzeichnis, opened into state.PunktDatenbank.
inline void CreatePointDatabase(SharedState& state) {
    PunktDatenbankErzeugen(state);
    state.PunktDatenbank = db::Database::Open(state.PunktDatenbankPfad);
}

// The point grid bound to table "Daten", as the import leaves it.
inline void BindBenchPointGrid(MainWindowControls& c, SharedState& state) {
    c.GridKooDb.BindRowSource(std::make_unique<DbRowSource>(state.PunktDatenbank, QStringLiteral("Daten"),
                                                            QStringLiteral("Punkt")));
}

// The point database lent to a floor that works on the program's own file through a connection of its own:
// the engine keeps the file locked while it has it open, so the grid lets go of the table and the shared
// handle is closed meanwhile; afterwards the database is open and the grid bound again, as after an import.
class PointTableLent {
  public:
    PointTableLent(MainWindowControls& c, SharedState& state) : c_(c), state_(state) {
        c_.GridKooDb.Unbind();
        state_.PunktDatenbank.Close();
    }
    ~PointTableLent() {
        state_.PunktDatenbank = db::Database::Open(state_.PunktDatenbankPfad);
        BindBenchPointGrid(c_, state_);
    }
    PointTableLent(const PointTableLent&) = delete;
    PointTableLent& operator=(const PointTableLent&) = delete;

  private:
    MainWindowControls& c_;
    SharedState& state_;
};

// The point table emptied and compacted, the grid unbound and the shared handle closed, as before an import.
inline void EmptyPointTable(MainWindowControls& c, SharedState& state) {
    c.GridKooDb.Unbind();
    state.PunktDatenbank.Close();
    db::Database database = db::Database::Open(state.PunktDatenbankPfad);
    database.Execute(QStringLiteral("DELETE FROM Daten"));
    database.Close();
    DAO_CompactDB(state.PunktDatenbankPfad);
}

// The catalogue's columns and the rows of its .dat file in `grid`.
inline void LoadCatalogue(Grid& grid, Catalogue catalogue, const QString& datFile) {
    for (const CatalogueColumn& column : CatalogueColumns(catalogue))
        grid.AddColumn(column.key, column.caption, column.widthTwips);
    for (const QString& row : CatalogueDatRows(ReadFileText(datFile)))
        grid.AddRow(row);
}

// The texts in `fields` of the first `count` records of table "Daten", per field.
template <std::size_t N>
TextPools<N> FirstTexts(db::Database& database, const std::array<QStringView, N>& fields, std::size_t count) {
    TextPools<N> pools;
    db::Recordset records = database.OpenTable(QStringLiteral("Daten"));
    records.MoveFirst();
    for (std::size_t i = 0; i < count; ++i) {
        for (std::size_t f = 0; f < N; ++f)
            pools[f].push_back(records.Field(fields[f]).textOrEmpty());
        records.MoveNext();
    }
    return pools;
}

// A run's walk over table "Daten" without its geodesy: every record edited in place, the `reads` read as
// numbers (added to `sum`, so the reads are not left out), the `writes` set from `pools` in turn.
template <std::size_t R, std::size_t W>
void FloorWalk(db::Database& database, const std::array<QStringView, R>& reads,
               const std::array<QStringView, W>& writes, const TextPools<W>& pools, double& sum) {
    db::Recordset records = database.OpenTable(QStringLiteral("Daten"));
    records.MoveFirst();
    const int count = records.RecordCount();
    std::array<int, R> read{};
    std::array<int, W> write{};
    for (std::size_t f = 0; f < R; ++f)
        read[f] = records.FieldIndex(reads[f]);
    for (std::size_t f = 0; f < W; ++f)
        write[f] = records.FieldIndex(writes[f]);
    for (int i = 1; i <= count; ++i) {
        records.Edit();
        for (const int field : read)
            sum += Val(records.Field(field).textOrEmpty());
        for (std::size_t f = 0; f < W; ++f)
            records.SetField(write[f], pools[f][static_cast<std::size_t>(i) % pools[f].size()]);
        records.Update();
        if (i != count) records.MoveNext();
    }
    records.Close();
}

}  // namespace vermalto
