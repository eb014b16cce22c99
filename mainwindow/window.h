#pragma once
// The main window on screen: one widget view per control of FormLumetra, placed by the controls' twips, the
// resize and close events handed to the form. The window is created hidden; the program runs the form's
// start-up and then shows it.

#include "mainwindow/formlumetra.h"

#include <QIcon>
#include <QWidget>

#include <vector>

namespace vermalto {

class ToolbarView;
class StatusBarView;
class TabStripView;
class GridView;

// The program's icon: a survey mark (a circle with a cross) on a blue square.
QIcon ProgramIcon();

class FormLumetraWindow : public QWidget {
  public:
    explicit FormLumetraWindow(FormLumetra& form, QWidget* parent = nullptr);
    ~FormLumetraWindow() override;

    FormLumetra& Form() { return form_; }
    ToolbarView* Toolbar() const { return toolbar_; }
    StatusBarView* StatusBar() const { return statusBar_; }
    TabStripView* TabStrip() const { return tabStrip_; }
    // The view of a grid of the form.
    GridView* ViewOf(const Grid& grid) const;
    // The widget of the control with that name (a QObject name), or nullptr.
    QWidget* ControlWidget(const QString& name) const;

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void BuildViews();
    void ResizeForm();

    FormLumetra& form_;
    ToolbarView* toolbar_ = nullptr;
    StatusBarView* statusBar_ = nullptr;
    TabStripView* tabStrip_ = nullptr;
    std::vector<GridView*> grids_;
    bool closing_ = false;
};

}  // namespace vermalto
