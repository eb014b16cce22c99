#pragma once
// Heights from the height databases: every stored point gets a target height from the mean of the values
// of a height database inside a square window around its projected start coordinates.

#include "foundation/maincontrols.h"
#include "foundation/sharedstate.h"

#include <cstdint>

namespace vermalto {

// The height-database run of the start button, inside the busy state that the caller set up. `mode` 4 is
// "Höhe DGM200": the terrain model DatenVerzeichnis + "DGM200.mdb", window half-size 200 m, sZeZiel :=
// the mean ("0.0"). `mode` 5 is "DHHN92>2016": the height-transformation model DatenVerzeichnis +
// "hoetra2016.mdb", half-size 1000 m, sZeZiel := sZe + the mean ("0.000"). Any other mode does nothing.
// No result: the effect is in table "Daten" of state.PunktDatenbank (open, as an import leaves it), in
// GridKooDb and in panel 10 of xpStatusBar1.
//
// A height database is an SQLite file with the table SchwerpktH: northing X, easting Y (in the notation of
// the stored sXe and sYe, zone digit included) and value Z in metres; further columns are ignored, rows
// equal in every column count once, X and Y are compared as numbers whatever their declared type. It is
// opened read-only and never changed; its points are read through an index in state.TempVerzeichnis
// (heightdbindex.h), built on first use and again whenever the database changes (some seconds per
// million rows, during which the window system gets its turns).
//
// For each record of "Daten" in stored order: sYe (easting e), sXe (northing n) and sZe (height h) are read
// as numbers; the rows with e - w <= Y <= e + w and n - w <= X <= n + w (closed bounds, each reduced to
// 15 significant digits as the number text the program writes) are averaged, the mean rounded to three
// decimals (halves to even). With at least one row the record gets sZeZiel; without one it lies outside
// the model and keeps its sZeZiel. Progress " Höhen berechnet..." on the progress window; panel 10 shows
// "berechnet <percent> %  " after every 100th record and "Punkte ausserhalb Modell: <count>" at the end,
// when the wait cursor is reset and the parameter controls are enabled again (FormVisible True).
//
// Messages (critical icon):
// - title "Vermalto": "Höhendatenbank: "<path>" fehlt! Abbruch!   " when the file is missing, and
//   "Höhendatenbank: "<path>" ist keine SQLite-Datenbank! Abbruch!   " when it exists but is none; then
//   nothing else happens.
// - title "Höhenberechnung": "Punkt <point number>: <Rechtswert|Hochwert|Höhe> "<stored text>" ist keine
//   Zahl! Abbruch!" when sYe, sXe or sZe of a record is null, empty or not a number;
//   "err: <number>, <description>, Abbruch!" for every other failure: the database cannot be opened or
//   read, lacks SchwerpktH or its columns, a Z in a window has no value (94), a value overflows (6).
// - none when a Z in a window is not a number, or the point table is empty: the run just ends.
// After a failure the records saved so far keep their new heights and the record in hand is dropped; the
// grid is redrawn, the cursor reset, and the parameter controls stay disabled for the caller to enable
// (the start button always does); panel 10 keeps its last progress text.
void Hoehenberechnung(MainWindowControls& controls, SharedState& state, std::int32_t mode);

}  // namespace vermalto
