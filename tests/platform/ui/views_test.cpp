// The widget views keep the controls' event rules: what code sets shows without raising anything twice,
// what the user does raises the control's handler once.

#include "platform/ui/views.h"
#include "tests/support/testapp.h"

#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace vermalto {
namespace {

// Fixture that gives each test a fresh 800x600 top-level widget; views created with it as parent
// are destroyed along with it.
class Views : public ::testing::Test {
  protected:
    void SetUp() override {
        // No widget can be made before the application object exists.
        TestApp();
        window_ = std::make_unique<QWidget>();
        window_->resize(800, 600);
    }
    // Tests call Show only after building their views, so that mouse and key events reach widgets
    // that are on screen.
    void Show() {
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }
    std::unique_ptr<QWidget> window_;
};

TEST_F(Views, AddViewNamesTheViewAfterItsControlAndItsParentOwnsIt) {
    Frame frame("frameZone");
    OptionButton option("BtZoneStart", &frame);
    option.SetCaption("Start");
    option.Select();
    QPointer<OptionButtonView> shown;
    {
        auto parent = std::make_unique<QWidget>();
        // AddView creates the view as a child of the given widget, names it after its control and
        // shows the control's state at once.
        FrameView* frameView = AddView<FrameView>(frame, *parent);
        shown = AddView<OptionButtonView>(option, *frameView);
        EXPECT_EQ(frameView->parentWidget(), parent.get());
        // findChild searches recursively, so the option view is found through the frame view.
        EXPECT_EQ(parent->findChild<OptionButtonView*>("BtZoneStart"), shown.data());
        EXPECT_EQ(shown->text(), "Start");  // the control's state shows at once
        EXPECT_TRUE(shown->isChecked());
        EXPECT_EQ(option.View(), shown.data());
    }
    // The QPointer turns null when the unique_ptr deletes the parent, and with it the widget tree,
    // at the end of the block.
    EXPECT_TRUE(shown.isNull());               // went with its parent
    EXPECT_EQ(option.View(), nullptr);         // and let go of its control
    option.SetCaption("weiter ohne Ansicht");  // no view left to reach
}

TEST_F(Views, CheckBoxRaisesOncePerUserClickAndNotForCodeShown) {
    CheckBox check("chkUndulationMinus");
    check.SetCaption("Höhe = Höhe - Geoid");
    int clicks = 0;
    check.onClick = [&] { ++clicks; };
    auto* view = new CheckBoxView(check, window_.get());
    Show();

    // A value set from code raises onClick once in the control; updating the view must not add a
    // second call.
    check.SetValue(1);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(view->isChecked());
    EXPECT_EQ(view->text(), "Höhe = Höhe - Geoid");

    // A real mouse click toggles 1 to 0 and raises exactly one more call.
    QTest::mouseClick(view, Qt::LeftButton);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(check.Value(), 0);
    EXPECT_FALSE(view->isChecked());
}

TEST_F(Views, ComboBoxFirstItemSelectsNothingAndUserPickRaises) {
    ComboBox list("cmbGeoidmodell");
    int clicks = 0;
    list.onClick = [&] { ++clicks; };
    auto* view = new ComboBoxView(list, window_.get());
    Show();

    list.AddItem("ohne");  // Qt would select it and signal; the original selects nothing
    list.AddItem("GCG2016");
    EXPECT_EQ(view->count(), 2);
    EXPECT_EQ(view->currentIndex(), -1);
    EXPECT_EQ(list.ListIndex(), -1);

    list.SetText("ohne");
    EXPECT_EQ(view->currentText(), "ohne");
    EXPECT_EQ(clicks, 0);

    emit view->activated(1);  // what a pick of the user sends
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(list.ListIndex(), 1);
    EXPECT_EQ(view->currentIndex(), 1);

    // An index set from code raises onClick too and moves the view to that entry.
    list.SetListIndex(0);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(view->currentIndex(), 0);
    EXPECT_EQ(view->currentText(), "ohne");

    // Clearing the list empties the view without raising.
    list.Clear();
    EXPECT_EQ(view->count(), 0);
    EXPECT_EQ(clicks, 2);
}

TEST_F(Views, OptionButtonsOfOneFrameButDifferentGroupsStayApart) {
    Frame frame("frameAuswahl");
    auto* frameView = new FrameView(frame, window_.get());
    frameView->setGeometry(0, 0, 400, 300);
    // Both arrays share one frame and so one parent widget, where Qt radio buttons exclude each
    // other by default; the views must keep the two arrays apart.
    OptionArray a("A", {"a0", "a1"}, &frame);
    OptionArray b("B", {"b0", "b1"}, &frame);
    int aEvents = 0;
    a.onChange = [&](int, bool) { ++aEvents; };
    OptionButtonView* views[4];
    views[0] = new OptionButtonView(a[0], frameView);
    views[1] = new OptionButtonView(a[1], frameView);
    views[2] = new OptionButtonView(b[0], frameView);
    views[3] = new OptionButtonView(b[1], frameView);
    // Stacked 30 pixels apart, so each button has its own area for the clicks.
    for (int i = 0; i < 4; ++i)
        views[i]->setGeometry(10, 20 + 30 * i, 100, 25);
    Show();

    a.Select(0);
    b.Select(1);
    EXPECT_TRUE(views[0]->isChecked());
    EXPECT_TRUE(views[3]->isChecked());
    // Events from the set-up are discarded, so only the clicks below are counted.
    aEvents = 0;

    // A radio button takes clicks on its indicator and text only.
    const QPoint indicator(6, 12);
    QTest::mouseClick(views[0], Qt::LeftButton, {},
                      indicator);  // the selected option: no event, stays selected
    EXPECT_EQ(aEvents, 0);
    EXPECT_TRUE(views[0]->isChecked());

    QTest::mouseClick(views[1], Qt::LeftButton, {}, indicator);
    EXPECT_EQ(aEvents, 2);  // a0 deselected, a1 selected
    EXPECT_FALSE(views[0]->isChecked());
    EXPECT_TRUE(views[3]->isChecked());  // the other group is untouched
}

TEST_F(Views, DisabledFrameDisablesOnScreenButKeepsOwnFlags) {
    Frame frame("frameGeoidModell");
    CheckBox check("chkUndulationMinus", &frame);
    auto* frameView = new FrameView(frame, window_.get());
    auto* checkView = new CheckBoxView(check, frameView);
    Show();

    // Qt disables the children of a disabled widget, so the check view greys out while the
    // control's own flag stays set.
    frame.SetEnabled(false);
    EXPECT_FALSE(checkView->isEnabled());  // on screen
    EXPECT_TRUE(check.Enabled());          // as the program reads it

    frame.SetEnabled(true);
    // EnableDirectChildren changes the check's own flag, and its view follows; the frame view
    // stays enabled.
    frame.EnableDirectChildren(false);
    EXPECT_FALSE(check.Enabled());
    EXPECT_FALSE(checkView->isEnabled());
    EXPECT_TRUE(frameView->isEnabled());
}

TEST_F(Views, GeometryColourAndTextFollowTheControl) {
    TextBox box("txtTrafoParaZiel");
    // Positions and sizes are given in twips: 1500 and 300 divided by 15 give the 100 and 20
    // pixels checked below.
    box.Move(1500, 300, 1500, 300);
    auto* view = new TextBoxView(box, window_.get());
    int changes = 0;
    box.onChange = [&] { ++changes; };
    Show();
    EXPECT_EQ(view->geometry(), QRect(100, 20, 100, 20));

    box.SetText("ETRS89");
    EXPECT_EQ(view->text(), "ETRS89");
    box.SetBackColor(kColorLightRed);
    // The program value 0xC0C0FF shows as a base colour with red 0xFF.
    EXPECT_EQ(view->palette().color(QPalette::Base), QColor(0xFF, 0xC0, 0xC0));

    // Typing appends to the shown text and writes it back to the control, raising one change on
    // top of the one from SetText, so the count is 2.
    QTest::keyClicks(view, "X");
    EXPECT_EQ(box.Text(), "ETRS89X");
    EXPECT_EQ(changes, 2);
}

TEST_F(Views, TabStripUserChangeRaisesCodeChangeShows) {
    TabStrip tabs("sevTabStrip1");
    for (const char* caption : {"Koordinaten", "Systeme", "7-Parameter"})
        tabs.AddTab(caption);
    int changes = 0;
    tabs.onTabChange = [&] { ++changes; };
    auto* view = new TabStripView(tabs, window_.get());
    Show();
    ASSERT_EQ(view->count(), 3);
    // Pages are numbered from 1 like the tabs; with three tabs there is no page 4.
    ASSERT_NE(view->Page(3), nullptr);
    EXPECT_EQ(view->Page(4), nullptr);

    tabs.SelectTab(3);
    // Tab 3, counted from 1, is index 2 in the Qt widget, which counts from 0; the change from
    // code still raises once.
    EXPECT_EQ(view->currentIndex(), 2);
    EXPECT_EQ(changes, 1);
    view->setCurrentIndex(1);  // as a click on the tab does
    // Qt index 1 maps back to tab 2 and raises a second change.
    EXPECT_EQ(tabs.SelectedTab(), 2);
    EXPECT_EQ(changes, 2);
}

TEST_F(Views, ToolbarButtonsHaveTheirPixelWidthsAndRaiseByKey) {
    Toolbar bar("Coolbar2");
    bar.AddButton("btnDbÖffnen", "Datei importieren", Toolbar::Kind::Button, 110);
    bar.AddButton("btnGoogleMap", "Karte", Toolbar::Kind::Toggle, 60);
    bar.AddButton("btnNTv2", "NTv2", Toolbar::Kind::DropDown, 70);
    bar.AddMenuItem("btnNTv2", "btnNTv2Export", "NTv2 Trafo GSA-Export");
    bar.AddButton("btnPlaceholder", "", Toolbar::Kind::Placeholder, 100);
    auto* view = new ToolbarView(bar, window_.get());
    view->setGeometry(0, 0, 800, 40);
    std::vector<QString> keys;
    bar.onButtonClick = [&](const QString& key) { keys.push_back(key); };
    QString item;
    bar.onMenuClick = [&](const QString&, const QString& itemKey) { item = itemKey; };
    Show();

    EXPECT_EQ(view->ButtonWidget("btnDbÖffnen")->width(), 110);
    // Buttons sit edge to edge, so the second starts 110 pixels after the first.
    EXPECT_EQ(view->ButtonWidget("btnGoogleMap")->x() - view->ButtonWidget("btnDbÖffnen")->x(), 110);
    bar.SetButtonWidth("btnPlaceholder", 30);
    // A width changed in the model resizes the shown widget.
    EXPECT_EQ(view->ButtonWidget("btnPlaceholder")->width(), 30);

    auto* toggle = qobject_cast<QToolButton*>(view->ButtonWidget("btnGoogleMap"));
    // A user click on the toggle presses it in the model and checks the widget.
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(bar.ButtonPressed("btnGoogleMap"));
    EXPECT_TRUE(toggle->isChecked());
    // Releasing it from code unchecks the widget.
    bar.SetButtonPressed("btnGoogleMap", false);
    EXPECT_FALSE(toggle->isChecked());

    bar.SetButtonEnabled("btnDbÖffnen", false);
    EXPECT_FALSE(view->ButtonWidget("btnDbÖffnen")->isEnabled());

    auto* drop = qobject_cast<QToolButton*>(view->ButtonWidget("btnNTv2"));
    ASSERT_NE(drop->menu(), nullptr);
    // Triggering the first action of the drop-down menu raises onMenuClick with the item key and
    // does not raise onButtonClick.
    drop->menu()->actions().at(0)->trigger();
    EXPECT_EQ(item, "btnNTv2Export");
    EXPECT_EQ(keys, (std::vector<QString>{"btnGoogleMap"}));
}

TEST_F(Views, StatusBarShowsPanelTexts) {
    StatusBar bar("xpStatusBar1");
    auto* view = new StatusBarView(bar, window_.get());
    // Texts set before the window is shown must appear once it is shown.
    bar.SetPanelText("1", "Status  ");
    bar.SetPanelText("9", "NTv2 Hin-Transformation");
    Show();
    // Panels are numbered from 1 to 10.
    ASSERT_NE(view->Panel(10), nullptr);
    EXPECT_EQ(view->Panel(1)->text(), "Status  ");
    EXPECT_EQ(view->Panel(9)->text(), "NTv2 Hin-Transformation");
}

TEST_F(Views, ViewAndControlMayEndInEitherOrder) {
    auto check = std::make_unique<CheckBox>("a");
    auto* view = new CheckBoxView(*check, window_.get());
    check.reset();  // the view outlives its control
    view->click();  // and does nothing
    delete view;

    CheckBox other("b");
    // Deleting the view detaches it from its control, so the later SetValue finds no view.
    delete new CheckBoxView(other, window_.get());  // the control outlives its view
    other.SetValue(1);
    EXPECT_EQ(other.View(), nullptr);
}

}  // namespace
}  // namespace vermalto
