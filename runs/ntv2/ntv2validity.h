#pragma once
// The validity areas of an NTv2 grid file as drawing data: for every sub-grid the points along its
// rectangular border at the spacing of its nodes, and the segments that join them into a closed ring.
//
// Two files are written beside the grid file, named after its full path (extension kept):
// - <grid path>kNTv2UmringPunkte: "<name><n> <sub-grid> <latitude> <longitude>" per point, the point number
//   n counted from 1 within each sub-grid, the sub-grid numbered from 1 in file order, latitude and
//   longitude as absolute seconds of arc in plain number text (positive north and east for grids north of
//   the equator and east of Greenwich);
// - <grid path>kNTv2UmringLinien: "1 ( <name><a> <name><b> )" per segment.
// Both are Windows-1252 with CR LF and replaced by every export. The grid file may end its lines with
// CR LF, CR or LF.
//
// The border walk, in seconds, with N, S the absolute latitudes and W, E the absolute longitudes of the
// sub-grid header: the west side from N to S, the south side from W to E, the east side from S to N, the
// north side from E back towards W. Each side advances by the header's increment and ends exactly on its
// corner (a last, shorter step when the extent is not a whole multiple of the increment), so the corners
// of the first three sides stand twice in the point file under one number; the north side stops one step
// short of the north-west corner and closes the ring back to point 1. A sub-grid of a columns and b rows of
// nodes gives 2(a - 1) + 2(b - 1) distinct points, as many segments and 2(a - 1) + 2(b - 1) + 3 lines.

#include "foundation/maincontrols.h"
#include "foundation/sharedstate.h"

#include <QString>

namespace vermalto {

inline const QString kNTv2UmringPunkte = QStringLiteral("_umring_Breite-Länge_Dezimalsekunde.pcbl");
inline const QString kNTv2UmringLinien = QStringLiteral("_umring_Linienverbindung.lne");

// Exports the validity areas of the grid file of the current row of GridNTv2Sys (state.DatenVerzeichnis +
// its "Trafosatz" cell; a name not found exactly is looked up ignoring case). Without a current row it does
// nothing. It selects tab 4 and asks for confirmation (question, Yes/No, title "NTv2-Export"); No ends it.
// Progress " Zeilen, <sub-grid>.Block ..." per line read on state.progress, under the wait cursor.
// A sub-grid whose LAT_INC or LONG_INC is 0 ends the export with a message (critical, "NTv2-Export").
// Every other failure (grid file missing, a header cut off by the end of the file, an output file that
// cannot be written) ends it without a message, what was written so far staying in the output files.
// On every path the files are closed, the wait cursor is off and the progress window unloaded.
void NTv2GeltungsbereichExportieren(MainWindowControls& controls, SharedState& state);

}  // namespace vermalto
