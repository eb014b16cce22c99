#pragma once
// The import run: empties table "Daten" and fills it again from the chosen point file, one record per
// accepted line, then binds the point grid to the table and reports the skipped lines.

#include "foundation/maincontrols.h"
#include "foundation/sharedstate.h"

namespace vermalto {

// Reads state.ImportArbeitsDatei (the working copy of state.ImportDatei, whose path only names things: the
// Orve points) in the format of the open dialog's filter index, with the start data of the start-data
// dialog and the start system in state.EllipsoidDatenA. Leaves state.PunktDatenbank open and the point grid
// bound to it. Shows its own messages (some titled state.MainWindowCaption); nothing when no file was
// chosen. Never throws: a failure ends in a message and the grid bound unsorted.
void DatenEinlesen(MainWindowControls& controls, SharedState& state);

}  // namespace vermalto
