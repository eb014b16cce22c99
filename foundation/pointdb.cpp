#include "foundation/pointdb.h"

#include "base/text.h"
#include "platform/db/filelocks.h"

namespace vermalto {

QString FreePointDatabasePath(const QString& folder, const QString& stamp) {
    const QString stem = folder + QStringLiteral("tmp_dao_vermalto_") + stamp;
    QString path = stem + QStringLiteral(".mdb");
    // Two instances started in the same second: the later one takes the next free numbered name instead of
    // the earlier one's file.
    for (int number = 2; db::IsFileHeld(path); ++number)
        path = stem + u'_' + QString::number(number) + QStringLiteral(".mdb");
    return path;
}

void PunktDatenbankErzeugen(SharedState& state) {
    state.PunktDatenbankPfad = FreePointDatabasePath(state.TempVerzeichnis, DatumZeitStempel());
    db::Database& PunktDatenbank = state.PunktDatenbank;
    DAO_CreateDB(PunktDatenbank, state.PunktDatenbankPfad, false);
    const QString table = QStringLiteral("Daten");
    DAO_CreatedNewTable(PunktDatenbank, table, kDatenFields[0].name.toString(), kDatenFields[0].type);
    for (size_t i = 1; i < kDatenFields.size(); ++i)
        DAO_AddField(PunktDatenbank, table, kDatenFields[i].name.toString(), kDatenFields[i].type, 0);
    DAO_CreateIndex(PunktDatenbank, table, QStringLiteral("id"), true, true, QStringLiteral("id"));
    DAO_CreateIndex(PunktDatenbank, table, QStringLiteral("Punkt"), false, false, QStringLiteral("Punkt"));
    PunktDatenbank.Close();
}

QString AlignedPointNumber(QStringView punkt) {
    const QStringView trimmed = TrimBlanks(punkt);
    if (trimmed.size() >= 16) return trimmed.toString();
    return QString(20 - trimmed.size(), u' ') + trimmed.toString();
}

}  // namespace vermalto
