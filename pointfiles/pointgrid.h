#pragma once
// The point grid: its binding to table "Daten" of the point database, set up by the columns of
// pointgridcolumns.h, and its rows, which take the edits of pointedit.h.

#include "foundation/maincontrols.h"
#include "foundation/sharedstate.h"
#include "platform/grid/rowsource.h"

#include <QString>

#include <memory>

namespace vermalto {

// The point grid's rows: table "Daten" of state.PunktDatenbank, sorted by `orderBy` when given, taking the
// edits of pointedit.h. Throws Error when the table cannot be read.
std::unique_ptr<GridRowSource> PointGridSource(MainWindowControls& controls, SharedState& state,
                                               const QString& orderBy);

// Binds the point grid to "SELECT * FROM Daten ORDER BY Punkt" of the point database: every column first
// 1300 twips wide, then set up by PointGridColumns. Throws Error when the table cannot be read.
void BindPointGrid(MainWindowControls& controls, SharedState& state);
// Binds it to "SELECT * FROM Daten", unsorted, with the same column set-up (the failure path's binding:
// the rows as stored, under the captions every other binding of an import shows).
void BindPointGridUnsorted(MainWindowControls& controls, SharedState& state);

}  // namespace vermalto
