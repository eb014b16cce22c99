#pragma once
// The choice of the point file to import: the open dialog with the eight import formats, and the working
// copy of the chosen file that the import reads. The user's file itself is never changed.

#include "foundation/maincontrols.h"
#include "foundation/sharedstate.h"

#include <QString>

namespace vermalto {

// The open dialog's filter list: the eight import formats; the filter index (from 1) is the format.
inline const QString kImportFilter = QStringLiteral(
    "Geograf (*.*)|*.*|Geograf (*.in)|*.in|Geograf (*.pkt)|*.pkt|Geograf PCBLH (*.*)|*.*|Excel (*.csv)|*.csv|"
    "PBLH TAB(*.*)|*.*|Kalkschiff Varnel(*.csv)|*.csv|Kalkschiff Orve(*.orve)|*.orve|");

// Shows the open dialog CommonDialog1 (it keeps its file name and filter index from its last use; the
// parameter-set list's text becomes "ohne" first). On a confirmed choice:
// - state.ImportDatei := the chosen path, as the dialog gave it;
// - state.ImportArbeitsDatei := a new working copy in state.TempVerzeichnis (ImportWorkingCopy), the
//   previous one removed; empty when no copy could be made;
// - a path under which no file exists opens the dialog again, as often as needed;
// - status-bar panel 2 := "...\" + the last component of the path + two blanks, ImportDateiGewaehlt := true.
// On cancel only the dialog's file name is emptied. Afterwards the dialog's file name is empty exactly when
// the user cancelled; its filter index is the import format.
void ImportDateiWaehlen(MainWindowControls& controls, SharedState& state);

// The start of the name of every working copy in the temporary folder.
inline const QString kImportWorkingCopyPrefix = QStringLiteral("vermalto_import_");

// Makes the working copy of `source` in `folder` and returns its path ("" on failure, after the message
// "Fehler: [<failure>] in Datei-Funktion [ASCII>UNIX] Datei <source> !"). The copy has CR LF line ends
// and repaired umlauts (ConvertLfToCrLfUmlaute) unless the source already holds a CR LF pair, in which
// case its bytes are copied as they are; in either case every UTF-8 degree sign becomes the Windows-1252
// "°". A source that starts with a UTF-8 byte-order mark is UTF-8 whatever its line ends: the copy drops
// the mark and holds every character decoded, in Windows-1252 ("?" for one outside it), with its line ends
// converted as above but no umlaut repair (only the end-of-file mark 0x1A goes, as in the conversion with
// repair). A missing source gives "" without a message. The copy holds the user's points: it is readable by
// its owner only, and held (platform/db/filelocks.h) while it lives, so that another instance's start-up
// leaves it alone.
QString ImportWorkingCopy(const QString& source, const QString& folder);

// Removes the working copy of the last chosen file, if any.
void RemoveImportWorkingCopy(SharedState& state);

// Removes the working copies in the folder that no running instance holds: those of an import that was
// killed. Returns how many files went.
int RemoveLeftoverWorkingCopies(const QString& folder);

// The text of status-bar panel 2 for an import file: "...\" + the last component of the path (split at
// "/" and at "\"), without leading and trailing blanks, + two blanks.
QString ImportFilePanelText(const QString& path);

}  // namespace vermalto
