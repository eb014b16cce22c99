#pragma once
// The writers of export types 5 to 7: the Varnel lime-ship files (.csv with its .pkt and .lne companions),
// LGO ASCII and the Mikrokopter waypoint list. Each reads every record of table "Daten" of
// state.PunktDatenbank once, in stored order; a field without value counts as "", and no record is left out
// for a missing coordinate. Files are Windows-1252 with CR LF, each written through a work file that
// replaces its target only when complete. A file that cannot be created or written ends in an Error (its
// description says why; a companion file is named in it) and leaves its target as it was; the Varnel files
// that can be written are still written when one of the three fails. A failure reading the table ends in
// an Error and replaces no file.

#include "foundation/maincontrols.h"
#include "foundation/sharedstate.h"

namespace vermalto {

// Type 5: VarnelCsv, VarnelPkt and VarnelLne. The companions' paths replace the trailing ".csv" of
// state.ExportDatei (any letter case) by ".pkt" and ".lne", or append those to a path without it.
void VarnelExport(MainWindowControls& controls, SharedState& state);
// Type 6.
void LgoAsc(MainWindowControls& controls, SharedState& state);
// Type 7. Asks for the flight height first.
void MikrokopterWpl(MainWindowControls& controls, SharedState& state);

}  // namespace vermalto
