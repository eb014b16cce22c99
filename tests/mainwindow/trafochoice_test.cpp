// The transformation type and direction choice of the main window and the column views of the point grid,
// driven through the controls as the main window wires them.

#include "mainwindow/trafochoice.h"
#include "base/services.h"
#include "foundation/pointdb.h"
#include "geodesy/catalogues.h"
#include "geodesy/parameterset.h"
#include "mainwindow/columnviews.h"
#include "platform/db/database.h"
#include "platform/grid/dbrowsource.h"
#include "tests/support/testapp.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace vermalto {
namespace {

// The text the combo and the boxes show when nothing is chosen.
const QString kOhne = QStringLiteral("ohne");

// Option indices of AuswahlTrafoTyp, as passed to Select and Value.
enum Type { kOhneTyp = 0, kSieben = 1, kNTv2 = 2, kNurHoehe = 3, kDGM200 = 4, kDHHN = 5 };

// The visible column keys of a grid, in grid order.
QStringList VisibleColumns(const Grid& grid) {
    QStringList keys;
    for (int column = 1; column <= grid.ColumnCount(); ++column) {
        if (grid.ColumnAt(column).visible) keys << grid.ColumnAt(column).key;
    }
    return keys;
}

// Adds the columns in the order CatalogueColumns returns them. The tab-separated AddRow texts in
// SetUp give their fields in that same order.
void AddCatalogueColumns(Grid& grid, Catalogue catalogue) {
    for (const CatalogueColumn& column : CatalogueColumns(catalogue))
        grid.AddColumn(column.key, column.caption, column.widthTwips);
}

// The point grid bound to an empty table "Daten" made by the point-table API, as after an import.
class PointGrid {
  public:
    // Creates a point database in a fresh temporary folder, opens it and binds the grid to its
    // table "Daten". EXPECT is used rather than ASSERT because fatal gtest assertions cannot be
    // used in a constructor.
    explicit PointGrid(Grid& grid) : grid_(grid) {
        EXPECT_TRUE(folder_.isValid());
        // The trailing slash is needed because file names are appended directly to
        // TempVerzeichnis.
        state_.TempVerzeichnis = folder_.path() + u'/';
        PunktDatenbankErzeugen(state_);
        database_ = db::Database::Open(state_.PunktDatenbankPfad);
        auto source =
            std::make_unique<DbRowSource>(database_, QStringLiteral("Daten"), QStringLiteral("Punkt"));
        EXPECT_TRUE(source->Ok()) << source->ErrorText().toStdString();
        grid_.BindRowSource(std::move(source));
        // The import keeps the running number out of sight.
        grid_.SetColumnVisible(grid_.ColumnIndex(QStringLiteral("id")), false);
    }
    // Unbinds the grid before closing the database, so the grid no longer holds a source over a
    // closed database.
    ~PointGrid() {
        grid_.Unbind();
        database_.Close();
    }
    // Copying is deleted because the object refers to the grid and owns the folder and the open
    // database.
    PointGrid(const PointGrid&) = delete;
    PointGrid& operator=(const PointGrid&) = delete;

  private:
    Grid& grid_;
    // Members are destroyed in reverse declaration order, so database_ goes before folder_ and the
    // folder outlives the database object.
    QTemporaryDir folder_;
    SharedState state_;
    db::Database database_;
};

// The 17 keys the start view shows, in grid order. They include "id", although PointGrid hides
// that column when binding.
const QStringList kStartView = {"Punkt", "C",     "sYe",   "sXe", "sZe",  "sXz",
                                "sYz",   "sZz",   "sBg",   "sLg", "sHg",  "Geoidundulation",
                                "sYori", "sXori", "sZori", "id",  "Zeile"};
// The 11 keys the result view shows, in grid order.
const QStringList kResultView = {
    "Punkt", "C", "sYe", "sXe", "sZe", "sHg", "sYeZiel", "sXeZiel", "sZeZiel", "Geoidundulation", "Zone"};

// --- column views ---

class ColumnViews : public ::testing::Test {
  protected:
    MainWindowControls c;
    // Must be declared after c: members are built in declaration order, and PointGrid binds
    // c.GridKooDb in its constructor.
    PointGrid points{c.GridKooDb};
};

// The combo starts with one item selected and a counting click handler. The result view is set
// first, then the start view.
TEST_F(ColumnViews, StartViewShowsTheReadFieldsAndSwitchesTheListAndStartButtonOff) {
    c.ComboTrafoPara.AddItem(QStringLiteral("Satz 1"));
    c.ComboTrafoPara.SetListIndex(0);
    int clicks = 0;
    c.ComboTrafoPara.onClick = [&] { ++clicks; };
    SpaltenAnsichtSetzen(c, true);
    SpaltenAnsichtSetzen(c, false);

    // All 40 fields of "Daten" are bound, whichever view is shown.
    ASSERT_EQ(c.GridKooDb.ColumnCount(), 40);
    EXPECT_EQ(VisibleColumns(c.GridKooDb), kStartView);
    EXPECT_FALSE(c.ComboTrafoPara.Enabled());
    EXPECT_EQ(c.ComboTrafoPara.Text(), kOhne);
    EXPECT_EQ(c.ComboTrafoPara.ListIndex(), -1);
    // Clearing the combo's selection must not fire its click handler.
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(c.cmdTrafoStart.Enabled());
    // The view switch must not leave the grid's redraw suspended.
    EXPECT_FALSE(c.GridKooDb.RedrawSuspended());
}

// The combo and start button start off, and the start view runs first. The result view alone must
// switch both on, with no set chosen.
TEST_F(ColumnViews, ResultViewShowsStartAndTargetSideBySideAndEnablesWithoutASet) {
    c.ComboTrafoPara.SetEnabled(false);
    c.cmdTrafoStart.SetEnabled(false);
    SpaltenAnsichtSetzen(c, false);
    SpaltenAnsichtSetzen(c, true);

    // Grid order is the field order of "Daten": the undulation sits between the target and the zone.
    const QStringList inGridOrder = {
        "Punkt", "C", "sYe", "sXe", "sZe", "sHg", "sYeZiel", "sXeZiel", "sZeZiel", "Geoidundulation", "Zone"};
    EXPECT_EQ(VisibleColumns(c.GridKooDb), inGridOrder);
    EXPECT_TRUE(c.ComboTrafoPara.Enabled());
    EXPECT_EQ(c.ComboTrafoPara.Text(), kOhne);
    EXPECT_TRUE(c.cmdTrafoStart.Enabled());
    EXPECT_FALSE(c.GridKooDb.RedrawSuspended());
}

// With no columns bound, the views still switch the combo and the start button on and off, and add
// no columns.
TEST(ColumnViewsUnbound, AGridWithoutColumnsStillSetsTheListAndStartButton) {
    MainWindowControls c;
    SpaltenAnsichtSetzen(c, true);
    EXPECT_TRUE(c.ComboTrafoPara.Enabled());
    EXPECT_TRUE(c.cmdTrafoStart.Enabled());
    SpaltenAnsichtSetzen(c, false);
    EXPECT_FALSE(c.ComboTrafoPara.Enabled());
    EXPECT_FALSE(c.cmdTrafoStart.Enabled());
    EXPECT_EQ(c.GridKooDb.ColumnCount(), 0);
    EXPECT_FALSE(c.GridKooDb.RedrawSuspended());
}

// Traced: the start view shows "zone", "ZONE", "sye", "dez" and "RAD", but not "Zone", "mXeA",
// "mYe" or "rad". The result view shows "Zone" alone.
TEST(ColumnViewsRule, KeysAreComparedCaseSensitively) {
    MainWindowControls c;
    Grid& grid = c.GridKooDb;
    for (const char* key : {"zone", "ZONE", "Zone", "sye", "mXeA", "mYe", "dez", "RAD", "rad"})
        grid.AddColumn(QString::fromUtf8(key), QString::fromUtf8(key));
    SpaltenAnsichtSetzen(c, false);
    EXPECT_EQ(VisibleColumns(grid), QStringList({"zone", "ZONE", "sye", "dez", "RAD"}));
    SpaltenAnsichtSetzen(c, true);
    EXPECT_EQ(VisibleColumns(grid), QStringList({"Zone"}));
}

// --- panel 9 ---

TEST(TrafoStatusText, SecondCommaFieldOfTheCaption) {
    struct Case {
        const char* caption;
        const char* panel;
    };
    // Worked cases: "Trafo: " is followed by the second comma field, trimmed, and then two spaces.
    // "Koordinaten" and "" have no second field, which gives "Trafo:   ". A caption with
    // "Startsystem:" and "Zielsystem:" fields gives "ETRS89 -> RD83".
    const Case cases[] = {
        {"Koordinaten", "Trafo:   "},
        {"Trafo: nur Höhe, Geoid: GCG2016", "Trafo: Geoid: GCG2016  "},
        {"Trafo: 7-Parameter: ohne, von: ETRS89 (GRS1980), Geoid: ohne", "Trafo: von: ETRS89 (GRS1980)  "},
        {"Trafo: x, Startsystem: ETRS89, Zielsystem: RD83, Geoid: ohne", "Trafo: ETRS89 -> RD83  "},
        {"Trafo: NTv2: Satz, mit Komma, von: RD83 (Bessel)", "Trafo: mit Komma  "},
        {"", "Trafo:   "},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(TrafoStatusText(QString::fromUtf8(test.caption)), QString::fromUtf8(test.panel))
            << test.caption;
    }
}

// --- type and direction ---

// The main window's controls with catalogues, a quasigeoid list and data of ETRS89 loaded; the handlers
// wired as the main window wires them. The quasigeoid choice is recorded, not run.
class TrafoChoice : public ::testing::Test {
  protected:
    // Loads two seven-parameter rows and two NTv2 rows, a quasigeoid list of "ohne" and "GCG2016"
    // with "ohne" selected, and five tabs with tab 1 selected. The loaded data is set to ETRS89 on
    // GRS1980.
    void SetUp() override {
        AddCatalogueColumns(c.GridTrafoSys, Catalogue::SevenParameter);
        c.GridTrafoSys.AddRow(QStringLiteral("ETRS89 > DHDN\t16.12.2026\tWGS1984\tBessel\t\tBursa Wolf"));
        c.GridTrafoSys.AddRow(
            QStringLiteral("ETRS89 > S42/83\t16.12.2026\tWGS1984\tKrassowski\t\tBursa Wolf"));
        AddCatalogueColumns(c.GridNTv2Sys, Catalogue::NTv2);
        c.GridNTv2Sys.AddRow(QStringLiteral("BeTA2007\tBETA2007.gsa\tRD83\tETRS89\tBessel\tGRS1980"));
        c.GridNTv2Sys.AddRow(QStringLiteral("Sachsen\tsachsen.gsa\tGK42/83\tETRS89\tKrassowski\tGRS1980"));
        c.cmbGeoidmodell.AddItem(kOhne);
        c.cmbGeoidmodell.AddItem(QStringLiteral("GCG2016"));
        c.cmbGeoidmodell.SetListIndex(0);
        for (int tab = 0; tab < 5; ++tab)
            c.sevTabStrip1.AddTab(QStringLiteral("Tab %1").arg(tab + 1));
        c.sevTabStrip1.SelectTab(1);
        s.StartSystemName = QStringLiteral("ETRS89");
        s.StartEllipsoid = QStringLiteral("GRS1980");
        s.EllipsoidDatenA.Systemname = QStringLiteral("ETRS89");

        // Passes on only the option being selected, not the one being cleared, so each choice runs
        // its handler once.
        c.AuswahlTrafoTyp.onChange = [this](int index, bool selected) {
            if (selected) AuswahlTrafoTyp_Setzen(c, s, static_cast<std::int16_t>(index));
        };
        c.AuswahlTrafoRichtung.onChange = [this](int index, bool selected) {
            if (selected) AuswahlTrafoRichtung_Setzen(c, s, static_cast<std::int16_t>(index));
        };
        c.ComboTrafoPara.onClick = [this] { ComboTrafoPara_Click(c, s); };
        // Records the quasigeoid index instead of running the choice.
        c.cmbGeoidmodell.onClick = [this] { geoidChoices << c.cmbGeoidmodell.ListIndex(); };
    }
    void TearDown() override {
        // No test here may show a message box.
        EXPECT_TRUE(services.messages.empty()) << services.MessageTexts().join(u'|').toStdString();
    }

    // Chooses a type as the user does; from the type already selected it goes through "ohne" first.
    void Choose(int type) {
        // If the wanted type is already set, another type is selected first, so the final Select
        // changes the selection.
        if (c.AuswahlTrafoTyp.Value(type)) c.AuswahlTrafoTyp.Select(type == kOhneTyp ? kSieben : kOhneTyp);
        c.AuswahlTrafoTyp.Select(type);
    }
    QString Panel9() const { return c.xpStatusBar1.PanelText(9); }

    // services is declared before scope, so the scope is built after it and destroyed before it.
    ScriptedServices services;
    ServicesScope scope{services};
    MainWindowControls c;
    SharedState s;
    PointGrid points{c.GridKooDb};
    QList<int> geoidChoices;
};

// Chooses seven-parameter with GCG2016, then "ohne". geoidChoices is cleared after picking
// GCG2016, so it records only the reset to index 0. Only the type options stay usable.
TEST_F(TrafoChoice, OhneDisablesTheChoiceButKeepsTheTypesUsable) {
    Choose(kSieben);
    c.cmbGeoidmodell.SetListIndex(1);
    geoidChoices.clear();
    c.AuswahlTrafoTyp.Select(kOhneTyp);

    for (const Control* control :
         {static_cast<const Control*>(&c.ComboTrafoPara),
          static_cast<const Control*>(&c.AuswahlTrafoRichtung[0]),
          static_cast<const Control*>(&c.AuswahlTrafoRichtung[1]),
          static_cast<const Control*>(&c.txtTrafoParaStart), static_cast<const Control*>(&c.txtTrafoParaZiel),
          static_cast<const Control*>(&c.cmbGeoidmodell), static_cast<const Control*>(&c.chkUndulationMinus)})
        EXPECT_FALSE(control->EffectivelyEnabled()) << control->Name().toStdString();
    for (int type = 0; type < c.AuswahlTrafoTyp.Count(); ++type)
        EXPECT_TRUE(c.AuswahlTrafoTyp[type].EffectivelyEnabled()) << type;

    EXPECT_EQ(geoidChoices, QList<int>({0}));  // the quasigeoid choice is cleared through its handler
    EXPECT_EQ(c.chkUndulationMinus.Value(), 0);
    EXPECT_EQ(c.ComboTrafoPara.ListCount(), 0);
    EXPECT_EQ(c.ComboTrafoPara.Text(), kOhne);
    EXPECT_EQ(c.GridKooDb.GridCaption(), QStringLiteral("Koordinaten"));
    EXPECT_EQ(Panel9(), QStringLiteral("Trafo:   "));
    EXPECT_EQ(VisibleColumns(c.GridKooDb), kStartView);
    EXPECT_FALSE(c.cmdTrafoStart.Enabled());
    EXPECT_EQ(c.ComboTrafoPara.DropDownCount(), 1);  // only from the seven-parameter choice
    EXPECT_EQ(c.cmbGeoidmodell.DropDownCount(), 0);
}

// With GCG2016 chosen, seven-parameter lists both catalogue names but selects none. It opens the
// list once, describes ETRS89 (GRS1980) in the caption and switches on the undulation sign box.
TEST_F(TrafoChoice, SevenParameterFillsTheListAndDescribesTheStartSystem) {
    c.cmbGeoidmodell.SetListIndex(1);
    c.AuswahlTrafoTyp.Select(kSieben);

    EXPECT_EQ(c.ComboTrafoPara.Items(), QStringList({"ETRS89 > DHDN", "ETRS89 > S42/83"}));
    EXPECT_EQ(c.ComboTrafoPara.Text(), kOhne);
    EXPECT_EQ(c.ComboTrafoPara.ListIndex(), -1);
    EXPECT_TRUE(c.ComboTrafoPara.EffectivelyEnabled());
    EXPECT_EQ(s.TrafoTypName, QStringLiteral("7-Parameter"));
    EXPECT_EQ(c.GridKooDb.GridCaption(),
              QStringLiteral("Trafo: 7-Parameter: ohne, von: ETRS89 (GRS1980), Geoid: GCG2016"));
    EXPECT_EQ(Panel9(), QStringLiteral("Trafo: von: ETRS89 (GRS1980)  "));
    EXPECT_EQ(VisibleColumns(c.GridKooDb), kResultView);
    EXPECT_TRUE(c.cmdTrafoStart.Enabled());
    EXPECT_TRUE(c.chkUndulationMinus.EffectivelyEnabled());  // a quasigeoid model is chosen
    EXPECT_EQ(c.txtTrafoParaStart.Text(), kOhne);
    EXPECT_EQ(c.txtTrafoParaZiel.Text(), kOhne);
    EXPECT_EQ(c.ComboTrafoPara.DropDownCount(), 1);
    EXPECT_EQ(c.cmbGeoidmodell.DropDownCount(), 0);
    // ZielEllipsoid stays empty because no set was applied.
    EXPECT_EQ(s.ZielEllipsoid, QString());  // no set applied
}

// An emptied catalogue still opens the list once and gives the result view with the start button
// on.
TEST_F(TrafoChoice, SevenParameterWithAnEmptyCatalogueOpensAnEmptyList) {
    c.GridTrafoSys.ClearGrid(false);
    c.AuswahlTrafoTyp.Select(kSieben);
    EXPECT_EQ(c.ComboTrafoPara.ListCount(), 0);
    EXPECT_EQ(c.ComboTrafoPara.Text(), kOhne);
    EXPECT_EQ(VisibleColumns(c.GridKooDb), kResultView);
    EXPECT_EQ(c.ComboTrafoPara.DropDownCount(), 1);
    EXPECT_TRUE(c.cmdTrafoStart.Enabled());
}

// Each case sets the loaded start system, chooses NTv2, and checks the preselected direction, set
// and start and target boxes. A list index of -1 means no set was selected.
TEST_F(TrafoChoice, NTv2PreselectsTheFirstSetByTheLoadedStartSystem) {
    struct Case {
        const char* startSystem;
        int direction;  // expected selected direction
        int listIndex;  // expected selected set, -1 none
        const char* startBox;
        const char* targetBox;
    };
    const Case cases[] = {
        {"ETRS89", 1, 0, "ETRS89", "RD83"},
        {"GK42/83", 0, 0, "RD83", "ETRS89"},
        {"RD83", 0, -1, "ohne", "ohne"},
        {"", 0, -1, "ohne", "ohne"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.startSystem);
        s.StartEllipsoid = QStringLiteral("GRS1980");  // an applied set leaves its own
        s.StartSystemName = QString::fromUtf8(test.startSystem);
        Choose(kNTv2);
        EXPECT_EQ(s.TrafoTypName, QStringLiteral("NTv2"));
        EXPECT_EQ(c.ComboTrafoPara.Items(), QStringList({"BeTA2007", "Sachsen"}));
        EXPECT_EQ(c.AuswahlTrafoRichtung.SelectedIndex(), test.direction);
        EXPECT_EQ(c.ComboTrafoPara.ListIndex(), test.listIndex);
        EXPECT_EQ(c.txtTrafoParaStart.Text(), QString::fromUtf8(test.startBox));
        EXPECT_EQ(c.txtTrafoParaZiel.Text(), QString::fromUtf8(test.targetBox));
        EXPECT_EQ(VisibleColumns(c.GridKooDb), kResultView);
        if (test.listIndex < 0) {
            EXPECT_EQ(c.ComboTrafoPara.Text(), kOhne);
            EXPECT_EQ(c.GridKooDb.GridCaption(),
                      QStringLiteral("Trafo: NTv2: ohne, von: ETRS89 (GRS1980), Geoid: ohne"));
            EXPECT_EQ(Panel9(), QStringLiteral("Trafo: von: ETRS89 (GRS1980)  "));
            EXPECT_TRUE(c.cmdTrafoStart.Enabled());
        } else {
            // The set was applied: the description names it, and the start button follows the match of
            // the set's start system with the loaded data.
            EXPECT_EQ(c.ComboTrafoPara.Text(), QStringLiteral("BeTA2007"));
            EXPECT_TRUE(c.GridKooDb.GridCaption().startsWith(QStringLiteral("Trafo: NTv2: BeTA2007, von: ")))
                << c.GridKooDb.GridCaption().toStdString();
            // The start button is on only when the loaded start system equals the start box. This
            // holds for "ETRS89" and does not hold for "GK42/83", whose start box reads "RD83".
            EXPECT_EQ(c.cmdTrafoStart.Enabled(), s.StartSystemName == QString::fromUtf8(test.startBox));
        }
    }
}

// An empty NTv2 catalogue selects no set, leaves direction 0 and "ohne" in the boxes, and keeps
// the start button on.
TEST_F(TrafoChoice, NTv2WithAnEmptyCatalogueSelectsNothing) {
    c.GridNTv2Sys.ClearGrid(false);
    c.AuswahlTrafoTyp.Select(kNTv2);
    EXPECT_EQ(c.ComboTrafoPara.ListCount(), 0);
    EXPECT_EQ(c.ComboTrafoPara.ListIndex(), -1);
    EXPECT_EQ(c.ComboTrafoPara.Text(), kOhne);
    EXPECT_EQ(c.AuswahlTrafoRichtung.SelectedIndex(), 0);
    EXPECT_EQ(c.txtTrafoParaStart.Text(), kOhne);
    EXPECT_TRUE(c.cmdTrafoStart.Enabled());
    EXPECT_EQ(c.ComboTrafoPara.DropDownCount(), 1);
}

// GCG2016 is chosen, then its recorded choice is cleared and the undulation sign box is ticked.
// "nur Höhe" must show "ohne" in the quasigeoid list, open that list once, and clear and disable
// the sign box and the start button.
TEST_F(TrafoChoice, HeightOnlyDropsTheShownModelAndOpensTheQuasigeoidList) {
    c.cmbGeoidmodell.SetListIndex(1);
    geoidChoices.clear();
    c.chkUndulationMinus.SetValue(1);
    c.AuswahlTrafoTyp.Select(kNurHoehe);

    EXPECT_EQ(c.cmbGeoidmodell.Text(), kOhne);
    EXPECT_EQ(c.cmbGeoidmodell.ListIndex(), -1);
    EXPECT_TRUE(geoidChoices.isEmpty());  // no new quasigeoid choice: the model stays in force
    EXPECT_FALSE(c.cmdTrafoStart.Enabled());
    EXPECT_EQ(c.chkUndulationMinus.Value(), 0);
    EXPECT_FALSE(c.chkUndulationMinus.Enabled());
    EXPECT_EQ(c.ComboTrafoPara.ListCount(), 0);
    EXPECT_EQ(c.ComboTrafoPara.Text(), kOhne);
    EXPECT_FALSE(c.ComboTrafoPara.Enabled());
    EXPECT_EQ(c.GridKooDb.GridCaption(), QStringLiteral("Trafo: nur Höhe, Geoid: ohne"));
    EXPECT_EQ(Panel9(), QStringLiteral("Trafo: Geoid: ohne  "));
    EXPECT_EQ(s.TrafoTypName, QStringLiteral("nur Höhe"));
    EXPECT_EQ(VisibleColumns(c.GridKooDb), kResultView);
    EXPECT_EQ(c.cmbGeoidmodell.DropDownCount(), 1);
    EXPECT_EQ(c.ComboTrafoPara.DropDownCount(), 0);
}

TEST_F(TrafoChoice, HeightDatabasesKeepTheEarlierChoiceAndEnableTheStart) {
    // For each height database, seven-parameter with GCG2016 is set up first. Choosing the
    // database keeps the list, the caption and the type name from that setup. The quasigeoid list
    // resets to index 0 through its handler and is disabled.
    for (const int type : {kDGM200, kDHHN}) {
        SCOPED_TRACE(type);
        c.AuswahlTrafoTyp.Select(kOhneTyp);
        c.AuswahlTrafoTyp.Select(kSieben);
        c.cmbGeoidmodell.SetListIndex(1);
        const QString caption = c.GridKooDb.GridCaption();
        const int dropDowns = c.ComboTrafoPara.DropDownCount();
        geoidChoices.clear();
        c.AuswahlTrafoTyp.Select(type);

        EXPECT_EQ(c.ComboTrafoPara.Items(), QStringList({"ETRS89 > DHDN", "ETRS89 > S42/83"}));
        EXPECT_TRUE(c.ComboTrafoPara.EffectivelyEnabled());
        EXPECT_EQ(c.GridKooDb.GridCaption(), caption);
        EXPECT_EQ(Panel9(), TrafoStatusText(caption));
        EXPECT_EQ(s.TrafoTypName, QStringLiteral("7-Parameter"));
        EXPECT_TRUE(c.cmdTrafoStart.Enabled());
        EXPECT_EQ(geoidChoices, QList<int>({0}));
        EXPECT_FALSE(c.cmbGeoidmodell.Enabled());
        EXPECT_EQ(c.cmbGeoidmodell.DropDownCount(), 0);  // the list is disabled
        EXPECT_EQ(c.ComboTrafoPara.DropDownCount(), dropDowns);
        EXPECT_FALSE(c.chkUndulationMinus.Enabled());
        EXPECT_EQ(VisibleColumns(c.GridKooDb), kResultView);
    }
}

// Before each target type, a different type is selected, so the target Select is a change.
// Direction 1, tab 3, red boxes and a start box "RD83" are set, and each must be reset to
// direction 0, tab 1 and "ohne" on button face.
TEST_F(TrafoChoice, EveryTypeChangeResetsDirectionTabBoxesAndStart) {
    for (int type = 0; type < c.AuswahlTrafoTyp.Count(); ++type) {
        SCOPED_TRACE(type);
        c.AuswahlTrafoTyp.Select(type == kSieben ? kNTv2 : kSieben);
        c.AuswahlTrafoRichtung.Select(1);
        c.sevTabStrip1.SelectTab(3);
        c.txtTrafoParaStart.SetBackColor(kColorLightRed);
        c.txtTrafoParaZiel.SetBackColor(kColorLightRed);
        c.txtTrafoParaStart.SetText(QStringLiteral("RD83"));
        s.StartSystemName = QStringLiteral("RD83");  // no NTv2 preselection
        c.AuswahlTrafoTyp.Select(type);

        EXPECT_EQ(c.AuswahlTrafoRichtung.SelectedIndex(), 0);
        EXPECT_EQ(c.sevTabStrip1.SelectedTab(), 1);
        EXPECT_EQ(c.txtTrafoParaStart.Text(), kOhne);
        EXPECT_EQ(c.txtTrafoParaZiel.Text(), kOhne);
        EXPECT_EQ(c.txtTrafoParaStart.BackColor(), kColorButtonFace);
        EXPECT_EQ(c.txtTrafoParaZiel.BackColor(), kColorButtonFace);
        EXPECT_EQ(c.ComboTrafoPara.Text(), kOhne);
        EXPECT_EQ(c.ComboTrafoPara.ListIndex(), -1);
    }
}

TEST_F(TrafoChoice, DirectionAppliesTheChosenSetAgain) {
    // With ETRS89 data, NTv2 preselects the first set in direction 1.
    c.AuswahlTrafoTyp.Select(kNTv2);  // ETRS89 data: the first set backwards
    ASSERT_EQ(c.txtTrafoParaStart.Text(), QStringLiteral("ETRS89"));
    // Direction 0 reapplies the set the other way round. The start box then reads "RD83", which
    // differs from the loaded ETRS89, so it turns light red and the start button goes off.
    c.AuswahlTrafoRichtung.Select(0);
    EXPECT_EQ(c.txtTrafoParaStart.Text(), QStringLiteral("RD83"));
    EXPECT_EQ(c.txtTrafoParaZiel.Text(), QStringLiteral("ETRS89"));
    EXPECT_EQ(c.txtTrafoParaStart.BackColor(), kColorLightRed);
    EXPECT_FALSE(c.cmdTrafoStart.Enabled());
    c.AuswahlTrafoRichtung.Select(1);
    EXPECT_EQ(c.txtTrafoParaStart.Text(), QStringLiteral("ETRS89"));
    EXPECT_EQ(c.txtTrafoParaStart.BackColor(), kColorButtonFace);
    EXPECT_TRUE(c.cmdTrafoStart.Enabled());
}

// With no set chosen, a direction change leaves the caption, the boxes and ZielEllipsoid as they
// were.
TEST_F(TrafoChoice, DirectionWithoutASetChangesNothing) {
    c.AuswahlTrafoTyp.Select(kSieben);
    const QString caption = c.GridKooDb.GridCaption();
    c.AuswahlTrafoRichtung.Select(1);
    EXPECT_EQ(c.GridKooDb.GridCaption(), caption);
    EXPECT_EQ(c.txtTrafoParaStart.Text(), kOhne);
    EXPECT_EQ(c.txtTrafoParaStart.BackColor(), kColorButtonFace);
    EXPECT_TRUE(c.cmdTrafoStart.Enabled());
    EXPECT_EQ(s.ZielEllipsoid, QString());
}

// The DoEvents hook selects "ohne" only on its first call, so the nested Select does not repeat.
// Its state must outlast the rest of the outer seven-parameter choice.
TEST_F(TrafoChoice, ATypeChangeWhileTheWindowYieldsWinsOverTheOuterChoice) {
    bool once = true;
    services.onDoEvents = [&] {
        if (!once) return;
        once = false;
        c.AuswahlTrafoTyp.Select(kOhneTyp);
    };
    c.AuswahlTrafoTyp.Select(kSieben);
    EXPECT_TRUE(c.AuswahlTrafoTyp.Value(kOhneTyp));
    EXPECT_EQ(c.GridKooDb.GridCaption(), QStringLiteral("Koordinaten"));
    EXPECT_EQ(VisibleColumns(c.GridKooDb), kStartView);
    EXPECT_FALSE(c.cmdTrafoStart.Enabled());
    EXPECT_EQ(c.ComboTrafoPara.DropDownCount(), 0);  // the outer run sees "ohne" selected
}

}  // namespace
}  // namespace vermalto
