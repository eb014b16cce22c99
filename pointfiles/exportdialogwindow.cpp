/*
 * Builds the export dialog's window over a loaded FormLumetraExport. The frame's view is the
 * parent of every other view, so disabling the frame disables them on screen, and layouts place
 * the views. The form's onUnload is pointed at accept(), so "speichern" ends exec().
 * ExportDialogShower wraps this in the showModal callback that cmdAuswahlExport_Click expects.
 */
#include "pointfiles/exportdialogwindow.h"

#include "platform/grid/gridview.h"
#include "platform/ui/views.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace vermalto {

FormLumetraExportWindow::FormLumetraExportWindow(FormLumetraExport& form, QWidget* parent)
    : QDialog(parent), form_(form) {
    setObjectName(QStringLiteral("FormLumetraExport"));
    setWindowTitle(FormLumetraExport::Caption());
    // Unload in the form thus closes this window with the accepted result.
    form_.onUnload = [this] { accept(); };
    BuildViews();
    resize(560, 620);
}

FormLumetraExportWindow::~FormLumetraExportWindow() {
    // The form outlives the window, so the callback into this window must be cleared before it is
    // destroyed.
    form_.onUnload = nullptr;
}

void FormLumetraExportWindow::BuildViews() {
    auto* frame = AddView<FrameView>(form_.frameExport, *this);

    auto* choices = new QGridLayout;
    choices->addWidget(AddView<LabelView>(form_.presetLabel, *frame), 0, 0);
    choices->addWidget(AddView<ComboBoxView>(form_.ComboExportLage, *frame), 1, 0);
    choices->addWidget(AddView<LabelView>(form_.heightLabel, *frame), 0, 1);
    choices->addWidget(AddView<ComboBoxView>(form_.ComboExportHoehe, *frame), 1, 1);
    choices->addWidget(AddView<CheckBoxView>(form_.chkExportHoeheMitGeoidundulation, *frame), 2, 1);
    // The preset column gets three parts of the width, the height column two.
    choices->setColumnStretch(0, 3);
    choices->setColumnStretch(1, 2);

    auto* columns = new QVBoxLayout;
    columns->addWidget(AddView<LabelView>(form_.columnsLabel, *frame));
    columns->addWidget(AddView<GridView>(form_.GridExport, *frame), 1);
    auto* order = new QVBoxLayout;
    order->addWidget(AddView<LabelView>(form_.orderLabel, *frame));
    order->addWidget(AddView<GridView>(form_.GridExportTo, *frame), 1);
    auto* lists = new QHBoxLayout;
    lists->addLayout(columns, 1);
    lists->addLayout(order, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* save = AddView<CommandButtonView>(form_.Command1, *frame);
    // Return presses "speichern".
    save->setDefault(true);
    buttons->addWidget(save);

    auto* inside = new QVBoxLayout(frame);
    inside->addLayout(choices);
    inside->addLayout(lists, 1);
    inside->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
}

std::function<void(FormLumetraExport&)> ExportDialogShower(QWidget* parent) {
    return [parent](FormLumetraExport& form) {
        // The window lives on the stack and exec blocks until it is accepted or closed, so the
        // form stays valid throughout.
        FormLumetraExportWindow window(form, parent);
        window.exec();
    };
}

}  // namespace vermalto
