/*
 * Loads, saves and describes three catalogues, each kept in the data folder as a pair of files: a
 * ".fil" file that the grid loads and saves itself, and a ".dat" text file with fields separated
 * by semicolons. SetUpCatalogue builds the columns from CatalogueColumns and loads the rows
 * through KatalogLaden. KatalogLaden prefers the ".fil" file, falls back to the ".dat" file and
 * reports which source served and whether the files may be written back. KatalogSpeichern writes
 * both files from the grid. The name lists for choice boxes come from the grid's "Name" column,
 * and every error is shown as a message box.
 */
#include "geodesy/catalogues.h"

#include "base/errors.h"
#include "base/files.h"
#include "base/services.h"
#include "base/text.h"

namespace vermalto {

namespace {

const QString kTitle = QStringLiteral("Vermalto");
const QString kReadError = QStringLiteral("Während des Lesens der Daten ist ein Fehler aufgetreten.");
const QString kSaveError = QStringLiteral("Während des Speicherns ist ein Fehler aufgetreten!");

void Report(const QString& text) {
    CurrentServices().MsgBox(text, vbOKOnly, kTitle);
}

// ClearGrid comes first, so a second call after a failed ".fil" load drops the columns and rows
// that load left behind.
void AddColumns(Grid& grid, Catalogue catalogue) {
    grid.ClearGrid();
    for (const CatalogueColumn& column : CatalogueColumns(catalogue))
        grid.AddColumn(column.key, column.caption, column.widthTwips);
}

// Reads the ".dat" file into the grid; false when the file could not be read (no row is added then).
bool ReadDatFile(Grid& grid, const QString& datPath) {
    QString text;
    try {
        // The whole text is read before any row is added, so a read that throws Error leaves the
        // grid without new rows.
        text = ReadFileText(datPath);
    } catch (const Error&) {
        return false;
    }
    for (const QString& row : CatalogueDatRows(text))
        grid.AddRow(row);
    return true;
}

}  // namespace

QString CatalogueBaseName(Catalogue catalogue) {
    switch (catalogue) {
        case Catalogue::SevenParameter:
            return QStringLiteral("sys_7Parameter");
        case Catalogue::NTv2:
            return QStringLiteral("sys_NTv2");
        case Catalogue::GeoidModel:
            return QStringLiteral("Quasigeoidmodell");
    }
    // This return is reached only for a value outside the three enumerators.
    return {};
}

const std::vector<CatalogueColumn>& CatalogueColumns(Catalogue catalogue) {
    static const std::vector<CatalogueColumn> kSevenParameter = [] {
        std::vector<CatalogueColumn> columns = {
            {QStringLiteral("Name"), QStringLiteral("Name"), 1200},
            {QStringLiteral("Datum"), QStringLiteral("Zuletzt geändert"), 1200},
            {QStringLiteral("EllipsoidA"), QStringLiteral("Ellipsoid A"), 1200},
            {QStringLiteral("EllipsoidB"), QStringLiteral("Ellipsoid B"), 1200},
            {QStringLiteral("Höhenmodus"), QStringLiteral("Höhenmodus"), 1200},
            {QStringLiteral("Modell"), QStringLiteral("Modell"), 1200},
        };
        // Six named columns plus these ten parameter columns make 16 in all, and each parameter
        // column uses its key as caption.
        for (const char* key : {"dx", "dy", "dz", "Rx", "Ry", "Rz", "MF", "x0", "y0", "z0"})
            columns.push_back({QString::fromLatin1(key), QString::fromLatin1(key), 1200});
        return columns;
    }();
    static const std::vector<CatalogueColumn> kNTv2 = {
        {QStringLiteral("Name"), QStringLiteral("Name"), 1200},
        {QStringLiteral("Trafosatz"), QStringLiteral("Trafosatz"), 1200},
        {QStringLiteral("Startsystem"), QStringLiteral("Startsystem"), 1200},
        {QStringLiteral("Zielsystem"), QStringLiteral("Zielsystem"), 1200},
        {QStringLiteral("EllipsoidA"), QStringLiteral("Ellipsoid A"), 1200},
        {QStringLiteral("EllipsoidB"), QStringLiteral("Ellipsoid B"), 1200},
        {QStringLiteral("Geltungsbereich"), QStringLiteral("Geltungsbereich"), 3000},
        {QStringLiteral("Lizenz"), QStringLiteral("Datenlizenz und Informationen"), 3000},
    };
    static const std::vector<CatalogueColumn> kGeoidModel = {
        {QStringLiteral("Name"), QStringLiteral("Name"), 1200},
        {QStringLiteral("Quasigeoidmodell"), QStringLiteral("Name Geoiddatei"), 1200},
        {QStringLiteral("Geoid-App"), QStringLiteral("App-Name"), 1200},
        {QStringLiteral("Geoid-Name"), QStringLiteral("App-Geoidname"), 1200},
        {QStringLiteral("Geltungsbereich"), QStringLiteral("Geltungsbereich"), 3000},
        {QStringLiteral("Lizenz"), QStringLiteral("Datenlizenz und Informationen"), 3000},
    };
    switch (catalogue) {
        case Catalogue::SevenParameter:
            return kSevenParameter;
        case Catalogue::NTv2:
            return kNTv2;
        case Catalogue::GeoidModel:
            break;
    }
    // Any value other than SevenParameter and NTv2 gets the quasigeoid columns.
    return kGeoidModel;
}

QString CatalogueMissingMessage(Catalogue catalogue, const QString& datenVerzeichnis) {
    switch (catalogue) {
        case Catalogue::SevenParameter:
            return QStringLiteral("Transformationsdaten '") + datenVerzeichnis +
                   QStringLiteral("sys_7Parameter.dat' fehlen!");
        case Catalogue::NTv2:
            return QStringLiteral("Transformationsdaten ") + datenVerzeichnis +
                   QStringLiteral("sys_NTv2.dat fehlen!");
        case Catalogue::GeoidModel:
            break;
    }
    return QStringLiteral("Transformationsdaten ") + datenVerzeichnis +
           QStringLiteral("Quasigeoidmodell.dat fehlen!");
}

QStringList CatalogueDatRows(const QString& text) {
    QStringList rows;
    for (const QStringView line : SplitLines(text))
        rows.push_back(line.toString().replace(u';', u'\t'));
    return rows;
}

CatalogueLoad KatalogLaden(Grid& grid, Catalogue catalogue, const QString& datenVerzeichnis) {
    const QString base = datenVerzeichnis + CatalogueBaseName(catalogue);
    const QString filPath = base + QStringLiteral(".fil");
    const QString datPath = base + QStringLiteral(".dat");

    if (FileExists(filPath)) {
        // A successful ".fil" load is the only path that returns Fil, and it allows writing back.
        if (grid.LoadGridFile(filPath)) return {CatalogueSource::Fil, true};
        Report(kReadError);
        // The grid may hold part of the catalogue now: start again from the text file when there is one,
        // and write nothing back at this start either way.
        if (!FileExists(datPath)) return {CatalogueSource::Incomplete, false};
        // AddColumns clears whatever the failed load left before the ".dat" rows are read.
        AddColumns(grid, catalogue);
        if (!ReadDatFile(grid, datPath)) {
            Report(kReadError);
            return {CatalogueSource::Incomplete, false};
        }
        // The ".dat" file served, but writeFiles stays false, so neither file is overwritten at
        // this start.
        return {CatalogueSource::DatAfterFilFailure, false};
    }
    if (!FileExists(datPath)) {
        Report(CatalogueMissingMessage(catalogue, datenVerzeichnis));
        return {CatalogueSource::None, false};
    }
    if (!ReadDatFile(grid, datPath)) {
        Report(kReadError);
        return {CatalogueSource::Incomplete, false};
    }
    // Once the ".dat" file has served, the ".fil" file is written at once, so the next start loads
    // it directly.
    if (!grid.SaveGridFile(filPath)) {
        // Saving fails here already: one message is enough, the text file stays the source.
        Report(kSaveError);
        return {CatalogueSource::Dat, false};
    }
    return {CatalogueSource::Dat, true};
}

bool KatalogSpeichern(Grid& grid, const QString& basisname, const QString& datenVerzeichnis) {
    const QString base = datenVerzeichnis + basisname;
    // The ".dat" file is written first and its result is not checked. Only the ".fil" save decides
    // the return value and the message.
    grid.ExportGrid(base + QStringLiteral(".dat"), QStringLiteral(";"));
    if (grid.SaveGridFile(base + QStringLiteral(".fil"))) return true;
    Report(kSaveError);
    return false;
}

CatalogueLoad SetUpCatalogue(Grid& grid, Catalogue catalogue, const QString& datenVerzeichnis,
                             const TextWidth& measureText) {
    grid.SuspendRedraw(true);
    AddColumns(grid, catalogue);
    const CatalogueLoad load = KatalogLaden(grid, catalogue, datenVerzeichnis);
    // The seven-parameter catalogue is never written back at start. The others are saved whenever
    // writeFiles is true, which rewrites both files from the grid. After a ".dat" load this writes
    // the ".fil" file a second time.
    if (catalogue != Catalogue::SevenParameter && load.writeFiles)
        KatalogSpeichern(grid, CatalogueBaseName(catalogue), datenVerzeichnis);
    FitColumnsToCaptions(grid, measureText);
    grid.SuspendRedraw(false);
    // Redraw was off during the load, so one refresh shows the finished grid.
    grid.RefreshGrid();
    return load;
}

QStringList GeoidModelNames(const Grid& geoidModels) {
    // "ohne" comes first, so index 0 means no model and model row i sits at index i.
    QStringList items{QStringLiteral("ohne")};
    items += ParameterSetNames(geoidModels);
    return items;
}

QStringList ParameterSetNames(const Grid& catalogue) {
    QStringList items;
    const int rows = catalogue.RowCount();
    // Grid rows count from 1 to RowCount; an empty grid gives an empty list.
    for (int i = 1; i <= rows; ++i)
        items.push_back(catalogue.CellText(i, QStringLiteral("Name")));
    return items;
}

// Resetting clears the app and the file and marks the geoid as not ready, so no earlier model
// choice stays in effect.
void ResetGeoidChoice(SharedState& state) {
    state.GeoidApp.clear();
    state.GeoidModellDatei.clear();
    state.GeoidBereit = false;
}

}  // namespace vermalto
