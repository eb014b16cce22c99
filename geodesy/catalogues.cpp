#include "geodesy/catalogues.h"

#include "foundation/errors.h"
#include "foundation/files.h"
#include "foundation/text.h"
#include "platform/services/services.h"

namespace vermalto {

QString DatenVerzeichnis;
QString GeoidApp;
QString GeoidModellDatei;
bool GeoidBereit = false;

namespace {

const QString kTitel = QStringLiteral("Vermalto");
const QString kLesefehler = QStringLiteral("Während des Lesens der Daten ist ein Fehler aufgetreten.");
const QString kSpeicherfehler = QStringLiteral("Während des Speicherns ist ein Fehler aufgetreten!");

void Melden(const QString& text) {
    CurrentServices().MsgBox(text, vbOKOnly, kTitel);
}

void SpaltenAnlegen(KatalogGrid& grid, Katalog katalog) {
    grid.ClearGrid();
    for (const KatalogSpalte& spalte : KatalogSpalten(katalog))
        grid.AddColumn(spalte.key, spalte.caption, spalte.widthTwips);
}

// Reads the ".dat" file into the grid; false when the file could not be read (no row is added then).
bool DatEinlesen(KatalogGrid& grid, const QString& datPfad) {
    QString text;
    try {
        text = ReadFileText(datPfad);
    } catch (const Error&) {
        return false;
    }
    for (const QString& zeile : KatalogDatZeilen(text))
        grid.AddRow(zeile);
    return true;
}

}  // namespace

QString KatalogBasisname(Katalog katalog) {
    switch (katalog) {
        case Katalog::SiebenParameter:
            return QStringLiteral("sys_7Parameter");
        case Katalog::NTv2:
            return QStringLiteral("sys_NTv2");
        case Katalog::Geoidmodell:
            return QStringLiteral("Quasigeoidmodell");
    }
    return {};
}

const std::vector<KatalogSpalte>& KatalogSpalten(Katalog katalog) {
    static const std::vector<KatalogSpalte> kSiebenParameter = [] {
        std::vector<KatalogSpalte> spalten = {
            {QStringLiteral("Name"), QStringLiteral("Name"), 1200},
            {QStringLiteral("Datum"), QStringLiteral("Zuletzt geändert"), 1200},
            {QStringLiteral("EllipsoidA"), QStringLiteral("Ellipsoid A"), 1200},
            {QStringLiteral("EllipsoidB"), QStringLiteral("Ellipsoid B"), 1200},
            {QStringLiteral("Höhenmodus"), QStringLiteral("Höhenmodus"), 1200},
            {QStringLiteral("Modell"), QStringLiteral("Modell"), 1200},
        };
        for (const char* key : {"dx", "dy", "dz", "Rx", "Ry", "Rz", "MF", "x0", "y0", "z0"})
            spalten.push_back({QString::fromLatin1(key), QString::fromLatin1(key), 1200});
        return spalten;
    }();
    static const std::vector<KatalogSpalte> kNTv2 = {
        {QStringLiteral("Name"), QStringLiteral("Name"), 1200},
        {QStringLiteral("Trafosatz"), QStringLiteral("Trafosatz"), 1200},
        {QStringLiteral("Startsystem"), QStringLiteral("Startsystem"), 1200},
        {QStringLiteral("Zielsystem"), QStringLiteral("Zielsystem"), 1200},
        {QStringLiteral("EllipsoidA"), QStringLiteral("Ellipsoid A"), 1200},
        {QStringLiteral("EllipsoidB"), QStringLiteral("Ellipsoid B"), 1200},
        {QStringLiteral("Geltungsbereich"), QStringLiteral("Geltungsbereich"), 3000},
        {QStringLiteral("Lizenz"), QStringLiteral("Datenlizenz und Informationen"), 3000},
    };
    static const std::vector<KatalogSpalte> kGeoidmodell = {
        {QStringLiteral("Name"), QStringLiteral("Name"), 1200},
        {QStringLiteral("Quasigeoidmodell"), QStringLiteral("Name Geoiddatei"), 1200},
        {QStringLiteral("Geoid-App"), QStringLiteral("App-Name"), 1200},
        {QStringLiteral("Geoid-Name"), QStringLiteral("App-Geoidname"), 1200},
        {QStringLiteral("Geltungsbereich"), QStringLiteral("Geltungsbereich"), 3000},
        {QStringLiteral("Lizenz"), QStringLiteral("Datenlizenz und Informationen"), 3000},
    };
    switch (katalog) {
        case Katalog::SiebenParameter:
            return kSiebenParameter;
        case Katalog::NTv2:
            return kNTv2;
        case Katalog::Geoidmodell:
            break;
    }
    return kGeoidmodell;
}

QString KatalogFehltMeldung(Katalog katalog, const QString& datenVerzeichnis) {
    switch (katalog) {
        case Katalog::SiebenParameter:
            return QStringLiteral("Transformationsdaten '") + datenVerzeichnis +
                   QStringLiteral("sys_7Parameter.dat' fehlen!");
        case Katalog::NTv2:
            return QStringLiteral("Transformationsdaten ") + datenVerzeichnis +
                   QStringLiteral("sys_NTv2.dat fehlen!");
        case Katalog::Geoidmodell:
            break;
    }
    return QStringLiteral("Transformationsdaten ") + datenVerzeichnis +
           QStringLiteral("Quasigeoidmodell.dat fehlen!");
}

QStringList KatalogDatZeilen(const QString& text) {
    QStringList zeilen;
    for (const QStringView zeile : SplitLines(text))
        zeilen.push_back(zeile.toString().replace(u';', u'\t'));
    return zeilen;
}

KatalogLadeErgebnis KatalogLaden(KatalogGrid& grid, Katalog katalog, const QString& datenVerzeichnis) {
    const QString basis = datenVerzeichnis + KatalogBasisname(katalog);
    const QString filPfad = basis + QStringLiteral(".fil");
    const QString datPfad = basis + QStringLiteral(".dat");

    if (FileExists(filPfad)) {
        if (grid.LoadGridFile(filPfad)) return {KatalogQuelle::Fil, true};
        Melden(kLesefehler);
        // The grid may hold part of the catalogue now: start again from the text file when there is one,
        // and write nothing back at this start either way.
        if (!FileExists(datPfad)) return {KatalogQuelle::Unvollstaendig, false};
        SpaltenAnlegen(grid, katalog);
        if (!DatEinlesen(grid, datPfad)) {
            Melden(kLesefehler);
            return {KatalogQuelle::Unvollstaendig, false};
        }
        return {KatalogQuelle::DatNachFilFehler, false};
    }
    if (!FileExists(datPfad)) {
        Melden(KatalogFehltMeldung(katalog, datenVerzeichnis));
        return {KatalogQuelle::Keine, false};
    }
    if (!DatEinlesen(grid, datPfad)) {
        Melden(kLesefehler);
        return {KatalogQuelle::Unvollstaendig, false};
    }
    if (!grid.SaveGridFile(filPfad)) {
        // Saving fails here already: one message is enough, the text file stays the source.
        Melden(kSpeicherfehler);
        return {KatalogQuelle::Dat, false};
    }
    return {KatalogQuelle::Dat, true};
}

bool KatalogSpeichern(KatalogGrid& grid, const QString& basisname, const QString& datenVerzeichnis) {
    const QString basis = datenVerzeichnis + basisname;
    grid.ExportGrid(basis + QStringLiteral(".dat"), QStringLiteral(";"));
    if (grid.SaveGridFile(basis + QStringLiteral(".fil"))) return true;
    Melden(kSpeicherfehler);
    return false;
}

KatalogLadeErgebnis KatalogEinrichten(KatalogGrid& grid, Katalog katalog, const QString& datenVerzeichnis) {
    grid.SuspendRedraw(true);
    SpaltenAnlegen(grid, katalog);
    const KatalogLadeErgebnis ergebnis = KatalogLaden(grid, katalog, datenVerzeichnis);
    if (katalog != Katalog::SiebenParameter && ergebnis.dateienSchreiben)
        KatalogSpeichern(grid, KatalogBasisname(katalog), datenVerzeichnis);
    grid.FitColumnWidths();
    grid.SuspendRedraw(false);
    grid.RefreshGrid();
    return ergebnis;
}

QStringList GeoidmodellListe(const KatalogGrid& geoidmodelle) {
    QStringList eintraege{QStringLiteral("ohne")};
    eintraege += TrafoParaListe(geoidmodelle);
    return eintraege;
}

QStringList TrafoParaListe(const KatalogGrid& katalog) {
    QStringList eintraege;
    const int zeilen = katalog.RowCount();
    for (int i = 1; i <= zeilen; ++i)
        eintraege.push_back(katalog.CellText(i, QStringLiteral("Name")));
    return eintraege;
}

void GeoidAuswahlZuruecksetzen() {
    GeoidApp.clear();
    GeoidModellDatei.clear();
    GeoidBereit = false;
}

}  // namespace vermalto
