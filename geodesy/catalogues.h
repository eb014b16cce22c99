#pragma once
// The three catalogues: seven-parameter sets, NTv2 grid sets and quasigeoid models. While the program runs a
// catalogue is the rows of one grid of the main window (GridTrafoSys, GridNTv2Sys, GridGeoidmodell); on
// disk it is a pair of files in the data folder: "<base>.dat" (one line per row, cells separated by ";",
// Windows-1252, CR LF, no header) and "<base>.fil" (the grid's own save file, the master whenever it
// exists).
//
// Messages go through CurrentServices(), OK button, no icon, titled "Vermalto".

#include "foundation/maincontrols.h"
#include "foundation/sharedstate.h"
#include "platform/grid/grid.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace vermalto {

enum class Catalogue {
    SevenParameter,  // "sys_7Parameter", grid GridTrafoSys, records SiebenParameterSatz
    NTv2,            // "sys_NTv2", grid GridNTv2Sys, records NTv2Satz
    GeoidModel,      // "Quasigeoidmodell", grid GridGeoidmodell, records GeoidModell
};

struct CatalogueColumn {
    QString key;
    QString caption;
    int widthTwips;  // the width given when the column is added
};

// The base name of the catalogue's two files.
QString CatalogueBaseName(Catalogue catalogue);
// The columns in file order.
const std::vector<CatalogueColumn>& CatalogueColumns(Catalogue catalogue);
// The message shown when neither file of the catalogue exists in the data folder.
QString CatalogueMissingMessage(Catalogue catalogue, const QString& datenVerzeichnis);

// The rows of a ".dat" file's text: a line ends at CR LF, at a lone CR or at a bare LF (files edited on
// Linux); a last line without line end counts; every ";" becomes a TAB. An empty text gives no row.
QStringList CatalogueDatRows(const QString& text);

// Where the rows of a load came from.
enum class CatalogueSource {
    Fil,                 // the ".fil" file
    Dat,                 // the ".dat" file (no ".fil" file was there)
    DatAfterFilFailure,  // the ".fil" file could not be read; the ".dat" file served instead
    Incomplete,          // a file could not be read and no other served: the grid may hold part of it
    None,                // neither file exists
};

struct CatalogueLoad {
    CatalogueSource source = CatalogueSource::None;
    // Whether the catalogue's files may be written from the grid at this start. False when the grid holds
    // nothing read from a complete file: an incompletely read grid would overwrite the catalogue, and an
    // empty pair written for a missing catalogue would hide a ".dat" file that a user puts there later. Also
    // false when saving the ".fil" file already failed once (one message is enough).
    bool writeFiles = false;
};

// The load rule. "<base>.fil" present: the grid loads it; when that fails, "Während des Lesens der Daten ist
// ein Fehler aufgetreten." and the grid is loaded from "<base>.dat" when one exists. Otherwise, "<base>.dat"
// present: its lines become rows and the grid saves itself as "<base>.fil" ("Während des Speicherns ist ein
// Fehler aufgetreten!" when that fails). Neither present: the missing-file message, the grid stays empty.
// A ".dat" file that cannot be read gives the read message. The grid's columns must be in place.
// datenVerzeichnis ends with a path separator.
CatalogueLoad KatalogLaden(Grid& grid, Catalogue catalogue, const QString& datenVerzeichnis);

// The save rule: the rows exported to "<base>.dat" with ";" (its result is not used), then the grid's own
// save to "<base>.fil"; when that fails, "Während des Speicherns ist ein Fehler aufgetreten!". Returns
// whether the ".fil" save succeeded.
bool KatalogSpeichern(Grid& grid, const QString& basisname, const QString& datenVerzeichnis);

// The start-up load of one catalogue: drawing suspended, the grid cleared and its columns added, the load
// rule, for the NTv2 and quasigeoid catalogues the save rule (only when the load allows writing), the
// main window's width rule with measureText, drawing resumed and the grid refreshed.
CatalogueLoad SetUpCatalogue(Grid& grid, Catalogue catalogue, const QString& datenVerzeichnis,
                             const TextWidth& measureText);

// The items of the quasigeoid-model list: "ohne", then the "Name" cell of every row (item i is row i).
QStringList GeoidModelNames(const Grid& geoidModels);
// The items of the parameter-set list: the "Name" cell of every row (item k is row k + 1), no "ohne".
QStringList ParameterSetNames(const Grid& catalogue);

// Empties GeoidApp and GeoidModellDatei and sets GeoidBereit to false.
void ResetGeoidChoice(SharedState& state);

}  // namespace vermalto
