#pragma once
// The zone change: recomputes, for every point of table "Daten", the zone (central meridian), the false
// easting and the projected coordinates of one side of the table, the start side or the target side.

#include "foundation/maincontrols.h"
#include "foundation/sharedstate.h"

namespace vermalto {

// The zone change of the side chosen with the zone options: "Zone-Start" (BtZoneStart) works on the start
// fields, "Zone-Ziel" (BtZoneZiel) on the target fields. No result; it reports what it has to say itself.
//
// Nothing happens, and nothing is shown, unless a point file was chosen (state.ImportDateiGewaehlt and a
// non-empty state.ImportDatei), system A was looked up (state.EllipsoidDatenA.A not 0) and the point grid
// GridKooDb shows rows. The point database state.PunktDatenbank must be open; state.PunktRecordset is opened
// on "Daten" here (stored order) and closed at the end; state.ZeilenAnzahl receives the record count.
//
// Sides. Start: reads radBg, radLg [rad] and LgDez [decimal degrees]; writes Zone, EllipsKO, sYe, sXe; works
// with state.EllipsoidDatenA, whose Ellipsoidname becomes the ellipsoid of txtTrafoParaStart's system, or,
// while that text is "ohne", state.StartEllipsoidImport (the loaded data's; when set). Target: reads
// radBgZiel, radLgZiel, LgDezZiel and the stored sYeZiel; writes Zone, EllipsKO, sYeZiel, sXeZiel; first
// copies A, F, M and Ellipsoidname of state.EllipsoidDatenB into state.EllipsoidDatenA, which keeps them
// until system A is looked up again (selecting BtZoneStart). Both sides derive B, E and the scale rule (M 0
// becomes 1) of EllipsoidDatenA and leave there the Zone and EllipsKO of the last record. Coordinates are
// written with the mask "0.0000", Zone and EllipsKO as plain number text.
//
// Zone modes: chkZoneIndividuell 1 gives every point the zone of its own longitude; 0 with zielZone's text
// "automatisch" gives all points the zone of the first point (or of the first later point whose zone is not
// 0; on the target side only points with a target longitude count); 0 with a zone item ("15/33") gives all
// points that item's meridian; any other value keeps the Zone and EllipsKO that EllipsoidDatenA holds.
//
// Eastings. Start side with the start system ETRS89 (Startsys(0) selected): the UTM zone digit in front
// (digit × 1,000,000 + easting); a negative easting empties sYe and sXe and is counted. Other start systems:
// the easting as computed, negative ones included. Target side: only points whose stored sYeZiel is a
// positive number are projected, the others get empty sYeZiel and sXeZiel; the UTM zone digit goes in front
// on GRS1980 and WGS1984 targets; a negative easting empties both and is counted. A side with counted points
// ends with the warning "<n> Hinweise! Abstand zum Mittelmeridian > 3.5°!" LF "Es werden eventuell
// ungültige Ergebnisse berechnet!   " (exclamation, "Umrechnung Zone").
//
// Status bar xpStatusBar1: panels 3 to 5 show the zone, the scale factor and the false easting ("Automatisch:
// Start-Zone: 33  " ...), panels 6 to 8 are emptied; the per-point mode writes them once, the automatic and
// fixed modes whenever the zone changes; the undetermined mode writes none.
//
// Busy state: wait cursor and parameter frames disabled for the call (FormVisible), progress per record,
// grid drawing suspended per side and the grid refreshed at its end. A failure (database, a field without a
// value, a zone number too large, a value that cannot be written) ends the call with the critical message
// "<description>, Abbruch!" titled "Umrechnung" — "<description> bei Punkt <number>, Abbruch!" when it
// happened at a record — and restores the frames, the grid's drawing and the cursor; the record being
// edited is not saved, the records before it stay saved.
void ZoneUmrechnen(MainWindowControls& controls, SharedState& state);

}  // namespace vermalto
