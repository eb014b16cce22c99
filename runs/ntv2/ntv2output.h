#pragma once
// The NTv2 grid file output: the last step of grid production. After the grid nodes have been imported and
// given target coordinates, writes the NTv2 ASCII grid file "NTv2.gsa" with one sub-grid into the process's
// current folder. Table "Daten" holds, in the order of its index "id", the south-east corner, the north-west
// corner and then the nodes in NTv2 order; the shift of a node is the difference between its start and its
// target seconds. The target system is always ETRS89; the user names the start system.

#include "foundation/maincontrols.h"
#include "foundation/sharedstate.h"

#include <QString>

namespace vermalto {

// The file written, relative to the current folder.
inline const QString kNTv2GsaDatei = QStringLiteral("NTv2.gsa");

// Asks for the spacing ("<lat>; <lon>" seconds) and the start system (a Systemname of GridKoordSys, exact),
// both answers left in state.Antwort, and writes kNTv2GsaDatei whole (CR LF, Windows-1252) or not at all.
// Refuses with a message (title "NTv2") and without a file: no data or no target latitude on the first
// record, no nodes, a spacing of 0 or below, a node count that does not match the corners and the spacing,
// a node without numeric target seconds. A cancelled box or an unknown start system ends silently. Table
// "Daten" is not changed; state.PunktRecordset is left open on it.
void NTv2GsaAusgeben(MainWindowControls& controls, SharedState& state);

}  // namespace vermalto
