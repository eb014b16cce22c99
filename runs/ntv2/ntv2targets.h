#pragma once
// The target coordinates of grid nodes from a file, for the NTv2 grid file output: a target node file has
// the columns of the grid node file ("Nr Code Breite Länge"), the latitude and longitude in decimal degrees
// of the target system (longitude positive east). Fields are separated by blanks or TABs, runs counting as
// one; lines end at CR LF, CR or LF, and a last line without a line end is read too.
//
// For a point, the target fields of table "Daten" receive: BgDezZiel and LgDezZiel the two texts as read,
// BgDezSekZiel and LgDezSekZiel their numbers × 3600, radBgZiel and radLgZiel × kPi / 180 (plain number
// text), sBgZiel and sLgZiel the angle texts (RadInGrad) of those radians. No other field changes unless
// said below. A latitude or longitude that is not a number stops the import on its failure path.
//
// Both imports run over state.PunktDatenbank (which must be open) through state.PunktRecordset, which they
// close at their end; they set state.ZeilenAnzahl. They begin with the guard "Keine Startsystemkoordinaten
// gefunden! Bitte laden Sie zuerst ein Startsystem! Abbruch!" (critical, "NTv2") when GridKooDb has no
// rows, then a notice (information, "NTv2"), then the open dialog on controls.CommonDialog1 (filter
// "alle (*.bl)|*.bl|", folder state.VorgabeVerzeichnis). While they work: wait cursor, progress
// " Zeilen eingelesen...", parameter frames disabled, drawing of GridKooDb suspended. At their end
// GridKooDb shows only the columns Punkt, C, BgDezSek, LgDezSek, BgDezSekZiel and LgDezSekZiel.
//
// Failure path (a cancelled dialog included): everything above restored (the column view excepted), then
// "<description>, Abbruch!" (critical, "Umrechnung NTv2"). Records saved before it stay saved; a record
// being edited is dropped.

#include "foundation/maincontrols.h"
#include "foundation/sharedstate.h"

namespace vermalto {

// Pairs line i of the file with record i of the table in the order of addition (id order) for every
// record. Point numbers are compared as numbers (leading-number rule, so "0017" matches "17"); on the first
// mismatch "Punktnummer in Zeile <i> nicht identisch! Abbruch!" (critical, "Umrechnung NTv2") stops it,
// the records before it keeping their new values. A file with fewer lines than the table has records
// fails at the first missing line; further lines are not read. Leaves C, sXeZiel and sYeZiel alone.
void NTv2ZielImportReihenfolge(MainWindowControls& controls, SharedState& state);

// Looks each line's point up by its point number (stored form, index "Punkt"; with duplicates the first in
// index order). A found point whose latitude is not 0 also receives C (field 2) and has sXeZiel and
// sYeZiel emptied. With state.NTv2ZielLoeschen every found point then has its ten target fields (BgDezZiel,
// LgDezZiel, BgDezSekZiel, LgDezSekZiel, radBgZiel, radLgZiel, sBgZiel, sLgZiel, sXeZiel, sYeZiel) emptied.
// Lines whose point is not found or whose latitude is 0 are counted; when any were, "<n> Punkte wurden
// nicht gefunden oder hatten NULL-Koordinaten!   " (information, "NTv2 Zieldaten-Import") closes it.
void NTv2ZielImportPunktnummer(MainWindowControls& controls, SharedState& state);

}  // namespace vermalto
