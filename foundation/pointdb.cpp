/*
 * Creates the temporary point database and gives its writers a shared field list and point-number
 * format. CreatePointDatabaseFile tries numbered file names until one can be created.
 * PunktDatenbankErzeugen gets its folder from RequireTempFolder, builds table "Daten" from
 * kDatenFields, indexes it and closes it. A missing temporary folder becomes NoTempFolder's error,
 * which RequireTempFolder throws.
 */
#include "foundation/pointdb.h"

#include "base/errors.h"
#include "base/text.h"

namespace vermalto {

namespace {

// The engine's error number for a database file that exists already.
constexpr int kDatabaseExists = 3204;
// Numbered names tried before the creation gives up.
constexpr int kLastNumber = 1000;
// The engine's error number for a missing path.
constexpr int kPathNotFound = 76;

}  // namespace

Error NoTempFolder(const SharedState& state) {
    return Error::Engine(kPathNotFound, state.TempVerzeichnisFehler.isEmpty()
                                            ? QStringLiteral("Pfad nicht gefunden")
                                            : state.TempVerzeichnisFehler);
}

QString NoTempFolderMessage(const SharedState& state) {
    return NoTempFolder(state).description() + QStringLiteral(". Abbruch!");
}

const QString& RequireTempFolder(const SharedState& state) {
    if (state.TempVerzeichnis.isEmpty()) throw NoTempFolder(state);
    return state.TempVerzeichnis;
}

QString CreatePointDatabaseFile(const QString& folder, const QString& stamp, db::Database& database) {
    if (folder.isEmpty()) throw Error::Engine(kPathNotFound, QStringLiteral("Pfad nicht gefunden"));
    const QString stem = folder + QStringLiteral("tmp_dao_vermalto_") + stamp;
    // Number 1 gives the plain name; later numbers add a suffix, e.g. stamp "S" and number 2 give
    // "tmp_dao_vermalto_S_2.mdb".
    for (int number = 1;; ++number) {
        const QString path = number == 1 ? stem + QStringLiteral(".mdb")
                                         : stem + u'_' + QString::number(number) + QStringLiteral(".mdb");
        try {
            // The table holds the user's work: a failed write must never cost it.
            database = db::Database::Create(path, db::Rollback::OnDisk);
            return path;
        } catch (const Error& failure) {
            // Only a taken name moves on to the next number; any other error, or a taken name at
            // number 1000, is rethrown.
            if (failure.kind() != ErrorKind::EngineError || failure.number() != kDatabaseExists ||
                number == kLastNumber)
                throw;
        }
    }
}

void PunktDatenbankErzeugen(SharedState& state) {
    // Cleared before anything can throw, so a failed creation leaves the path empty.
    state.PunktDatenbankPfad.clear();
    db::Database& PunktDatenbank = state.PunktDatenbank;
    DAO_CloseAll(true);
    state.PunktDatenbankPfad =
        CreatePointDatabaseFile(RequireTempFolder(state), DatumZeitStempel(), PunktDatenbank);
    const QString table = QStringLiteral("Daten");
    // The first field creates the table; the others follow in array order, so each field's
    // position matches its index in kDatenFields.
    DAO_CreatedNewTable(PunktDatenbank, table, kDatenFields[0].name.toString(), kDatenFields[0].type);
    for (size_t i = 1; i < kDatenFields.size(); ++i)
        DAO_AddField(PunktDatenbank, table, kDatenFields[i].name.toString(), kDatenFields[i].type, 0);
    DAO_CreateIndex(PunktDatenbank, table, QStringLiteral("id"), true, true, QStringLiteral("id"));
    DAO_CreateIndex(PunktDatenbank, table, QStringLiteral("Punkt"), false, false, QStringLiteral("Punkt"));
    PunktDatenbank.Close();
}

QStringList DatenFieldNames() {
    QStringList names;
    for (const DatenField& field : kDatenFields)
        names << field.name.toString();
    return names;
}

db::TableAppend AppendToDaten(db::Database& database) {
    // Built on the first call and reused for every later append.
    static const QStringList names = DatenFieldNames();
    return database.AppendTo(QStringLiteral("Daten"), names);
}

QString AlignedPointNumber(QStringView punkt) {
    const QStringView trimmed = TrimBlanks(punkt);
    if (trimmed.size() >= 16) return trimmed.toString();
    // A 3-character number gets 17 blanks in front; numbers of 16 or more characters stay
    // unpadded.
    return QString(20 - trimmed.size(), u' ') + trimmed.toString();
}

}  // namespace vermalto
