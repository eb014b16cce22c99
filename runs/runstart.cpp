/*
 * Connects the start and zone buttons to the run operations kept as std::function in
 * RunOperations. ProgramRunOperations binds them to controls and state by reference, so both must
 * outlive the returned operations. The start button wraps each step in Attempt so that one failing
 * step does not stop the rest.
 */
#include "runs/runstart.h"

#include "base/errors.h"
#include "foundation/busy.h"
#include "runs/heights/geoidheights.h"
#include "runs/heights/heightdatabase.h"
#include "runs/ntv2/ntv2run.h"
#include "runs/sevenparameter.h"
#include "runs/zonechange.h"

namespace vermalto {

namespace {

void Run(const std::function<void()>& operation) {
    if (operation) operation();
}

// Step 6: the work of the first selected type, tested in the order 1 to 5.
void RunSelectedWork(MainWindowControls& c, const RunOperations& operations) {
    // List index 0 counts as no quasigeoid model.
    const bool geoidModelChosen = c.cmbGeoidmodell.ListIndex() > 0;
    if (c.AuswahlTrafoTyp.Value(1)) {
        Attempt([&] { Run(operations.transformation7Parameter); });
        // The height step runs even when the seven-parameter run failed, because each runs in its
        // own Attempt.
        if (geoidModelChosen) Attempt([&] { Run(operations.umrechnungHoehe); });
    } else if (c.AuswahlTrafoTyp.Value(2)) {
        Attempt([&] { Run(operations.transformationNTv2); });
        if (geoidModelChosen) Attempt([&] { Run(operations.umrechnungHoehe); });
    } else if (c.AuswahlTrafoTyp.Value(3)) {
        Attempt([&] { Run(operations.umrechnungHoehe); });
    } else if (c.AuswahlTrafoTyp.Value(4)) {
        Attempt([&] {
            if (operations.hoehenberechnung) operations.hoehenberechnung(4);
        });
    } else if (c.AuswahlTrafoTyp.Value(5)) {
        Attempt([&] {
            if (operations.hoehenberechnung) operations.hoehenberechnung(5);
        });
    }
}

}  // namespace

void cmdTrafoStart_Click(MainWindowControls& c, SharedState& state, const RunOperations& operations) {
    if (c.GridKooDb.RowCount() == 0) return;
    Attempt([&] { StatusAnzeigen(c, state.progress); });
    Attempt([&] { c.chkZoneIndividuell.SetValue(0); });
    Attempt([&] { c.BtZoneStart.Select(); });
    // Cleared so that the seven-parameter run, which refuses when StartEllipsoid equals
    // ZielEllipsoid, does not compare against a target left from an earlier run.
    state.ZielEllipsoid.clear();
    RunSelectedWork(c, operations);
    Attempt([&] { c.sevTabStrip1.SelectTab(1); });
    Attempt([&] { FormVisible(c, true); });
    Attempt([&] { StatusSchliessen(c, state.progress); });
    Attempt([&] { c.Coolbar2.SetButtonEnabled(kBtnDbSpeichernUnter, true); });
    // The runs look the target system up, which selects "Zone-Ziel"; back to the start side.
    Attempt([&] { c.BtZoneStart.Select(); });
}

void cmdZoneAendern_Click(MainWindowControls& c, SharedState& state, const RunOperations& operations) {
    // These steps are not wrapped in Attempt, so an exception from any of them reaches the caller
    // and the later steps do not run.
    StatusAnzeigen(c, state.progress);
    Run(operations.zoneUmrechnen);
    StatusSchliessen(c, state.progress);
    // Value(0) is the type "ohne".
    if (c.AuswahlTrafoTyp.Value(0)) c.cmdTrafoStart.SetEnabled(false);
}

RunOperations ProgramRunOperations(MainWindowControls& controls, SharedState& state) {
    RunOperations operations;
    operations.transformation7Parameter = [&controls, &state] { Transformation7Parameter(controls, state); };
    operations.transformationNTv2 = [&controls, &state] { TransformationNTv2(controls, state); };
    operations.umrechnungHoehe = [&controls, &state] { UmrechnungHoehe(controls, state); };
    operations.hoehenberechnung = [&controls, &state](int mode) { Hoehenberechnung(controls, state, mode); };
    operations.zoneUmrechnen = [&controls, &state] { ZoneUmrechnen(controls, state); };
    return operations;
}

}  // namespace vermalto
