#pragma once
// Editing of the catalogue grids on the tabs "7-Parameter", "NTv2 Gitterdatei" and "Quasigeoidmodelle".

#include "foundation/maincontrols.h"
#include "foundation/sharedstate.h"

namespace vermalto {

// The tab strip's tab change: ends the editing of a catalogue row.
void sevTabStrip1_BearbeitenBeenden(MainWindowControls& controls, SharedState& state);

}  // namespace vermalto
