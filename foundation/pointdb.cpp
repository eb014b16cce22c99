#include "foundation/pointdb.h"

#include "foundation/text.h"

namespace vermalto {

QString TempVerzeichnis;
QString PunktDatenbankPfad;
db::Database PunktDatenbank;
db::Recordset PunktRecordset;
std::int32_t ZeilenAnzahl = 0;

void PunktDatenbankErzeugen() {
    PunktDatenbankPfad =
        TempVerzeichnis + QStringLiteral("tmp_dao_vermalto_") + DatumZeitStempel() + QStringLiteral(".mdb");
    DAO_CreateDB(PunktDatenbank, PunktDatenbankPfad, false);
    const QString table = QStringLiteral("Daten");
    DAO_CreatedNewTable(PunktDatenbank, table, DatenFelder[0].name.toString(), DatenFelder[0].type);
    for (size_t i = 1; i < DatenFelder.size(); ++i)
        DAO_AddField(PunktDatenbank, table, DatenFelder[i].name.toString(), DatenFelder[i].type, 0);
    DAO_CreateIndex(PunktDatenbank, table, QStringLiteral("id"), true, true, QStringLiteral("id"));
    DAO_CreateIndex(PunktDatenbank, table, QStringLiteral("Punkt"), false, false, QStringLiteral("Punkt"));
    PunktDatenbank.Close();
}

QString PunktnummerAusgerichtet(QStringView punkt) {
    const QStringView trimmed = TrimBlanks(punkt);
    if (trimmed.size() >= 16) return trimmed.toString();
    return QString(20 - trimmed.size(), u' ') + trimmed.toString();
}

}  // namespace vermalto
