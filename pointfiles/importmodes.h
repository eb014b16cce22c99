#pragma once
// The two special import modes that follow the import run: the height overwrite and the append.
//
// Both load the import's working copy (state.ImportArbeitsDatei) line by line into the matching database
// TempVerzeichnis + "tmp_dao_vermalto_h_" + time stamp + ".mdb" (path in state.AbgleichDatenbankPfad; the
// previous one is deleted first), table "Daten" with the text fields `id` (field 1 of the line: the point
// number) and `Zeile` (the line), each indexed. Lines of the Geograf formats (filter index 1 to 4) are
// cleaned first: runs of blanks become one TAB. Then they work against the points of table "Daten" of the
// point database, matching point numbers trimmed on both sides, and bind the point grid to the table
// again. Point numbers are always bound as parameters.
//
// Any failure ends the mode with "Fehler: <description> Bitte prüfen Sie Ihre Daten!", the line last read
// and "Abbruch!" (an empty point table included); records written before stay written. Nothing happens
// while no import file has been chosen.

#include "foundation/maincontrols.h"
#include "foundation/sharedstate.h"

namespace vermalto {

// Mode 1: the height `sZe` of every stored point whose number occurs in the file becomes field 5 of that
// line, with four decimals when it is a number, unchanged otherwise ("" empties it). Reports "Es wurden
// <n> Höhen überschrieben!   ". The grid shows the table in stored order; ZeilenAnzahl is the number of
// stored records.
void HoehenUeberschreiben(MainWindowControls& controls, SharedState& state);
// Mode 2: every line whose number matches no stored point (one line removed per stored point) is appended
// with point number (aligned), code, easting, northing and height as read and a new id; nothing else.
// Reports "Es wurden <n> Datensätze angefügt!   ". The grid shows the table sorted by point number;
// ZeilenAnzahl is the number of appended records.
void DatenAnfuegen(MainWindowControls& controls, SharedState& state);

}  // namespace vermalto
