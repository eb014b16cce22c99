/*
 * Tests the busy-state helpers. ZeigeFortschritt turns a value between a minimum and a maximum
 * into a rounded percentage and redraws the status form's bar and caption only when a new
 * percentage is reached. StatusAnzeigen and StatusSchliessen bracket an operation with the wait
 * cursor, the status form and the main window's controls, and FormVisible enables or disables
 * those controls. ScriptedServices, installed through ServicesScope, records event-loop turns and
 * wait-cursor changes so the tests can count them. The percentage left in
 * ProgressDisplay::FortschrittProzent carries over from one operation to the next, and several
 * tests pin that.
 */
#include "foundation/busy.h"

#include "base/errors.h"
#include "base/services.h"
#include "platform/ui/controls.h"

#include <gtest/gtest.h>

namespace vermalto {
namespace {

// The text that follows "<percent>% von <maximum>" in the caption, as the expected captions below
// show.
const QString kZeilen = QStringLiteral(" Zeilen eingelesen...");

class ProgressTest : public ::testing::Test {
  protected:
    // Valid only once the status form is loaded, so tests call it after ZeigeFortschritt has drawn
    // or after StatusAnzeigen.
    FormStatus& Form() { return *progress_.LoadedFormStatus(); }

    ScriptedServices services_;
    // Declared after services_, so the scope is built from an initialised object and ends before
    // it does.
    ServicesScope scope_{services_};
    MainWindowControls controls_;
    ProgressDisplay progress_;
};

TEST_F(ProgressTest, ZeroPercentDrawsNothing) {
    // 0 of 100 is 0 %, so nothing is drawn, no form is loaded and the event loop is not turned.
    ZeigeFortschritt(progress_, 0, 0, 100, true, kZeilen);
    for (int i = 0; i < 5; ++i)
        ZeigeFortschritt(progress_, 1, 0, 250, true, kZeilen);  // 0.4 + 0.5 has the whole part 0
    EXPECT_EQ(progress_.LoadedFormStatus(), nullptr);
    EXPECT_EQ(services_.doEventsCount, 0);
    EXPECT_EQ(progress_.FortschrittProzent, 0);
}

TEST_F(ProgressTest, FirstPercentShowsWindowBarAndText) {
    // 1 of 200 is 0.5 %, which rounds up to 1. This first drawn percentage loads, shows and raises
    // the form once and turns the event loop once.
    ZeigeFortschritt(progress_, 1, 0, 200, true, kZeilen);
    ASSERT_NE(progress_.LoadedFormStatus(), nullptr);
    EXPECT_TRUE(Form().Visible());
    EXPECT_EQ(Form().FrontCount(), 1);
    EXPECT_TRUE(Form().picProgress.AutoRedraw());
    // The bar's width is the form's width times the percentage over 100.
    EXPECT_EQ(Form().picProgress.BarWidth(), Form().picProgress.Width() / 100);
    EXPECT_EQ(Form().Label2.Caption(), QStringLiteral("1% von 200 Zeilen eingelesen..."));
    EXPECT_EQ(progress_.FortschrittProzent, 1);
    EXPECT_EQ(services_.doEventsCount, 1);

    // The same percentage again: no drawing and no turn for the window system.
    ZeigeFortschritt(progress_, 2, 0, 200, true, kZeilen);
    EXPECT_EQ(Form().picProgress.BarCount(), 1);
    EXPECT_EQ(services_.doEventsCount, 1);

    // 150 of 600 is 25 %, so the bar covers a quarter of the width.
    ZeigeFortschritt(progress_, 150, 0, 600, true, kZeilen);
    EXPECT_EQ(Form().Label2.Caption(), QStringLiteral("25% von 600 Zeilen eingelesen..."));
    EXPECT_EQ(Form().picProgress.BarWidth(), Form().picProgress.Width() / 4);
}

TEST_F(ProgressTest, MaximumZeroShowsWindowWithoutBar) {
    // With a maximum of 0 no percentage exists: the form is shown with its default caption, but no
    // bar is drawn and the event loop is not turned.
    ZeigeFortschritt(progress_, 0, 0, 0, true, kZeilen);
    ASSERT_NE(progress_.LoadedFormStatus(), nullptr);
    EXPECT_TRUE(Form().Visible());
    EXPECT_EQ(Form().picProgress.BarCount(), 0);
    EXPECT_EQ(Form().Label2.Caption(), QStringLiteral("Daten werden eingelesen"));
    EXPECT_EQ(progress_.FortschrittProzent, 0);
    EXPECT_EQ(services_.doEventsCount, 0);
}

TEST_F(ProgressTest, HundredPercentResetsAndValuesAreClamped) {
    // 999 is clamped to the maximum of 200, which gives 100 %. Reaching 100 % puts the stored
    // percentage back to 0.
    ZeigeFortschritt(progress_, 999, 0, 200, true, kZeilen);
    EXPECT_EQ(Form().picProgress.BarWidth(), Form().picProgress.Width());
    EXPECT_EQ(Form().Label2.Caption(), QStringLiteral("100% von 200 Zeilen eingelesen..."));
    EXPECT_EQ(progress_.FortschrittProzent, 0);
    // A value below the minimum counts as the minimum.
    ZeigeFortschritt(progress_, -5, 10, 20, true, kZeilen);
    // -5 becomes 10, and 10 of 20 is 50 %: the minimum only clamps the value and is not subtracted
    // from it.
    EXPECT_EQ(progress_.FortschrittProzent, 50);
}

TEST_F(ProgressTest, EmptyTextDrawsBarButKeepsLabel) {
    // An empty text still draws the bar and stores the percentage, but it leaves the caption as it
    // was loaded.
    ZeigeFortschritt(progress_, 10, 0, 100, true, QString());
    EXPECT_EQ(Form().picProgress.BarCount(), 1);
    EXPECT_EQ(Form().Label2.Caption(), QStringLiteral("Daten werden eingelesen"));
    EXPECT_EQ(progress_.FortschrittProzent, 10);
}

TEST_F(ProgressTest, StoppedOperationLeavesItsPercentageForTheNext) {
    StatusAnzeigen(controls_, progress_);
    for (int i = 1; i <= 57; ++i)
        ZeigeFortschritt(progress_, i, 0, 100, true, kZeilen);
    // Closing keeps the 57 % reached, for the next operation.
    StatusSchliessen(controls_, progress_);
    EXPECT_EQ(progress_.FortschrittProzent, 57);

    StatusAnzeigen(controls_, progress_);
    // Values up to the 57 % left behind draw nothing and keep the form hidden; only 58 draws
    // again.
    for (int i = 1; i <= 57; ++i)
        ZeigeFortschritt(progress_, i, 0, 100, true, kZeilen);
    EXPECT_EQ(Form().picProgress.BarCount(), 0);
    EXPECT_FALSE(Form().Visible());
    ZeigeFortschritt(progress_, 58, 0, 100, true, kZeilen);
    EXPECT_EQ(Form().picProgress.BarCount(), 1);
    StatusSchliessen(controls_, progress_);
}

TEST_F(ProgressTest, AtMostOneHundredDrawsForAnyRecordCount) {
    const int records = 200000;
    for (int i = 1; i <= records; ++i) {
        ZeigeFortschritt(progress_, i, 0, records, true, kZeilen);
        // 199500 of 200000 is 99.75 %, which rounds to 100, yet the caption still reads 99 % until
        // the last record.
        if (i == records - 500) {
            EXPECT_EQ(Form().Label2.Caption(), QStringLiteral("99% von 200000 Zeilen eingelesen..."));
        }
    }
    // 200000 calls give exactly 100 draws and 100 event-loop turns, and after 100 % the stored
    // percentage is back at 0.
    EXPECT_EQ(Form().picProgress.BarCount(), 100);
    EXPECT_EQ(services_.doEventsCount, 100);
    EXPECT_EQ(Form().Label2.Caption(), QStringLiteral("100% von 200000 Zeilen eingelesen..."));
    EXPECT_EQ(progress_.FortschrittProzent, 0);
}

// A Varnel import counts its header line but never reads it: its last value is one short of the maximum.
// When that value rounds to 100 %, the operation leaves no percentage behind, and the next one shows its
// progress window from its first percent on.
TEST_F(ProgressTest, AnOperationEndingOneShortOfItsMaximumLeavesThePercentageAtZero) {
    StatusAnzeigen(controls_, progress_);
    for (int i = 1; i <= 599; ++i)
        ZeigeFortschritt(progress_, i, 0, 600, true, kZeilen);
    // 599 of 600 is 99.83 %, which rounds to 100. The caption and the 99 drawn bars still stop at
    // 99 %, and closing leaves 0 stored.
    EXPECT_EQ(Form().Label2.Caption(), QStringLiteral("99% von 600 Zeilen eingelesen..."));
    EXPECT_EQ(Form().picProgress.BarCount(), 99);
    StatusSchliessen(controls_, progress_);
    EXPECT_EQ(progress_.FortschrittProzent, 0);

    StatusAnzeigen(controls_, progress_);
    EXPECT_FALSE(Form().Visible());
    // Because 0 was left behind, the next operation's first percent shows its form at once.
    ZeigeFortschritt(progress_, 1, 0, 200, true, kZeilen);
    EXPECT_TRUE(Form().Visible());
    EXPECT_EQ(Form().picProgress.BarCount(), 1);
    EXPECT_EQ(Form().Label2.Caption(), QStringLiteral("1% von 200 Zeilen eingelesen..."));
    StatusSchliessen(controls_, progress_);

    // The same with a first value that rounds to 100 % at once: it still shows the window.
    StatusAnzeigen(controls_, progress_);
    // 199 of 200 is 99.5 %, which rounds to 100: the form is shown with a 99 % caption, and the
    // stored percentage is already 0 before closing.
    ZeigeFortschritt(progress_, 199, 0, 200, true, kZeilen);
    EXPECT_TRUE(Form().Visible());
    EXPECT_EQ(Form().Label2.Caption(), QStringLiteral("99% von 200 Zeilen eingelesen..."));
    EXPECT_EQ(progress_.FortschrittProzent, 0);
    StatusSchliessen(controls_, progress_);
}

// The main window's controls with a transformation type and the reverse direction chosen.
struct TestWindow : MainWindowControls {
    int richtungEvents = 0;

    TestWindow() {
        AuswahlTrafoTyp.Select(1);
        AuswahlTrafoRichtung.Select(1);
        zielZone.AddItem(QStringLiteral("automatisch"));
        zielZone.AddItem(QStringLiteral("09/32"));
        zielZone.SetText(QStringLiteral("automatisch"));
        // Counts only calls with selected set to true, so each change of the chosen direction adds
        // exactly one.
        AuswahlTrafoRichtung.onChange = [this](int, bool selected) {
            if (selected) ++richtungEvents;
        };
    }
};

TEST(FormVisible, DisableThenEnableWithATransformationType) {
    TestWindow w;
    // Disabling covers the start and target systems, the geoid model and the parameter and mapping
    // frames listed below.
    FormVisible(w, false);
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
    // EffectivelyEnabled also takes the containing frames into account, so the combo cannot be
    // used although its own flag is set.
    EXPECT_FALSE(w.ComboTrafoPara.EffectivelyEnabled());

    FormVisible(w, true);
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
    // With type 1 the reverse direction stays chosen, and no change event is raised.
    EXPECT_EQ(w.AuswahlTrafoRichtung.SelectedIndex(), 1);
    EXPECT_EQ(w.richtungEvents, 0);
}

TEST(FormVisible, TypeOhneKeepsGeoidAndParameterListDisabledAndSelectsForward) {
    TestWindow w;
    w.AuswahlTrafoTyp.Select(0);
    FormVisible(w, true);
    // With type 0 the geoid model, the undulation sign and the parameter list stay disabled even
    // when enabling, and the direction is forced to index 0 with one change event.
    EXPECT_FALSE(w.cmbGeoidmodell.Enabled());
    EXPECT_FALSE(w.chkUndulationMinus.Enabled());
    EXPECT_FALSE(w.ComboTrafoPara.Enabled());
    EXPECT_EQ(w.AuswahlTrafoRichtung.SelectedIndex(), 0);
    EXPECT_EQ(w.richtungEvents, 1);
    // Already forward: selecting it again raises nothing.
    FormVisible(w, true);
    EXPECT_EQ(w.richtungEvents, 1);
}

TEST(FormVisible, VariableZoneOnlyWhileTheTargetZoneIsAutomatic) {
    // When enabling, "automatisch", "", "0" and "-3" leave the check box enabled, while texts
    // starting with a zone such as "09/32" or "03/15" disable it. When disabling, it is off
    // whatever the text.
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
        // Each case builds a fresh window, so the cases cannot affect each other.
        TestWindow w;
        w.zielZone.SetText(QString::fromUtf8(c.zielZone));
        FormVisible(w, c.sEnabled);
        EXPECT_EQ(w.chkZoneIndividuell.Enabled(), c.expected) << c.zielZone;
    }
}

TEST(FormVisible, AFailingStepIsSkipped) {
    TestWindow w;
    w.AuswahlTrafoTyp.Select(0);
    // The direction change throws and the zone text cannot be read, so both steps fail;
    // FormVisible still returns, and the other steps still take effect.
    w.AuswahlTrafoRichtung.onChange = [](int, bool) { throw Error::TypeMismatch(); };
    w.zielZone.SetText(QStringLiteral("1e999"));  // too large to read: this step fails too
    w.chkZoneIndividuell.SetEnabled(false);
    EXPECT_NO_THROW(FormVisible(w, true));
    EXPECT_FALSE(w.cmbStartsys.Enabled());
    EXPECT_FALSE(w.cmbStartZone.Enabled());
    EXPECT_TRUE(w.zielZone.Enabled());
    EXPECT_TRUE(w.chkZoneIndividuell.Enabled());  // as the frame step left it
}

TEST(BusyState, BracketsAnOperation) {
    ScriptedServices services;
    ServicesScope scope(services);
    TestWindow w;
    ProgressDisplay progress;

    // Starting an operation loads the form hidden with its default caption, sets the wait cursor,
    // disables the main controls and turns the event loop once.
    StatusAnzeigen(w, progress);
    EXPECT_TRUE(services.waitCursor);
    ASSERT_NE(progress.LoadedFormStatus(), nullptr);
    EXPECT_FALSE(progress.LoadedFormStatus()->Visible());  // shown by the first drawn percentage
    EXPECT_EQ(progress.LoadedFormStatus()->Label2.Caption(), QStringLiteral("Daten werden eingelesen"));
    EXPECT_FALSE(w.zielZone.Enabled());
    EXPECT_FALSE(w.cmbGeoidmodell.Enabled());
    EXPECT_EQ(services.doEventsCount, 1);

    // Loading it again changes nothing.
    progress.LoadedFormStatus()->Label2.SetCaption(QStringLiteral("x"));
    // LoadFormStatus returns the form already loaded rather than a new one, so the changed caption
    // survives.
    EXPECT_EQ(progress.LoadFormStatus().Label2.Caption(), QStringLiteral("x"));

    // Closing undoes each step, unloads the form and turns the event loop a second time; the
    // cursor history records exactly one on and one off.
    StatusSchliessen(w, progress);
    EXPECT_FALSE(services.waitCursor);
    EXPECT_EQ(progress.LoadedFormStatus(), nullptr);
    EXPECT_TRUE(w.zielZone.Enabled());
    EXPECT_TRUE(w.cmbGeoidmodell.Enabled());
    EXPECT_EQ(services.doEventsCount, 2);
    EXPECT_EQ(services.waitCursorHistory, (std::vector<bool>{true, false}));
    StatusSchliessen(w, progress);  // harmless when nothing is loaded
}

}  // namespace
}  // namespace vermalto
