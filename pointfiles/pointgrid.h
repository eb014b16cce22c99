#pragma once
// The point grid: its binding to table "Daten" of the point database, its column captions and widths, and
// its rows, which take the edits of pointedit.h.

#include "foundation/maincontrols.h"
#include "foundation/sharedstate.h"
#include "platform/grid/rowsource.h"

#include <QString>

#include <memory>
#include <vector>

namespace vermalto {

// One column of the point grid after an import: the field name, its caption and width (twips).
struct PointGridColumn {
    QString key;
    QString caption;
    int width = 1300;
    bool visible = true;
};
// The column settings in the order in which they are tested against each column's caption.
const std::vector<PointGridColumn>& PointGridColumns();

// The caption of a field of "Daten" in the point grid (its name where the settings give none).
QString PointGridCaption(int field);

// The point grid's rows: table "Daten" of state.PunktDatenbank, sorted by `orderBy` when given, taking the
// edits of pointedit.h. Throws Error when the table cannot be read.
std::unique_ptr<GridRowSource> PointGridSource(MainWindowControls& controls, SharedState& state,
                                               const QString& orderBy);

// Binds the point grid to "SELECT * FROM Daten ORDER BY Punkt" of the point database: every column first
// 1300 twips wide, then set up by PointGridColumns. Throws Error when the table cannot be read.
void BindPointGrid(MainWindowControls& controls, SharedState& state);
// Binds it to "SELECT * FROM Daten", unsorted and without column set-up (the failure path's binding).
void BindPointGridUnsorted(MainWindowControls& controls, SharedState& state);

}  // namespace vermalto
