// The application of a parameter set: ellipsoids, system boxes, description, panel 9 and the start check,
// for seven-parameter and NTv2 sets in both directions, and the positions that name no set.

#include "geodesy/parameterset.h"

#include "base/services.h"
#include "geodesy/catalogues.h"

#include <gtest/gtest.h>

namespace vermalto {
namespace {

const QString kDhdn = QStringLiteral("ETRS89 > DHDN Deutschland (EPSG 1776)");

class ParameterSetTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const auto& [grid, catalogue] : {std::pair{&c.GridTrafoSys, Catalogue::SevenParameter},
                                              std::pair{&c.GridNTv2Sys, Catalogue::NTv2}})
            for (const CatalogueColumn& column : CatalogueColumns(catalogue))
                grid->AddColumn(column.key, column.caption, column.widthTwips);
        c.GridTrafoSys.AddRow(
            kDhdn + QStringLiteral("\t16.12.2026\tWGS1984\tBessel\t\tBursa Wolf\t-598.1\t-73.7\t-418.2\t0.202"
                                   "\t0.045\t-2.455\t-6.7\t0\t0\t0"));
        c.GridTrafoSys.AddRow(QStringLiteral("Sachsen, Ost\t\tWGS1984\tKrassowski\t\tBursa Wolf"));
        c.GridTrafoSys.AddRow(
            QStringLiteral("Startsystem: Alt, Zielsystem: Neu\t\tWGS1984\tKrassowski\t\tBursa Wolf"));
        c.GridNTv2Sys.AddRow(QStringLiteral("BETA2007\tBETA2007.gsa\tETRS89\tGK42/83\tGRS1980\tKrassowski"));
        c.GridNTv2Sys.AddRow(QStringLiteral("Eigen\teigen.gsa\tETRS89\tLokal 1\tGRS1980\t"));
        c.cmbGeoidmodell.AddItem(QStringLiteral("ohne"));
        c.cmbGeoidmodell.SetListIndex(0);
        c.cmdTrafoStart.SetEnabled(false);
    }

    // Chooses type, direction and list entry as the main window's handlers leave them.
    void Choose(int type, bool forward, int entry) {
        c.AuswahlTrafoTyp.Select(type);
        state.TrafoTypName = type == 1 ? QStringLiteral("7-Parameter") : QStringLiteral("NTv2");
        c.AuswahlTrafoRichtung.Select(forward ? 0 : 1);
        const Grid& catalogue = type == 1 ? c.GridTrafoSys : c.GridNTv2Sys;
        c.ComboTrafoPara.Clear();
        for (const QString& name : ParameterSetNames(catalogue))
            c.ComboTrafoPara.AddItem(name);
        c.ComboTrafoPara.SetListIndex(entry);
    }

    ScriptedServices services;
    ServicesScope scope{services};
    MainWindowControls c;
    SharedState state;
};

TEST_F(ParameterSetTest, AppliesTheChosenRow) {
    const struct {
        int type;
        bool forward;
        int entry;
        const char* startSystemName;
        const char* startEllipsoid;
        const char* zielEllipsoid;
        const char* startBox;
        const char* targetBox;
        QString caption;
        QString panel9;
        bool startAllowed;
    } cases[] = {
        // A forward set from ETRS89 on ETRS89 data: rule 1 of the description.
        {1, true, 0, "ETRS89", "WGS1984", "Bessel", "ETRS89", "RD83",
         QStringLiteral("Trafo: 7-Parameter: ") + kDhdn + ", von: ETRS89 (GRS80), nach: " + kDhdn +
             " (Bessel), Geoid: ohne",
         "Trafo: von: ETRS89 (GRS80)  ", true},
        // The same set in reverse on the same data: rule 2, light red, no start.
        {1, false, 0, "ETRS89", "Bessel", "WGS1984", "RD83", "ETRS89",
         QStringLiteral("Trafo: 7-Parameter: ") + kDhdn + ", von: " + kDhdn +
             " (Bessel), nach: ETRS89 (GRS80) , Geoid: ohne",
         QStringLiteral("Trafo: von: ") + kDhdn + " (Bessel)  ", false},
        // The reverse of a Krassowski set on GK42/83 data starts.
        {1, false, 1, "GK42/83", "Krassowski", "WGS1984", "GK42/83", "ETRS89",
         "Trafo: 7-Parameter: Sachsen, Ost, von: Sachsen, Ost (Krassowski), nach: ETRS89 (GRS80) , Geoid: "
         "ohne",
         "Trafo: Ost  ", true},
        // A set name with system labels: they are taken out of panel 9 before its second field is read.
        {1, true, 2, "ETRS89", "WGS1984", "Krassowski", "ETRS89", "GK42/83",
         "Trafo: 7-Parameter: Startsystem: Alt, Zielsystem: Neu, von: ETRS89 (GRS80), nach: Startsystem: "
         "Alt, "
         "Zielsystem: Neu (Krassowski), Geoid: ohne",
         "Trafo: von: ETRS89 (GRS80)  ", true},
        // A reverse NTv2 set: rule 3 with the grid's system names.
        {2, false, 0, "GK42/83", "Krassowski", "GRS1980", "GK42/83", "ETRS89",
         "Trafo: NTv2: BETA2007, von: GK42/83 (Krassowski), nach: ETRS89 (GRS1980), Geoid: ohne",
         "Trafo: von: GK42/83 (Krassowski)  ", true},
        {2, true, 0, "ETRS89", "GRS1980", "Krassowski", "ETRS89", "GK42/83",
         "Trafo: NTv2: BETA2007, von: ETRS89 (GRS1980), nach: GK42/83 (Krassowski), Geoid: ohne",
         "Trafo: von: ETRS89 (GRS1980)  ", true},
        // A system the alias table does not know stays as read; the empty ellipsoid gives empty brackets.
        {2, false, 1, "ETRS89", "", "GRS1980", "Lokal 1", "ETRS89",
         "Trafo: NTv2: Eigen, von: Lokal 1 (), nach: ETRS89 (GRS1980), Geoid: ohne",
         "Trafo: von: Lokal 1 ()  ", false},
        // No data loaded yet: the set is applied, the start refused.
        {1, true, 0, "", "WGS1984", "Bessel", "ETRS89", "RD83",
         QStringLiteral("Trafo: 7-Parameter: ") + kDhdn + ", von: ETRS89 (GRS80), nach: " + kDhdn +
             " (Bessel), Geoid: ohne",
         "Trafo: von: ETRS89 (GRS80)  ", false},
    };
    for (const auto& k : cases) {
        state.StartSystemName = QString::fromUtf8(k.startSystemName);
        Choose(k.type, k.forward, k.entry);
        ComboTrafoPara_Click(c, state);
        const QString context = k.caption;
        EXPECT_EQ(state.StartEllipsoid, QString::fromUtf8(k.startEllipsoid)) << context.toStdString();
        EXPECT_EQ(state.ZielEllipsoid, QString::fromUtf8(k.zielEllipsoid)) << context.toStdString();
        EXPECT_EQ(c.txtTrafoParaStart.Text(), QString::fromUtf8(k.startBox)) << context.toStdString();
        EXPECT_EQ(c.txtTrafoParaZiel.Text(), QString::fromUtf8(k.targetBox)) << context.toStdString();
        EXPECT_EQ(c.GridKooDb.GridCaption(), k.caption);
        EXPECT_EQ(c.xpStatusBar1.PanelText(9), k.panel9) << context.toStdString();
        const std::uint32_t color = k.startAllowed ? kColorButtonFace : kColorLightRed;
        EXPECT_EQ(c.txtTrafoParaStart.BackColor(), color) << context.toStdString();
        EXPECT_EQ(c.txtTrafoParaZiel.BackColor(), color) << context.toStdString();
        EXPECT_EQ(c.cmdTrafoStart.Enabled(), k.startAllowed) << context.toStdString();
    }
    EXPECT_TRUE(services.messages.empty());
}

TEST_F(ParameterSetTest, GeoidModelJoinsTheDescription) {
    c.cmbGeoidmodell.AddItem(QStringLiteral("EGM96 Deutschland"));
    c.cmbGeoidmodell.SetListIndex(1);
    state.StartSystemName = QStringLiteral("ETRS89");
    Choose(1, true, 0);
    ComboTrafoPara_Click(c, state);
    EXPECT_TRUE(c.GridKooDb.GridCaption().endsWith(QStringLiteral("(Bessel), Geoid: EGM96 Deutschland")));
}

// "ohne" and the positions that name no row of the catalogue change nothing at all.
TEST_F(ParameterSetTest, NoSetChangesNothing) {
    const auto untouched = [&](const char* what) {
        EXPECT_EQ(state.StartEllipsoid, QStringLiteral("Bessel")) << what;
        EXPECT_EQ(state.ZielEllipsoid, QStringLiteral("WGS1984")) << what;
        EXPECT_EQ(c.txtTrafoParaStart.Text(), QStringLiteral("alt")) << what;
        EXPECT_EQ(c.txtTrafoParaStart.BackColor(), kColorLightRed) << what;
        EXPECT_EQ(c.GridKooDb.GridCaption(), QStringLiteral("Beschreibung")) << what;
        EXPECT_EQ(c.xpStatusBar1.PanelText(9), QStringLiteral("Panel")) << what;
        EXPECT_TRUE(c.cmdTrafoStart.Enabled()) << what;
    };
    state.StartSystemName = QStringLiteral("ETRS89");
    Choose(1, true, -1);
    state.StartEllipsoid = QStringLiteral("Bessel");
    state.ZielEllipsoid = QStringLiteral("WGS1984");
    c.txtTrafoParaStart.SetText(QStringLiteral("alt"));
    c.txtTrafoParaStart.SetBackColor(kColorLightRed);
    c.GridKooDb.SetGridCaption(QStringLiteral("Beschreibung"));
    c.xpStatusBar1.SetPanelText(9, QStringLiteral("Panel"));
    c.cmdTrafoStart.SetEnabled(true);

    c.ComboTrafoPara.SetText(QStringLiteral("ohne"));
    TrafoBeschreibungAktualisieren(c, state);
    untouched("ohne");

    c.ComboTrafoPara.SetText(QStringLiteral("getippt"));  // typed: no entry selected
    TrafoBeschreibungAktualisieren(c, state);
    untouched("typed text");

    // A list left from before rows were deleted: its last entry lies beyond the catalogue.
    c.ComboTrafoPara.SetListIndex(2);
    c.GridTrafoSys.RemoveRow(3);
    TrafoBeschreibungAktualisieren(c, state);
    untouched("stale list");
}

// A type other than the two catalogues reads no row: the description keeps the ellipsoids it has.
TEST_F(ParameterSetTest, OtherTypeReadsNoRow) {
    c.AuswahlTrafoTyp.Select(3);
    state.TrafoTypName = QStringLiteral("nur Höhe");
    state.StartEllipsoid = QStringLiteral("Bessel");
    state.ZielEllipsoid = QStringLiteral("Krassowski");
    state.StartSystemName = QStringLiteral("RD83");
    c.txtTrafoParaStart.SetText(QStringLiteral("RD83"));
    c.ComboTrafoPara.SetText(QStringLiteral("Satz"));
    TrafoBeschreibungAktualisieren(c, state);
    EXPECT_EQ(c.GridKooDb.GridCaption(),
              QStringLiteral("Trafo: nur Höhe: Satz, von:  (Bessel), nach:  (Krassowski), Geoid: ohne"));
    EXPECT_EQ(c.xpStatusBar1.PanelText(9), QStringLiteral("Trafo: von:  (Bessel)  "));
    EXPECT_TRUE(c.cmdTrafoStart.Enabled());
    EXPECT_EQ(c.txtTrafoParaStart.BackColor(), kColorButtonFace);
}

}  // namespace
}  // namespace vermalto
