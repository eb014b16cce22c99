#pragma once
// The import run: empties table "Daten" and fills it again from the chosen point file, one record per
// accepted line, then binds the point grid to the table and reports the skipped lines.

#include "foundation/maincontrols.h"
#include "foundation/sharedstate.h"

namespace vermalto {

// Reads state.ImportArbeitsDatei (the working copy of state.ImportDatei) in the format of the open
// dialog's filter index, with the start data of the start-data dialog and the start system in
// state.EllipsoidDatenA. Shows its own messages; nothing when no file was chosen.
void DatenEinlesen(MainWindowControls& controls, SharedState& state);

}  // namespace vermalto
