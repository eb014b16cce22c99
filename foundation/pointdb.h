#pragma once
// The point database: one temporary database file with the table "Daten" that holds every point of the
// loaded point file. Start-up creates it empty, the import fills it, the runs and height steps rewrite its
// target-side fields record by record, the point grid shows it and the export reads it.
//
// Values of "Daten": every field is text except `id` (a 32-bit whole number). A field no operation has
// written holds no value (null), which is not the empty text; the empty text means a missing value and
// "Fehler" marks a height or undulation whose computation failed. Numbers are written with "." and without
// grouping; readers take the leading number of a text (Val), which gives 0 for "" and "Fehler".

#include "base/errors.h"
#include "foundation/dao.h"
#include "foundation/sharedstate.h"
#include "platform/db/database.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <cstdint>
#include <string_view>

namespace vermalto {

struct DatenField {
    QStringView name;
    int type;  // a field type code of dao.h
};

// The 40 fields of table "Daten" in their order; the field number (from 1) is also the export column
// number and the column of the point grid.
inline constexpr std::array<DatenField, 40> kDatenFields = {{
    {u"Punkt", dbText},
    {u"C", dbText},
    {u"sYe", dbText},
    {u"sXe", dbText},
    {u"sZe", dbText},
    {u"sXz", dbText},
    {u"sYz", dbText},
    {u"sZz", dbText},
    {u"sBg", dbText},
    {u"sLg", dbText},
    {u"BgDez", dbText},
    {u"LgDez", dbText},
    {u"BgDezSek", dbText},
    {u"LgDezSek", dbText},
    {u"sHg", dbText},
    {u"radBg", dbText},
    {u"radLg", dbText},
    {u"sYeZiel", dbText},
    {u"sXeZiel", dbText},
    {u"sZeZiel", dbText},
    {u"sXzZiel", dbText},
    {u"sYzZiel", dbText},
    {u"sZzZiel", dbText},
    {u"sBgZiel", dbText},
    {u"sLgZiel", dbText},
    {u"sHgZiel", dbText},
    {u"radBgZiel", dbText},
    {u"radLgZiel", dbText},
    {u"BgDezZiel", dbText},
    {u"LgDezZiel", dbText},
    {u"BgDezSekZiel", dbText},
    {u"LgDezSekZiel", dbText},
    {u"Geoidundulation", dbText},
    {u"Zone", dbText},
    {u"EllipsKO", dbText},
    {u"sYori", dbText},
    {u"sXori", dbText},
    {u"sZori", dbText},
    {u"id", dbLong},
    {u"Zeile", dbMemo},
}};

// The text that marks a height or undulation whose computation failed, as text and as the stored bytes.
inline const QString kFehler = QStringLiteral("Fehler");
inline constexpr std::string_view kFehlerUtf8 = "Fehler";

// True when a stored text (its UTF-8 bytes) is kFehler. A value computed from such a height fails as well:
// it is never computed from the 0 that the leading-number reader makes of the text.
inline bool IsFehler(std::string_view text) {
    return text == kFehlerUtf8;
}

// The names of the 40 fields of table "Daten" in their order.
QStringList DatenFieldNames();

// Appends whole records to table "Daten" of the database: every field named once, in field order, so that a
// field is set by its 0-based field number; a field not set holds no value.
db::TableAppend AppendToDaten(db::Database& database);

// Creates the point database at start-up: closes every open database, creates the file
// (CreatePointDatabaseFile in state.TempVerzeichnis with the time stamp of now) and sets the state's
// PunktDatenbankPfad to it, then the table "Daten" with its 40 fields and the indexes "id" (primary, unique)
// and "Punkt" (neither), and closes it again. Failures of the table and index steps are reported by the
// database helpers and the creation goes on; a failure to create the file reaches the caller as Error and
// leaves PunktDatenbankPfad empty, so that no later operation takes a file of that name that another
// instance may create.
void PunktDatenbankErzeugen(SharedState& state);

// The failure of a step that needs the temporary folder while there is none (state.TempVerzeichnis empty,
// start-up could not make it): EngineError 76 whose description names the folder and the system's reason as
// start-up found them (state.TempVerzeichnisFehler), or "Pfad nicht gefunden" when there is no such text.
Error NoTempFolder(const SharedState& state);
// The refusal of a command that needs the temporary folder while there is none: NoTempFolder's description
// followed by ". Abbruch!".
QString NoTempFolderMessage(const SharedState& state);
// state.TempVerzeichnis; throws NoTempFolder when it is empty, so that no temporary file is ever made in the
// current folder instead.
const QString& RequireTempFolder(const SharedState& state);

// Creates the point database's file, empty and held, under the first name in the folder that can be
// created: "tmp_dao_vermalto_" + stamp + ".mdb", then "tmp_dao_vermalto_" + stamp + "_2.mdb", "_3.mdb", ...
// Each name is created exclusively, and a name whose file exists (another instance's, whether it holds the
// file yet or not) is passed over, never replaced: of two instances started in the same second each gets a
// file of its own. Returns the path, with the open database in `database`; any failure other than a name
// taken reaches the caller as Error. An empty folder (no temporary folder could be had) fails with
// EngineError 76 instead of creating the file in the current folder.
QString CreatePointDatabaseFile(const QString& folder, const QString& stamp, db::Database& database);

// A point number as stored in `Punkt`: trimmed of blanks and, when shorter than 16 characters, padded on the
// left with blanks to 20 characters, so that point numbers of up to 15 digits sort by their value.
QString AlignedPointNumber(QStringView punkt);

}  // namespace vermalto
