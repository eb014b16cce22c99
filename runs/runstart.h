#pragma once
// The start of a run: the start button's transformation or height run and the zone button's zone change,
// each wrapped in the busy state, with the main window put back into its normal state afterwards.

#include "foundation/maincontrols.h"
#include "foundation/sharedstate.h"

#include <functional>

namespace vermalto {

// The operations a run start chooses from. Each shows its own messages and reports nothing back.
struct RunOperations {
    std::function<void()> transformation7Parameter;  // the seven-parameter run
    std::function<void()> transformationNTv2;        // the NTv2 run
    std::function<void()> umrechnungHoehe;           // heights through the quasigeoid
    std::function<void(int mode)> hoehenberechnung;  // heights from a height database, mode 4 or 5
    std::function<void()> zoneUmrechnen;             // the zone change of the chosen side
};

// The program's operations over these controls and this state.
RunOperations ProgramRunOperations(MainWindowControls& controls, SharedState& state);

// The start button "Start". Nothing happens while the point grid is empty. Otherwise: busy state, "variable
// Zone" cleared, "Zone-Start" selected, ZielEllipsoid emptied, the work of the first selected transformation
// type (1 to 5; 0 "ohne" does nothing) — a seven-parameter or NTv2 run followed by the height step when a
// quasigeoid model is chosen, whatever became of the run — then tab 1, parameter controls enabled, busy
// state left, the export button enabled and "Zone-Start" selected again. A failing step is skipped.
void cmdTrafoStart_Click(MainWindowControls& controls, SharedState& state, const RunOperations& operations);

// The button "Zone ändern": the zone change of the chosen side inside the busy state; with the type "ohne"
// the start button is disabled afterwards.
void cmdZoneAendern_Click(MainWindowControls& controls, SharedState& state, const RunOperations& operations);

}  // namespace vermalto
