#pragma once
// The NTv2 run: every point of table "Daten" carried through the NTv2 grid of the catalogue entry chosen in
// the main window, followed by the zone change of the target side.

#include "foundation/maincontrols.h"
#include "foundation/sharedstate.h"

namespace vermalto {

// Runs the grid of row ListIndex + 1 of GridNTv2Sys ("Trafosatz": the grid file in the data folder) over
// all records of "Daten" of state.PunktDatenbank (which must be open), in the direction of
// AuswahlTrafoRichtung: element 0 "Hin" from the entry's "EllipsoidA" to its "EllipsoidB" (one
// interpolation per point, NTv2Transformieren), "Rück" from B to A (four interpolations, NTv2Verschiebung:
// the shifts at the point, then three times at the point less the last shifts).
//
// The cache beside the grid file (ntv2cache.h) is checked and built or rebuilt as needed, after the cache
// left open by the previous run (state.NTv2Datenbank) was closed; it is then opened into
// state.NTv2Datenbank, which stays open after the run, with state.NTv2Teilgitter its number of sub-grid
// tables. The run reads the sub-grids into memory once (NTv2GridInMemory), with the interpolation's results.
//
// A point is inside when its test point (arc seconds; "Hin" the stored start BgDezSek, LgDezSek, "Rück" the
// computed target) lies strictly within the bounds of the sub-grid its last interpolation used, and every
// interpolation of the point succeeded. Inside: BgDezZiel, LgDezZiel [decimal degrees], BgDezSekZiel,
// LgDezSekZiel [arc seconds], radBgZiel, radLgZiel [rad] as plain number text, sBgZiel, sLgZiel as angle
// texts, sHgZiel and sZeZiel the start height (leading number of sZe, "0.0000"), sXzZiel, sYzZiel, sZzZiel
// on the target ellipsoid ("0.00000"; a start height "Fehler" gives "Fehler" in sHgZiel and sZeZiel and the
// empty text in these three), sXeZiel, sYeZiel projected in the zone of the point's own target
// longitude ("0.0000"; a "WGS1984" target's easting with the UTM zone digit), Geoidundulation empty.
// Outside: all sixteen fields empty. No other field is written by the walk; the zone change at its end
// writes Zone, EllipsKO, sXeZiel and sYeZiel of the target side. Panels 6 to 8 of xpStatusBar1 show the
// zone, scale and false easting of the first record when it is inside.
//
// Messages (critical, title "NTv2"), each ending the run with no record touched:
// - "Systemparameter fehlen! Abbruch!": list text "ohne", or the entry's system A or B not found in the
//   coordinate-system table; the list text becomes "ohne".
// - "Daten fehlen! Abbruch!": GridKooDb shows no rows; the list text becomes "ohne".
// - "Die Transformationsrichtung "Hin" mit "<txtTrafoParaStart>" ist falsch!   " (or "Rück" with
//   txtTrafoParaZiel): the entry's start ellipsoid for the direction is not state.StartEllipsoidImport.
// Any failure after these checks (grid file missing or damaged, cache, a start value that is not a number,
// the database) shows "Fehler: <description>! Abbruch!" (critical, "Umrechnung NTv2"), restores progress
// window, frames, grid drawing and cursor, and ends without the zone change; records saved before it keep
// their new values. A cache the engine cannot read (NTv2CacheFault: a damaged file, found by the structure
// check of a cache taken from an earlier build before any record is touched, or by a later read) is such a
// failure, never a grid without points: the cache is closed and deleted, and the message says that the
// next run builds it anew.
void TransformationNTv2(MainWindowControls& controls, SharedState& state);

}  // namespace vermalto
