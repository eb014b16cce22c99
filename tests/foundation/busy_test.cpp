#include "foundation/busy.h"

#include "foundation/errors.h"
#include "platform/services/services.h"
#include "platform/ui/controls.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QWidget>

namespace vermalto {
namespace {

const QString kZeilen = QStringLiteral(" Zeilen eingelesen...");

class ProgressTest : public ::testing::Test {
  protected:
    void SetUp() override {
        UnloadFormStatus();
        FortschrittProzent = 0;
    }
    void TearDown() override { UnloadFormStatus(); }
    static FormStatus& Form() { return *LoadedFormStatus(); }

    ScriptedServices services_;
    ServicesScope scope_{services_};
};

TEST_F(ProgressTest, ZeroPercentDrawsNothing) {
    ZeigeFortschritt(0, 0, 100, true, kZeilen);
    for (int i = 0; i < 5; ++i)
        ZeigeFortschritt(1, 0, 250, true, kZeilen);  // 0.4 + 0.5 has the whole part 0
    EXPECT_EQ(LoadedFormStatus(), nullptr);
    EXPECT_EQ(services_.doEventsCount, 0);
    EXPECT_EQ(FortschrittProzent, 0);
}

TEST_F(ProgressTest, FirstPercentShowsWindowBarAndText) {
    ZeigeFortschritt(1, 0, 200, true, kZeilen);
    ASSERT_NE(LoadedFormStatus(), nullptr);
    EXPECT_TRUE(Form().Visible());
    EXPECT_EQ(Form().FrontCount(), 1);
    EXPECT_TRUE(Form().picProgress.AutoRedraw());
    EXPECT_EQ(Form().picProgress.BarWidth(), Form().picProgress.Width() / 100);
    EXPECT_EQ(Form().Label2.Caption(), QStringLiteral("1% von 200 Zeilen eingelesen..."));
    EXPECT_EQ(FortschrittProzent, 1);
    EXPECT_EQ(services_.doEventsCount, 1);

    // The same percentage again: no drawing and no turn for the window system.
    ZeigeFortschritt(2, 0, 200, true, kZeilen);
    EXPECT_EQ(Form().picProgress.BarCount(), 1);
    EXPECT_EQ(services_.doEventsCount, 1);

    ZeigeFortschritt(150, 0, 600, true, kZeilen);
    EXPECT_EQ(Form().Label2.Caption(), QStringLiteral("25% von 600 Zeilen eingelesen..."));
    EXPECT_EQ(Form().picProgress.BarWidth(), Form().picProgress.Width() / 4);
}

TEST_F(ProgressTest, MaximumZeroShowsWindowWithoutBar) {
    ZeigeFortschritt(0, 0, 0, true, kZeilen);
    ASSERT_NE(LoadedFormStatus(), nullptr);
    EXPECT_TRUE(Form().Visible());
    EXPECT_EQ(Form().picProgress.BarCount(), 0);
    EXPECT_EQ(Form().Label2.Caption(), QStringLiteral("Daten werden eingelesen"));
    EXPECT_EQ(FortschrittProzent, 0);
    EXPECT_EQ(services_.doEventsCount, 0);
}

TEST_F(ProgressTest, HundredPercentResetsAndValuesAreClamped) {
    ZeigeFortschritt(999, 0, 200, true, kZeilen);
    EXPECT_EQ(Form().picProgress.BarWidth(), Form().picProgress.Width());
    EXPECT_EQ(Form().Label2.Caption(), QStringLiteral("100% von 200 Zeilen eingelesen..."));
    EXPECT_EQ(FortschrittProzent, 0);
    // A value below the minimum counts as the minimum.
    ZeigeFortschritt(-5, 10, 20, true, kZeilen);
    EXPECT_EQ(FortschrittProzent, 50);
}

TEST_F(ProgressTest, EmptyTextDrawsBarButKeepsLabel) {
    ZeigeFortschritt(10, 0, 100, true, QString());
    EXPECT_EQ(Form().picProgress.BarCount(), 1);
    EXPECT_EQ(Form().Label2.Caption(), QStringLiteral("Daten werden eingelesen"));
    EXPECT_EQ(FortschrittProzent, 10);
}

TEST_F(ProgressTest, StoppedOperationLeavesItsPercentageForTheNext) {
    StatusAnzeigen();
    for (int i = 1; i <= 57; ++i)
        ZeigeFortschritt(i, 0, 100, true, kZeilen);
    StatusSchliessen();
    EXPECT_EQ(FortschrittProzent, 57);

    StatusAnzeigen();
    for (int i = 1; i <= 57; ++i)
        ZeigeFortschritt(i, 0, 100, true, kZeilen);
    EXPECT_EQ(Form().picProgress.BarCount(), 0);
    EXPECT_FALSE(Form().Visible());
    ZeigeFortschritt(58, 0, 100, true, kZeilen);
    EXPECT_EQ(Form().picProgress.BarCount(), 1);
    StatusSchliessen();
}

TEST_F(ProgressTest, AtMostOneHundredDrawsForAnyRecordCount) {
    const int records = 200000;
    for (int i = 1; i <= records; ++i) {
        ZeigeFortschritt(i, 0, records, true, kZeilen);
        if (i == records - 500) {
            EXPECT_EQ(Form().Label2.Caption(), QStringLiteral("99% von 200000 Zeilen eingelesen..."));
        }
    }
    EXPECT_EQ(Form().picProgress.BarCount(), 100);
    EXPECT_EQ(services_.doEventsCount, 100);
    EXPECT_EQ(Form().Label2.Caption(), QStringLiteral("100% von 200000 Zeilen eingelesen..."));
    EXPECT_EQ(FortschrittProzent, 0);
}

// The main window's parameter controls as the window lays them out.
struct MainWindowControls {
    Frame frameSystem{QStringLiteral("frameSystem")};
    OptionArray Startsys{
        QStringLiteral("Startsys"), {"ETRS89 ", "GK42/83 ", "RD40/83 ", "WGS1984 "}, &frameSystem};
    ComboBox cmbStartsys{QStringLiteral("cmbStartsys"), &frameSystem};
    ComboBox cmbStartZone{QStringLiteral("cmbStartZone"), &frameSystem};
    Frame frameAbbildung{QStringLiteral("frameAbbildung"), &frameSystem};
    OptionArray StartAbbildung{
        QStringLiteral("StartAbbildung"), {"verebnet", "geozentrisch"}, &frameAbbildung};

    Frame frameZone{QStringLiteral("frameZone")};
    ComboBox zielZone{QStringLiteral("zielZone"), &frameZone};
    CommandButton cmdZoneAendern{QStringLiteral("cmdZoneÄndern"), &frameZone};
    CheckBox chkZoneIndividuell{QStringLiteral("chkZoneIndividuell"), &frameZone};

    Frame frameParaTrafo{QStringLiteral("frameParaTrafo")};
    Frame frameAuswParaTrafo{QStringLiteral("frameAuswParaTrafo"), &frameParaTrafo};
    OptionArray AuswahlTrafoTyp{QStringLiteral("AuswahlTrafoTyp"),
                                {"ohne", "7-Parameter ", "NTv2", "nur Höhe", "Höhe DGM200", "DHHN92>2016"},
                                &frameAuswParaTrafo};
    Frame frameGeoidModell{QStringLiteral("frameGeoidModell"), &frameParaTrafo};
    ComboBox cmbGeoidmodell{QStringLiteral("cmbGeoidmodell"), &frameGeoidModell};
    CheckBox chkUndulationMinus{QStringLiteral("chkUndulationMinus"), &frameGeoidModell};
    Frame frameParaTrafoHinRueck{QStringLiteral("frameParaTrafoHinRück"), &frameParaTrafo};
    ComboBox ComboTrafoPara{QStringLiteral("ComboTrafoPara"), &frameParaTrafoHinRueck};
    OptionArray AuswahlTrafoRichtung{QStringLiteral("AuswahlTrafoRichtung"),
                                     {"Hin-Transformation", "Rück-Transformation"},
                                     &frameParaTrafoHinRueck};

    ParameterControls controls{frameSystem,        frameAbbildung,   frameZone,       frameParaTrafo,
                               frameAuswParaTrafo, frameGeoidModell, AuswahlTrafoTyp, AuswahlTrafoRichtung,
                               ComboTrafoPara,     cmbStartZone,     cmbStartsys,     zielZone,
                               chkZoneIndividuell};
    int richtungEvents = 0;

    MainWindowControls() {
        AuswahlTrafoTyp.Select(1);
        AuswahlTrafoRichtung.Select(1);
        zielZone.AddItem(QStringLiteral("automatisch"));
        zielZone.AddItem(QStringLiteral("09/32"));
        zielZone.SetText(QStringLiteral("automatisch"));
        AuswahlTrafoRichtung.onChange = [this](int, bool selected) {
            if (selected) ++richtungEvents;
        };
    }
};

TEST(FormVisible, DisableThenEnableWithATransformationType) {
    MainWindowControls w;
    FormVisible(w.controls, false);
    for (const Control* c :
         {static_cast<Control*>(&w.cmbStartsys), static_cast<Control*>(&w.zielZone),
          static_cast<Control*>(&w.chkZoneIndividuell), static_cast<Control*>(&w.cmbGeoidmodell),
          static_cast<Control*>(&w.frameAuswParaTrafo), static_cast<Control*>(&w.AuswahlTrafoTyp[2]),
          static_cast<Control*>(&w.StartAbbildung[0]), static_cast<Control*>(&w.frameAbbildung)}) {
        EXPECT_FALSE(c->Enabled()) << c->Name().toStdString();
    }
    // The frames themselves keep their state; a sub-frame's children keep theirs.
    EXPECT_TRUE(w.frameParaTrafo.Enabled());
    EXPECT_TRUE(w.ComboTrafoPara.Enabled());
    EXPECT_FALSE(w.ComboTrafoPara.EffectivelyEnabled());

    FormVisible(w.controls, true);
    for (const Control* c :
         {static_cast<Control*>(&w.zielZone), static_cast<Control*>(&w.chkZoneIndividuell),
          static_cast<Control*>(&w.cmdZoneAendern), static_cast<Control*>(&w.cmbGeoidmodell),
          static_cast<Control*>(&w.frameParaTrafoHinRueck), static_cast<Control*>(&w.AuswahlTrafoTyp[0])}) {
        EXPECT_TRUE(c->Enabled()) << c->Name().toStdString();
    }
    // The start system is fixed by the loaded data: its controls stay disabled.
    for (const Control* c :
         {static_cast<Control*>(&w.cmbStartsys), static_cast<Control*>(&w.cmbStartZone),
          static_cast<Control*>(&w.Startsys[0]), static_cast<Control*>(&w.frameAbbildung)}) {
        EXPECT_FALSE(c->Enabled()) << c->Name().toStdString();
    }
    EXPECT_EQ(w.AuswahlTrafoRichtung.SelectedIndex(), 1);
    EXPECT_EQ(w.richtungEvents, 0);
}

TEST(FormVisible, TypeOhneKeepsGeoidAndParameterListDisabledAndSelectsForward) {
    MainWindowControls w;
    w.AuswahlTrafoTyp.Select(0);
    FormVisible(w.controls, true);
    EXPECT_FALSE(w.cmbGeoidmodell.Enabled());
    EXPECT_FALSE(w.chkUndulationMinus.Enabled());
    EXPECT_FALSE(w.ComboTrafoPara.Enabled());
    EXPECT_EQ(w.AuswahlTrafoRichtung.SelectedIndex(), 0);
    EXPECT_EQ(w.richtungEvents, 1);
    // Already forward: selecting it again raises nothing.
    FormVisible(w.controls, true);
    EXPECT_EQ(w.richtungEvents, 1);
}

TEST(FormVisible, VariableZoneOnlyWhileTheTargetZoneIsAutomatic) {
    const struct {
        const char* zielZone;
        bool sEnabled;
        bool expected;
    } cases[] = {
        {"automatisch", true, true},   {"09/32", true, false},  // a chosen zone
        {"03/15", true, false},        {"0", true, true},      {"-3", true, true}, {"", true, true},
        {"automatisch", false, false},
    };
    for (const auto& c : cases) {
        MainWindowControls w;
        w.zielZone.SetText(QString::fromUtf8(c.zielZone));
        FormVisible(w.controls, c.sEnabled);
        EXPECT_EQ(w.chkZoneIndividuell.Enabled(), c.expected) << c.zielZone;
    }
}

TEST(FormVisible, AFailingStepIsSkipped) {
    MainWindowControls w;
    w.AuswahlTrafoTyp.Select(0);
    w.AuswahlTrafoRichtung.onChange = [](int, bool) { throw Error::TypeMismatch(); };
    w.zielZone.SetText(QStringLiteral("1e999"));  // too large to read: this step fails too
    w.chkZoneIndividuell.SetEnabled(false);
    EXPECT_NO_THROW(FormVisible(w.controls, true));
    EXPECT_FALSE(w.cmbStartsys.Enabled());
    EXPECT_FALSE(w.cmbStartZone.Enabled());
    EXPECT_TRUE(w.zielZone.Enabled());
    EXPECT_TRUE(w.chkZoneIndividuell.Enabled());  // as the frame step left it
}

TEST(BusyState, BracketsAnOperation) {
    UnloadFormStatus();
    ScriptedServices services;
    ServicesScope scope(services);
    MainWindowControls w;
    ParameterControlsScope registered(w.controls);

    StatusAnzeigen();
    EXPECT_TRUE(services.waitCursor);
    ASSERT_NE(LoadedFormStatus(), nullptr);
    EXPECT_FALSE(LoadedFormStatus()->Visible());  // shown by the first drawn percentage
    EXPECT_EQ(LoadedFormStatus()->Label2.Caption(), QStringLiteral("Daten werden eingelesen"));
    EXPECT_FALSE(w.zielZone.Enabled());
    EXPECT_FALSE(w.cmbGeoidmodell.Enabled());
    EXPECT_EQ(services.doEventsCount, 1);

    // Loading it again changes nothing.
    LoadedFormStatus()->Label2.SetCaption(QStringLiteral("x"));
    EXPECT_EQ(LoadFormStatus().Label2.Caption(), QStringLiteral("x"));

    StatusSchliessen();
    EXPECT_FALSE(services.waitCursor);
    EXPECT_EQ(LoadedFormStatus(), nullptr);
    EXPECT_TRUE(w.zielZone.Enabled());
    EXPECT_TRUE(w.cmbGeoidmodell.Enabled());
    EXPECT_EQ(services.doEventsCount, 2);
    EXPECT_EQ(services.waitCursorHistory, (std::vector<bool>{true, false}));
    StatusSchliessen();  // harmless when nothing is loaded
}

TEST(BusyState, WithoutARegisteredWindowOnlyTheProgressParts) {
    UnloadFormStatus();
    ScriptedServices services;
    ServicesScope scope(services);
    StatusAnzeigen();
    EXPECT_NE(LoadedFormStatus(), nullptr);
    EXPECT_EQ(LoadedFormStatus()->Window(), nullptr);  // no application object: no window
    StatusSchliessen();
    EXPECT_EQ(LoadedFormStatus(), nullptr);
}

TEST(FormStatusWindow, DrawsTheBarOffscreen) {
    int argc = 1;
    char name[] = "busy_test";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    ScriptedServices services;
    ServicesScope scope(services);
    UnloadFormStatus();
    FortschrittProzent = 0;

    StatusAnzeigen();
    QWidget* window = LoadedFormStatus()->Window();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Status"));

    ZeigeFortschritt(50, 0, 100, true, kZeilen);
    EXPECT_TRUE(window->isVisible());
    const auto labels = window->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 2);
    EXPECT_EQ(labels[0]->text(), QStringLiteral("50% von 100 Zeilen eingelesen..."));
    EXPECT_TRUE(labels[0]->font().bold());
    EXPECT_EQ(labels[1]->text(), QStringLiteral("Bitte haben Sie einen Augenblick Geduld..."));

    // The bar: green over the left half, white beyond.
    QWidget* bar = nullptr;
    for (QWidget* child : window->findChildren<QWidget*>()) {
        if (!qobject_cast<QLabel*>(child)) bar = child;
    }
    ASSERT_NE(bar, nullptr);
    const QImage image = bar->grab().toImage();
    const int y = image.height() / 2;
    EXPECT_EQ(image.pixelColor(2, y), QColor(6, 176, 37));
    EXPECT_EQ(image.pixelColor(image.width() / 2 - 2, y), QColor(6, 176, 37));
    EXPECT_EQ(image.pixelColor(image.width() / 2 + 2, y), QColor(255, 255, 255));

    StatusSchliessen();
    EXPECT_EQ(LoadedFormStatus(), nullptr);
}

}  // namespace
}  // namespace vermalto
