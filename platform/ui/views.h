#pragma once
// Widget views of the controls. A view shows its control's state and hands the user's actions to the control,
// which raises the handlers by its own rules; what the view sets on its widget from the control raises
// nothing. Views are Qt children of their parent widget; a control inside a frame must have the frame's view
// (or a widget inside it) as parent, so that a disabled frame disables it on screen.
// Measures: a control whose width is set (twips) is placed absolutely; otherwise a layout may place it.
// A window attaches one view per control with AddView (below).

#include "platform/ui/controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>

#include <concepts>
#include <vector>

class QToolButton;

namespace vermalto {

// The part every view shares: attach, detach, and the common properties of a control.
template <class C>
class ViewOf : public ControlView {
  public:
    C* BoundControl() const { return control_; }
    void ControlDestroyed() override { control_ = nullptr; }

  protected:
    explicit ViewOf(C& control) : control_(&control) {}
    ~ViewOf() override {
        if (control_) control_->DetachView(this);
    }
    void Attach() { control_->AttachView(this); }
    C* control_;
};

// Attaches a new view of the control: View(control, &parent) made a Qt child of `parent`, which owns it and
// deletes it with itself, and named after the control (objectName is the control's Name()), so a window and
// its tests find a control's widget by the program's name for it. The view shows the control's state at
// once. Any view type fits that is a widget made from (its control, parent widget), the grid's view too.
//     auto* frame = AddView<FrameView>(form.frameZone, *this);
//     AddView<OptionButtonView>(form.BtZoneStart, *frame);
template <class View, class C>
View* AddView(C& control, QWidget& parent) {
    static_assert(std::derived_from<View, QWidget>, "a view is a widget, owned by its parent");
    auto* view = new View(control, &parent);  // owned by its parent
    view->setObjectName(control.Name());
    return view;
}

// Enabled (own flag), visibility, tooltip, colour and geometry of a control onto its widget.
// paintBackColor: paint an explicit back colour (text boxes, frames, labels).
void ApplyCommon(QWidget& widget, const vermalto::Control& control, bool paintBackColor = true);

class FrameView : public QGroupBox, public ViewOf<Frame> {
  public:
    FrameView(Frame& control, QWidget* parent);
    void SyncFromControl() override;
};

class LabelView : public QLabel, public ViewOf<Label> {
  public:
    LabelView(Label& control, QWidget* parent);
    void SyncFromControl() override;
};

// A one-line label for a text that may be wider than its room: whole, aligned as set, while it fits;
// otherwise elided in the middle, so that its start shows, with the whole text in the tooltip. The text
// does not widen the label.
class ElidingLabel : public QLabel {
  public:
    explicit ElidingLabel(QWidget* parent);
    void SetFullText(const QString& text);

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void Fit();
    QString full_;
};

class CommandButtonView : public QPushButton, public ViewOf<CommandButton> {
  public:
    CommandButtonView(CommandButton& control, QWidget* parent);
    void SyncFromControl() override;
};

class CheckBoxView : public QCheckBox, public ViewOf<CheckBox> {
  public:
    CheckBoxView(CheckBox& control, QWidget* parent);
    void SyncFromControl() override;
};

class OptionButtonView : public QRadioButton, public ViewOf<OptionButton> {
  public:
    OptionButtonView(OptionButton& control, QWidget* parent);
    void SyncFromControl() override;
};

class ComboBoxView : public QComboBox, public ViewOf<ComboBox> {
  public:
    ComboBoxView(ComboBox& control, QWidget* parent);
    void SyncFromControl() override;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void FitListToEntries();
    void FitToolTip();
    int shownDropDowns_ = 0;
};

class ListBoxView : public QListWidget, public ViewOf<ListBox> {
  public:
    ListBoxView(ListBox& control, QWidget* parent);
    void SyncFromControl() override;
};

class TextBoxView : public QLineEdit, public ViewOf<TextBox> {
  public:
    TextBoxView(TextBox& control, QWidget* parent);
    void SyncFromControl() override;
};

// Tab strip with one page widget per tab; the program puts each tab's content into Page(i).
class TabStripView : public QTabWidget, public ViewOf<TabStrip> {
  public:
    TabStripView(TabStrip& control, QWidget* parent);
    void SyncFromControl() override;
    // Page of tab index (1-based); nullptr outside.
    QWidget* Page(int index) const;
};

// Toolbar: buttons of fixed pixel widths side by side from the left edge, so a button's left position is
// the sum of the widths before it.
class ToolbarView : public QToolBar, public ViewOf<Toolbar> {
  public:
    ToolbarView(Toolbar& control, QWidget* parent);
    void SyncFromControl() override;
    // The widget of a button (nullptr for unknown keys), e.g. for tests.
    QWidget* ButtonWidget(const QString& key) const;

  private:
    void Rebuild();
    QString shape_;  // keys and items the widgets were built for
    std::vector<QWidget*> widgets_;
};

// Status bar with panels sized by their texts: each panel is as wide as its text in the bar's font (trailing
// blanks do not count), an empty one a narrow box, side by side from the left. When the bar is wider than
// the panels need, the first of the yielding panels takes the rest. When it is narrower, the yielding panels
// give way, each down to nothing, their texts elided in the middle (whole in the tooltip): first those whose
// text is long (more than 40 characters), then the others, each group in its order; only when the other
// panels alone are wider than the bar are they all cut, in proportion. A panel that holds a notice never
// gives way: it shows whole while the bar is at least as wide as the notice, elided only beyond that. While
// a notice is shown, the panels kept beside notices stay whole with it. Panels never overlap.
class StatusBarView : public QStatusBar, public ViewOf<StatusBar> {
  public:
    StatusBarView(StatusBar& control, QWidget* parent);
    void SyncFromControl() override;
    QLabel* Panel(int number) const;
    // The panels (1-based) that give way first, in order; the first takes the rest of a wide bar.
    void SetYieldingPanels(const std::vector<int>& numbers);
    // The panels (1-based) that a notice must not push out: while one is shown they stay whole with it,
    // also when they give way to other texts.
    void SetPanelsKeptBesideNotices(const std::vector<int>& numbers);
    // The width a panel needs to show the text whole.
    int PanelWidthFor(const QString& text) const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void LayoutPanels();

    QWidget* strip_;  // holds the panels, placed by LayoutPanels
    std::vector<QLabel*> panels_;
    std::vector<int> yielding_;           // 0-based
    std::vector<int> keptBesideNotices_;  // 0-based
};

}  // namespace vermalto
