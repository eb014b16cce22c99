#pragma once
// Edits in the point grid. Punkt and C are free texts, stored as the import stores them. The input cells
// hold what the import read from the file for the loaded start kind; an edit of one makes the record
// exactly what the import would have stored for a line of the record's values with the edit, so the runs,
// which read the computed fields, work on what the user sees. Every other cell is computed and takes no
// edit.

#include "foundation/maincontrols.h"
#include "foundation/sharedstate.h"

#include <QString>

#include <cstdint>

namespace vermalto {

// The highest and lowest height an edit takes [m]: far beyond any point near the Earth's surface, so that
// only a typing error goes beyond it (a height, or the ellipsoidal height that geocentric X, Y, Z give).
inline constexpr double kEditHeightBound = 100000;

// The input cells of the import's choices, one bit per field number of "Daten": projected data Rechts,
// Hoch, Höhe; geocentric data X, Y, Z; geographic data latitude and longitude in the notation the import
// read (the angle texts for degrees-minutes-seconds and for degrees and decimal minutes, which no cell
// keeps as read) and the height. None before an import, none for projected WGS1984 data (their cells are
// empty) and none for Varnel records, whose kept line the Varnel export writes back beside the targets.
std::uint64_t InputFields(const LoadedImport& import);

// Rebuilds record `rowid` of "Daten" from `text` in its input field `field` and the record's other
// coordinates as the import read them (never a marker the import stored instead: a height "Fehler" is the
// height as read, an angle "°'""-Eingabeformat?" the position the import computed), read as the import
// reads a line: the same branch and completion with the choices of the import (state.PunktImport), the
// same height rules, with the undulation asked anew from the geoid tool when the position changed; the
// window's choices stay unchanged meanwhile. White space of any kind around `text` (blanks, TABs, no-break
// spaces, line breaks, as a paste brings them) is dropped; the rest is what the branch reads. An angle
// typed into a table of degrees and decimal minutes is stored as the import writes such an angle
// (DezMinInGrad). The target fields are emptied; `id`, `Zeile`, Punkt and C stay. All fields are written
// in one statement and committed: all change, or none. False, with nothing stored and the message for the
// user in `error` (naming the point and the cell), when the import would not read the text as that value
// (white space inside a number included), the value lies beyond a position on the Earth (latitude beyond
// ±90°, longitude beyond ±180°, an easting or northing without such a position together with the other
// one, X, Y, Z without one, a height beyond kEditHeightBound), or the record cannot be written. The
// coordinates not typed are taken as the import took them, also where they lie off the Earth.
bool RebuildEditedRecord(MainWindowControls& controls, SharedState& state, std::int64_t rowid, int field,
                         const QString& text, QString& error);

// Stores `text` in Punkt or C of record `rowid` as the import stores a point number or code: without the
// white space of any kind around it (as around a number; a point number of nothing else is empty), a
// blank, TAB or line break inside it as "_", a point number aligned as the import aligns it. A Varnel
// record's kept line takes the new point number in front. Committed. False, with nothing stored and the
// message in `error`, when the program's own text exports could not give the text back
// (UncarriedTextReason; the message names the point, the cell, the text as typed without the white space
// around it, and the character) or it cannot be written.
bool StoreEditedText(SharedState& state, std::int64_t rowid, int field, const QString& text, QString& error);

}  // namespace vermalto
