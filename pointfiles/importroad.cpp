#include "pointfiles/importroad.h"

#include "base/errors.h"
#include "base/services.h"
#include "base/text.h"
#include "foundation/busy.h"
#include "foundation/pointdb.h"
#include "geodesy/systemlookup.h"
#include "pointfiles/importfilechoice.h"
#include "pointfiles/importmodes.h"
#include "pointfiles/importrun.h"
#include "runs/heights/geoidheights.h"

namespace vermalto {

namespace {

const QString kGeographic = QStringLiteral("geographisch");

// The last dot-separated part of the file name, compared without regard to case ("Track3.ORVE").
bool IsOrveName(const QString& fileName) {
    return GetLastField(fileName, QStringLiteral(".")).compare(QStringLiteral("orve"), Qt::CaseInsensitive) ==
           0;
}

// "0" to "3": the start-system option index that the start-data dialog left in StartEllipsoid.
int StartSystemIndex(const QString& text, bool* isIndex) {
    bool ok = false;
    const int index = text.toInt(&ok);
    *isIndex = ok && index >= 0 && index <= 3 && text == QString::number(index);
    return ok ? index : 0;
}

// The geographic preset after every command: the first quasigeoid model, heights reduced by the
// undulation.
void GeographicPreset(MainWindowControls& controls, const SharedState& state) {
    if (state.StartKoordArtText != kGeographic) return;
    controls.cmbGeoidmodell.SetListIndex(1);
    controls.chkUndulationMinus.SetValue(1);
}

void ResetTransformationChoice(MainWindowControls& controls) {
    if (controls.AuswahlTrafoTyp.Value(0)) {
        EnableFrameControls(controls.frameParaTrafo, false);
        EnableFrameControls(controls.frameAuswParaTrafo, true);
        EnableFrameControls(controls.frameParaTrafoHinRueck, false);
        EnableFrameControls(controls.frameGeoidModell, false);
    } else {
        controls.AuswahlTrafoTyp.Select(0);
    }
}

// Without any parameter set there is nothing to run: the command fails rather than run and export with
// empty targets.
void RequireParameterSets(const MainWindowControls& controls) {
    if (controls.ComboTrafoPara.ListCount() == 0)
        throw Error::Engine(380, QStringLiteral("Ungültiger Eigenschaftswert"));
}

// The NTv2 set of the lime-ship vessel in the reverse direction, without a quasigeoid model.
void LimeShipPreset(MainWindowControls& controls) {
    controls.AuswahlTrafoTyp.Select(2);
    controls.AuswahlTrafoRichtung.Select(1);
    controls.chkUndulationMinus.SetValue(0);
    RequireParameterSets(controls);
    const int entry = ListFindText(controls.ComboTrafoPara, kLimeShipParameterSet);
    controls.ComboTrafoPara.SetListIndex(entry < 0 ? 0 : entry);
    controls.cmbGeoidmodell.SetListIndex(0);
}

}  // namespace

bool ImportRoad(MainWindowControls& controls, SharedState& state, const ToolbarRoads& roads) {
    // Without a temporary folder of its own the import could keep neither its working copy nor its points:
    // it refuses before it writes anything anywhere.
    if (state.TempVerzeichnis.isEmpty()) {
        CurrentServices().MsgBox(NoTempFolderMessage(state), vbCritical, QStringLiteral("Vermalto"));
        return false;
    }
    if (IsOrveName(controls.CommonDialog1.fileName)) controls.CommonDialog1.filterIndex = kFilterOrve;
    ImportDateiWaehlen(controls, state);
    if (controls.CommonDialog1.fileName.isEmpty()) return false;
    struct WorkingCopy {
        SharedState& state;
        ~WorkingCopy() { RemoveImportWorkingCopy(state); }
    } workingCopy{state};
    // The working copy could not be made (its message is shown): nothing to read, the loaded points stay.
    if (state.ImportArbeitsDatei.isEmpty()) return false;

    if (roads.showStartData) roads.showStartData();
    bool isIndex = false;
    const int startIndex = StartSystemIndex(state.StartEllipsoid, &isIndex);
    if (startIndex >= 0 && startIndex < controls.Startsys.Count()) controls.Startsys.Select(startIndex);
    if (state.StartKoordArt >= 0 && state.StartKoordArt < controls.StartAbbildung.Count())
        controls.StartAbbildung.Select(state.StartKoordArt);
    // The option's handler may already have replaced the index by the ellipsoid's name.
    bool stillIndex = false;
    const int index = StartSystemIndex(state.StartEllipsoid, &stillIndex);
    if (stillIndex) StartEllipsoidSetzen(controls, state, static_cast<std::int16_t>(index));

    StatusAnzeigen(controls, state.progress);
    state.StartEllipsoidImport = state.StartEllipsoid;
    DatenEinlesen(controls, state);
    if (state.ImportModus == 1) HoehenUeberschreiben(controls, state);
    if (state.ImportModus == 2) DatenAnfuegen(controls, state);

    controls.chkZoneIndividuell.SetValue(0);
    controls.chkZoneIndividuell.SetEnabled(false);
    ResetTransformationChoice(controls);
    if (controls.cmbGeoidmodell.Text() != QStringLiteral("ohne")) UmrechnungHoehe(controls, state);
    if (controls.CommonDialog1.filterIndex == kFilterOrve) LimeShipPreset(controls);
    controls.Coolbar2.SetButtonEnabled(kBtnDbSpeichernUnter, true);
    return true;
}

void CommonTail(MainWindowControls& controls, SharedState& state, const ToolbarRoads& roads) {
    if (controls.GridKooDb.RowCount() == 0) return;
    StatusSchliessen(controls, state.progress);
    if (controls.ComboTrafoPara.Text().isEmpty()) controls.cmdTrafoStart.SetEnabled(false);
    if (controls.AuswahlTrafoTyp.Value(0)) controls.cmdTrafoStart.SetEnabled(false);
    if (controls.CommonDialog1.filterIndex == kFilterOrve) {
        const int column = controls.GridKooDb.ColumnIndex(QStringLiteral("Punkt"));
        if (column > 0) controls.GridKooDb.AdjustColumn(column);
        RequireParameterSets(controls);
        controls.cmdTrafoStart.SetEnabled(true);
        cmdTrafoStart_Click(controls, state, roads.runs);
        state.ExportSpaltenNr = kLimeShipExportColumns;
        if (roads.exportWithoutDialog) roads.exportWithoutDialog();
        return;
    }
    GeographicPreset(controls, state);
}

void ToolbarFailure(MainWindowControls& controls, SharedState& state, const QString& description) {
    CurrentServices().MsgBox(QStringLiteral("Fehler: ") + description, vbCritical,
                             QStringLiteral("Fehlermeldung Vermalto"));
    StatusSchliessen(controls, state.progress);
    GeographicPreset(controls, state);
    controls.cmdTrafoStart.SetEnabled(false);
}

}  // namespace vermalto
