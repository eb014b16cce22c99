#pragma once
// The about dialog and the info box on screen: each window owns its logic form, attaches one view per control
// (found by the control's name) and closes itself, and is deleted, when the form asks to unload.

#include "mainwindow/about.h"

#include <QDialog>

class QPlainTextEdit;

namespace vermalto {

// Loads its FormAbout on creation. Picture1, the program's icon, is a plain label of the window: there is no
// logic control for a picture.
class FormAboutWindow : public QDialog {
  public:
    explicit FormAboutWindow(QWidget* parent = nullptr);
    ~FormAboutWindow() override;

    FormAbout& Form() { return form_; }

  private:
    void BuildViews();

    FormAbout form_;
};

// The info box with the cancel request it sets (SharedState::AbbruchAngefordert). Esc in the window or in its
// text box goes to the form's key handling and closes nothing.
class FormInfoWindow : public QDialog {
  public:
    explicit FormInfoWindow(bool& abbruchAngefordert, QWidget* parent = nullptr);
    ~FormInfoWindow() override;

    FormInfo& Form() { return form_; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildViews();
    void MoveCaretToEnd();

    FormInfo form_;
    QPlainTextEdit* info_ = nullptr;
};

}  // namespace vermalto
