#pragma once
// Point numbers and codes that the program's own files carry. The text exports that the import reads back
// (blank- and TAB-separated text, semicolon csv, the Geograf list, the Varnel csv) give a point number or
// code back only when no separator, quote or mark of the readers is in it and the code page holds it.
// An edit is held to that; a text an imported file brought along is left as it came.

#include "foundation/sharedstate.h"

#include <QString>
#include <QStringView>

namespace vermalto {

// Why the text exports of the loaded table could not give back `text` as the point number (field Punkt)
// or code (field C) of a record, for the user; empty when they can. `text` is the text as the record
// would hold it (no white space around it, blanks as "_"). Refused, in every table: an empty point number
// (the blank-separated files lose it; an empty code stays the table's "no code"); ";" and "," (the csv
// reader's separators; ";" also the Varnel file's); the double quote (the csv reader removes it); a
// character outside Windows-1252 (the files are written in it); "custom_coords" (the reader skips such a
// line); the UTF-8 forms "Â°" and "ï»¿" (read as a degree sign and a byte-order mark); "°" or "'" at the
// end (the reader removes the blank behind such a sign, which joins the text to the next field of a
// blank-separated file). In a table of projected or geocentric coordinates also "°" anywhere: their reader
// stops at a line that holds one.
QString UncarriedTextReason(const LoadedImport& import, int field, QStringView text);

// The refusal of an edit of Punkt or C: the point as stored (`punkt`), the cell, the text as typed
// (without the white space around it, which no point number or code keeps) and the reason.
QString TextRefusal(QStringView punkt, int field, const QString& typed, const QString& reason);

}  // namespace vermalto
