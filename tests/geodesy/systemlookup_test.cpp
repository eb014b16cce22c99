#include "geodesy/systemlookup.h"

#include "base/errors.h"
#include "base/numtext.h"
#include "base/services.h"
#include "foundation/maincontrols.h"
#include "foundation/sharedstate.h"
#include "geodesy/systems.h"
#include "geodesy/zones.h"

#include <gtest/gtest.h>

namespace vermalto {
namespace {

// The real controls and shared state, with the zone options' handlers wired as the main window wires them:
// selecting a side looks that side's system up again; the target side without a target ellipsoid falls
// back to the start side.
class SystemLookup : public ::testing::Test {
  protected:
    void SetUp() override {
        controls.BtZoneStart.onChange = [this](bool selected) {
            if (!selected) return;
            EllipsoidADatenZuordnen(controls, state, state.StartEllipsoid);
            nestedStartLookups << state.EllipsoidDatenA.Systemname;
        };
        controls.BtZoneZiel.onChange = [this](bool selected) {
            if (!selected) return;
            if (state.ZielEllipsoid.isEmpty()) {
                CurrentServices().MsgBox(QStringLiteral("Ziel-Koordinaten nicht vorhanden! Abbruch!"),
                                         vbCritical, QStringLiteral("Vermalto"));
                controls.BtZoneStart.Select();
                return;
            }
            EllipsoidBDatenZuordnen(controls, state, state.ZielEllipsoid);
        };
        BuildCoordinateSystemTable(controls);
    }
    // A record with marks in every field, to see which fields a lookup leaves alone.
    static EllipsoidDaten Marked() {
        EllipsoidDaten r;
        r.Systemname = QStringLiteral("vorher");
        r.A = 1;
        r.F = 2;
        r.B = 3;
        r.E = 4;
        r.M = 5;
        r.EllipsKO = 6;
        r.Zone = 7;
        r.Koeffizienten = {8, 9, 10, 11, 12, 13};
        r.Ellipsoidname = QStringLiteral("vorher");
        return r;
    }

    ScriptedServices services;
    ServicesScope scope{services};
    MainWindowControls controls;
    SharedState state;
    // The system A of each nested lookup by the start option's handler, as it stood when that lookup ended.
    QStringList nestedStartLookups;
};

TEST_F(SystemLookup, BuildingFillsTheStartListAndTheGrid) {
    EXPECT_EQ(controls.cmbStartsys.Items(), (QStringList{"GRS1980", "Krassowski", "Bessel", "WGS1984"}));
    EXPECT_EQ(controls.cmbStartsys.ListIndex(), -1);

    const Grid& grid = controls.GridKoordSys;
    EXPECT_FALSE(grid.RedrawSuspended());
    ASSERT_EQ(grid.ColumnCount(), 8);
    for (int i = 1; i <= 8; ++i) {
        const GridColumn& column = grid.ColumnAt(i);
        EXPECT_EQ(column.key, CoordinateSystemColumns()[i - 1].key);
        EXPECT_EQ(column.caption, column.key);
        // The main window's width rule, measured with the window's font.
        EXPECT_EQ(column.fitWidth, ColumnWidthForCaption(controls.measureText(column.caption))) << i;
    }
    ASSERT_EQ(grid.RowCount(), 4);
    for (int row = 1; row <= 4; ++row) {
        QStringList cells;
        for (int column = 1; column <= 8; ++column)
            cells << grid.CellText(row, column);
        QString expected = CoordinateSystemRowText(CoordinateSystemTable()[row - 1]);
        if (row != 3) expected += u'\t';  // only the Bessel row has a remark
        EXPECT_EQ(cells.join(u'\t'), expected) << row;
    }
}

TEST_F(SystemLookup, ColumnWidthsFollowTheWindowsFont) {
    MainWindowControls wide;
    wide.measureText = [](const QString& text) { return static_cast<int>(text.size()) * 40; };
    BuildCoordinateSystemTable(wide);
    // "Ellipsoidname": 13 × 40 px × 1.2 × 15 twips; "A": 1 × 40 px gives 720, above the minimum of 500.
    EXPECT_EQ(wide.GridKoordSys.ColumnAt(2).fitWidth, 9360);
    EXPECT_EQ(wide.GridKoordSys.ColumnAt(3).fitWidth, 720);
}

TEST_F(SystemLookup, SystemAByEllipsoidName) {
    state.EllipsoidDatenA = Marked();
    EXPECT_TRUE(EllipsoidADatenZuordnen(controls, state, QStringLiteral("Bessel")));
    const EllipsoidDaten& a = state.EllipsoidDatenA;
    EXPECT_EQ(a.Systemname, QStringLiteral("RD40/83"));
    EXPECT_EQ(a.A, 6377397.15507605);
    EXPECT_EQ(a.F, 0.003342773181578);
    EXPECT_EQ(a.M, 1);
    // Ellipsoidname, the derived values, zone and coefficients stay.
    const EllipsoidDaten marked = Marked();
    EXPECT_EQ(a.Ellipsoidname, marked.Ellipsoidname);
    EXPECT_EQ(a.B, marked.B);
    EXPECT_EQ(a.E, marked.E);
    EXPECT_EQ(a.Zone, marked.Zone);
    EXPECT_EQ(a.EllipsKO, marked.EllipsKO);
    EXPECT_EQ(a.Koeffizienten, marked.Koeffizienten);

    EXPECT_TRUE(controls.BtZoneStart.Value());
    EXPECT_EQ(controls.zielZone.Items(), GaussKruegerZoneList());
    EXPECT_EQ(controls.zielZone.Text(), QStringLiteral("automatisch"));
    EXPECT_TRUE(services.messages.empty());
    EXPECT_TRUE(nestedStartLookups.isEmpty());  // the start side was selected already
}

TEST_F(SystemLookup, Wgs1984OffersNoZoneOnTheStartSideAndUtmOnTheTargetSide) {
    EXPECT_TRUE(EllipsoidADatenZuordnen(controls, state, QStringLiteral("WGS1984")));
    EXPECT_EQ(state.EllipsoidDatenA.Systemname, QStringLiteral("WGS1984"));
    EXPECT_EQ(state.EllipsoidDatenA.F, 0.00335281066474);
    EXPECT_EQ(state.EllipsoidDatenA.M, 0.9996);
    EXPECT_EQ(controls.zielZone.Items(), (QStringList{"automatisch"}));

    state.ZielEllipsoid = QStringLiteral("WGS1984");
    EXPECT_TRUE(EllipsoidBDatenZuordnen(controls, state, QStringLiteral("WGS1984")));
    const EllipsoidDaten& b = state.EllipsoidDatenB;
    EXPECT_EQ(b.Systemname, QStringLiteral("WGS1984"));
    EXPECT_EQ(b.A, 6378137);
    EXPECT_EQ(b.F, 0.00335281066474);
    EXPECT_EQ(b.Ellipsoidname, QStringLiteral("WGS1984"));
    EXPECT_TRUE(controls.BtZoneZiel.Value());
    EXPECT_FALSE(controls.BtZoneStart.Value());
    EXPECT_EQ(controls.zielZone.Items(), UtmZoneList());
    EXPECT_EQ(controls.zielZone.Text(), QStringLiteral("automatisch"));
}

TEST_F(SystemLookup, SystemBSetsItsEllipsoidName) {
    state.ZielEllipsoid = QStringLiteral("GRS1980");
    EXPECT_TRUE(EllipsoidBDatenZuordnen(controls, state, QStringLiteral("GRS1980")));
    EXPECT_EQ(state.EllipsoidDatenB.Ellipsoidname, QStringLiteral("GRS1980"));
    EXPECT_EQ(state.EllipsoidDatenB.Systemname, QStringLiteral("ETRS89"));
    EXPECT_EQ(state.EllipsoidDatenB.F, 0.003352810681184);
}

// A name that is no ellipsoid of the table is reported, changes no record, leaves the zone list as it was
// and is returned as not found.
TEST_F(SystemLookup, UnknownNameIsReportedAndChangesNothing) {
    EllipsoidADatenZuordnen(controls, state, QStringLiteral("Krassowski"));
    const EllipsoidDaten before = state.EllipsoidDatenA;
    for (const char* name : {"RD83", "", "bessel"}) {
        services.ClearRecord();
        EXPECT_FALSE(EllipsoidADatenZuordnen(controls, state, QString::fromLatin1(name))) << name;
        ASSERT_EQ(services.messages.size(), 1u) << name;
        EXPECT_EQ(services.messages[0].prompt,
                  QStringLiteral("Koordinatensystem A mit den angegebenen Kriterien nicht gefunden!"));
        EXPECT_EQ(services.messages[0].buttons, vbOKOnly);  // OK button, no icon
        EXPECT_TRUE(services.messages[0].title.isEmpty());  // the program's name
        EXPECT_EQ(state.EllipsoidDatenA.Systemname, before.Systemname);
        EXPECT_EQ(state.EllipsoidDatenA.A, before.A);
        EXPECT_EQ(state.EllipsoidDatenA.F, before.F);
        EXPECT_EQ(state.EllipsoidDatenA.M, before.M);
        EXPECT_EQ(controls.zielZone.Items(), GaussKruegerZoneList());
    }

    state.ZielEllipsoid = QStringLiteral("RD83");
    services.ClearRecord();
    EXPECT_FALSE(EllipsoidBDatenZuordnen(controls, state, QStringLiteral("RD83")));
    // The nested lookup of the option's handler and the call itself each report.
    EXPECT_EQ(services.MessageTexts(),
              (QStringList{"Koordinatensystem B mit den angegebenen Kriterien nicht gefunden!",
                           "Koordinatensystem B mit den angegebenen Kriterien nicht gefunden!"}));
    EXPECT_TRUE(state.EllipsoidDatenB.Systemname.isEmpty());
}

// Changing the side runs the option's handler, which looks the side's system up nested; that lookup is
// complete before the outer call goes on, and the outer call's values win. Without a change of side there
// is no nested lookup.
TEST_F(SystemLookup, NestedLookupOfTheZoneOptionRunsFirst) {
    state.StartEllipsoid = QStringLiteral("GRS1980");
    state.ZielEllipsoid = QStringLiteral("Krassowski");
    controls.BtZoneZiel.Select();  // target side: its handler loads system B
    EXPECT_EQ(state.EllipsoidDatenB.Systemname, QStringLiteral("GK42/83"));

    EXPECT_TRUE(EllipsoidADatenZuordnen(controls, state, QStringLiteral("Bessel")));
    EXPECT_EQ(nestedStartLookups, QStringList{"ETRS89"});  // the nested GRS1980 lookup, then Bessel
    EXPECT_EQ(state.EllipsoidDatenA.Systemname, QStringLiteral("RD40/83"));
    EXPECT_EQ(controls.zielZone.Items(), GaussKruegerZoneList());

    EXPECT_TRUE(EllipsoidADatenZuordnen(controls, state, QStringLiteral("GRS1980")));
    EXPECT_EQ(nestedStartLookups.size(), 1);
    EXPECT_EQ(controls.zielZone.Items(), UtmZoneList());
    EXPECT_TRUE(services.messages.empty());
}

// Without a target ellipsoid the target option's handler refuses and selects the start side again, whose
// handler looks system A up; then the lookup of system B goes on, and its zone list is the last one.
TEST_F(SystemLookup, TargetSideWithoutTargetEllipsoidFallsBackToTheStartSide) {
    state.StartEllipsoid = QStringLiteral("Krassowski");
    controls.BtZoneZiel.Select();
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0].prompt, QStringLiteral("Ziel-Koordinaten nicht vorhanden! Abbruch!"));
    EXPECT_EQ(services.messages[0].Icon(), vbCritical);
    EXPECT_TRUE(controls.BtZoneStart.Value());
    EXPECT_EQ(nestedStartLookups, QStringList{"GK42/83"});
    EXPECT_EQ(controls.zielZone.Items(), GaussKruegerZoneList());

    services.ClearRecord();
    EXPECT_TRUE(EllipsoidBDatenZuordnen(controls, state, QStringLiteral("GRS1980")));
    EXPECT_EQ(services.MessageTexts(), QStringList{"Ziel-Koordinaten nicht vorhanden! Abbruch!"});
    EXPECT_EQ(nestedStartLookups, (QStringList{"GK42/83", "GK42/83"}));
    EXPECT_TRUE(controls.BtZoneStart.Value());
    EXPECT_EQ(state.EllipsoidDatenB.Systemname, QStringLiteral("ETRS89"));
    EXPECT_EQ(controls.zielZone.Items(), UtmZoneList());
}

TEST_F(SystemLookup, StartEllipsoidByIndex) {
    EXPECT_TRUE(StartEllipsoidSetzen(controls, state, 2));
    EXPECT_EQ(state.StartEllipsoid, QStringLiteral("Bessel"));
    EXPECT_EQ(state.EllipsoidDatenA.Ellipsoidname, QStringLiteral("Bessel"));
    EXPECT_EQ(state.EllipsoidDatenA.Systemname, QStringLiteral("RD40/83"));
    EXPECT_EQ(controls.cmbStartsys.Text(), QStringLiteral("Bessel"));
    EXPECT_EQ(controls.zielZone.DropDownCount(), 0);

    EXPECT_TRUE(Startsys_EllipsoidSetzen(controls, state, 1));
    EXPECT_EQ(state.StartEllipsoid, QStringLiteral("Krassowski"));
    EXPECT_EQ(state.EllipsoidDatenA.Ellipsoidname, QStringLiteral("Krassowski"));
    EXPECT_EQ(controls.cmbStartsys.Text(), QStringLiteral("Krassowski"));
    EXPECT_EQ(controls.zielZone.DropDownCount(), 1);
}

// An index outside 0 to 3 keeps the previous start ellipsoid and looks that one up again; with none yet the
// empty name is reported, and every list item "contains" it, so the last one ends as the list's text.
TEST_F(SystemLookup, IndexOutsideTheTableKeepsThePreviousStartEllipsoid) {
    EXPECT_FALSE(StartEllipsoidSetzen(controls, state, 9));
    EXPECT_EQ(services.MessageTexts(),
              (QStringList{"Koordinatensystem A mit den angegebenen Kriterien nicht gefunden!"}));
    EXPECT_EQ(controls.cmbStartsys.Text(), QStringLiteral("WGS1984"));
    EXPECT_TRUE(state.EllipsoidDatenA.Ellipsoidname.isEmpty());

    StartEllipsoidSetzen(controls, state, 3);
    services.ClearRecord();
    EXPECT_TRUE(Startsys_EllipsoidSetzen(controls, state, -1));
    EXPECT_EQ(state.StartEllipsoid, QStringLiteral("WGS1984"));
    EXPECT_EQ(state.EllipsoidDatenA.Systemname, QStringLiteral("WGS1984"));
    EXPECT_TRUE(services.messages.empty());
}

// A cell edited into something that is no number stops the lookup with a type mismatch; the record stays.
TEST_F(SystemLookup, CellThatIsNoNumberIsATypeMismatch) {
    state.EllipsoidDatenA = Marked();
    ASSERT_TRUE(controls.GridKoordSys.SetCellText(1, QStringLiteral("F"), QStringLiteral("abc")));  // GRS1980
    EXPECT_THROW(EllipsoidADatenZuordnen(controls, state, QStringLiteral("GRS1980")), Error);
    EXPECT_EQ(state.EllipsoidDatenA.Systemname, QStringLiteral("vorher"));
    EXPECT_EQ(state.EllipsoidDatenA.A, 1);
}

}  // namespace
}  // namespace vermalto
