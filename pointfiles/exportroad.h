#pragma once
// The export road: asks for the file in the save dialog, whose file type (its filter index, 1 to 8) decides
// the writer, enforces the type's extension, asks before an existing file is replaced and runs the writer.
// Every writer writes a work file beside the target and renames it over the target only when it is
// complete, so an export that fails leaves an older file as it was. Writes of the point database still
// waiting to be committed are committed first; when that fails, the export fails with it.

#include "foundation/maincontrols.h"
#include "foundation/sharedstate.h"

#include <QString>

namespace vermalto {

// The save dialog's file types, in the order of its filter list.
inline const QString kExportFilter = QStringLiteral(
    "ASCII (*.*)|*.*|ASCII-TAB (*.*)|*.*|Excel (*.xls)|*.xls|Excel (*.csv)|*.csv|Kalkschiff Varnel "
    "(*.csv)|*.csv|"
    "LGO (*.asc)|*.asc|Mikrokopter WPL (*.wpl)|*.wpl|Geograf (*.in)|*.in|");

inline constexpr int kExportAscii = 1;
inline constexpr int kExportAsciiTab = 2;
inline constexpr int kExportXls = 3;
inline constexpr int kExportCsv = 4;
inline constexpr int kExportVarnel = 5;
inline constexpr int kExportLgo = 6;
inline constexpr int kExportWpl = 7;
inline constexpr int kExportGeograf = 8;

// The file type the save dialog offers for the export dialog's last preset: 7 for the two Mikrokopter
// presets, 5 for "Ziel Kalkschiff Varnel", 6 for the two LGO presets, 8 for every other text.
int ExportTypeForPreset(const QString& exportVorlage);
// The extension a file of the type gets (".pkt", ".xls", ".csv", ".asc", ".wpl", ".in"); empty for a number
// that is no type.
QString ExportExtension(int type);
// The chosen name with the type's extension appended unless it already ends in it, ignoring case; the
// name's letters are kept ("Points.PKT" stays, "x.txt" becomes "x.txt.pkt").
QString WithExportExtension(const QString& name, int type);

// Writes the points of table "Daten" into a file the user chooses (controls.CommonDialog2), with the
// columns of state.ExportSpaltenNr; sets state.ExportDatei. An empty point grid gets "Daten fehlen!
// Abbruch!"; a cancelled dialog ends silently; a file that cannot be written gets a critical message
// ending "Abbruch!". The caller owns the busy state around it.
void DatenExportieren(MainWindowControls& controls, SharedState& state);

}  // namespace vermalto
