#pragma once
// The variables that the parts of the program share: the folders, the point database, the start data and
// the working ellipsoid records, the geoid choice, the import and export choices. The main window owns
// one SharedState and passes it by reference to every operation; nothing of it lives in a global.

#include "base/decimalsep.h"
#include "foundation/busy.h"
#include "foundation/ellipsoidrecord.h"
#include "foundation/messagesonce.h"
#include "platform/db/database.h"

#include <QString>

#include <cstdint>

namespace vermalto {

// How the points of table "Daten" were read: the import's start system and choices as they stood when it
// read the file, kept so that an edited coordinate is read again by the same rules whatever the user has
// chosen since.
struct LoadedImport {
    bool loaded = false;  // false until an import has read a file
    // The start system as the import prepared it (constants; the zone is each record's own).
    EllipsoidDaten start;
    std::int32_t kind = 0;      // StartKoordArt
    QString kindText;           // StartKoordArtText
    std::int32_t notation = 0;  // GeoEingabeFormat
    std::int32_t filterIndex = 0;
    std::int32_t meridiankennziffer = 0;  // StartMKZ at the end of the import
    bool etrs89 = false;                  // the main window's start system ETRS89 was set
    double approximateHeight = 0;         // the number in orthoNaeherungshoehe
    // The geoid choice, when the import applied a quasigeoid model.
    bool geoidReady = false;
    QString geoidApp;
    QString geoidName;
    QString geoidModelFile;
};

struct SharedState {
    // --- folders, set at start-up ---
    // The data folder "Vermalto-Datenbanken" below the program folder, with a trailing "/". It holds the
    // catalogue files and the files the catalogues name. The program never creates it.
    QString DatenVerzeichnis;
    // The fixed folder of the temporary databases, with a trailing "/": the user's own folder inside the
    // system's temporary folder (UserTempFolder), where no other user can plant or read a file; empty when
    // none could be had.
    QString TempVerzeichnis;
    // Why start-up could not make TempVerzeichnis: the folder and the system's reason; empty otherwise.
    QString TempVerzeichnisFehler;
    // A folder no operation sets (always empty); the NTv2 tools offer it as the open dialog's folder.
    QString VorgabeVerzeichnis;

    // --- the point database ---
    // The file of the point database: TempVerzeichnis + "tmp_dao_vermalto_" + time stamp + ".mdb".
    QString PunktDatenbankPfad;
    // The open point database, shared by every operation on the table.
    db::Database PunktDatenbank;
    // The shared cursor on table "Daten"; each operation opens it anew and closes it at its end.
    db::Recordset PunktRecordset;
    // The record or line count of the operation that ran last.
    std::int32_t ZeilenAnzahl = 0;
    // The temporary databases of an NTv2 cache under construction and of the special import modes; the end
    // command deletes them when they still exist.
    QString NTv2DatenbankPfad;
    QString AbgleichDatenbankPfad;
    // The open NTv2 cache of the last NTv2 run, read by the interpolation; stays open until the next run.
    db::Database NTv2Datenbank;
    // The number of sub-grid tables ("1", "2", ...) of NTv2Datenbank.
    std::int32_t NTv2Teilgitter = 0;

    // --- start data and systems ---
    // Ellipsoid name of the loaded start data (during the import road briefly the start-system index as
    // text) and of the target of the applied parameter set; empty at start.
    QString StartEllipsoid;
    QString ZielEllipsoid;
    // The start ellipsoid of the loaded data, for the runs' direction check.
    QString StartEllipsoidImport;
    // The start system of the loaded data as the start-data dialog names it ("ETRS89", "GK42/83", "RD83").
    QString StartSystemName;
    // StartEllipsoidImport as the seven-parameter catalogue names it ("GRS1980" as "WGS1984").
    QString StartEllipsoidKatalog;
    // The working records of the start system (A) and of the target system (B); zero and empty at start.
    EllipsoidDaten EllipsoidDatenA;
    EllipsoidDaten EllipsoidDatenB;
    // "7-Parameter", "NTv2" or "nur Höhe" once a transformation type is chosen.
    QString TrafoTypName;

    // --- geoid choice: the chosen model's geoid tool, its grid file and whether heights can be computed ---
    QString GeoidApp;
    QString GeoidModellDatei;
    // The chosen model's "Geoid-Name": the grid copy in the data folder that the tool reads; set with
    // GeoidBereit, so a height step can renew a copy that another instance sharing the folder replaced.
    QString GeoidName;
    bool GeoidBereit = false;
    // The failures of the geoid tool and its files said during the running command, each said once.
    MessagesOnce geoidFailures;

    // --- import and export ---
    QString ImportDatei;
    bool ImportDateiGewaehlt = false;
    // The working copy of ImportDatei in TempVerzeichnis that the import reads; the user's file is never
    // rewritten. Removed when the import road ends.
    QString ImportArbeitsDatei;
    // The start-data dialog's choices: coordinate kind (0 projected, 1 geocentric, 2 geographic) and its
    // text ("projiziert", "geozentrisch", "geographisch"), and the import mode (0 new, 1 height overwrite,
    // 2 append).
    std::int32_t StartKoordArt = 0;
    QString StartKoordArtText;
    std::int32_t ImportModus = 0;
    // The notation of geographic input (0 degrees-minutes-seconds, 1 decimal degrees, 2 degrees and decimal
    // minutes, 3 decimal seconds); kept from one import to the next.
    std::int32_t GeoEingabeFormat = 0;
    // Lines the last import skipped as faulty.
    std::int32_t FehlerZeilen = 0;
    // The zone digit typed once per import for six-digit ETRS89 eastings; 0 until asked.
    std::int32_t StartMKZ = 0;
    // The choices the points of table "Daten" were read with.
    LoadedImport PunktImport;
    // The header line of the last imported Varnel file, written again by the Varnel export.
    QString KalkschiffKopfzeile;
    // The path of the last export file.
    QString ExportDatei;
    QString ExportSpaltenNr;
    QString ExportSpalten;
    // The export dialog's last preset text and whether that preset filters rows by position.
    QString ExportVorlage;
    bool ExportLageFlag = false;
    // The NTv2 target import by point number: false overwrites, true deletes.
    bool NTv2ZielLoeschen = false;
    // The text of the last answer to an input box (the grid spacing and start system of the NTv2 tools).
    QString Antwort;

    // --- the program ---
    // The main window's caption (name and version), the title of the messages titled with it.
    QString MainWindowCaption;
    // Set when the user asks the info box to cancel a long action; never reset by the box.
    bool AbbruchAngefordert = false;
    DecimalSeparatorState decimalSeparator;
    ProgressDisplay progress;
};

}  // namespace vermalto
