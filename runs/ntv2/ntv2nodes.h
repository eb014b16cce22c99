#pragma once
// The first step of NTv2 grid production: a regular grid of nodes over the area of a two-corner template,
// written as a grid node file that the import road then reads into table "Daten".
//
// Template (chosen by the user; lines end at CR LF, CR or LF): line 1 the south-east corner (RU), line 2
// the north-west corner (LO), each "Nr, Code, Breite, Länge" separated by TAB, the angles in the
// degree-minute-second notation of GradInRad; further lines are not read. A template without any TAB is
// read through a converted copy in which runs of blanks separate the fields; the user's file is never
// changed.
//
// Grid node file "NTv2_<dLat>x<dLon>_<DatumZeitStempel>.bl" in the process's current folder (CR LF,
// Windows-1252, fields "Nr TAB 0 TAB Breite TAB Länge"): the RU line with the template's number and angle
// texts unchanged, the LO line with the template's number at the last whole grid step (S + nLat·dLat,
// E − nLon·dLon, never beyond the template's corner), then node k = 1, 2, ... row by row from south to north
// and within a row from east to west, at S + i·dLat and E − j·dLon, angle texts of RadInGrad. S, E, N, W are
// the corners in seconds of arc (longitude positive east), nLat = ⌊(N − S) / dLat⌋, nLon = ⌊(E − W) / dLon⌋.
// After the import the RU corner is the record with id 1, the LO corner id 2 and node k id k + 2: the order
// of the NTv2 grid file output.

#include "foundation/maincontrols.h"
#include "foundation/sharedstate.h"

#include <functional>

namespace vermalto {

// Asks for the template on controls.CommonDialog1 (filter "alle (*.*)|*.*|PCBL (*.head)|*.head|", index 2,
// folder state.VorgabeVerzeichnis) and for the spacing "<dLat>; <dLon>" in seconds (left in state.Antwort),
// writes the grid node file whole or not at all, reports the node count (information, "NTv2"), sets
// state.ImportDatei to the file's path and CommonDialog1's filter index to 4 ("Geograf PCBLH (*.*)"), and
// calls `enterImportRoad`; the open dialog keeps the template's name.
//
// Ends silently on a cancelled dialog or spacing box. Ends with a message (title "NTv2") and without a file
// on an empty file name, on a spacing of 0 or below in either direction, and when the node file cannot be
// written; the import road is then not entered. Corners that cannot be read count as 0; corners whose
// extent is negative give an empty node file.
void NTv2GitterErzeugen(MainWindowControls& controls, SharedState& state,
                        const std::function<void()>& enterImportRoad);

}  // namespace vermalto
