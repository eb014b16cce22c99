/*
 * Holds the state of the program's controls apart from any widget: each setter stores a value and,
 * only when it changed, calls Changed, which asks the one attached ControlView to copy the state
 * with SyncFromControl. Frames keep non-owning pointers to their children; children register on
 * construction and leave on destruction, and whichever side is destroyed first clears the other's
 * pointer. Event handlers such as onClick or onChange run after the state and the view are
 * updated, and most run only on a real change. Option buttons share an OptionGroup so that
 * selecting one clears the others; lists, timers, tabs, toolbars, status bars and popup menus
 * follow the same store-then-sync pattern.
 */
#include "platform/ui/controls.h"

#include "base/text.h"

#include <QColor>
#include <QGuiApplication>
#include <QPalette>
#include <QTimer>

#include <algorithm>

namespace vermalto {

// A colour with its high bit set names a palette colour by its low byte; any other value is read
// as red in the low byte, then green, then blue.
QColor ToQColor(std::uint32_t color) {
    if (color & 0x80000000u) {
        // Without a GUI application there is no application palette, so a default-constructed one
        // is used.
        const QPalette palette = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                                     ? QGuiApplication::palette()
                                     : QPalette();
        switch (color & 0xFFu) {
            case 0x05:  // window background
                return palette.color(QPalette::Base);
            case 0x08:  // window text
                return palette.color(QPalette::Text);
            case 0x12:  // button text
                return palette.color(QPalette::ButtonText);
            case 0x0F:  // button face
            // Unlisted palette indexes fall back to the button colour.
            default:
                return palette.color(QPalette::Button);
        }
    }
    // 0x00FF8000 gives red 0x00, green 0x80, blue 0xFF.
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

// --- Control ---

Control::Control(QString name, Frame* container) : name_(std::move(name)), container_(container) {
    if (container_) container_->AddChild(this);
}

Control::~Control() {
    // The view is told first so it stops using the control before the control leaves its frame.
    if (view_) view_->ControlDestroyed();
    if (container_) container_->RemoveChild(this);
}

void Control::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    Changed();
}

bool Control::EffectivelyEnabled() const {
    // A control counts as enabled only when it and every frame above it are enabled, so disabling
    // a frame disables its whole subtree without touching the children's own flags.
    for (const Control* c = this; c; c = c->container_) {
        if (!c->enabled_) return false;
    }
    return true;
}

void Control::SetVisible(bool visible) {
    if (visible_ == visible) return;
    visible_ = visible;
    Changed();
}

void Control::SetCaption(const QString& caption) {
    if (caption_ == caption) return;
    caption_ = caption;
    Changed();
}

void Control::SetToolTip(const QString& toolTip) {
    if (toolTip_ == toolTip) return;
    toolTip_ = toolTip;
    Changed();
}

void Control::SetBackColor(std::uint32_t color) {
    if (backColor_ == color) return;
    backColor_ = color;
    Changed();
}

void Control::Move(int left, int top, int width, int height) {
    // Equal geometry returns early so the view is not synced again.
    if (left == left_ && top == top_ && width == width_ && height == height_) return;
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    Changed();
}

void Control::AttachView(ControlView* view) {
    view_ = view;
    // A newly attached view is synced at once so it shows the current state.
    if (view_) view_->SyncFromControl();
}

void Control::DetachView(ControlView* view) {
    // Only the view that is attached can detach itself, so a stale view detaching late does not
    // cut off a newer one.
    if (view_ == view) view_ = nullptr;
}

void Control::Changed() {
    if (view_) view_->SyncFromControl();
}

// --- Frame ---

Frame::~Frame() {
    // Children outliving their frame must not reach back into it.
    for (Control* child : children_)
        child->container_ = nullptr;
}

void Frame::RemoveChild(Control* child) {
    std::erase(children_, child);
}

void Frame::EnableDirectChildren(bool enabled) {
    const std::vector<Control*> children = children_;  // a handler may not change the list, but be safe
    // Only direct children are switched; deeper ones follow through EffectivelyEnabled.
    for (Control* child : children)
        child->SetEnabled(enabled);
}

// --- CommandButton, CheckBox ---

void CommandButton::Click() {
    if (onClick) onClick();
}

void CheckBox::SetValue(int value) {
    if (value_ == value) return;
    value_ = value;
    Changed();
    // The handler runs for programmatic changes too, but only when the value actually changes.
    if (onClick) onClick();
}

// --- OptionButton, OptionGroup, OptionArray ---

OptionButton::~OptionButton() {
    if (group_) group_->Remove(*this);
}

void OptionButton::Report(bool selected) {
    Changed();
    if (onChange) onChange(selected);
}

void OptionButton::SetValue(bool selected) {
    if (value_ == selected) return;
    value_ = selected;
    // Clearing a button does not affect the others in its group.
    if (!selected) {
        Report(false);
        return;
    }
    // All other buttons are cleared before any handler runs, so every handler sees exactly one
    // selected button.
    std::vector<OptionButton*> deselected;
    if (group_) {
        for (OptionButton* other : group_->Options()) {
            if (other != this && other->value_) {
                other->value_ = false;
                deselected.push_back(other);
            }
        }
    }
    for (OptionButton* other : deselected)
        other->Report(false);
    // The newly selected button reports last, after the buttons it replaced.
    Report(true);
}

OptionGroup::~OptionGroup() {
    // Buttons that outlive their group must not reach back into it.
    for (OptionButton* option : options_)
        option->group_ = nullptr;
}

void OptionGroup::Add(OptionButton& option) {
    if (option.group_ == this) return;
    // A button is in at most one group; adding it to a second group moves it there.
    if (option.group_) option.group_->Remove(option);
    option.group_ = this;
    options_.push_back(&option);
}

void OptionGroup::Remove(OptionButton& option) {
    std::erase(options_, &option);
    if (option.group_ == this) option.group_ = nullptr;
}

OptionButton* OptionGroup::Selected() const {
    for (OptionButton* option : options_) {
        if (option->Value()) return option;
    }
    return nullptr;
}

OptionArray::OptionArray(const QString& name, const QStringList& captions, Frame* container) : name_(name) {
    for (int i = 0; i < captions.size(); ++i) {
        // Each button is named after the array with its position, so "Opt" gives "Opt(0)",
        // "Opt(1)" and so on, and each is registered in the given frame.
        auto option = std::make_unique<OptionButton>(QStringLiteral("%1(%2)").arg(name).arg(i), container);
        option->SetCaption(captions[i]);
        // Each button's change is forwarded with its position, so one handler serves the whole
        // array.
        option->onChange = [this, i](bool selected) {
            if (onChange) onChange(i, selected);
        };
        // All buttons share the array's own group, so selecting one clears the rest.
        group_.Add(*option);
        options_.push_back(std::move(option));
    }
}

int OptionArray::SelectedIndex() const {
    for (int i = 0; i < Count(); ++i) {
        if (Value(i)) return i;
    }
    return -1;
}

// --- lists ---

QString ListControl::List(int index) const {
    // Out-of-range indexes give an empty string.
    return index >= 0 && index < items_.size() ? items_[index] : QString();
}

void ListControl::AddItem(const QString& text, int index) {
    // An index outside 0..size appends the item at the end.
    if (index < 0 || index > items_.size()) index = static_cast<int>(items_.size());
    items_.insert(index, text);
    // Inserting at or before the selection shifts it: with item 2 selected, an insert at 1 makes
    // it 3.
    if (listIndex_ >= index) ++listIndex_;
    Changed();
}

void ListControl::RemoveItem(int index) {
    if (index < 0 || index >= items_.size()) return;
    items_.removeAt(index);
    // Removing the selected item clears both the selection and the text; an invalid index changes
    // nothing.
    if (listIndex_ == index) {
        listIndex_ = -1;
        text_.clear();
    } else if (listIndex_ > index) {
        --listIndex_;
    }
    Changed();
}

void ListControl::Clear() {
    items_.clear();
    listIndex_ = -1;
    text_.clear();
    Changed();
}

void ListControl::SetListIndex(int index) {
    // Anything outside -1..size-1 clears the selection, and onClick runs only when the index
    // really changes.
    if (index < -1 || index >= items_.size()) index = -1;
    if (index == listIndex_) return;
    listIndex_ = index;
    text_ = index >= 0 ? items_[index] : QString();
    Changed();
    if (onClick) onClick();
}

void ListControl::SetText(const QString& text) {
    // Text that no longer matches the selected item drops the selection silently, with no onClick,
    // even when the text itself is unchanged.
    if (listIndex_ >= 0 && items_[listIndex_] != text) listIndex_ = -1;
    if (text_ == text) return;
    text_ = text;
    Changed();
}

void ListControl::SelectTextQuietly(const QString& text) {
    // Selects the item matching the text, or none (-1) when no item matches, without firing
    // onClick.
    const int index = static_cast<int>(items_.indexOf(text));
    if (index == listIndex_ && text_ == text) return;
    listIndex_ = index;
    text_ = text;
    Changed();
}

void ComboBox::ShowDropDown() {
    // A counter rather than a flag, so the view can see each request as new even when requests
    // repeat.
    ++dropDownCount_;
    Changed();
}

// --- TextBox ---

TextBox::TextBox(QString name, Frame* container) : Control(std::move(name), container) {
    // Text boxes start with the palette's window background instead of the default colour.
    SetBackColor(kColorWindowBackground);
}

void TextBox::SetText(const QString& text) {
    if (text_ == text) return;
    text_ = text;
    Changed();
    if (onChange) onChange();
}

void TextBox::SetLocked(bool locked) {
    if (locked_ == locked) return;
    locked_ = locked;
    Changed();
}

// --- Timer ---

Timer::Timer(QString name, int intervalMs, bool oneShot)
    : Control(std::move(name)), interval_(intervalMs), oneShot_(oneShot), timer_(std::make_unique<QTimer>()) {
    // A timer starts disabled; the base setter is called directly so nothing is started while the
    // timer is being built.
    Control::SetEnabled(false);
    // The QTimer always repeats; one-shot behaviour comes from Fire disabling the control.
    timer_->setSingleShot(false);
    QObject::connect(timer_.get(), &QTimer::timeout, [this] { Fire(); });
}

Timer::~Timer() = default;

void Timer::SetInterval(int ms) {
    interval_ = ms;
    Restart();
}

void Timer::SetEnabled(bool enabled) {
    if (Enabled() == enabled) return;
    Control::SetEnabled(enabled);
    Restart();
}

void Timer::Restart() {
    timer_->stop();
    // An interval of zero or less keeps the timer stopped; a new interval restarts the count from
    // zero.
    if (Enabled() && interval_ > 0) timer_->start(interval_);
}

void Timer::Fire() {
    if (!Enabled()) return;
    // Disabling before the handler runs lets the handler enable the timer again for another tick.
    if (oneShot_) SetEnabled(false);
    if (onTick) onTick();
}

// --- TabStrip ---

void TabStrip::AddTab(const QString& caption) {
    captions_ << caption;
    if (selected_ == 0) selected_ = 1;  // the first tab is selected from the start, without an event
    Changed();
}

QString TabStrip::TabCaption(int index) const {
    // Tabs are numbered from 1; any other number gives an empty caption.
    return index >= 1 && index <= captions_.size() ? captions_[index - 1] : QString();
}

void TabStrip::SelectTab(int index) {
    // Out-of-range numbers and the already selected tab are ignored, so onTabChange fires only on
    // a real change.
    if (index < 1 || index > captions_.size() || index == selected_) return;
    selected_ = index;
    Changed();
    if (onTabChange) onTabChange();
}

// --- Toolbar ---

Toolbar::Button& Toolbar::AddButton(const QString& key, const QString& caption, Kind kind, int width,
                                    const QString& toolTip) {
    // A new button starts enabled, not pressed, and with no menu items.
    buttons_.push_back(Button{key, caption, toolTip, kind, true, false, width, {}});
    Changed();
    return buttons_.back();
}

void Toolbar::AddMenuItem(const QString& buttonKey, const QString& itemKey, const QString& caption) {
    if (Button* button = FindMutable(buttonKey)) {
        button->items.push_back({itemKey, caption, true});
        Changed();
    }
}

const Toolbar::Button* Toolbar::Find(const QString& key) const {
    for (const Button& button : buttons_) {
        if (button.key == key) return &button;
    }
    return nullptr;
}

Toolbar::Button* Toolbar::FindMutable(const QString& key) {
    // Safe to cast away const because this overload is only called on a non-const toolbar.
    return const_cast<Button*>(Find(key));
}

bool Toolbar::ButtonEnabled(const QString& key) const {
    const Button* button = Find(key);
    return button && button->enabled;
}

void Toolbar::SetButtonEnabled(const QString& key, bool enabled) {
    Button* button = FindMutable(key);
    if (!button || button->enabled == enabled) return;
    button->enabled = enabled;
    Changed();
}

bool Toolbar::ButtonPressed(const QString& key) const {
    const Button* button = Find(key);
    return button && button->pressed;
}

void Toolbar::SetButtonPressed(const QString& key, bool pressed) {
    Button* button = FindMutable(key);
    if (!button || button->pressed == pressed) return;
    button->pressed = pressed;
    Changed();
}

int Toolbar::ButtonWidth(const QString& key) const {
    const Button* button = Find(key);
    return button ? button->width : 0;
}

void Toolbar::SetButtonWidth(const QString& key, int pixels) {
    Button* button = FindMutable(key);
    if (!button || button->width == pixels) return;
    // Negative widths are stored as 0.
    button->width = std::max(0, pixels);
    Changed();
}

int Toolbar::ButtonLeft(const QString& key) const {
    // A button's left edge is the sum of the widths before it: with widths 40, 24 and 60 the third
    // starts at 64; an unknown key also gives 0.
    int left = 0;
    for (const Button& button : buttons_) {
        if (button.key == key) return left;
        left += button.width;
    }
    return 0;
}

bool Toolbar::ItemEnabled(const QString& buttonKey, const QString& itemKey) const {
    if (const Button* button = Find(buttonKey)) {
        for (const Item& item : button->items) {
            if (item.key == itemKey) return item.enabled;
        }
    }
    return false;
}

void Toolbar::SetItemEnabled(const QString& buttonKey, const QString& itemKey, bool enabled) {
    if (Button* button = FindMutable(buttonKey)) {
        for (Item& item : button->items) {
            if (item.key == itemKey && item.enabled != enabled) {
                item.enabled = enabled;
                Changed();
            }
        }
    }
}

void Toolbar::ClickButton(const QString& key) {
    Button* button = FindMutable(key);
    // Unknown, disabled and separator buttons ignore clicks.
    if (!button || !button->enabled || button->kind == Kind::Separator) return;
    if (button->kind == Kind::Toggle) {
        // A toggle flips before the handler runs, so the handler reads the new pressed state.
        button->pressed = !button->pressed;
        Changed();
    }
    const QString keyCopy = key;  // the handler may rebuild the toolbar
    if (onButtonClick) onButtonClick(keyCopy);
}

void Toolbar::ClickMenuItem(const QString& buttonKey, const QString& itemKey) {
    // Both the button and the item must be enabled; an unknown item counts as disabled.
    if (!ButtonEnabled(buttonKey) || !ItemEnabled(buttonKey, itemKey)) return;
    const QString buttonCopy = buttonKey, itemCopy = itemKey;
    if (onMenuClick) onMenuClick(buttonCopy, itemCopy);
}

// --- StatusBar ---

StatusBar::StatusBar(QString name, int panelCount, Frame* container)
    : Control(std::move(name), container), notices_(static_cast<std::size_t>(std::max(0, panelCount))) {
    // texts_, covered_ and notices_ each hold one slot per panel, and a negative count gives no
    // panels.
    for (int i = 0; i < panelCount; ++i)
        texts_ << QString();
    covered_ = texts_;
}

int StatusBar::IndexOf(const QString& key) const {
    bool ok = false;
    const int number = key.toInt(&ok);
    // Panels are addressed by their one-based number as text, so "2" is index 1; text that is not
    // a number, or is out of range, gives -1 and is ignored.
    return ok && number >= 1 && number <= texts_.size() ? number - 1 : -1;
}

QString StatusBar::PanelText(const QString& key) const {
    const int index = IndexOf(key);
    return index >= 0 ? texts_[index] : QString();
}

void StatusBar::SetPanelText(const QString& key, const QString& text) {
    SetPanel(IndexOf(key), text, false);
}

void StatusBar::SetPanel(int index, const QString& text, bool notice) {
    if (index < 0) return;
    const auto at = static_cast<std::size_t>(index);
    // An unchanged text with the same notice state does not trigger a sync.
    if (texts_[index] == text && notices_[at] == notice) return;
    // A notice over a notice covers what the first one covered.
    if (notice && !notices_[at]) covered_[index] = texts_[index];
    // Plain text ends any notice, so nothing is left to restore; with "Ready" covered by "Saving",
    // setting "Idle" forgets "Ready".
    if (!notice) covered_[index].clear();
    texts_[index] = text;
    notices_[at] = notice;
    Changed();
}

QString StatusBar::PanelText(int number) const {
    return PanelText(QString::number(number));
}

void StatusBar::SetPanelText(int number, const QString& text) {
    SetPanelText(QString::number(number), text);
}

void StatusBar::SetPanelNotice(int number, const QString& text) {
    SetPanel(IndexOf(QString::number(number)), text, true);
}

bool StatusBar::PanelHoldsNotice(int number) const {
    const int index = IndexOf(QString::number(number));
    return index >= 0 && notices_[static_cast<std::size_t>(index)];
}

void StatusBar::ClearNotice(int number) {
    const int index = IndexOf(QString::number(number));
    if (index < 0 || !notices_[static_cast<std::size_t>(index)]) return;
    const QString covered = covered_[index];  // SetPanel clears it
    SetPanel(index, covered, false);
}

void StatusBar::ClearNotices() {
    // Panels without a notice are skipped inside ClearNotice.
    for (int number = 1; number <= PanelCount(); ++number)
        ClearNotice(number);
}

// --- PopupMenu ---

PopupMenu::PopupMenu(QString name, const QStringList& captions) : Control(std::move(name)) {
    // Menu items start enabled and visible.
    for (const QString& caption : captions)
        entries_.push_back({caption, true, true});
}

QString PopupMenu::ItemCaption(int index) const {
    return index >= 0 && index < ItemCount() ? entries_[static_cast<std::size_t>(index)].caption : QString();
}

void PopupMenu::SetItemEnabled(int index, bool enabled) {
    if (index >= 0 && index < ItemCount()) entries_[static_cast<std::size_t>(index)].enabled = enabled;
}

void PopupMenu::SetItemVisible(int index, bool visible) {
    if (index >= 0 && index < ItemCount()) entries_[static_cast<std::size_t>(index)].visible = visible;
}

void PopupMenu::Popup() {
    const int choice = CurrentServices().ShowPopupMenu(entries_);
    if (choice < 0 || choice >= ItemCount()) return;
    const MenuEntry& entry = entries_[static_cast<std::size_t>(choice)];
    // The choice is checked again against the entry's state before the handler runs.
    if (entry.enabled && entry.visible) ClickItem(choice);
}

void PopupMenu::ClickItem(int index) {
    // A direct call skips the enabled and visible checks that Popup makes.
    if (index >= 0 && index < ItemCount() && onItemClick) onItemClick(index);
}

int ListFindText(const ListControl& list, QStringView text) {
    // Searches the list's items through the overload that takes the item list.
    return ListFindText(list.Items(), text);
}

}  // namespace vermalto
