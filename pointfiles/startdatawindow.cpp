/*
 * Builds the on-screen start-data dialog over a FormLumetraSystemAuswahl, giving each form control
 * a view nested in frame views that mirror the form's frames. The window wires the form's onUnload
 * to end exec() and onFocus to focus the child widget with the control's name, and unhooks both
 * when destroyed. StartDataShowModal yields the function the import road calls to show a loaded
 * form modally.
 */
#include "pointfiles/startdatawindow.h"

#include "platform/ui/views.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace vermalto {

namespace {

// Adds one view per option of the array to the layout, parented to `parent`.
void AddOptionViews(OptionArray& options, QWidget& parent, QBoxLayout& layout) {
    for (int i = 0; i < options.Count(); ++i)
        layout.addWidget(AddView<OptionButtonView>(options[i], parent));
}

}  // namespace

FormLumetraSystemAuswahlWindow::FormLumetraSystemAuswahlWindow(FormLumetraSystemAuswahl& form,
                                                               QWidget* parent)
    : QDialog(parent), form_(form) {
    setObjectName(QStringLiteral("FormLumetraSystemAuswahl"));
    setWindowTitle(FormLumetraSystemAuswahl::Caption());
    setModal(true);
    // Both "weiter" and the close box end with Accepted, so the caller cannot tell them apart by
    // exec()'s result.
    form_.onUnload = [this] { done(QDialog::Accepted); };
    form_.onFocus = [this](const Control& control) {
        // A name with no matching child widget leaves the focus where it is.
        if (auto* widget = findChild<QWidget*>(control.Name())) widget->setFocus();
    };
    BuildViews();
}

FormLumetraSystemAuswahlWindow::~FormLumetraSystemAuswahlWindow() {
    // The form outlives the window, so later unload or focus requests must not reach a destroyed
    // dialog.
    form_.onUnload = nullptr;
    form_.onFocus = nullptr;
}

void FormLumetraSystemAuswahlWindow::reject() {
    // The first close box or Esc goes through the form, whose Unload then ends exec() via
    // onUnload; only an already unloaded form falls through to QDialog::reject.
    if (!form_.Unloaded()) {
        form_.CloseBox();  // ends the modal display through onUnload
        return;
    }
    QDialog::reject();
}

void FormLumetraSystemAuswahlWindow::BuildViews() {
    FormLumetraSystemAuswahl& f = form_;
    auto* system = AddView<FrameView>(f.frameSystem, *this);
    auto* systemLayout = new QVBoxLayout(system);
    systemLayout->addWidget(AddView<LabelView>(f.lblStartsys, *system));
    AddOptionViews(f.Startsys, *system, *systemLayout);

    auto* mapping = AddView<FrameView>(f.frameAbbildung, *system);
    auto* mappingLayout = new QVBoxLayout(mapping);
    mappingLayout->addWidget(AddView<LabelView>(f.lblAbbildung, *mapping));
    AddOptionViews(f.StartAbbildung, *mapping, *mappingLayout);
    auto* notation = AddView<FrameView>(f.sevFrameFormatGeogr, *mapping);
    auto* notationLayout = new QVBoxLayout(notation);
    AddOptionViews(f.FormatEingabeGeographisch, *notation, *notationLayout);
    // A nested frame joins its parent's layout only after its own children are laid out.
    mappingLayout->addWidget(notation);
    systemLayout->addWidget(mapping);

    auto* geoid = AddView<FrameView>(f.frameGeoidModell, *system);
    auto* geoidLayout = new QVBoxLayout(geoid);
    geoidLayout->addWidget(AddView<ComboBoxView>(f.cmbGeoidmodell, *geoid));
    geoidLayout->addWidget(AddView<CheckBoxView>(f.UndulationMinus, *geoid));
    systemLayout->addWidget(geoid);

    systemLayout->addWidget(AddView<LabelView>(f.lblSonderfunktion, *system));
    AddOptionViews(f.Sonderfunktion, *system, *systemLayout);

    auto* heightRow = new QHBoxLayout;
    heightRow->addWidget(AddView<LabelView>(f.lblNaeherungshoehe, *system));
    heightRow->addWidget(AddView<TextBoxView>(f.orthoNaeherungshoehe, *system));
    heightRow->addWidget(AddView<LabelView>(f.lblNaeherungshoeheEinheit, *system));
    heightRow->addWidget(AddView<CheckBoxView>(f.chkStartOhneNaeherungshoehe, *system));
    heightRow->addStretch();
    systemLayout->addLayout(heightRow);

    auto* next = AddView<CommandButtonView>(f.cmdLaden, *this);
    // Enter in the dialog presses "weiter".
    next->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(next);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(system);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

std::function<void(FormLumetraSystemAuswahl&)> StartDataShowModal(QWidget* parent) {
    // QPointer turns a parent destroyed before the call into nullptr, so the window then shows
    // without a parent.
    return [owner = QPointer<QWidget>(parent)](FormLumetraSystemAuswahl& form) {
        // A form that already asked to close is not shown again.
        if (form.Unloaded()) return;
        FormLumetraSystemAuswahlWindow window(form, owner.data());
        window.exec();
    };
}

}  // namespace vermalto
