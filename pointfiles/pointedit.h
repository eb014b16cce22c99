#pragma once
// Edits in the point grid. Punkt and C are free texts, stored as typed. The input cells, which hold what the
// import read from the file for the loaded start kind, are read again: an edit makes the record exactly what
// the import would have stored for a line of the record's values with the edit, so the runs, which read the
// computed fields, work on what the user sees. Every other cell is computed and takes no edit.

#include "foundation/maincontrols.h"
#include "foundation/sharedstate.h"
#include "platform/grid/rowsource.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace vermalto {

// The input cells of the import's choices, one bit per field number of "Daten": projected data Rechts,
// Hoch, Höhe; geocentric data X, Y, Z; geographic data latitude and longitude in the notation the import
// read (the angle texts for degrees-minutes-seconds and for degrees and decimal minutes, which no cell
// keeps as read) and Höhe, which a Varnel file does not carry. None before an import.
std::uint64_t InputFields(const LoadedImport& import);

// Rebuilds record `rowid` of "Daten" from `text` in its input field `field` and the record's other values,
// read as the import read its line: the same branch and completion with the choices of the import
// (state.PunktImport), the same height rules, with the undulation asked anew from the geoid tool when the
// position changed. The target fields are emptied; `id` and `Zeile` stay. All fields are written in one
// statement: all change, or none. False, with nothing stored and the message for the user in `error`, when
// the import would not read the text as that value or the record cannot be written.
bool RebuildEditedRecord(MainWindowControls& controls, SharedState& state, std::int64_t rowid, int field,
                         const QString& text, QString& error);

// The point grid's rows: table "Daten" of state.PunktDatenbank, sorted by `orderBy` when given, taking the
// edits above. Throws Error when the table cannot be read.
std::unique_ptr<GridRowSource> PointGridSource(MainWindowControls& controls, SharedState& state,
                                               const QString& orderBy);

}  // namespace vermalto
