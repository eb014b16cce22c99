// The zone buttons and the target zone list, wired on the main window's controls as the window wires them.

#include "mainwindow/zonebuttons.h"

#include "base/services.h"
#include "geodesy/systemlookup.h"
#include "geodesy/zones.h"
#include "runs/runstart.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace vermalto {
namespace {

class ZoneButtons : public ::testing::Test {
  protected:
    void SetUp() override {
        controls.BtZoneStart.onChange = [this](bool) { BtZoneStart_Setzen(controls, state); };
        controls.BtZoneZiel.onChange = [this](bool) { BtZoneZiel_Setzen(controls, state); };
        controls.zielZone.onClick = [this] { zielZone_Click(controls); };
        BuildCoordinateSystemTable(controls);
        // ETRS89 start data, as the import road leaves them.
        StartEllipsoidSetzen(controls, state, 0);
        services.ClearRecord();
    }

    ScriptedServices services;
    ServicesScope scope{services};
    MainWindowControls controls;
    SharedState state;
};

TEST_F(ZoneButtons, TargetSideWithoutTargetSystemFallsBackToTheStartSide) {
    state.EllipsoidDatenA = {};
    controls.BtZoneZiel.Select();

    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0].prompt, QStringLiteral("Ziel-Koordinaten nicht vorhanden! Abbruch!"));
    EXPECT_EQ(services.messages[0].Icon(), vbCritical);
    EXPECT_EQ(services.messages[0].Buttons(), vbOKOnly);
    EXPECT_EQ(services.messages[0].title, QStringLiteral("Vermalto"));
    EXPECT_TRUE(controls.BtZoneStart.Value());
    EXPECT_FALSE(controls.BtZoneZiel.Value());
    EXPECT_EQ(controls.zielZone.Items(), UtmZoneList());
    EXPECT_EQ(controls.zielZone.Text(), QStringLiteral("automatisch"));
    EXPECT_EQ(state.EllipsoidDatenA.Systemname, QStringLiteral("ETRS89"));  // looked up again
    EXPECT_EQ(state.EllipsoidDatenB.A, 0);
}

TEST_F(ZoneButtons, TargetSideLoadsTheTargetSystemAndItsZones) {
    state.ZielEllipsoid = QStringLiteral("Krassowski");  // a set from ETRS89 to GK42/83 applied
    controls.BtZoneZiel.Select();

    EXPECT_TRUE(services.messages.empty());
    EXPECT_TRUE(controls.BtZoneZiel.Value());
    EXPECT_EQ(controls.zielZone.Items(), GaussKruegerZoneList());
    EXPECT_EQ(controls.zielZone.Text(), QStringLiteral("automatisch"));
    EXPECT_EQ(state.EllipsoidDatenB.Systemname, QStringLiteral("GK42/83"));
    EXPECT_EQ(state.EllipsoidDatenB.Ellipsoidname, QStringLiteral("Krassowski"));

    // Back to the start side: system A and its zones again; the target handler does nothing on deselection.
    state.EllipsoidDatenA = {};
    controls.BtZoneStart.Select();
    EXPECT_TRUE(services.messages.empty());
    EXPECT_EQ(controls.zielZone.Items(), UtmZoneList());
    EXPECT_EQ(state.EllipsoidDatenA.Systemname, QStringLiteral("ETRS89"));
}

// A run looks system B up from the start side: the lookup selects "Zone-Ziel", whose handler looks it up
// once more, nested; the result is the same and nothing is shown.
TEST_F(ZoneButtons, LookupFromTheStartSideRunsTheHandlerNested) {
    state.ZielEllipsoid = QStringLiteral("Bessel");
    EXPECT_TRUE(EllipsoidBDatenZuordnen(controls, state, state.ZielEllipsoid));
    EXPECT_TRUE(services.messages.empty());
    EXPECT_TRUE(controls.BtZoneZiel.Value());
    EXPECT_EQ(controls.zielZone.Items(), GaussKruegerZoneList());
    EXPECT_EQ(state.EllipsoidDatenB.Systemname, QStringLiteral("RD40/83"));
}

TEST_F(ZoneButtons, FixedZoneSwitchesThePerPointModeOff) {
    state.ZielEllipsoid = QStringLiteral("GRS1980");
    controls.BtZoneZiel.Select();
    const struct {
        int index;
        bool enabled;
    } choices[] = {{1, false}, {0, true}, {4, false}, {2, false}, {0, true}};
    for (const auto& choice : choices) {
        controls.chkZoneIndividuell.SetEnabled(!choice.enabled);
        controls.chkZoneIndividuell.SetValue(1);
        controls.zielZone.SetListIndex(choice.index);
        const QString text = controls.zielZone.Text();
        EXPECT_EQ(controls.chkZoneIndividuell.Enabled(), choice.enabled) << text.toStdString();
        EXPECT_EQ(controls.chkZoneIndividuell.Value(), 0) << text.toStdString();
    }
}

TEST_F(ZoneButtons, StartButtonReturnsToTheStartSide) {
    controls.GridKooDb.AddColumn(QStringLiteral("Punkt"), QStringLiteral("Punkt"), 900);
    controls.GridKooDb.AddRow(QStringLiteral("1"));
    state.ZielEllipsoid = QStringLiteral("Bessel");
    controls.BtZoneZiel.Select();
    ASSERT_EQ(controls.zielZone.Items(), GaussKruegerZoneList());

    cmdTrafoStart_Click(controls, state, RunOperations{});
    EXPECT_TRUE(controls.BtZoneStart.Value());
    EXPECT_EQ(controls.zielZone.Items(), UtmZoneList());
    EXPECT_EQ(state.EllipsoidDatenA.Systemname, QStringLiteral("ETRS89"));
    EXPECT_TRUE(services.messages.empty());
}

}  // namespace
}  // namespace vermalto
