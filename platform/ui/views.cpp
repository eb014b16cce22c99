/*
 * Qt widgets that show the logic controls on screen and pass the user's actions back to them. Each
 * view is both a Qt widget and a ViewOf its control, and calls Attach() as the last step of its
 * constructor. SyncFromControl copies the control's state into the widget, in most views under a
 * QSignalBlocker so that copying raises no control event. A user signal calls the matching control
 * setter, which may run a handler, and the view then syncs again. ApplyCommon maps the shared
 * state (enabled, visible, tooltip, twips geometry, back colour), and the status bar view places
 * its panels itself from their texts.
 */
#include "platform/ui/views.h"

#include <QAbstractItemView>
#include <QColor>
#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>

#include <algorithm>

namespace vermalto {

// Geometry is applied only when both width and height are positive, so a control never sized keeps
// whatever geometry its layout gives it. Twips round halves up: Left 1507 gives (1507+7)/15 = 100
// pixels and 1508 gives 101.
void ApplyCommon(QWidget& widget, const vermalto::Control& control, bool paintBackColor) {
    widget.setEnabled(control.Enabled());
    // Visibility is copied only for widgets that are not windows; setVisible on a top-level widget
    // would open or close the window.
    if (!widget.isWindow()) widget.setVisible(control.Visible());
    widget.setToolTip(control.ToolTip());
    if (control.Width() > 0 && control.Height() > 0) {
        widget.setGeometry(TwipsToPixels(control.Left()), TwipsToPixels(control.Top()),
                           TwipsToPixels(control.Width()), TwipsToPixels(control.Height()));
    }
    // Callers pass false for buttons, check boxes, options, combo boxes, the tab strip, the
    // toolbar and the status bar, whose palettes stay untouched.
    if (!paintBackColor) return;
    // System colours keep the style's own look; an explicit colour paints the widget's background.
    const bool system = (control.BackColor() & 0x80000000u) != 0;
    QPalette palette = widget.palette();
    const QColor color = system ? QPalette().color(QPalette::Window) : ToQColor(control.BackColor());
    // For a system colour the three roles are reset to the application defaults, so a widget that
    // earlier had an explicit colour gets the style's look back.
    if (system) {
        palette.setColor(QPalette::Window, QPalette().color(QPalette::Window));
        palette.setColor(QPalette::Base, QPalette().color(QPalette::Base));
        palette.setColor(QPalette::Button, QPalette().color(QPalette::Button));
    } else {
        palette.setColor(QPalette::Window, color);
        palette.setColor(QPalette::Base, color);
        palette.setColor(QPalette::Button, color);
    }
    widget.setPalette(palette);
    // Auto-fill is on only for an explicit colour; with a system colour the background is left to
    // the style.
    widget.setAutoFillBackground(!system);
}

// --- simple views ---

FrameView::FrameView(Frame& control, QWidget* parent) : QGroupBox(parent), ViewOf(control) {
    Attach();
}

void FrameView::SyncFromControl() {
    if (!control_) return;
    setTitle(control_->Caption());
    ApplyCommon(*this, *control_);
}

LabelView::LabelView(Label& control, QWidget* parent) : QLabel(parent), ViewOf(control) {
    Attach();
}

void LabelView::SyncFromControl() {
    if (!control_) return;
    setText(control_->Caption());
    ApplyCommon(*this, *control_);
}

// An ignored horizontal size policy lets a layout shrink the label below its text's width; Fit
// then shortens the text.
ElidingLabel::ElidingLabel(QWidget* parent) : QLabel(parent) {
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidingLabel::SetFullText(const QString& text) {
    full_ = text;
    Fit();
}

void ElidingLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    Fit();
}

// Runs after every new text and every resize: the whole text when it fits the contents width, with
// no tooltip; otherwise the text cut in the middle to that width, with the whole text as tooltip.
void ElidingLabel::Fit() {
    const int room = std::max(0, contentsRect().width());
    if (fontMetrics().horizontalAdvance(full_) <= room) {
        setText(full_);
        setToolTip(QString());
    } else {
        setText(fontMetrics().elidedText(full_, Qt::ElideMiddle, room));
        setToolTip(full_);
    }
}

CommandButtonView::CommandButtonView(CommandButton& control, QWidget* parent)
    : QPushButton(parent), ViewOf(control) {
    // A click of the user runs the control's click handler through Click.
    connect(this, &QPushButton::clicked, this, [this] {
        if (control_) control_->Click();
    });
    Attach();
}

void CommandButtonView::SyncFromControl() {
    if (!control_) return;
    setText(control_->Caption());
    ApplyCommon(*this, *control_, false);
}

CheckBoxView::CheckBoxView(CheckBox& control, QWidget* parent) : QCheckBox(parent), ViewOf(control) {
    // Only the user's clicks arrive here: SyncFromControl sets the state with signals blocked.
    connect(this, &QCheckBox::stateChanged, this, [this](int state) {
        if (!control_) return;
        // Qt's three check states map to the control's values 0, 1 and 2; SetValue runs onClick
        // only when the value changes.
        control_->SetValue(state == Qt::Checked ? 1 : state == Qt::PartiallyChecked ? 2 : 0);
        SyncFromControl();
    });
    Attach();
}

void CheckBoxView::SyncFromControl() {
    if (!control_) return;
    const QSignalBlocker block(this);
    setText(control_->Caption());
    // Tristate is on only while the value is 2, so once the value is clear or ticked the user's
    // clicks move between those two states only.
    setTristate(control_->Value() == 2);
    setCheckState(control_->Value() == 1   ? Qt::Checked
                  : control_->Value() == 2 ? Qt::PartiallyChecked
                                           : Qt::Unchecked);
    ApplyCommon(*this, *control_, false);
}

OptionButtonView::OptionButtonView(OptionButton& control, QWidget* parent)
    : QRadioButton(parent), ViewOf(control) {
    // The control keeps its group exclusive; Qt's sibling exclusivity would mix groups sharing a frame.
    setAutoExclusive(false);
    connect(this, &QRadioButton::clicked, this, [this] {
        if (!control_) return;
        control_->Select();  // a click on the selected option changes nothing and raises nothing
        // control_ is read again because the handler run by Select may have cleared it. Without
        // auto-exclusivity, a click on a checked option unchecks the widget; Select changes
        // nothing, and this sync checks it again.
        if (control_) SyncFromControl();
    });
    Attach();
}

void OptionButtonView::SyncFromControl() {
    if (!control_) return;
    const QSignalBlocker block(this);
    setText(control_->Caption());
    setChecked(control_->Value());
    ApplyCommon(*this, *control_, false);
}

// --- lists ---

ComboBoxView::ComboBoxView(ComboBox& control, QWidget* parent) : QComboBox(parent), ViewOf(control) {
    // Editable, so the box can show a text that is no item ("ohne"); the user picks from the list only.
    setEditable(true);
    // The read-only line edit and NoInsert keep the user from typing or adding entries; the text
    // changes only through the control.
    lineEdit()->setReadOnly(true);
    setInsertPolicy(QComboBox::NoInsert);
    // The count is taken at construction, so a drop-down asked for before the view existed does
    // not open at the first sync.
    shownDropDowns_ = control.DropDownCount();
    // activated comes only from the user's choice, not from setCurrentIndex in SyncFromControl.
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (!control_) return;
        control_->SetListIndex(index);
        if (control_) SyncFromControl();
    });
    Attach();
}

void ComboBoxView::SyncFromControl() {
    if (!control_) return;
    const QSignalBlocker block(this);
    QStringList shown;
    for (int i = 0; i < count(); ++i)
        shown << itemText(i);
    // The entries are rebuilt only when they differ from the control's, so a sync that only moves
    // the selection leaves the list as it is.
    if (shown != control_->Items()) {
        clear();
        addItems(control_->Items());
        FitListToEntries();
    }
    // With ListIndex -1 no entry is current, and setEditText below can then show a text that is no
    // entry, such as "ohne".
    setCurrentIndex(control_->ListIndex());
    if (currentText() != control_->Text()) setEditText(control_->Text());
    // A text wider than the box shows from its start, as the list shows it.
    lineEdit()->setCursorPosition(0);
    ApplyCommon(*this, *control_, false);
    FitToolTip();
    // Each ShowDropDown raises the control's count by one; a changed count opens the list once. A
    // hidden box only records the new count.
    if (control_->DropDownCount() != shownDropDowns_) {
        shownDropDowns_ = control_->DropDownCount();
        if (isVisible()) showPopup();
    }
}

void ComboBoxView::resizeEvent(QResizeEvent* event) {
    QComboBox::resizeEvent(event);
    if (control_) FitToolTip();
}

void ComboBoxView::FitToolTip() {
    // The control's own tooltip, or else the whole text when the box cuts it. A line edit keeps two pixels
    // free on either side of its text.
    constexpr int kLineEditMargins = 2 * 2;
    const QString text = lineEdit()->text();
    // Room is the line edit's contents width less two pixels on either side; a text wider than
    // that counts as cut.
    const int room = lineEdit()->contentsRect().width() - kLineEditMargins;
    const bool cut = lineEdit()->fontMetrics().horizontalAdvance(text) > room;
    setToolTip(!control_->ToolTip().isEmpty() ? control_->ToolTip() : cut ? text : QString());
}

void ComboBoxView::FitListToEntries() {
    // The box keeps its design width; its drop-down list grows to show every entry whole.
    QAbstractItemView* list = view();
    list->setTextElideMode(Qt::ElideNone);
    // The list's minimum width is its widest entry plus both frames; when there are more entries
    // than maxVisibleItems, say 12 against 10, a scroll bar appears and its width is added.
    int width = list->sizeHintForColumn(0) + 2 * list->frameWidth();
    if (count() > maxVisibleItems())
        width += list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    list->setMinimumWidth(width);
}

ListBoxView::ListBoxView(ListBox& control, QWidget* parent) : QListWidget(parent), ViewOf(control) {
    // Rows set by SyncFromControl are blocked, so only the user's row changes reach SetListIndex;
    // row -1 selects nothing.
    connect(this, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!control_) return;
        control_->SetListIndex(row);
        if (control_) SyncFromControl();
    });
    Attach();
}

void ListBoxView::SyncFromControl() {
    if (!control_) return;
    const QSignalBlocker block(this);
    QStringList shown;
    for (int i = 0; i < count(); ++i)
        shown << item(i)->text();
    if (shown != control_->Items()) {
        clear();
        addItems(control_->Items());
    }
    setCurrentRow(control_->ListIndex());
    ApplyCommon(*this, *control_);
}

TextBoxView::TextBoxView(TextBox& control, QWidget* parent) : QLineEdit(parent), ViewOf(control) {
    // textEdited comes only from the user's typing, not from setText, so a sync never runs
    // onChange.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (control_) control_->SetText(text);
    });
    Attach();
}

void TextBoxView::SyncFromControl() {
    if (!control_) return;
    const QSignalBlocker block(this);
    // The text is set only when it differs, so a sync during typing leaves the cursor where the
    // user is.
    if (text() != control_->Text()) setText(control_->Text());
    setReadOnly(control_->Locked());
    ApplyCommon(*this, *control_);
}

// --- tab strip ---

TabStripView::TabStripView(TabStrip& control, QWidget* parent) : QTabWidget(parent), ViewOf(control) {
    connect(this, &QTabWidget::currentChanged, this, [this](int index) {
        if (!control_) return;
        // Qt counts tabs from 0, the control from 1.
        control_->SelectTab(index + 1);
        if (control_) SyncFromControl();
    });
    Attach();
}

void TabStripView::SyncFromControl() {
    if (!control_) return;
    const QSignalBlocker block(this);
    // Pages are empty widgets added or removed until their count matches TabCount; removeTab does
    // not delete a page, so it is deleted here.
    while (count() < control_->TabCount())
        addTab(new QWidget(this), QString());
    while (count() > control_->TabCount()) {
        QWidget* page = widget(count() - 1);
        removeTab(count() - 1);
        delete page;
    }
    for (int i = 0; i < count(); ++i)
        setTabText(i, control_->TabCaption(i + 1));
    // SelectedTab 0 means there are no tabs, and the current index is left alone.
    if (control_->SelectedTab() >= 1) setCurrentIndex(control_->SelectedTab() - 1);
    ApplyCommon(*this, *control_, false);
}

QWidget* TabStripView::Page(int index) const {
    // Pages are numbered from 1, as the control numbers tabs; nullptr outside 1 to count().
    return index >= 1 && index <= count() ? widget(index - 1) : nullptr;
}

// --- toolbar ---

ToolbarView::ToolbarView(Toolbar& control, QWidget* parent) : QToolBar(parent), ViewOf(control) {
    setMovable(false);
    setFloatable(false);
    // No spacing and no margins, so each button's left edge in pixels is the sum of the widths
    // before it, as Toolbar::ButtonLeft computes.
    layout()->setSpacing(0);
    layout()->setContentsMargins(0, 0, 0, 0);
    Attach();
}

// Makes one widget per button, in button order, so widgets_[i] belongs to ButtonAt(i). Separators
// and placeholders become empty widgets whose width alone matters.
void ToolbarView::Rebuild() {
    clear();
    widgets_.clear();
    for (int i = 0; i < control_->ButtonCount(); ++i) {
        const Toolbar::Button& button = control_->ButtonAt(i);
        QWidget* widget = nullptr;
        if (button.kind == Toolbar::Kind::Separator || button.kind == Toolbar::Kind::Placeholder) {
            widget = new QWidget(this);
        } else {
            auto* tool = new QToolButton(this);
            tool->setToolButtonStyle(Qt::ToolButtonTextOnly);
            const QString key = button.key;
            if (button.kind == Toolbar::Kind::DropDown) {
                auto* menu = new QMenu(tool);
                for (const Toolbar::Item& item : button.items) {
                    QAction* action = menu->addAction(item.caption);
                    const QString itemKey = item.key;
                    // Keys are captured by value, so each action reports its own button and item;
                    // ClickMenuItem ignores disabled and unknown keys.
                    connect(action, &QAction::triggered, this, [this, key, itemKey] {
                        if (control_) control_->ClickMenuItem(key, itemKey);
                    });
                }
                tool->setMenu(menu);
                tool->setPopupMode(QToolButton::InstantPopup);
            } else {
                // A toggle's checked state is set from the control's pressed flag at the sync
                // after ClickButton, which flips that flag first.
                tool->setCheckable(button.kind == Toolbar::Kind::Toggle);
                connect(tool, &QToolButton::clicked, this, [this, key] {
                    if (!control_) return;
                    control_->ClickButton(key);
                    if (control_) SyncFromControl();
                });
            }
            widget = tool;
        }
        addWidget(widget);
        widgets_.push_back(widget);
    }
}

void ToolbarView::SyncFromControl() {
    if (!control_) return;
    QString shape;
    for (int i = 0; i < control_->ButtonCount(); ++i) {
        const Toolbar::Button& button = control_->ButtonAt(i);
        // The shape joins each button's key and kind and its items' keys and captions with
        // separator characters. The widgets are rebuilt only when the shape changes; captions,
        // widths, enabled and pressed states are updated on the existing widgets below.
        shape += button.key + u'\x1f' + QString::number(static_cast<int>(button.kind));
        for (const Toolbar::Item& item : button.items)
            shape += u'\x1e' + item.key + u'\x1d' + item.caption;
        shape += u'\x1c';
    }
    if (shape != shape_) {
        shape_ = shape;
        Rebuild();
    }
    bool widthsChanged = false;
    for (std::size_t i = 0; i < widgets_.size(); ++i) {
        const Toolbar::Button& button = control_->ButtonAt(static_cast<int>(i));
        QWidget* widget = widgets_[i];
        // Compared before setFixedWidth, so it records whether any width really changed.
        widthsChanged = widthsChanged || widget->width() != button.width;
        widget->setFixedWidth(button.width);
        widget->setEnabled(button.enabled);
        widget->setToolTip(button.toolTip);
        if (auto* tool = qobject_cast<QToolButton*>(widget)) {
            const QSignalBlocker block(tool);
            tool->setText(button.caption);
            if (tool->isCheckable()) tool->setChecked(button.pressed);
            if (QMenu* menu = tool->menu()) {
                const QList<QAction*> actions = menu->actions();
                // Actions and items are matched by position, up to the shorter of the two lists.
                for (qsizetype a = 0; a < actions.size() && a < static_cast<qsizetype>(button.items.size());
                     ++a) {
                    actions[a]->setEnabled(button.items[static_cast<std::size_t>(a)].enabled);
                }
            }
        }
    }
    ApplyCommon(*this, *control_, false);
    // The bar lays itself out only when its own size changes; a narrower placeholder in a bar of the same
    // width would leave the buttons behind it in the overflow menu.
    if (widthsChanged) {
        layout()->invalidate();
        layout()->setGeometry(rect());
    }
}

// nullptr for an unknown key, and before the first sync has built the widgets.
QWidget* ToolbarView::ButtonWidget(const QString& key) const {
    if (!control_) return nullptr;
    for (std::size_t i = 0; i < widgets_.size(); ++i) {
        if (control_->ButtonAt(static_cast<int>(i)).key == key) return widgets_[i];
    }
    return nullptr;
}

// --- status bar ---

namespace {

constexpr int kPanelGap = 2;          // pixels between two panels
constexpr int kPanelPadding = 2;      // pixels between a panel's frame and its text, on either side
constexpr int kEmptyPanelWidth = 12;  // an empty panel's box
// A text of more characters than this is long. The runs' own texts (zones, scales, counts, the
// transformation) stay within it; a list of columns or a file name may run far longer.
constexpr qsizetype kLongPanelText = 40;

// Removes trailing spaces only: "ab  " gives "ab", and a text of blanks alone gives an empty
// string.
QString TrailingBlanksRemoved(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == u' ')
        --end;
    return text.left(end);
}

}  // namespace

StatusBarView::StatusBarView(StatusBar& control, QWidget* parent)
    : QStatusBar(parent), ViewOf(control), strip_(new QWidget(this)) {
    // No size grip: the window's border resizes it, and the panels need the room.
    setSizeGripEnabled(false);
    // One strip in the bar's layout; the panels inside it are placed by their texts, not by the layout.
    addWidget(strip_, 1);
    // The strip ignores the width its panels would want, so long panel texts cannot widen the bar
    // or the window.
    strip_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The filter lays the panels out again whenever the strip is resized.
    strip_->installEventFilter(this);
    Attach();
}

void StatusBarView::SyncFromControl() {
    if (!control_) return;
    // A sunken framed label is made for each panel the control has; the loop only adds labels.
    while (static_cast<int>(panels_.size()) < control_->PanelCount()) {
        auto* label = new QLabel(strip_);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->setContentsMargins(kPanelPadding, 0, kPanelPadding, 0);
        label->show();
        panels_.push_back(label);
    }
    LayoutPanels();
    ApplyCommon(*this, *control_, false);
}

// Numbers are 1-based and stored as indexes. Order matters: the first yielding panel takes the
// spare room, and panels give way in this order.
void StatusBarView::SetYieldingPanels(const std::vector<int>& numbers) {
    yielding_.clear();
    for (const int number : numbers)
        yielding_.push_back(number - 1);
    LayoutPanels();
}

void StatusBarView::SetPanelsKeptBesideNotices(const std::vector<int>& numbers) {
    keptBesideNotices_.clear();
    for (const int number : numbers)
        keptBesideNotices_.push_back(number - 1);
    LayoutPanels();
}

// An empty or all-blank text gets a 12-pixel box. Otherwise, with a frame width of 1, a text 80
// pixels wide gives 80 + 2 + 4 = 86.
int StatusBarView::PanelWidthFor(const QString& text) const {
    const QString shown = TrailingBlanksRemoved(text);
    if (shown.isEmpty()) return kEmptyPanelWidth;
    const QLabel* label = panels_.empty() ? nullptr : panels_.front();
    const int frame = label ? 2 * label->frameWidth() : 2;
    return strip_->fontMetrics().horizontalAdvance(shown) + frame + 2 * kPanelPadding;
}

bool StatusBarView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == strip_ && event->type() == QEvent::Resize) LayoutPanels();
    return QStatusBar::eventFilter(watched, event);
}

// The width of each panel comes from its text. Spare room goes to the first yielding panel. On
// overflow, yielding panels with long texts shrink first, then all yielding panels, then the other
// panels in proportion, and last the notice panels and those kept beside them.
void StatusBarView::LayoutPanels() {
    if (!control_ || panels_.empty()) return;
    const int count = static_cast<int>(panels_.size());
    bool noticeShown = false;
    for (int i = 1; i <= count; ++i)
        noticeShown = noticeShown || control_->PanelHoldsNotice(i);
    // A notice stays whole, and so do the panels kept beside it.
    const auto staysWhole = [&](int index) {
        return control_->PanelHoldsNotice(index + 1) ||
               (noticeShown && std::find(keptBesideNotices_.begin(), keptBesideNotices_.end(), index) !=
                                   keptBesideNotices_.end());
    };
    // A panel yields only when it is in range, not held whole, and listed in yielding_.
    const auto yields = [this, count, &staysWhole](int index) {
        return index < count && !staysWhole(index) &&
               std::find(yielding_.begin(), yielding_.end(), index) != yielding_.end();
    };
    std::vector<int> widths(panels_.size());
    // Gaps come first: ten panels have nine gaps, so 18 pixels.
    int total = kPanelGap * (count - 1);
    for (int i = 0; i < count; ++i) {
        widths[static_cast<std::size_t>(i)] = PanelWidthFor(control_->PanelText(i + 1));
        total += widths[static_cast<std::size_t>(i)];
    }
    const int available = strip_->width();
    // With available 600 and total 500, the first yielding panel grows by 100, but only if it
    // yields at this moment.
    if (total <= available) {
        if (!yielding_.empty() && yields(yielding_.front()))
            widths[static_cast<std::size_t>(yielding_.front())] += available - total;
    } else {
        const auto giveWay = [&](int index) {
            if (!yields(index) || total <= available) return;
            int& width = widths[static_cast<std::size_t>(index)];
            // A panel gives at most its own width, so it may shrink to zero; it stops as soon as
            // the total fits.
            const int given = std::min(width, total - available);
            width -= given;
            total -= given;
        };
        // A long text gives way before the short ones, so one long list does not push the others out.
        for (const int index : yielding_) {
            if (index < count &&
                TrailingBlanksRemoved(control_->PanelText(index + 1)).size() > kLongPanelText)
                giveWay(index);
        }
        for (const int index : yielding_)
            giveWay(index);
        // Too narrow even without the yielding panels: the others are cut in proportion, a notice and the
        // panels kept beside it only when they are wider than the bar by themselves.
        const auto cut = [&](const auto& which) {
            if (total <= available) return;
            int width = 0;
            for (int i = 0; i < count; ++i)
                if (which(i)) width += widths[static_cast<std::size_t>(i)];
            if (width <= 0) return;
            const int room = std::max(0, width - (total - available));
            for (int i = 0; i < count; ++i) {
                if (!which(i)) continue;
                int& cutWidth = widths[static_cast<std::size_t>(i)];
                const int before = cutWidth;
                // Scaled by room/width with integer division. Panels of 100 and 50 with an
                // overflow of 30 have room 120 and become 80 and 40, and the total falls by 30.
                cutWidth = cutWidth * room / width;
                total -= before - cutWidth;
            }
        };
        // The ordinary panels are cut first; notice panels and those kept beside them are cut only
        // if that is not enough.
        cut([&](int i) { return !yields(i) && !staysWhole(i); });
        cut(staysWhole);
    }
    int left = 0;
    for (int i = 0; i < count; ++i) {
        QLabel* label = panels_[static_cast<std::size_t>(i)];
        const QString text = control_->PanelText(i + 1);
        // Panels go left to right at their computed widths, each as tall as the strip.
        label->setGeometry(left, 0, widths[static_cast<std::size_t>(i)], strip_->height());
        // Only a yielding panel, a notice or a panel kept beside it shows its text shortened in the middle;
        // the others are left to clip.
        const bool shortens = yields(i) || staysWhole(i);
        // Other panels show their text untouched, trailing blanks included, and the label clips
        // it.
        const QString shown = shortens ? TrailingBlanksRemoved(text) : QString();
        const int room = std::max(0, label->contentsRect().width());
        if (shortens && strip_->fontMetrics().horizontalAdvance(shown) > room) {
            label->setText(strip_->fontMetrics().elidedText(shown, Qt::ElideMiddle, room));
            // The tooltip gets the text as the control holds it, trailing blanks included.
            label->setToolTip(text);
        } else {
            label->setText(text);
            label->setToolTip(QString());
        }
        left += widths[static_cast<std::size_t>(i)] + kPanelGap;
    }
}

// Panels are numbered from 1; nullptr outside the labels made so far.
QLabel* StatusBarView::Panel(int number) const {
    return number >= 1 && number <= static_cast<int>(panels_.size())
               ? panels_[static_cast<std::size_t>(number - 1)]
               : nullptr;
}

}  // namespace vermalto
