#pragma once
// The window's controls as logic objects. They keep the event rules the program is written against and work
// without any widget; a widget view (views.h) can be attached to show one on screen.
//
// Event rules:
// - A handler runs synchronously when code or the user changes a value, at once and only on a change.
// - Setting a list's text raises nothing; adding items (also the first one) raises nothing and selects
// nothing.
// - Enabled() is the control's own flag, never the effective state inside a disabled frame.
// - Frame::EnableDirectChildren switches the own flag of the frame's direct children only.
// Colours are the program's 32-bit values (0xC0C0FF, system colour 0x8000000F); measures are twips (15 per
// pixel) except where a control says pixels (the toolbar).

#include "base/services.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QColor;
class QTimer;

namespace vermalto {

inline constexpr int kTwipsPerPixel = 15;
// Twips to pixels, rounding halves up.
constexpr int TwipsToPixels(int twips) {
    return twips >= 0 ? (twips + kTwipsPerPixel / 2) / kTwipsPerPixel
                      : -((-twips + kTwipsPerPixel / 2) / kTwipsPerPixel);
}
constexpr int PixelsToTwips(int pixels) {
    return pixels * kTwipsPerPixel;
}

// Colour values as the program writes them: 0x00BBGGRR, or 0x800000nn for system colour nn.
inline constexpr std::uint32_t kColorButtonFace = 0x8000000F;
inline constexpr std::uint32_t kColorWindowBackground = 0x80000005;
inline constexpr std::uint32_t kColorWindowText = 0x80000008;
inline constexpr std::uint32_t kColorWhite = 0xFFFFFF;
inline constexpr std::uint32_t kColorLightRed = 0xC0C0FF;
// The Qt colour to draw a program colour with (system colours through the application palette).
QColor ToQColor(std::uint32_t color);

class Frame;
class ControlView;

class Control {
  public:
    explicit Control(QString name, Frame* container = nullptr);
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    const QString& Name() const { return name_; }
    Frame* Container() const { return container_; }

    bool Enabled() const { return enabled_; }
    virtual void SetEnabled(bool enabled);
    // Enabled and inside frames that are all enabled: what the user can operate.
    bool EffectivelyEnabled() const;
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);

    const QString& Caption() const { return caption_; }
    void SetCaption(const QString& caption);
    const QString& ToolTip() const { return toolTip_; }
    void SetToolTip(const QString& toolTip);

    // A free text the program keeps with the control.
    const QString& Tag() const { return tag_; }
    void SetTag(const QString& tag) { tag_ = tag; }

    std::uint32_t BackColor() const { return backColor_; }
    void SetBackColor(std::uint32_t color);

    // Position and size in twips, relative to the container.
    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void Move(int left, int top, int width, int height);
    void SetWidth(int width) { Move(left_, top_, width, height_); }
    void SetHeight(int height) { Move(left_, top_, width_, height); }

    // The view drawing this control, if any. A view attaches itself and detaches in its destructor.
    ControlView* View() const { return view_; }
    void AttachView(ControlView* view);
    void DetachView(ControlView* view);

  protected:
    // Tells the view that the state changed.
    void Changed();

  private:
    friend class Frame;
    QString name_;
    Frame* container_;
    bool enabled_ = true;
    bool visible_ = true;
    QString caption_;
    QString toolTip_;
    QString tag_;
    std::uint32_t backColor_ = kColorButtonFace;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    ControlView* view_ = nullptr;
};

// What a widget view offers its control.
class ControlView {
  public:
    virtual ~ControlView() = default;
    // The control's state changed: show it. Raises no control event.
    virtual void SyncFromControl() = 0;
    // The control goes away before the view.
    virtual void ControlDestroyed() = 0;
};

class Frame : public Control {
  public:
    using Control::Control;
    ~Frame() override;

    const std::vector<Control*>& Children() const { return children_; }
    // Sets the own enabled flag of every control directly in this frame; a frame inside is switched as a
    // whole, its own children keep their flags; this frame keeps its own state.
    void EnableDirectChildren(bool enabled);

  private:
    friend class Control;
    void AddChild(Control* child) { children_.push_back(child); }
    void RemoveChild(Control* child);
    std::vector<Control*> children_;
};

class Label : public Control {
  public:
    using Control::Control;
};

class CommandButton : public Control {
  public:
    using Control::Control;
    // Runs the click handler, as a click of the user does (the view calls it).
    void Click();
    std::function<void()> onClick;
};

class CheckBox : public Control {
  public:
    using Control::Control;
    // 0 clear, 1 ticked, 2 grey.
    int Value() const { return value_; }
    // Runs onClick when the value changes.
    void SetValue(int value);
    std::function<void()> onClick;

  private:
    int value_ = 0;
};

class OptionGroup;

class OptionButton : public Control {
  public:
    using Control::Control;
    ~OptionButton() override;

    bool Value() const { return value_; }
    // Selecting deselects the other options of its group; deselected options report first, then this
    // one. Selecting an option that is already selected raises nothing.
    void SetValue(bool selected);
    void Select() { SetValue(true); }
    // Runs on every change of this option's value, with the new value.
    std::function<void(bool selected)> onChange;

    OptionGroup* Group() const { return group_; }

  private:
    friend class OptionGroup;
    void Report(bool selected);
    OptionGroup* group_ = nullptr;
    bool value_ = false;
};

// Options of which at most one is selected.
class OptionGroup {
  public:
    OptionGroup() = default;
    ~OptionGroup();
    OptionGroup(const OptionGroup&) = delete;
    OptionGroup& operator=(const OptionGroup&) = delete;

    void Add(OptionButton& option);
    void Remove(OptionButton& option);
    const std::vector<OptionButton*>& Options() const { return options_; }
    // The selected option, or nullptr.
    OptionButton* Selected() const;

  private:
    std::vector<OptionButton*> options_;
};

// An indexed array of options sharing one name, exclusive among themselves ("AuswahlTrafoTyp(2)").
class OptionArray {
  public:
    OptionArray(const QString& name, const QStringList& captions, Frame* container = nullptr);
    OptionArray(const OptionArray&) = delete;
    OptionArray& operator=(const OptionArray&) = delete;

    const QString& Name() const { return name_; }
    int Count() const { return static_cast<int>(options_.size()); }
    OptionButton& operator[](int index) { return *options_.at(static_cast<std::size_t>(index)); }
    const OptionButton& operator[](int index) const { return *options_.at(static_cast<std::size_t>(index)); }
    bool Value(int index) const { return (*this)[index].Value(); }
    void Select(int index) { (*this)[index].Select(); }
    // The index of the selected option, or -1.
    int SelectedIndex() const;
    // Runs on every change of an element's value, with its index and new value.
    std::function<void(int index, bool selected)> onChange;

  private:
    QString name_;
    OptionGroup group_;
    std::vector<std::unique_ptr<OptionButton>> options_;
};

// Items with at most one selected; shared by the combo box and the list box.
class ListControl : public Control {
  public:
    using Control::Control;

    int ListCount() const { return static_cast<int>(items_.size()); }
    // Item text by 0-based index; empty outside the list.
    QString List(int index) const;
    const QStringList& Items() const { return items_; }
    // Adds an item at the end (or before index); raises nothing, selects nothing.
    void AddItem(const QString& text, int index = -1);
    void RemoveItem(int index);
    // Empties the list and its text; raises nothing.
    void Clear();

    // The selected item (0-based), or -1.
    int ListIndex() const { return listIndex_; }
    // Selects an item (-1: none); the text follows; runs onClick when the index changes.
    void SetListIndex(int index);
    // The shown text: the selected item's, or what SetText left.
    const QString& Text() const { return text_; }
    // Sets the shown text only: raises nothing; the selection is dropped unless it shows the same text.
    void SetText(const QString& text);
    // Shows the text and selects the first item that carries exactly it (none when no item does), raising
    // nothing: for a caller that has done the choice's work itself.
    void SelectTextQuietly(const QString& text);
    std::function<void()> onClick;

  protected:
    QStringList items_;
    int listIndex_ = -1;
    QString text_;
};

// Index (from 0) of the first entry of the list whose whole text occurs within `text`; 0 when none does.
int ListFindText(const ListControl& list, QStringView text);

class ComboBox : public ListControl {
  public:
    using ListControl::ListControl;
    // Opens the drop-down list (when a view shows it); counted so tests can see it.
    void ShowDropDown();
    int DropDownCount() const { return dropDownCount_; }

  private:
    int dropDownCount_ = 0;
};

class ListBox : public ListControl {
  public:
    using ListControl::ListControl;
};

class TextBox : public Control {
  public:
    explicit TextBox(QString name, Frame* container = nullptr);
    const QString& Text() const { return text_; }
    // Runs onChange when the text changes (also when the user types).
    void SetText(const QString& text);
    bool Locked() const { return locked_; }
    void SetLocked(bool locked);
    std::function<void()> onChange;

  private:
    QString text_;
    bool locked_ = false;
};

// A timer: ticks every interval while enabled; a one-shot timer switches itself off before its tick. Needs
// the event loop to tick; Fire() ticks at once.
class Timer : public Control {
  public:
    explicit Timer(QString name, int intervalMs = 0, bool oneShot = true);
    ~Timer() override;

    int Interval() const { return interval_; }
    void SetInterval(int ms);
    bool OneShot() const { return oneShot_; }
    // Enabling starts the countdown; disabling stops it.
    void SetEnabled(bool enabled) override;
    // Ticks now as if the interval had elapsed (only while enabled).
    void Fire();
    std::function<void()> onTick;

  private:
    void Restart();
    int interval_;
    bool oneShot_;
    std::unique_ptr<QTimer> timer_;
};

class TabStrip : public Control {
  public:
    using Control::Control;
    void AddTab(const QString& caption);
    int TabCount() const { return static_cast<int>(captions_.size()); }
    // Caption of tab index (1-based).
    QString TabCaption(int index) const;
    // The selected tab, 1-based; 0 while there are no tabs.
    int SelectedTab() const { return selected_; }
    // Runs onTabChange when the selected tab changes.
    void SelectTab(int index);
    std::function<void()> onTabChange;

  private:
    QStringList captions_;
    int selected_ = 0;
};

// Toolbar with keyed buttons. Widths and left positions are pixels.
class Toolbar : public Control {
  public:
    enum class Kind { Button, Toggle, DropDown, Separator, Placeholder };
    struct Item {
        QString key;
        QString caption;
        bool enabled = true;
    };
    struct Button {
        QString key;
        QString caption;
        QString toolTip;
        Kind kind = Kind::Button;
        bool enabled = true;
        bool pressed = false;     // toggle buttons
        int width = 0;            // pixels
        std::vector<Item> items;  // drop-down buttons
    };

    using Control::Control;
    Button& AddButton(const QString& key, const QString& caption, Kind kind = Kind::Button, int width = 24,
                      const QString& toolTip = {});
    void AddMenuItem(const QString& buttonKey, const QString& itemKey, const QString& caption);

    int ButtonCount() const { return static_cast<int>(buttons_.size()); }
    const Button& ButtonAt(int index) const { return buttons_.at(static_cast<std::size_t>(index)); }
    // nullptr when no button has the key.
    const Button* Find(const QString& key) const;

    bool ButtonEnabled(const QString& key) const;
    void SetButtonEnabled(const QString& key, bool enabled);
    bool ButtonPressed(const QString& key) const;
    void SetButtonPressed(const QString& key, bool pressed);  // raises nothing
    int ButtonWidth(const QString& key) const;
    void SetButtonWidth(const QString& key, int pixels);
    // Left edge in pixels: the widths of the buttons before it.
    int ButtonLeft(const QString& key) const;
    bool ItemEnabled(const QString& buttonKey, const QString& itemKey) const;
    void SetItemEnabled(const QString& buttonKey, const QString& itemKey, bool enabled);

    // A click of the user on a button (the view calls these): a toggle flips its pressed state first.
    // Disabled buttons and unknown keys do nothing.
    void ClickButton(const QString& key);
    void ClickMenuItem(const QString& buttonKey, const QString& itemKey);
    std::function<void(const QString& key)> onButtonClick;
    std::function<void(const QString& buttonKey, const QString& itemKey)> onMenuClick;

  private:
    Button* FindMutable(const QString& key);
    std::vector<Button> buttons_;
};

// Status bar with panels keyed "1", "2", ...
class StatusBar : public Control {
  public:
    explicit StatusBar(QString name, int panelCount = 10, Frame* container = nullptr);
    int PanelCount() const { return static_cast<int>(texts_.size()); }
    // Text by key ("1" to "10"); unknown keys read empty and are ignored on write.
    QString PanelText(const QString& key) const;
    void SetPanelText(const QString& key, const QString& text);
    QString PanelText(int number) const;
    void SetPanelText(int number, const QString& text);
    // A text the user must read, such as why an action was refused: the panel shows it whole and the others
    // give way. The panel's next text is an ordinary one again.
    void SetPanelNotice(int number, const QString& text);
    bool PanelHoldsNotice(int number) const;
    // Ends the notice of the panel, if it holds one: the panel shows again the text the notice covered.
    void ClearNotice(int number);
    // The same for every panel that holds a notice.
    void ClearNotices();

  private:
    int IndexOf(const QString& key) const;
    // Sets panel `index` (none when negative) to the text, as a notice or not; raises Changed on a change.
    void SetPanel(int index, const QString& text, bool notice);
    QStringList texts_;
    std::vector<bool> notices_;  // per panel: its text is a notice
    QStringList covered_;        // per panel: the ordinary text its notice covers
};

// A popup menu shown at the mouse position through the services; the chosen item's index reaches onItemClick.
class PopupMenu : public Control {
  public:
    PopupMenu(QString name, const QStringList& captions);
    int ItemCount() const { return static_cast<int>(entries_.size()); }
    QString ItemCaption(int index) const;
    void SetItemEnabled(int index, bool enabled);
    void SetItemVisible(int index, bool visible);
    // Shows the menu and waits for the choice; runs onItemClick(index) when an item was chosen.
    void Popup();
    // Runs the item as if chosen.
    void ClickItem(int index);
    std::function<void(int index)> onItemClick;

  private:
    std::vector<MenuEntry> entries_;
};

}  // namespace vermalto
