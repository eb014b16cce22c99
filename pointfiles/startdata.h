#pragma once
// The start-data dialog of the import road: before the file is read, the user states what its coordinates
// are (start system, coordinate kind, notation of geographic input), a special import mode, the
// approximate height that replaces heights of 0, a quasigeoid model and the sign of its undulation.
//
// The dialog keeps no data of its own: every handler writes the shared start-data choice (SharedState) or
// the matching control of the main window at once, so the import finds everything in place when the
// dialog closes. FormLumetraSystemAuswahl is the logic form and works without widgets;
// FormLumetraSystemAuswahlWindow (startdatawindow.h) shows it on screen.

#include "foundation/maincontrols.h"
#include "foundation/sharedstate.h"
#include "platform/ui/controls.h"

#include <QString>

#include <functional>

namespace vermalto {

class FormLumetraSystemAuswahl {
  public:
    // A fresh dialog in its design state: the first option of every group selected, approximate height
    // "75", model list "ohne", the timer off. Handlers act on the main window's controls and the state.
    FormLumetraSystemAuswahl(MainWindowControls& main, SharedState& state);
    FormLumetraSystemAuswahl(const FormLumetraSystemAuswahl&) = delete;
    FormLumetraSystemAuswahl& operator=(const FormLumetraSystemAuswahl&) = delete;

    static QString Caption() { return QStringLiteral("Eigenschaften der Startdaten für Lage und Höhe"); }

    // Runs when the import road shows the dialog: resets the start data, copies the main window's model
    // list, sets the main window's model to "ohne" and starts Timer1.
    void Form_Load();
    // The window's close box: the dialog closes without copying the approximate height; the import goes on.
    void CloseBox();

    // Whether the dialog asked to close ("weiter" or the close box); onUnload closes its window.
    bool Unloaded() const { return unloaded_; }
    std::function<void()> onUnload;
    // The control that got the focus last (nullptr: none asked); onFocus moves the window's focus to it.
    const Control* FocusedControl() const { return focused_; }
    std::function<void(const Control&)> onFocus;

    // --- controls ---
    Frame frameSystem{QStringLiteral("frameSystem")};
    Label lblStartsys{QStringLiteral("lblStartsys"), &frameSystem};
    OptionArray Startsys{
        QStringLiteral("Startsys"),
        {QStringLiteral("ETRS89 mit UTM (GRS1980)"), QStringLiteral("GK42/83, GK43, S4283 (Krassowski)"),
         QStringLiteral("RD40/83, RD83, PD83, DHDN (Bessel)"), QStringLiteral("WGS1984 (WGS1984)")},
        &frameSystem};
    Frame frameAbbildung{QStringLiteral("frameAbbildung"), &frameSystem};
    Label lblAbbildung{QStringLiteral("lblAbbildung"), &frameAbbildung};
    OptionArray StartAbbildung{QStringLiteral("StartAbbildung"),
                               {QStringLiteral("verebnet oder Gitter mit Rechtswert, Hochwert, Höhe"),
                                QStringLiteral("Geozentrisch oder Kartesisch mit X, Y, Z"),
                                QStringLiteral("Geographisch oder Geodätisch mit Breite, Länge, Höhe")},
                               &frameAbbildung};
    Frame sevFrameFormatGeogr{QStringLiteral("sevFrameFormatGeogr"), &frameAbbildung};
    OptionArray FormatEingabeGeographisch{
        QStringLiteral("FormatEingabeGeographisch"),
        {QStringLiteral("mit Grad Minute Sekunde 0°00'00.0\""), QStringLiteral("mit Dezimalgrad 0.0°"),
         QStringLiteral("mit Dezimalminute 0°00.0'"), QStringLiteral("mit Dezimalsekunde 0.0''")},
        &sevFrameFormatGeogr};
    Frame frameGeoidModell{QStringLiteral("frameGeoidModell"), &frameSystem};
    ComboBox cmbGeoidmodell{QStringLiteral("cmbGeoidmodell"), &frameGeoidModell};
    CheckBox UndulationMinus{QStringLiteral("UndulationMinus"), &frameGeoidModell};
    Label lblSonderfunktion{QStringLiteral("lblSonderfunktion"), &frameSystem};
    OptionArray Sonderfunktion{
        QStringLiteral("Sonderfunktion"),
        {QStringLiteral("ohne"), QStringLiteral("PCYXZ GG verebnet - nur Höhen überschreiben"),
         QStringLiteral("PCYXZ GG verebnet - nur fehlende Punkte ergänzen")},
        &frameSystem};
    Label lblNaeherungshoehe{QStringLiteral("lblNäherungshöhe"), &frameSystem};
    TextBox orthoNaeherungshoehe{QStringLiteral("orthoNäherungshöhe"), &frameSystem};
    Label lblNaeherungshoeheEinheit{QStringLiteral("lblNäherungshöheEinheit"), &frameSystem};
    CheckBox chkStartOhneNaeherungshoehe{QStringLiteral("chkStartOhneNäherungshöhe"), &frameSystem};
    CommandButton cmdLaden{QStringLiteral("cmdLaden")};
    Timer Timer1{QStringLiteral("Timer1"), 100, true};

    // --- handlers (the controls raise them; public so a caller can run them as the program does) ---
    void Startsys_Setzen(int index);
    void StartAbbildung_Setzen(int index);
    void FormatEingabeGeographisch_Setzen(int index);
    void Sonderfunktion_Setzen(int index);
    void cmbGeoidmodell_Click();
    void UndulationMinus_Uebertragen();
    void chkStartOhneNaeherungshoehe_Click();
    void cmdLaden_Click();
    void Timer1_Timer();

  private:
    void SetDesignState();
    void ConnectHandlers();
    void SetFocus(const Control& control);
    void Unload();

    MainWindowControls& main_;
    SharedState& state_;
    bool unloaded_ = false;
    const Control* focused_ = nullptr;
};

// Shows the start-data dialog as the import road does: a fresh form, loaded, then shown modally by
// `showModal` (the window's exec() on screen, a script in tests). The dialog ends with "weiter" or with
// the close box; either way the road goes on.
void StartdatenDialogZeigen(MainWindowControls& controls, SharedState& state,
                            const std::function<void(FormLumetraSystemAuswahl&)>& showModal);

}  // namespace vermalto
