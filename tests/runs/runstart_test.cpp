// The start of a run: which work runs for each transformation type, and the state the window is left in.

#include "runs/runstart.h"

#include "base/services.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace vermalto {
namespace {

// Each test starts from one window: a grid with one point row, a geoid list whose index 1 is a
// height model, the zone checkbox ticked, the target zone button selected, the save-as button
// disabled and a Bessel target, so the tests can see what a run resets.
class RunStart : public ::testing::Test {
  protected:
    void SetUp() override {
        controls.GridKooDb.AddColumn(QStringLiteral("Punkt"), QStringLiteral("Punkt"), 900);
        controls.GridKooDb.AddRow(QStringLiteral("1"));
        controls.cmbGeoidmodell.AddItem(QStringLiteral("ohne"));
        controls.cmbGeoidmodell.AddItem(QStringLiteral("EGM96"));
        controls.chkZoneIndividuell.SetValue(1);
        controls.BtZoneZiel.Select();
        controls.Coolbar2.SetButtonEnabled(kBtnDbSpeichernUnter, false);
        state.ZielEllipsoid = QStringLiteral("Bessel");
    }

    // Operations that record their calls; the seven-parameter run sets the target as the real one does.
    RunOperations Recording() {
        // Each operation only appends its label to calls, so a test compares the order of work by
        // list equality.
        RunOperations ops;
        ops.transformation7Parameter = [this] {
            calls << QStringLiteral("7P");
            state.ZielEllipsoid = QStringLiteral("Bessel");
            controls.BtZoneZiel.Select();
        };
        ops.transformationNTv2 = [this] { calls << QStringLiteral("NTv2"); };
        ops.umrechnungHoehe = [this] { calls << QStringLiteral("Hoehe"); };
        // The mode is put into the label, so type 4 records "DB4" and type 5 records "DB5".
        ops.hoehenberechnung = [this](int mode) { calls << QStringLiteral("DB%1").arg(mode); };
        ops.zoneUmrechnen = [this] { calls << QStringLiteral("Zone"); };
        return ops;
    }

    // The scope is built from services, so services must stay declared before it; members are
    // constructed in declaration order.
    ScriptedServices services;
    ServicesScope scope{services};
    MainWindowControls controls;
    SharedState state;
    QStringList calls;
};

// Geoid index 1 adds the "Hoehe" step after the 7P and NTv2 runs, and type 3 runs that step alone.
// Types 4 and 5 pass their own type as the mode, and type 0 runs nothing even with a height model
// chosen.
TEST_F(RunStart, EachTypeRunsItsWork) {
    const struct {
        int type;
        int geoidModel;
        QStringList expected;
    } cases[] = {
        {0, 1, {}},
        {1, 0, {"7P"}},
        {1, 1, {"7P", "Hoehe"}},
        {2, 0, {"NTv2"}},
        {2, 1, {"NTv2", "Hoehe"}},
        {3, 0, {"Hoehe"}},
        {4, 1, {"DB4"}},
        {5, 0, {"DB5"}},
    };
    for (const auto& c : cases) {
        calls.clear();
        controls.AuswahlTrafoTyp.Select(c.type);
        controls.cmbGeoidmodell.SetListIndex(c.geoidModel);
        controls.AuswahlTrafoRichtung.Select(1);  // the run reads the direction itself
        cmdTrafoStart_Click(controls, state, Recording());
        EXPECT_EQ(calls, c.expected) << c.type << "/" << c.geoidModel;
    }
}

TEST_F(RunStart, LeavesTheWindowInItsNormalStateWhateverTheWork) {
    // The checkbox and tab are set again on each pass, so every type is checked against a changed
    // window and not against the previous pass's reset.
    for (int type : {0, 1, 4}) {
        controls.AuswahlTrafoTyp.Select(type);
        controls.chkZoneIndividuell.SetValue(1);
        controls.sevTabStrip1.SelectTab(3);
        cmdTrafoStart_Click(controls, state, Recording());
        EXPECT_EQ(controls.chkZoneIndividuell.Value(), 0) << type;
        EXPECT_TRUE(controls.BtZoneStart.Value()) << type;
        EXPECT_EQ(controls.sevTabStrip1.SelectedTab(), 1) << type;
        EXPECT_EQ(state.progress.LoadedFormStatus(), nullptr) << type;
        EXPECT_FALSE(services.waitCursor) << type;
        EXPECT_TRUE(controls.Coolbar2.ButtonEnabled(kBtnDbSpeichernUnter)) << type;
        EXPECT_TRUE(controls.frameZone.Enabled()) << type;
    }
    // A height model alone leaves no target system behind.
    controls.AuswahlTrafoTyp.Select(4);
    // The loop's type 1 pass set the target back to Bessel through the recording, so an empty
    // target here shows that type 4 clears it.
    cmdTrafoStart_Click(controls, state, Recording());
    EXPECT_TRUE(state.ZielEllipsoid.isEmpty());
}

// Even when the seven-parameter work throws, the height step still follows it and the window is
// still reset.
TEST_F(RunStart, AFailingRunStillGetsItsHeightStepAndTheClosingSteps) {
    RunOperations ops = Recording();
    ops.transformation7Parameter = [this] {
        calls << QStringLiteral("7P");
        throw std::runtime_error("run failed");
    };
    controls.AuswahlTrafoTyp.Select(1);
    controls.cmbGeoidmodell.SetListIndex(1);
    cmdTrafoStart_Click(controls, state, ops);
    EXPECT_EQ(calls, (QStringList{"7P", "Hoehe"}));
    EXPECT_TRUE(controls.BtZoneStart.Value());
    EXPECT_EQ(state.progress.LoadedFormStatus(), nullptr);
}

TEST_F(RunStart, EmptyPointTableDoesNothing) {
    // These fresh controls have no grid rows, unlike the fixture's. The run must leave everything
    // as it was: the checkbox stays ticked, no wait cursor is shown, no message appears and the
    // target is unchanged.
    MainWindowControls empty;
    empty.AuswahlTrafoTyp.Select(1);
    empty.chkZoneIndividuell.SetValue(1);
    cmdTrafoStart_Click(empty, state, Recording());
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(empty.chkZoneIndividuell.Value(), 1);
    EXPECT_TRUE(services.waitCursorHistory.empty());
    EXPECT_TRUE(services.messages.empty());
    EXPECT_EQ(state.ZielEllipsoid, QStringLiteral("Bessel"));
}

TEST_F(RunStart, ZoneChangeWithTypeOhneDisablesTheStartButton) {
    for (int type : {0, 2}) {
        calls.clear();
        controls.AuswahlTrafoTyp.Select(type);
        // The button is enabled before each call, so only type 0 can show it being disabled.
        controls.cmdTrafoStart.SetEnabled(true);
        cmdZoneAendern_Click(controls, state, Recording());
        EXPECT_EQ(calls, QStringList{"Zone"});
        EXPECT_EQ(controls.cmdTrafoStart.Enabled(), type != 0);
        EXPECT_EQ(state.progress.LoadedFormStatus(), nullptr);
    }
}

}  // namespace
}  // namespace vermalto
