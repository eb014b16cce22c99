/*
 * Unit tests for the control models on their own, without widgets: twip and pixel conversion,
 * colour values and the event rules of each kind of control. Each test builds a control, hooks a
 * lambda into its handler member that counts or records calls, drives the control through its
 * setters and then checks both its state and the recorded events. Most handlers run only when a
 * value really changes, so repeating a setter with the current value raises nothing. The popup
 * test takes its choices from scripted services installed by a ServicesScope. Only the event-loop
 * timer test needs the application object from TestApp.
 */
#include "platform/ui/controls.h"
#include "tests/support/testapp.h"

#include <QColor>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace vermalto {
namespace {

TEST(Twips, FifteenPerPixel) {
    // Twips map to pixels at 15 per pixel, rounded to the nearest: 7 twips is 0.47 px and gives 0,
    // 8 is 0.53 px and gives 1, 15135 / 15 is exactly 1009, and the sign carries through for -15.
    constexpr std::pair<int, int> cases[] = {{0, 0}, {15, 1},       {600, 40}, {7, 0},
                                             {8, 1}, {15135, 1009}, {-15, -1}};
    for (const auto& [twips, pixels] : cases)
        EXPECT_EQ(TwipsToPixels(twips), pixels) << twips;
    // The reverse direction multiplies: 40 pixels give 600 twips.
    EXPECT_EQ(PixelsToTwips(40), 600);
}

TEST(Colors, ProgramValuesAreBgr) {
    // Program colour values keep red in the lowest byte: 0xC0C0FF splits into red 0xFF, green 0xC0
    // and blue 0xC0.
    EXPECT_EQ(ToQColor(0xC0C0FF), QColor(0xFF, 0xC0, 0xC0));
    EXPECT_EQ(ToQColor(0xFF), QColor(255, 0, 0));
    // Read from the low byte upward, 0x25B006 gives red 0x06 = 6, green 0xB0 = 176 and blue 0x25 =
    // 37.
    EXPECT_EQ(ToQColor(0x25B006), QColor(6, 176, 37));
    // The button-face constant must still convert to a valid QColor.
    EXPECT_TRUE(ToQColor(kColorButtonFace).isValid());
}

TEST(CheckBox, HandlerRunsOnceOnEachChangeOnly) {
    CheckBox check("chkUndulationMinus");
    int clicks = 0;
    check.onClick = [&] { ++clicks; };
    // The box starts at 0, so setting 0 is no change and raises nothing.
    check.SetValue(0);
    EXPECT_EQ(clicks, 0);
    check.SetValue(1);
    // The second SetValue(1) repeats the current value, so the count stays at 1.
    check.SetValue(1);
    EXPECT_EQ(clicks, 1);
    check.SetValue(0);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(check.Value(), 0);
}

TEST(ComboBox, ItemsAndTextRaiseNothingIndexRaisesOnChange) {
    ComboBox list("ComboTrafoPara");
    int clicks = 0;
    list.onClick = [&] { ++clicks; };

    list.AddItem("DHDN90 BeTA2007");  // the first item selects nothing
    list.AddItem("Quendra-SN");
    // Adding items never selects one, so the index stays -1 even with two entries.
    EXPECT_EQ(list.ListIndex(), -1);
    EXPECT_EQ(list.ListCount(), 2);
    EXPECT_EQ(list.List(1), "Quendra-SN");
    // An index past the end reads as an empty string.
    EXPECT_EQ(list.List(5), "");

    // Text that matches no item is kept as free text and raises no click.
    list.SetText("ohne");
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(list.Text(), "ohne");

    list.SetListIndex(1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(list.Text(), "Quendra-SN");
    // Choosing the index that is already selected raises nothing.
    list.SetListIndex(1);
    EXPECT_EQ(clicks, 1);

    // Setting the text drops the selection silently; choosing the same entry again then raises.
    list.SetText("ohne");
    EXPECT_EQ(list.ListIndex(), -1);
    EXPECT_EQ(clicks, 1);
    list.SetListIndex(1);
    EXPECT_EQ(clicks, 2);

    // An item inserted before the selection keeps the same entry selected.
    list.AddItem("Erster", 0);
    // Inserting at position 0 shifts the selected entry from index 1 to 2, and the text still
    // names it.
    EXPECT_EQ(list.ListIndex(), 2);
    EXPECT_EQ(list.Text(), "Quendra-SN");

    // Clear drops the items, the selection and the text without raising onClick.
    list.Clear();
    EXPECT_EQ(list.ListIndex(), -1);
    EXPECT_EQ(list.Text(), "");
    EXPECT_EQ(clicks, 2);

    // After one ShowDropDown call, DropDownCount reports 1.
    list.ShowDropDown();
    EXPECT_EQ(list.DropDownCount(), 1);
}

TEST(ComboBox, HandlerMaySetTheListAgain) {
    ComboBox zones("zielZone");
    for (const char* zone : {"automatisch", "03/31", "09/32"})
        zones.AddItem(zone);
    std::vector<int> seen;
    zones.onClick = [&] {
        seen.push_back(zones.ListIndex());
        if (zones.ListIndex() == 2) zones.SetListIndex(0);  // nested change runs its own handler at once
    };
    // Selecting 2 runs the handler, which pushes 2 and then selects 0 from inside it; that inner
    // change records 0 before the outer call returns, so the text ends on the first item.
    zones.SetListIndex(2);
    EXPECT_EQ(seen, (std::vector<int>{2, 0}));
    EXPECT_EQ(zones.Text(), "automatisch");
}

TEST(OptionArray, SelectingOneDeselectsTheOthersDeselectReportedFirst) {
    OptionArray types("AuswahlTrafoTyp",
                      {"ohne", "7-Parameter ", "NTv2", "nur Höhe", "Höhe DGM200", "DHHN92>2016"});
    std::vector<std::pair<int, bool>> events;
    types.onChange = [&](int index, bool selected) { events.push_back({index, selected}); };

    // Select(0) reports {0,true}; Select(2) then reports the old option's {0,false} before its own
    // {2,true}.
    types.Select(0);
    types.Select(2);
    EXPECT_EQ(types.SelectedIndex(), 2);
    EXPECT_FALSE(types.Value(0));
    EXPECT_EQ(events, (std::vector<std::pair<int, bool>>{{0, true}, {0, false}, {2, true}}));

    events.clear();
    types.Select(2);  // already selected: nothing
    EXPECT_TRUE(events.empty());
    // Each member is named after the array with its index in brackets, and captions keep their
    // trailing spaces as given.
    EXPECT_EQ(types[1].Name(), "AuswahlTrafoTyp(1)");
    EXPECT_EQ(types[1].Caption(), "7-Parameter ");
}

TEST(OptionGroup, SeparateOptionsAndReentrantHandlers) {
    // BtZoneZiel's handler selects BtZoneStart again when there is no target system.
    OptionButton start("BtZoneStart"), target("BtZoneZiel");
    OptionGroup group;
    group.Add(start);
    group.Add(target);
    int startSelected = 0;
    start.onChange = [&](bool selected) {
        if (selected) ++startSelected;
    };
    target.onChange = [&](bool selected) {
        if (selected) start.Select();
    };
    // start.Select counts 1; target.Select runs target's handler, which selects start again, so
    // target is deselected and the count reaches 2.
    start.Select();
    target.Select();
    EXPECT_TRUE(start.Value());
    EXPECT_FALSE(target.Value());
    EXPECT_EQ(startSelected, 2);
    EXPECT_EQ(group.Selected(), &start);
}

TEST(Frame, DisablesItsDirectChildrenOnly) {
    Frame paraTrafo("frameParaTrafo");
    Frame geoid("frameGeoidModell", &paraTrafo);
    ComboBox models("cmbGeoidmodell", &geoid);
    CheckBox minus("chkUndulationMinus", &geoid);
    CommandButton start("cmdTrafoStart", &paraTrafo);

    // Only the flags of the direct children, geoid and start, change; models and minus sit one
    // level deeper.
    paraTrafo.EnableDirectChildren(false);
    EXPECT_TRUE(paraTrafo.Enabled());  // the frame keeps its own state
    EXPECT_FALSE(geoid.Enabled());     // a frame inside is switched as a whole
    EXPECT_FALSE(start.Enabled());
    // The grandchild's own flag stays set, but it reads as effectively disabled through its
    // disabled frame.
    EXPECT_TRUE(models.Enabled());  // its own flag is untouched
    EXPECT_FALSE(models.EffectivelyEnabled());

    // Order matters: geoid first clears its own children's flags, then paraTrafo turns geoid back
    // on, and the grandchild flags stay off.
    geoid.EnableDirectChildren(false);
    paraTrafo.EnableDirectChildren(true);
    EXPECT_TRUE(geoid.Enabled());
    EXPECT_FALSE(models.Enabled());
    EXPECT_FALSE(minus.EffectivelyEnabled());

    // A disabled frame as a whole leaves its children's own flags alone.
    geoid.EnableDirectChildren(true);
    // Disabling the frame itself changes no child flag; it only makes them effectively disabled.
    paraTrafo.SetEnabled(false);
    EXPECT_TRUE(models.Enabled());
    EXPECT_FALSE(models.EffectivelyEnabled());
    // Only geoid and start count as children of paraTrafo.
    EXPECT_EQ(paraTrafo.Children().size(), 2u);
}

// Destroying a child takes it out of its frame's list, and destroying the frame sets the remaining
// child's Container to nullptr, so neither side keeps a pointer to the other.
TEST(Frame, ChildrenAndFramesMayGoInAnyOrder) {
    auto frame = std::make_unique<Frame>("frameZone");
    auto button = std::make_unique<CommandButton>("cmdZoneAendern", frame.get());
    button.reset();
    EXPECT_TRUE(frame->Children().empty());
    auto check = std::make_unique<CheckBox>("chkZoneIndividuell", frame.get());
    frame.reset();
    EXPECT_EQ(check->Container(), nullptr);
}

TEST(TextBox, TextAndBackColour) {
    TextBox box("txtTrafoParaStart");
    int changes = 0;
    box.onChange = [&] { ++changes; };
    // The second SetText with the same text raises no change.
    box.SetText("ohne");
    box.SetText("ohne");
    EXPECT_EQ(changes, 1);
    box.SetBackColor(kColorLightRed);
    // kColorLightRed reads back as the program value 0xC0C0FF, with red in the low byte.
    EXPECT_EQ(box.BackColor(), 0xC0C0FFu);
    box.SetBackColor(kColorButtonFace);
    // The stored value is kept exactly as given.
    EXPECT_EQ(box.BackColor(), 0x8000000Fu);
}

TEST(TabStrip, ChangeEventOnChangeOnly) {
    TabStrip tabs("sevTabStrip1");
    for (const char* caption :
         {"Koordinaten", "Koordinatensysteme", "7-Parameter", "NTv2 Gitterdatei", "Geoid"}) {
        tabs.AddTab(caption);
    }
    int changes = 0;
    tabs.onTabChange = [&] { ++changes; };
    // Tabs are numbered from 1, and the first tab added starts selected.
    EXPECT_EQ(tabs.SelectedTab(), 1);
    tabs.SelectTab(1);
    EXPECT_EQ(changes, 0);
    tabs.SelectTab(4);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(tabs.TabCaption(4), "NTv2 Gitterdatei");
    // An index beyond the five tabs is ignored, leaving tab 4 selected.
    tabs.SelectTab(9);
    EXPECT_EQ(tabs.SelectedTab(), 4);
}

TEST(Toolbar, KeyedButtonsTogglesAndDropDowns) {
    Toolbar bar("Coolbar2");
    bar.AddButton("btnDbÖffnen", "Datei importieren", Toolbar::Kind::Button, 120);
    bar.AddButton("btnGoogleMap", "Karte", Toolbar::Kind::Toggle, 60);
    bar.AddButton("btnNTv2", "NTv2", Toolbar::Kind::DropDown, 70);
    bar.AddMenuItem("btnNTv2", "btnNTv2erzeugen", "NTv2 Trafo erstellen");
    bar.AddButton("btnPlaceholder", "", Toolbar::Kind::Placeholder, 200);
    bar.AddButton("btnDBEnde", "Ende", Toolbar::Kind::Button, 50);

    // Buttons sit side by side in the order they were added, each starting where the previous one
    // ends: 120 + 60 + 70 = 250 for the placeholder and 250 + 200 = 450 for the last button.
    EXPECT_EQ(bar.ButtonLeft("btnDbÖffnen"), 0);
    EXPECT_EQ(bar.ButtonLeft("btnPlaceholder"), 250);
    EXPECT_EQ(bar.ButtonLeft("btnDBEnde"), 450);
    bar.SetButtonWidth("btnPlaceholder", 10);
    // Shrinking the placeholder to 10 moves the next button to 250 + 10 = 260.
    EXPECT_EQ(bar.ButtonLeft("btnDBEnde"), 260);

    std::vector<QString> clicks;
    std::vector<QString> items;
    bar.onButtonClick = [&](const QString& key) { clicks.push_back(key); };
    bar.onMenuClick = [&](const QString& button, const QString& item) {
        items.push_back(button + "/" + item);
    };

    bar.ClickButton("btnGoogleMap");
    EXPECT_TRUE(bar.ButtonPressed("btnGoogleMap"));  // pressed before the handler runs
    bar.SetButtonPressed("btnGoogleMap", false);     // from code: no event
    bar.ClickButton("btnDbÖffnen");
    bar.ClickButton("btnDbOeffnen");  // keys compare exactly
    bar.SetButtonEnabled("btnDBEnde", false);
    bar.ClickButton("btnDBEnde");
    bar.ClickMenuItem("btnNTv2", "btnNTv2erzeugen");
    bar.SetItemEnabled("btnNTv2", "btnNTv2erzeugen", false);
    bar.ClickMenuItem("btnNTv2", "btnNTv2erzeugen");

    // Only the two existing, enabled keys raised a click; the key that matches no button and the
    // disabled button left no trace.
    EXPECT_EQ(clicks, (std::vector<QString>{"btnGoogleMap", "btnDbÖffnen"}));
    // The menu item raised once; after it was disabled, the second click was dropped.
    EXPECT_EQ(items, (std::vector<QString>{"btnNTv2/btnNTv2erzeugen"}));
    EXPECT_FALSE(bar.ButtonEnabled("btnDBEnde"));
    EXPECT_EQ(bar.Find("fehlt"), nullptr);
}

TEST(StatusBar, TenPanelsByKey) {
    StatusBar bar("xpStatusBar1");
    // A new bar has ten panels keyed "1" to "10"; other keys such as "11" or "x" are ignored.
    EXPECT_EQ(bar.PanelCount(), 10);
    bar.SetPanelText("1", "Status  ");
    // A panel can be reached by number as well as by its key string.
    bar.SetPanelText(10, "Speichern Spalten: Punkt,Code  ");
    bar.SetPanelText("11", "nie");
    bar.SetPanelText("x", "nie");
    EXPECT_EQ(bar.PanelText("1"), "Status  ");
    EXPECT_EQ(bar.PanelText("10"), "Speichern Spalten: Punkt,Code  ");
    EXPECT_EQ(bar.PanelText(11), "");
}

TEST(PopupMenu, ChoiceComesFromTheServices) {
    ScriptedServices services;
    // The scope installs the scripted services for this test, so each Popup takes its choice from
    // their queue.
    ServicesScope scope(services);
    PopupMenu menu("MenuPopUp", {"Zeile bearbeiten", "Zeile löschen", "Zeile hinzufügen", "Datei hinzufügen",
                                 "Daten speichern", "Link aufrufen"});
    std::vector<int> chosen;
    menu.onItemClick = [&](int index) { chosen.push_back(index); };

    services.QueuePopupChoice(1);
    menu.Popup();
    menu.Popup();  // nothing queued: the menu is closed without a choice
    menu.SetItemEnabled(5, false);
    services.QueuePopupChoice(5);
    // Choice 5 is queued, but that item is disabled, so no onItemClick runs.
    menu.Popup();

    EXPECT_EQ(chosen, (std::vector<int>{1}));
    // Each Popup records the items it offered, with captions and enabled flags, even when nothing
    // was chosen.
    ASSERT_EQ(services.popups.size(), 3u);
    EXPECT_EQ(services.popups[0][2].caption, "Zeile hinzufügen");
    EXPECT_FALSE(services.popups[2][5].enabled);
}

TEST(Timer, OneShotTickSwitchesItselfOff) {
    Timer timer("TimerAllg", 500);
    int ticks = 0;
    timer.onTick = [&] {
        ++ticks;
        EXPECT_FALSE(timer.Enabled());  // off before the handler runs
    };
    timer.Fire();  // disabled: nothing
    EXPECT_EQ(ticks, 0);
    timer.SetEnabled(true);
    // The first Fire ticks and switches the timer off, so the second Fire does nothing.
    timer.Fire();
    timer.Fire();
    EXPECT_EQ(ticks, 1);
}

TEST(Timer, TicksFromTheEventLoop) {
    // A real timer needs the application object and its event loop.
    TestApp();
    Timer timer("Timer1", 20);
    int ticks = 0;
    timer.onTick = [&] { ++ticks; };
    timer.SetEnabled(true);
    QElapsedTimer clock;
    clock.start();
    // Waits in slices of at most 50 ms for the first tick and gives up after five seconds.
    while (ticks == 0 && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    // Processes whatever is still pending; a timer that kept running every 20 ms could tick again
    // here and push the count past 1.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 60);
    EXPECT_EQ(ticks, 1);
}

TEST(ListFindText, OverTheEntriesOfAList) {
    ComboBox combo(QStringLiteral("ComboTrafoPara"));
    for (const char* item : {"NTv2 BY", "Quendra-SN", "SN"})
        combo.AddItem(QString::fromUtf8(item));
    // The result is the index of the matching entry, 1 for the second item.
    EXPECT_EQ(ListFindText(combo, QStringLiteral("Quendra-SN")), 1);
    // On a list without entries the result is 0.
    EXPECT_EQ(ListFindText(ComboBox(QStringLiteral("leer")), QStringLiteral("Quendra-SN")), 0);
}

}  // namespace
}  // namespace vermalto
