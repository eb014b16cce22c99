#pragma once
// The export dialog on screen: a modal window over a FormLumetraExport that the export entry point owns and
// has loaded; it attaches one view per control and closes when the form asks to unload.

#include "pointfiles/exportdialog.h"

#include <QDialog>

#include <functional>

class QWidget;

namespace vermalto {

class FormLumetraExportWindow : public QDialog {
  public:
    explicit FormLumetraExportWindow(FormLumetraExport& form, QWidget* parent = nullptr);
    ~FormLumetraExportWindow() override;

  private:
    void BuildViews();

    FormLumetraExport& form_;
};

// The showModal of cmdAuswahlExport_Click for the main window: the dialog over `parent`, run until it closes.
std::function<void(FormLumetraExport&)> ExportDialogShower(QWidget* parent);

}  // namespace vermalto
