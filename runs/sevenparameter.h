#pragma once
// The seven-parameter run: every point of table "Daten" carried from the start system into the target
// system of the seven-parameter set chosen in the main window.

#include "foundation/maincontrols.h"
#include "foundation/sharedstate.h"

namespace vermalto {

// Runs the set of row ListIndex + 1 of GridTrafoSys over all records of "Daten" of state.PunktDatenbank
// (which must be open), in the direction of AuswahlTrafoRichtung: element 0 "Hin" applies the set as it
// stands and targets its "EllipsoidB"; "Rück" applies the same model with all ten values (dx, dy, dz, Rx,
// Ry, Rz, MF, x0, y0, z0) negated and targets "EllipsoidA". The models are those of geocentric.h ("Bursa
// Wolf": dx, dy, dz [m], Rx, Ry, Rz [arc seconds], MF [ppm]; "Molodensky Badekas": also the rotation point
// x0, y0, z0 [m]); cells are read as their leading number, once as the run starts.
//
// For each record with start coordinates sXz, sYz, sZz it writes the target geocentric coordinates, the
// ellipsoidal height (sHgZiel and sZeZiel, "0.0000"), latitude and longitude (radians, decimal degrees,
// arc seconds, angle text), the zone of the point's own longitude with its false easting (Zone, EllipsKO)
// and the projected coordinates (sXeZiel, sYeZiel, "0.0000"; UTM eastings of a "WGS1984" target carry the
// zone digit). Each value handed from one step to the next is reduced to 15 significant digits. A record
// whose sXz, sYz or sZz holds no leading number gets the empty text in all these fields.
// Panels 6 to 8 of xpStatusBar1 show the first computed point's zone, scale and false easting, panel 9
// the two ellipsoids. The drawing of GridKooDb is suspended during the walk and refreshed at its end.
//
// No result: every outcome is shown to the user (critical icon, title "Vermalto", unless said otherwise),
// and the caller (the start button) carries on in any case:
// - "Systemparameter fehlen! Abbruch!": no set chosen (list text "ohne"), no entry selected or a row
//   outside the catalogue, a "Modell" other than "Bursa Wolf" or "Molodensky Badekas", or a target
//   ellipsoid the coordinate-system table does not know; the list text becomes "ohne". Also, with the list
//   text kept, when StartEllipsoid equals ZielEllipsoid as the run starts (no start system known).
// - "Daten fehlen! Abbruch!": GridKooDb shows no rows; the list text becomes "ohne".
// - The refusal of "Rück" for a "Molodensky Badekas" set; the list text becomes "ohne".
// - "Die Transformationsrichtung "Hin"|"Rück" mit "<txtTrafoParaStart>" ist falsch!   " when the set's
//   source ellipsoid differs from the loaded data's (StartEllipsoidImport, "GRS1980" read as "WGS1984").
// - Once per run, with the information icon, when a point's zone differs from the previous point's; the
//   run goes on.
// - "Einlesefehler! Abbruch!" (title "7-Parameter Trafo") for any failure during the run: records saved
//   before it keep their new values, the record being edited is dropped, the cursor, the parameter frames
//   and the grid are restored.
// None of the refusals touches a record. The refusals after the wait cursor was set (start system unknown,
// wrong direction, unknown target) leave the wait cursor on for the caller to restore.
// Shared state written: ZielEllipsoid (from the direction check on), StartEllipsoidKatalog,
// EllipsoidDatenB (lookup, B, E, M, coefficients, and Zone and EllipsKO of the last point), ZeilenAnzahl.
void Transformation7Parameter(MainWindowControls& controls, SharedState& state);

}  // namespace vermalto
