#pragma once
// The start-data dialog on screen: a modal window over a FormLumetraSystemAuswahl that attaches one view
// per control (found by the control's name) and ends its modal display when the form asks to unload. The
// close box and Esc are the form's close box: the import goes on without the approximate height.

#include "pointfiles/startdata.h"

#include <QDialog>

#include <functional>

namespace vermalto {

class FormLumetraSystemAuswahlWindow : public QDialog {
  public:
    explicit FormLumetraSystemAuswahlWindow(FormLumetraSystemAuswahl& form, QWidget* parent = nullptr);
    ~FormLumetraSystemAuswahlWindow() override;

    FormLumetraSystemAuswahl& Form() { return form_; }
    // The close box and Esc.
    void reject() override;

  private:
    void BuildViews();

    FormLumetraSystemAuswahl& form_;
};

// The showModal of StartdatenDialogZeigen for the program: the window over the form, shown with exec()
// in front of `parent`.
std::function<void(FormLumetraSystemAuswahl&)> StartDataShowModal(QWidget* parent);

}  // namespace vermalto
