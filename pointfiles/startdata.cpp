/*
 * Runs the start data dialog: coordinate system, kind of coordinates, geographic input format,
 * special import mode, geoid model and approximate height. The constructor sets captions, tooltips
 * and default selections before it connects the handlers. Form_Load then resets the shared
 * start-data state and the main window's model choice, copies the main window's model list and
 * starts the timer, whose single tick preselects the geographic kind and format for the two
 * lime-ship file formats. Each selection handler writes its choice into SharedState and, for the
 * geoid and undulation sign, into the main window's controls; "weiter" hands the approximate
 * height over and unloads. StartdatenDialogZeigen builds and loads the form and passes it to the
 * caller's modal display.
 */
#include "pointfiles/startdata.h"

#include "base/numtext.h"
#include "base/services.h"
#include "foundation/busy.h"
#include "runs/heights/quasigeoid.h"

namespace vermalto {

namespace {

// "ohne" stands for no choice; cmbGeoidmodell_Click compares the main window's transformation
// parameters with it.
const QString kOhne = QStringLiteral("ohne");
// The open dialog's filter indexes of the two lime-ship formats.
constexpr int kFilterVarnel = 7;
constexpr int kFilterOrve = 8;

}  // namespace

FormLumetraSystemAuswahl::FormLumetraSystemAuswahl(MainWindowControls& main, SharedState& state)
    : main_(main), state_(state) {
    SetDesignState();
    ConnectHandlers();
}

void FormLumetraSystemAuswahl::SetDesignState() {
    frameSystem.SetCaption(QStringLiteral(" 3D-Koordinatensystemparameter Startdaten "));
    lblStartsys.SetCaption(QStringLiteral("1. Auswahl Koordinatensystem mit Geoidmodell:"));
    Startsys[0].SetToolTip(QStringLiteral("WGS1984 ist näherungsweise Deutschlandweit ETRS89 gleichgesetzt"));
    Startsys[3].SetToolTip(QStringLiteral("WGS1984 (WGS1984): Verwendung ohne NTV2-Trafo"));

    lblAbbildung.SetCaption(QStringLiteral("2. Auswahl Koordinatenabbildung:"));
    StartAbbildung[0].SetToolTip(QStringLiteral("verebnete oder Gitter Koordinaten"));
    StartAbbildung[1].SetToolTip(QStringLiteral("geozentrische oder kartesische Koordinaten"));
    StartAbbildung[2].SetToolTip(QStringLiteral("geographische oder geodätische Koordinaten"));
    FormatEingabeGeographisch[0].SetToolTip(QStringLiteral("Format: [1001   51°51'52.31\"  13°56' 8.63\"]"));
    FormatEingabeGeographisch[1].SetToolTip(QStringLiteral("Format: [1001   51.86451°  13.93571°]"));
    FormatEingabeGeographisch[2].SetToolTip(QStringLiteral("Format: [1001   51°51.13'  13°56.23']"));
    FormatEingabeGeographisch[3].SetToolTip(QStringLiteral("Format: [1001   186712.12''  50168.63'']"));

    frameGeoidModell.SetCaption(QStringLiteral("3. Geoidmodell: DHHN-Höhe <> ellipsoidische Höhe "));
    cmbGeoidmodell.SetText(kOhne);
    cmbGeoidmodell.SetToolTip(QStringLiteral("Ziel-Höhe = Start-Höhe + Geoidundulation"));
    UndulationMinus.SetCaption(QStringLiteral("Zielhöhe = Starthöhe - Geoidundulation"));
    UndulationMinus.SetToolTip(
        QStringLiteral("Standard (ohne Auswahl): Ziel-Höhe = Start-Höhe + Geoidundulation"));

    lblSonderfunktion.SetCaption(QStringLiteral("Sonderfunktionen für Startdaten:"));
    const QString heightsOnly =
        QStringLiteral("Geograf-Format: es werden nur Höhen, mittels identischer Punktnummer, zugeordnet");
    Sonderfunktion[0].SetToolTip(heightsOnly);
    Sonderfunktion[1].SetToolTip(heightsOnly);
    Sonderfunktion[2].SetToolTip(QStringLiteral(
        "Geograf-Format: es werden nur fehlende Daten, mittels identischer Punktnummer, neu eingelesen"));

    lblNaeherungshoehe.SetCaption(QStringLiteral("Näherungshöhe:"));
    orthoNaeherungshoehe.SetText(QStringLiteral("75"));
    orthoNaeherungshoehe.SetToolTip(QStringLiteral("Näherungshöhe bei Höhe 0.000m"));
    lblNaeherungshoeheEinheit.SetCaption(QStringLiteral("m"));
    chkStartOhneNaeherungshoehe.SetCaption(QStringLiteral("Null"));
    chkStartOhneNaeherungshoehe.SetToolTip(QStringLiteral("verwende auch Null-Höhen"));

    cmdLaden.SetCaption(QStringLiteral("weiter"));

    // Selected at design time, before any handler is connected.
    Startsys.Select(0);
    StartAbbildung.Select(0);
    FormatEingabeGeographisch.Select(0);
    Sonderfunktion.Select(0);
}

void FormLumetraSystemAuswahl::ConnectHandlers() {
    // Each handler acts only on the selecting change, not on the deselection of the previous
    // button, so one choice makes one call.
    Startsys.onChange = [this](int index, bool selected) {
        if (selected) Startsys_Setzen(index);
    };
    StartAbbildung.onChange = [this](int index, bool selected) {
        if (selected) StartAbbildung_Setzen(index);
    };
    FormatEingabeGeographisch.onChange = [this](int index, bool selected) {
        if (selected) FormatEingabeGeographisch_Setzen(index);
    };
    Sonderfunktion.onChange = [this](int index, bool selected) {
        if (selected) Sonderfunktion_Setzen(index);
    };
    cmbGeoidmodell.onClick = [this] { cmbGeoidmodell_Click(); };
    UndulationMinus.onClick = [this] { UndulationMinus_Uebertragen(); };
    chkStartOhneNaeherungshoehe.onClick = [this] { chkStartOhneNaeherungshoehe_Click(); };
    cmdLaden.onClick = [this] { cmdLaden_Click(); };
    Timer1.onTick = [this] { Timer1_Timer(); };
}

void FormLumetraSystemAuswahl::Form_Load() {
    CurrentServices().SetWaitCursor(false);
    cmbGeoidmodell.SetEnabled(true);

    // The state goes back to the same defaults the design selections show: projected coordinates,
    // system index 0 and no geoid model.
    state_.StartKoordArt = 0;
    state_.StartEllipsoid = QStringLiteral("0");
    state_.GeoidApp.clear();
    state_.GeoidModellDatei.clear();
    state_.GeoidName.clear();
    state_.GeoidBereit = false;

    // The dialog's list shows the main window's entries; only its text is set, so no model is chosen.
    cmbGeoidmodell.Clear();
    for (const QString& entry : main_.cmbGeoidmodell.Items())
        cmbGeoidmodell.AddItem(entry);
    cmbGeoidmodell.SetText(cmbGeoidmodell.List(0));

    // The geographic format frame stays disabled until the geographic kind is chosen in
    // StartAbbildung_Setzen.
    EnableFrameControls(sevFrameFormatGeogr, false);
    state_.StartSystemName = QStringLiteral("ETRS89");
    state_.StartKoordArtText = QStringLiteral("verebnet");

    // The main window's model list and undulation sign are reset, so a model from an earlier
    // dialog is not carried into this import.
    main_.cmbGeoidmodell.SetListIndex(0);
    main_.chkUndulationMinus.SetValue(0);
    state_.ImportModus = 0;
    // The timer defers the preselection by file format to its first tick.
    Timer1.SetEnabled(true);
}

void FormLumetraSystemAuswahl::Timer1_Timer() {
    // Pending events are processed before the timer switches itself off, so the tick runs once.
    CurrentServices().DoEvents();
    Timer1.SetEnabled(false);
    // The lime-ship files hold geographic positions: Varnel in degrees and decimal minutes, Orve in decimal
    // degrees.
    const int format = main_.CommonDialog1.filterIndex;
    if (format == kFilterVarnel) {
        // The kind is selected before the format because StartAbbildung_Setzen sets the format
        // back to 0.
        StartAbbildung.Select(2);
        FormatEingabeGeographisch.Select(2);
    } else if (format == kFilterOrve) {
        StartAbbildung.Select(2);
        FormatEingabeGeographisch.Select(1);
    }
}

void FormLumetraSystemAuswahl::Startsys_Setzen(int index) {
    // The system is stored as the text of its index, as Form_Load stores "0" for index 0.
    state_.StartEllipsoid = NumText(index);
    cmbGeoidmodell.SetListIndex(0);
    if (index == 0) state_.StartSystemName = QStringLiteral("ETRS89");
    if (index == 1) state_.StartSystemName = QStringLiteral("GK42/83");
    if (index == 2) state_.StartSystemName = QStringLiteral("RD83");
    // The geoid list stays usable for projected and geographic coordinates and is disabled for
    // geocentric ones; a system change marks the geoid not ready for geocentric and geographic
    // coordinates.
    switch (state_.StartKoordArt) {
        case 0:
            cmbGeoidmodell.SetEnabled(true);
            break;
        case 1:
            cmbGeoidmodell.SetEnabled(false);
            state_.GeoidBereit = false;
            break;
        case 2:
            cmbGeoidmodell.SetEnabled(true);
            state_.GeoidBereit = false;
            break;
        default:
            break;
    }
}

void FormLumetraSystemAuswahl::StartAbbildung_Setzen(int index) {
    state_.StartKoordArt = index;
    cmbGeoidmodell.SetListIndex(0);
    // A change of kind always drops the geographic format back to 0 and disables its frame; only
    // kind 2 enables it again.
    EnableFrameControls(sevFrameFormatGeogr, false);
    state_.GeoEingabeFormat = 0;
    FormatEingabeGeographisch.Select(0);
    cmbGeoidmodell.SetListIndex(0);
    switch (index) {
        case 0:
            cmbGeoidmodell.SetEnabled(true);
            state_.StartKoordArtText = QStringLiteral("verebnet");
            break;
        case 1:
            cmbGeoidmodell.SetEnabled(false);
            state_.GeoidBereit = false;
            state_.StartKoordArtText = QStringLiteral("geozentrisch");
            break;
        case 2:
            cmbGeoidmodell.SetEnabled(true);
            state_.GeoidBereit = false;
            EnableFrameControls(sevFrameFormatGeogr, true);
            state_.StartKoordArtText = QStringLiteral("geographisch");
            break;
        default:
            break;
    }
    // The undulation sign is cleared and disabled until cmbGeoidmodell_Click enables it for a
    // chosen model.
    main_.chkUndulationMinus.SetValue(0);
    UndulationMinus.SetValue(0);
    UndulationMinus.SetEnabled(false);
}

void FormLumetraSystemAuswahl::FormatEingabeGeographisch_Setzen(int index) {
    // An index outside 0 to 3 leaves the format as it was.
    if (index >= 0 && index <= 3) state_.GeoEingabeFormat = index;
}

void FormLumetraSystemAuswahl::Sonderfunktion_Setzen(int index) {
    state_.ImportModus = index;
}

void FormLumetraSystemAuswahl::chkStartOhneNaeherungshoehe_Click() {
    // Checked (1) sets the approximate height to 0; otherwise it goes back to the default 75.
    orthoNaeherungshoehe.SetText(chkStartOhneNaeherungshoehe.Value() == 1 ? QStringLiteral("0")
                                                                          : QStringLiteral("75"));
}

void FormLumetraSystemAuswahl::cmbGeoidmodell_Click() {
    const int i = cmbGeoidmodell.ListIndex();
    // GeoidBereit is cleared before the model is prepared, so it stays false when preparation
    // fails and the handler returns early.
    state_.GeoidBereit = false;
    if (i != 0) {
        // A model whose grid cannot be prepared has been reported; the list keeps showing it and the main
        // window is not touched.
        if (!PrepareGeoidModel(main_, state_, i)) return;
    } else {
        state_.GeoidApp.clear();
        state_.GeoidModellDatei.clear();
        state_.GeoidName.clear();
        main_.chkUndulationMinus.SetValue(0);
        main_.chkUndulationMinus.SetEnabled(false);
    }
    // The start button is enabled by a chosen model or by transformation parameters other than
    // "ohne".
    main_.cmdTrafoStart.SetEnabled(i > 0 || main_.ComboTrafoPara.Text() != kOhne);
    if (i > 0) {
        main_.chkUndulationMinus.SetValue(0);
        UndulationMinus.SetValue(0);
        UndulationMinus.SetEnabled(true);
    } else {
        main_.cmbGeoidmodell.SetListIndex(0);
        main_.chkUndulationMinus.SetValue(0);
        UndulationMinus.SetValue(0);
        UndulationMinus.SetEnabled(false);
    }
    // The main list selects the model too, so that the runs' height step sees it; the model is prepared
    // already, so its handler does not run.
    main_.cmbGeoidmodell.SelectTextQuietly(cmbGeoidmodell.Text());
    SetFocus(cmdLaden);
}

void FormLumetraSystemAuswahl::UndulationMinus_Uebertragen() {
    // Only a value of 1 counts as checked; any other value clears the main window's box.
    main_.chkUndulationMinus.SetValue(UndulationMinus.Value() == 1 ? 1 : 0);
}

void FormLumetraSystemAuswahl::cmdLaden_Click() {
    // Only "weiter" hands the approximate height to the main window; closing through CloseBox
    // unloads without it.
    main_.orthoNaeherungshoehe.SetText(orthoNaeherungshoehe.Text());
    Unload();
}

void FormLumetraSystemAuswahl::CloseBox() {
    Unload();
}

void FormLumetraSystemAuswahl::SetFocus(const Control& control) {
    // The control is recorded before the callback runs, so the callback finds it in focused_.
    focused_ = &control;
    if (onFocus) onFocus(control);
}

void FormLumetraSystemAuswahl::Unload() {
    // The flag makes onUnload run once, even when "weiter" and the close box both unload.
    if (unloaded_) return;
    unloaded_ = true;
    Timer1.SetEnabled(false);
    if (onUnload) onUnload();
}

void StartdatenDialogZeigen(MainWindowControls& controls, SharedState& state,
                            const std::function<void(FormLumetraSystemAuswahl&)>& showModal) {
    // The form lives only for this call; showModal must finish with it before returning, since its
    // handlers capture this form.
    FormLumetraSystemAuswahl form(controls, state);
    form.Form_Load();
    if (showModal) showModal(form);
}

}  // namespace vermalto
