#pragma once
// The choice of a quasigeoid model: the model's grid file is looked for in the data folder and copied to
// the name under which the geoid tool reads its grid, and the shared geoid choice says whether heights can
// be computed with it.

#include "foundation/maincontrols.h"
#include "foundation/sharedstate.h"

#include <QString>
#include <QStringList>

namespace vermalto {

// The model check and copy of both model lists (the main window's and the start-data dialog's) for row
// `row` of GridGeoidmodell. Sets GeoidModellDatei := its "Quasigeoidmodell" cell and GeoidApp := its
// "Geoid-App" cell, finds the model file in the data folder (by its exact name, else ignoring case) and
// writes its bytes followed by CR LF, in one step, to the data folder's file named by the "Geoid-Name"
// cell (an existing file of that name in another letter case is the one replaced); the data folder's
// geoid lock is held meanwhile, so that a tool another instance runs never sees its grid change. Then
// GeoidName := the "Geoid-Name" cell and GeoidBereit := true; returns true.
//
// Otherwise a message (critical icon, title "Vermalto"), GeoidApp and GeoidModellDatei emptied, GeoidName
// emptied and GeoidBereit false; returns false:
// - "Die Geoidfelddatei '<DatenVerzeichnis><Quasigeoidmodell>' fehlt! Abbruch!": no such model file;
// - "Der Geoid-Name '<name>' ist kein Dateiname im Datenverzeichnis! Abbruch!": the name is empty or holds
//   a folder part;
// - "Der Geoid-Name '<name>' würde die Programmdatei '<DatenVerzeichnis><name>' überschreiben! Abbruch!":
//   the name is one of ProgramDataFileNames (ignoring case), such as the tool "ondrel.exe" itself;
// - "Die Datei '<path>' kann nicht <angelegt|geöffnet|gesperrt|gelesen|geschrieben> werden: <reason>.
//   Abbruch!": the data folder's geoid lock file (never followed through a link), the model file or the
//   grid copy failed, with the system's reason; a copy that was there stays as it was.
bool PrepareGeoidModel(MainWindowControls& controls, SharedState& state, int row);

// The choice handler of cmbGeoidmodell. GeoidBereit := false and chkUndulationMinus enabled; then for an
// entry i > 0 (or no entry, -1) the model check and copy of row i, which ends the handler when it fails;
// for entry 0 ("ohne") GeoidApp and GeoidModellDatei emptied and chkUndulationMinus cleared and disabled.
// Then cmdTrafoStart is enabled when a model is chosen or ComboTrafoPara's text differs from "ohne", and
// disabled otherwise, and the transformation description is brought up to date
// (TrafoBeschreibungAktualisieren).
void cmbGeoidmodell_Click(MainWindowControls& controls, SharedState& state);

// The names of the files in the data folder that belong to the program and that no grid copy may replace:
// the catalogue files, the shipped grids, the tool, the height databases, the help page, the exchange files
// and their lock, and every model file, tool, NTv2 grid file and NTv2 cache named in the catalogues.
QStringList ProgramDataFileNames(const MainWindowControls& controls);

}  // namespace vermalto
