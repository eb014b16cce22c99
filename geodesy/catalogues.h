#pragma once
// The three catalogues: seven-parameter sets, NTv2 grid sets and quasigeoid models. While the program runs a
// catalogue is the rows of one grid of the main window; on disk it is a pair of files in the data folder:
// "<base>.dat" (one line per row, cells separated by ";", Windows-1252, CR LF, no header) and "<base>.fil"
// (the grid's own save file, the master whenever it exists).
//
// The grids are reached through KatalogGrid, which the main window implements over its grid controls.
// Messages go through CurrentServices(), OK button, no icon, titled "Vermalto".

#include <QString>
#include <QStringList>

#include <vector>

namespace vermalto {

// The data folder "Vermalto-Datenbanken" below the program folder, with a trailing "/"; set at start-up. It
// holds the catalogue files and the files the catalogues name. The program never creates it.
extern QString DatenVerzeichnis;

// The shared geoid choice: the chosen model's geoid tool, its grid file and whether heights can be computed.
// Reset by the catalogue load at start-up; set when a quasigeoid model is chosen.
extern QString GeoidApp;
extern QString GeoidModellDatei;
extern bool GeoidBereit;

// A catalogue grid (rows 1-based).
class KatalogGrid {
  public:
    virtual ~KatalogGrid() = default;
    virtual void SuspendRedraw(bool suspend) = 0;
    // Removes all rows and columns.
    virtual void ClearGrid() = 0;
    virtual void AddColumn(const QString& key, const QString& caption, int widthTwips) = 0;
    // One row from a TAB-separated text, cells from the first column on.
    virtual void AddRow(const QString& tabSeparated) = 0;
    // The grid's own file: what SaveGridFile writes, LoadGridFile restores as the same columns and rows.
    virtual bool LoadGridFile(const QString& path) = 0;
    virtual bool SaveGridFile(const QString& path) = 0;
    // All rows as text, cells separated by the separator, one CR LF line per row, no header.
    virtual bool ExportGrid(const QString& path, const QString& separator) = 0;
    // The main window's width rule for every column (1.2 × the caption's width in the window's font,
    // rounded, at least 500 twips), then the grid's column fitting.
    virtual void FitColumnWidths() = 0;
    virtual void RefreshGrid() = 0;
    virtual int RowCount() const = 0;
    virtual QString CellText(int row, const QString& key) const = 0;
};

enum class Katalog {
    SiebenParameter,  // "sys_7Parameter", grid GridTrafoSys, records SiebenParameterSatz
    NTv2,             // "sys_NTv2", grid GridNTv2Sys, records NTv2Satz
    Geoidmodell,      // "Quasigeoidmodell", grid GridGeoidmodell, records GeoidModell
};

struct KatalogSpalte {
    QString key;
    QString caption;
    int widthTwips;  // the width given when the column is added
};

// The base name of the catalogue's two files.
QString KatalogBasisname(Katalog katalog);
// The columns in file order.
const std::vector<KatalogSpalte>& KatalogSpalten(Katalog katalog);
// The message shown when neither file of the catalogue exists in the data folder.
QString KatalogFehltMeldung(Katalog katalog, const QString& datenVerzeichnis);

// The rows of a ".dat" file's text: a line ends at CR LF, at a lone CR or at a bare LF (files edited on
// Linux); a last line without line end counts; every ";" becomes a TAB. An empty text gives no row.
QStringList KatalogDatZeilen(const QString& text);

// Where the rows of a load came from.
enum class KatalogQuelle {
    Fil,               // the ".fil" file
    Dat,               // the ".dat" file (no ".fil" file was there)
    DatNachFilFehler,  // the ".fil" file could not be read; the ".dat" file served instead
    Unvollstaendig,    // a file could not be read and no other served: the grid may hold part of it
    Keine,             // neither file exists
};

struct KatalogLadeErgebnis {
    KatalogQuelle quelle = KatalogQuelle::Keine;
    // Whether the catalogue's files may be written from the grid at this start. False when the grid holds
    // nothing read from a complete file: an incompletely read grid would overwrite the catalogue, and an
    // empty pair written for a missing catalogue would hide a ".dat" file that a user puts there later. Also
    // false when saving the ".fil" file already failed once (one message is enough).
    bool dateienSchreiben = false;
};

// The load rule. "<base>.fil" present: the grid loads it; when that fails, "Während des Lesens der Daten ist
// ein Fehler aufgetreten." and the grid is loaded from "<base>.dat" when one exists. Otherwise, "<base>.dat"
// present: its lines become rows and the grid saves itself as "<base>.fil" ("Während des Speicherns ist ein
// Fehler aufgetreten!" when that fails). Neither present: the missing-file message, the grid stays empty.
// A ".dat" file that cannot be read gives the read message. The grid's columns must be in place.
// datenVerzeichnis ends with a path separator.
KatalogLadeErgebnis KatalogLaden(KatalogGrid& grid, Katalog katalog, const QString& datenVerzeichnis);

// The save rule: the rows exported to "<base>.dat" with ";" (its result is not used), then the grid's own
// save to "<base>.fil"; when that fails, "Während des Speicherns ist ein Fehler aufgetreten!". Returns
// whether the ".fil" save succeeded.
bool KatalogSpeichern(KatalogGrid& grid, const QString& basisname, const QString& datenVerzeichnis);

// The start-up load of one catalogue: drawing suspended, the grid cleared and its columns added, the load
// rule, for the NTv2 and quasigeoid catalogues the save rule (only when the load allows writing), the width
// rule, drawing resumed and the grid refreshed.
KatalogLadeErgebnis KatalogEinrichten(KatalogGrid& grid, Katalog katalog, const QString& datenVerzeichnis);

// The items of the quasigeoid-model list: "ohne", then the "Name" cell of every row (item i is row i).
QStringList GeoidmodellListe(const KatalogGrid& geoidmodelle);
// The items of the parameter-set list: the "Name" cell of every row (item k is row k + 1), no "ohne".
QStringList TrafoParaListe(const KatalogGrid& katalog);

// Empties GeoidApp and GeoidModellDatei and sets GeoidBereit to false.
void GeoidAuswahlZuruecksetzen();

}  // namespace vermalto
