#pragma once
// The writers of export types 5 to 7: the Varnel lime-ship files (.csv with its .pkt and .lne companions),
// LGO ASCII and the Mikrokopter waypoint list. Each reads table "Daten" of state.PunktDatenbank in stored
// order and writes state.ExportDatei (and the companions), whole or not at all; a file that cannot be
// written ends in an Error.

#include "foundation/maincontrols.h"
#include "foundation/sharedstate.h"

namespace vermalto {

// Type 5: VarnelCsv, VarnelPkt and VarnelLne.
void VarnelExport(MainWindowControls& controls, SharedState& state);
// Type 6.
void LgoAsc(MainWindowControls& controls, SharedState& state);
// Type 7.
void MikrokopterWpl(MainWindowControls& controls, SharedState& state);

}  // namespace vermalto
