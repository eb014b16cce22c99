#include "geodesy/systemlookup.h"

#include "foundation/errors.h"
#include "foundation/numtext.h"
#include "geodesy/systems.h"
#include "geodesy/zones.h"
#include "platform/services/services.h"
#include "platform/ui/controls.h"

#include <gtest/gtest.h>

#include <vector>

namespace vermalto {
namespace {

// The coordinate-system grid as rows of cells; records the calls that build it.
class FakeGrid : public KoordSysGrid {
  public:
    void SuspendRedraw(bool suspend) override { calls << (suspend ? "suspend" : "resume"); }
    void ClearGrid() override {
        calls << "clear";
        keys.clear();
        rows.clear();
    }
    void AddColumn(const QString& key, const QString& caption, int widthTwips) override {
        calls << "column";
        keys << key;
        captions << caption;
        widths.push_back(widthTwips);
    }
    void AddRow(const QString& tabSeparated) override {
        calls << "row";
        rows.push_back(tabSeparated.split(u'\t'));
    }
    void FitColumnWidths() override { calls << "fit"; }
    void RefreshGrid() override { calls << "refresh"; }
    int FindEllipsoidRow(const QString& ellipsoidName) const override {
        ++finds;
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].value(1) == ellipsoidName) return static_cast<int>(i) + 1;
        return 0;
    }
    QString CellText(int row, const QString& key) const override {
        return rows.at(static_cast<std::size_t>(row) - 1).value(keys.indexOf(key));
    }

    QStringList calls, keys, captions;
    std::vector<int> widths;
    std::vector<QStringList> rows;
    mutable int finds = 0;
};

// The main window's controls as the real control objects, with the zone options' handlers wired as the
// main window wires them: selecting a side looks that side's system up again.
class Controls : public SystemControls {
  public:
    Controls() {
        zones.Add(BtZoneStart);
        zones.Add(BtZoneZiel);
        BtZoneStart.Select();  // the initial layout
        BtZoneStart.onChange = [this](bool selected) {
            if (selected) EllipsoidADatenZuordnen(*this, StartEllipsoid);
        };
        BtZoneZiel.onChange = [this](bool selected) {
            if (selected) EllipsoidBDatenZuordnen(*this, ZielEllipsoid);
        };
    }
    void SelectZoneStart() override { BtZoneStart.Select(); }
    void SelectZoneZiel() override { BtZoneZiel.Select(); }
    void ClearZielZone() override { zielZone.Clear(); }
    void AddZielZone(const QString& item) override { zielZone.AddItem(item); }
    void SetZielZoneText(const QString& text) override { zielZone.SetText(text); }
    void ShowZielZoneDropDown() override { zielZone.ShowDropDown(); }
    void AddStartsysItem(const QString& item) override { cmbStartsys.AddItem(item); }
    QStringList StartsysItems() const override { return cmbStartsys.Items(); }
    void SetStartsysText(const QString& text) override { cmbStartsys.SetText(text); }
    KoordSysGrid& GridKoordSys() override { return grid; }

    OptionButton BtZoneStart{QStringLiteral("BtZoneStart")};
    OptionButton BtZoneZiel{QStringLiteral("BtZoneZiel")};
    OptionGroup zones;
    ComboBox zielZone{QStringLiteral("zielZone")};
    ComboBox cmbStartsys{QStringLiteral("cmbStartsys")};
    FakeGrid grid;
};

class SystemLookup : public ::testing::Test {
  protected:
    void SetUp() override {
        EllipsoidDatenA = {};
        EllipsoidDatenB = {};
        StartEllipsoid.clear();
        ZielEllipsoid.clear();
        KoordSystemTabelleAufbauen(controls);
        controls.grid.finds = 0;
    }
    void TearDown() override {
        EllipsoidDatenA = {};
        EllipsoidDatenB = {};
        StartEllipsoid.clear();
        ZielEllipsoid.clear();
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
    Controls controls;
};

TEST_F(SystemLookup, BuildingFillsTheStartListAndTheGrid) {
    EXPECT_EQ(controls.cmbStartsys.Items(), (QStringList{"GRS1980", "Krassowski", "Bessel", "WGS1984"}));
    EXPECT_EQ(controls.cmbStartsys.ListIndex(), -1);
    EXPECT_EQ(controls.grid.calls,
              (QStringList{"suspend", "clear", "column", "column", "column", "column", "column", "column",
                           "column", "column", "row", "row", "row", "row", "fit", "resume", "refresh"}));
    EXPECT_EQ(controls.grid.captions, controls.grid.keys);
    ASSERT_EQ(controls.grid.rows.size(), 4u);
    EXPECT_EQ(controls.grid.rows[2].join(u'\t'), KoordSystemZeile(KoordSystemTabelle()[2]));
}

TEST_F(SystemLookup, SystemAByEllipsoidName) {
    EllipsoidDatenA = Marked();
    EXPECT_TRUE(EllipsoidADatenZuordnen(controls, QStringLiteral("Bessel")));
    EXPECT_EQ(EllipsoidDatenA.Systemname, QStringLiteral("RD40/83"));
    EXPECT_EQ(EllipsoidDatenA.A, 6377397.15507605);
    EXPECT_EQ(EllipsoidDatenA.F, 0.003342773181578);
    EXPECT_EQ(EllipsoidDatenA.M, 1);
    // Ellipsoidname, the derived values, zone and coefficients stay.
    EllipsoidDaten expected = Marked();
    expected.Systemname = EllipsoidDatenA.Systemname;
    expected.A = EllipsoidDatenA.A;
    expected.F = EllipsoidDatenA.F;
    expected.M = EllipsoidDatenA.M;
    EXPECT_EQ(EllipsoidDatenA.Ellipsoidname, expected.Ellipsoidname);
    EXPECT_EQ(EllipsoidDatenA.B, expected.B);
    EXPECT_EQ(EllipsoidDatenA.E, expected.E);
    EXPECT_EQ(EllipsoidDatenA.Zone, expected.Zone);
    EXPECT_EQ(EllipsoidDatenA.EllipsKO, expected.EllipsKO);
    EXPECT_EQ(EllipsoidDatenA.Koeffizienten, expected.Koeffizienten);

    EXPECT_TRUE(controls.BtZoneStart.Value());
    EXPECT_EQ(controls.zielZone.Items(), GaussKruegerZonenListe());
    EXPECT_EQ(controls.zielZone.Text(), QStringLiteral("automatisch"));
    EXPECT_TRUE(services.messages.empty());
}

TEST_F(SystemLookup, Wgs1984OffersNoZoneOnTheStartSideAndUtmOnTheTargetSide) {
    EXPECT_TRUE(EllipsoidADatenZuordnen(controls, QStringLiteral("WGS1984")));
    EXPECT_EQ(EllipsoidDatenA.Systemname, QStringLiteral("WGS1984"));
    EXPECT_EQ(EllipsoidDatenA.F, 0.00335281066474);
    EXPECT_EQ(EllipsoidDatenA.M, 0.9996);
    EXPECT_EQ(controls.zielZone.Items(), (QStringList{"automatisch"}));

    ZielEllipsoid = QStringLiteral("WGS1984");
    EXPECT_TRUE(EllipsoidBDatenZuordnen(controls, QStringLiteral("WGS1984")));
    EXPECT_EQ(EllipsoidDatenB.Systemname, QStringLiteral("WGS1984"));
    EXPECT_EQ(EllipsoidDatenB.A, 6378137);
    EXPECT_EQ(EllipsoidDatenB.F, 0.00335281066474);
    EXPECT_EQ(EllipsoidDatenB.Ellipsoidname, QStringLiteral("WGS1984"));
    EXPECT_TRUE(controls.BtZoneZiel.Value());
    EXPECT_FALSE(controls.BtZoneStart.Value());
    EXPECT_EQ(controls.zielZone.Items(), UtmZonenListe());
    EXPECT_EQ(controls.zielZone.Text(), QStringLiteral("automatisch"));
}

TEST_F(SystemLookup, SystemBSetsItsEllipsoidName) {
    ZielEllipsoid = QStringLiteral("GRS1980");
    EXPECT_TRUE(EllipsoidBDatenZuordnen(controls, QStringLiteral("GRS1980")));
    EXPECT_EQ(EllipsoidDatenB.Ellipsoidname, QStringLiteral("GRS1980"));
    EXPECT_EQ(EllipsoidDatenB.Systemname, QStringLiteral("ETRS89"));
    EXPECT_EQ(EllipsoidDatenB.F, 0.003352810681184);
}

// A name that is no ellipsoid of the table is reported, changes no record, leaves the zone list as it was
// and is returned as not found.
TEST_F(SystemLookup, UnknownNameIsReportedAndChangesNothing) {
    EllipsoidADatenZuordnen(controls, QStringLiteral("Krassowski"));
    const EllipsoidDaten before = EllipsoidDatenA;
    for (const char* name : {"RD83", "", "bessel"}) {
        services.ClearRecord();
        EXPECT_FALSE(EllipsoidADatenZuordnen(controls, QString::fromLatin1(name))) << name;
        ASSERT_EQ(services.messages.size(), 1u) << name;
        EXPECT_EQ(services.messages[0].prompt,
                  QStringLiteral("Koordinatensystem A mit den angegebenen Kriterien nicht gefunden!"));
        EXPECT_EQ(services.messages[0].buttons, vbOKOnly);  // OK button, no icon
        EXPECT_TRUE(services.messages[0].title.isEmpty());  // the program's name
        EXPECT_EQ(EllipsoidDatenA.Systemname, before.Systemname);
        EXPECT_EQ(EllipsoidDatenA.A, before.A);
        EXPECT_EQ(EllipsoidDatenA.F, before.F);
        EXPECT_EQ(EllipsoidDatenA.M, before.M);
        EXPECT_EQ(controls.zielZone.Items(), GaussKruegerZonenListe());
    }

    ZielEllipsoid = QStringLiteral("RD83");
    services.ClearRecord();
    EXPECT_FALSE(EllipsoidBDatenZuordnen(controls, QStringLiteral("RD83")));
    // The nested lookup of the option's handler and the call itself each report.
    EXPECT_EQ(services.MessageTexts(),
              (QStringList{"Koordinatensystem B mit den angegebenen Kriterien nicht gefunden!",
                           "Koordinatensystem B mit den angegebenen Kriterien nicht gefunden!"}));
    EXPECT_TRUE(EllipsoidDatenB.Systemname.isEmpty());
}

// Changing the side runs the option's handler, which looks the side's system up nested; the outer call
// finishes last and its values win. Without a change of side there is no nested lookup.
TEST_F(SystemLookup, NestedLookupOfTheZoneOptionRunsFirst) {
    StartEllipsoid = QStringLiteral("GRS1980");
    ZielEllipsoid = QStringLiteral("Krassowski");
    controls.BtZoneZiel.Select();  // target side: its handler loads system B
    EXPECT_EQ(EllipsoidDatenB.Systemname, QStringLiteral("GK42/83"));
    controls.grid.finds = 0;

    EXPECT_TRUE(EllipsoidADatenZuordnen(controls, QStringLiteral("Bessel")));
    EXPECT_EQ(controls.grid.finds, 2);  // nested GRS1980, then Bessel
    EXPECT_EQ(EllipsoidDatenA.Systemname, QStringLiteral("RD40/83"));
    EXPECT_EQ(controls.zielZone.Items(), GaussKruegerZonenListe());

    controls.grid.finds = 0;
    EXPECT_TRUE(EllipsoidADatenZuordnen(controls, QStringLiteral("GRS1980")));
    EXPECT_EQ(controls.grid.finds, 1);
    EXPECT_EQ(controls.zielZone.Items(), UtmZonenListe());
}

TEST_F(SystemLookup, StartEllipsoidByIndex) {
    EXPECT_TRUE(StartEllipsoidSetzen(controls, 2));
    EXPECT_EQ(StartEllipsoid, QStringLiteral("Bessel"));
    EXPECT_EQ(EllipsoidDatenA.Ellipsoidname, QStringLiteral("Bessel"));
    EXPECT_EQ(EllipsoidDatenA.Systemname, QStringLiteral("RD40/83"));
    EXPECT_EQ(controls.cmbStartsys.Text(), QStringLiteral("Bessel"));
    EXPECT_EQ(controls.zielZone.DropDownCount(), 0);

    EXPECT_TRUE(Startsys_EllipsoidSetzen(controls, 1));
    EXPECT_EQ(StartEllipsoid, QStringLiteral("Krassowski"));
    EXPECT_EQ(EllipsoidDatenA.Ellipsoidname, QStringLiteral("Krassowski"));
    EXPECT_EQ(controls.cmbStartsys.Text(), QStringLiteral("Krassowski"));
    EXPECT_EQ(controls.zielZone.DropDownCount(), 1);
}

// An index outside 0 to 3 keeps the previous start ellipsoid and looks that one up again; with none yet the
// empty name is reported, and every list item "contains" it, so the last one ends as the list's text.
TEST_F(SystemLookup, IndexOutsideTheTableKeepsThePreviousStartEllipsoid) {
    EXPECT_FALSE(StartEllipsoidSetzen(controls, 9));
    EXPECT_EQ(services.MessageTexts(),
              (QStringList{"Koordinatensystem A mit den angegebenen Kriterien nicht gefunden!"}));
    EXPECT_EQ(controls.cmbStartsys.Text(), QStringLiteral("WGS1984"));
    EXPECT_TRUE(EllipsoidDatenA.Ellipsoidname.isEmpty());

    StartEllipsoidSetzen(controls, 3);
    services.ClearRecord();
    EXPECT_TRUE(Startsys_EllipsoidSetzen(controls, -1));
    EXPECT_EQ(StartEllipsoid, QStringLiteral("WGS1984"));
    EXPECT_EQ(EllipsoidDatenA.Systemname, QStringLiteral("WGS1984"));
    EXPECT_TRUE(services.messages.empty());
}

// A cell edited into something that is no number stops the lookup with a type mismatch; the record stays.
TEST_F(SystemLookup, CellThatIsNoNumberIsATypeMismatch) {
    EllipsoidDatenA = Marked();
    controls.grid.rows[0][5] = QStringLiteral("abc");  // F of GRS1980
    EXPECT_THROW(EllipsoidADatenZuordnen(controls, QStringLiteral("GRS1980")), Error);
    EXPECT_EQ(EllipsoidDatenA.Systemname, QStringLiteral("vorher"));
    EXPECT_EQ(EllipsoidDatenA.A, 1);
}

}  // namespace
}  // namespace vermalto
