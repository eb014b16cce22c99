#pragma once
// The import road of the toolbar: choosing a point file, the start data, the import and the special mode,
// and the common tail that every toolbar command ends with (with the automatic lime-ship road after an
// Orve import). The window supplies what shows on screen and what runs the transformations.

#include "foundation/maincontrols.h"
#include "foundation/sharedstate.h"
#include "runs/runstart.h"

#include <QString>

#include <functional>

namespace vermalto {

// The open dialog's filter index of the Orve lime-ship format.
inline constexpr int kFilterOrve = 8;
// The parameter set the lime-ship road looks for in the NTv2 catalogue.
inline const QString kLimeShipParameterSet = QStringLiteral("Quendra-SN");
// The columns the lime-ship road exports: point, code, target easting, northing and height.
inline const QString kLimeShipExportColumns = QStringLiteral("1,2,18,19,20");

// What the toolbar's roads need from the window.
struct ToolbarRoads {
    // Shows the start-data dialog modally.
    std::function<void()> showStartData;
    // The program's runs (the lime-ship road's NTv2 run).
    RunOperations runs;
    // Writes the export without the dialog (the lime-ship road).
    std::function<void()> exportWithoutDialog;
};

// The import road, key "btnDbÖffnen". Returns false when the open dialog was cancelled: then the command
// ends without the common tail and the loaded points stay. Without a temporary folder (state.TempVerzeichnis
// empty) it shows NoTempFolderMessage (critical icon, title "Vermalto") before the dialog and returns false.
bool ImportRoad(MainWindowControls& controls, SharedState& state, const ToolbarRoads& roads);

// The common tail of the toolbar commands: nothing while the point grid is empty.
void CommonTail(MainWindowControls& controls, SharedState& state, const ToolbarRoads& roads);

// The end of a toolbar command that failed: the message "Fehler: " with the failure's text (title
// "Fehlermeldung Vermalto"), busy state ended, the geographic preset, the start button disabled.
void ToolbarFailure(MainWindowControls& controls, SharedState& state, const QString& description);

}  // namespace vermalto
