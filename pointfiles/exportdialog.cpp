/*
 * Holds the export dialog's logic over plain controls: the preset table, the set-up, the handlers
 * of both combo boxes, the undulation box and the column grid's check marks, and the save button.
 * Presets and height options work only by setting check marks in GridExport; its row-check handler
 * appends a checked row's caption to GridExportTo and removes an unchecked one, so GridExportTo
 * always follows the order of checking. Form_Load must run before the dialog is shown. "speichern"
 * maps the order back to field numbers and closes the dialog, after which the entry points report
 * the choice and run the export.
 */
#include "pointfiles/exportdialog.h"

#include "base/numtext.h"
#include "base/services.h"
#include "foundation/busy.h"
#include "pointfiles/exportroad.h"

#include <cmath>

namespace vermalto {

// "Ziel geografisch Dezimalgrad" takes the target decimal degrees (29, 30), as its name and the input-side
// preset say, not the target arc seconds (31, 32).
const std::array<ExportPreset, kExportPresetCount> kExportPresets = {{
    {u"alles auswählen", u"", false},
    {u"alles abwählen", u"", false},
    {u"Eingabe verebnet", u"1;2;3;4", false},
    {u"Eingabe geografisch", u"1;2;9;10", false},
    {u"Eingabe geografisch Dezimalgrad", u"1;2;11;12", false},
    {u"Eingabe geozentrisch", u"1;2;6;7;8", false},
    {u"Eingabe Mikrokopter aus Startsystem", u"1;2;11;12;5", false},
    {u"Eingabe Mikrokopter aus Zielsystem", u"1;2;29;30;5", false},
    {u"Eingabe LGO ETRS89", u"1;3;4;5", true},
    {u"Eingabe LGO Geodetic", u"1;9;10;5", true},
    {u"Ziel verebnet", u"1;2;18;19", true},
    {u"Ziel geografisch", u"1;2;24;25", true},
    {u"Ziel geografisch Dezimalgrad", u"1;2;29;30", true},
    {u"Ziel geozentrisch", u"1;2;21;22;23", true},
    {u"Ziel Kalkschiff Varnel", u"1;2;18;19", true},
    {u"Ziel Kalkschiff Orve", u"1;2;18;19;20", true},
    {u"Transformation", u"1;3;4;5;18;19;20", true},
}};

namespace {

// The one column of both grids; lookups find it by this name, not by position.
const QString kSpalte = QStringLiteral("Spalte");
constexpr int kColumnWidth = 1200;  // twips
// Indices into kExportPresets, which are also list indices of ComboExportLage because the list is
// filled in table order.
constexpr int kAllesAuswaehlen = 0;
constexpr int kAllesAbwaehlen = 1;
constexpr int kZielVerebnet = 10;
// A row of GridExport, which is field 33 because rows follow the point grid's columns one to one.
constexpr int kGeoidundulationRow = 33;

// Stops a grid's drawing for a scope and resumes it at the end, unless it was already stopped before.
class RedrawPause {
  public:
    // resume_ is taken before suspending, so nested pauses resume only at the outermost one:
    // ExportSpaltenAuswahlSetzen pauses GridExportTo, the check handler's ExportSpalteSetzen
    // pauses it again, and the inner pause leaves it stopped.
    explicit RedrawPause(Grid& grid) : grid_(grid), resume_(!grid.RedrawSuspended()) {
        grid_.SuspendRedraw(true);
    }
    ~RedrawPause() {
        if (resume_) grid_.SuspendRedraw(false);
    }
    RedrawPause(const RedrawPause&) = delete;
    RedrawPause& operator=(const RedrawPause&) = delete;

  private:
    Grid& grid_;
    bool resume_;
};

// The row numbers of a list of field numbers separated by ";", each read by its leading number; entries
// that are no whole number above 0 give no row.
std::vector<int> RowNumbers(const QString& list) {
    std::vector<int> rows;
    if (list.isEmpty()) return rows;
    // Example: "1;2;18;19" gives 1, 2, 18, 19; "0;2.5;3" gives only 3. An entry Val throws on is
    // skipped.
    for (const QStringView entry : QStringView(list).split(u';')) {
        double number = 0;
        try {
            number = Val(entry);
        } catch (const std::exception&) {
            continue;
        }
        // The upper bound keeps the cast to int in range.
        if (number >= 1 && number <= 1e6 && number == std::floor(number))
            rows.push_back(static_cast<int>(number));
    }
    return rows;
}

}  // namespace

// The handlers capture this, so the form must outlive its controls' callbacks; copying is deleted
// for that reason.
FormLumetraExport::FormLumetraExport(Grid& pointGrid, SharedState& state)
    : pointGrid_(pointGrid), state_(state) {
    frameExport.SetCaption(QStringLiteral("Auswahl Spalten für den Export"));
    presetLabel.SetCaption(QStringLiteral("Auswahl Lage"));
    heightLabel.SetCaption(QStringLiteral("Auswahl Höhe"));
    chkExportHoeheMitGeoidundulation.SetCaption(QStringLiteral("zusätzlich mit Geoidunulation"));
    columnsLabel.SetCaption(QStringLiteral("manuelle Spaltenauswahl"));
    orderLabel.SetCaption(QStringLiteral("Ausgabereihenfolge"));
    Command1.SetCaption(QStringLiteral("speichern"));

    ComboExportLage.onClick = [this] { ComboExportLage_Click(); };
    ComboExportHoehe.onClick = [this] { ComboExportHoehe_Click(); };
    chkExportHoeheMitGeoidundulation.onClick = [this] { chkExportHoeheMitGeoidundulation_Click(); };
    GridExport.onRowCheckChanged = [this](int row, bool checked) {
        GridExport_AuswahlUebertragen(row, checked);
    };
    Command1.onClick = [this] { Command1_Click(); };
    TimerAllg.onTick = [this] { TimerAllg_Timer(); };
}

void FormLumetraExport::Form_Load() {
    // Cleared here; only a preset sets it again.
    state_.ExportLageFlag = false;
    ExportDialogInitialisieren();
    // The preset is not applied here but at the timer's tick.
    TimerAllg.SetEnabled(true);
    CurrentServices().SetWaitCursor(false);
}

void FormLumetraExport::ExportDialogInitialisieren() {
    // 1. The two lists.
    ComboExportLage.Clear();
    for (const ExportPreset& preset : kExportPresets)
        ComboExportLage.AddItem(preset.text.toString());
    ComboExportHoehe.Clear();
    ComboExportHoehe.AddItem(kHoeheOhne);
    ComboExportHoehe.AddItem(kHoeheAusEingabe);
    ComboExportHoehe.AddItem(kHoeheAusZiel);

    // 2., 3. Both grids with their one column; the column list carries check marks.
    GridExportTo.ClearGrid(true);
    GridExportTo.AddColumn(kSpalte, kSpalte, kColumnWidth);
    GridExport.ClearGrid(true);
    GridExport.SetCheckBoxes(true);
    GridExport.AddColumn(kSpalte, kSpalte, kColumnWidth);

    // 4. One checked row per column of the point grid; each check appends to the output order.
    for (int column = 1; column <= pointGrid_.ColumnCount(); ++column) {
        const int row = GridExport.AddRow(QString());
        GridExport.SetCellText(row, 1, pointGrid_.ColumnAt(column).caption);
        GridExport.SetRowChecked(row, true);
    }

    // 5. The column's width from its caption.
    FitColumnsToCaptions(GridExport, measureText);
}

void FormLumetraExport::TimerAllg_Timer() {
    // Disabled first, so the tick acts only once.
    TimerAllg.SetEnabled(false);
    // Picking the list entry is what applies "Ziel verebnet"; this does not call
    // ComboExportLage_Click itself.
    ComboExportLage.SetListIndex(kZielVerebnet);
}

void FormLumetraExport::ComboExportLage_Click() {
    // 1. A preset starts without height option and without the undulation.
    state_.ExportLageFlag = false;
    ComboExportHoehe.SetText(QString());
    chkExportHoeheMitGeoidundulation.SetValue(0);

    // 2.
    const QString text = ComboExportLage.Text();
    state_.ExportVorlage = text;

    // 3., 4.
    if (text == kExportPresets[kAllesAuswaehlen].text) {
        SetRowsChecked(true);
        return;
    }
    if (text == kExportPresets[kAllesAbwaehlen].text) {
        // Emptying GridExportTo at once rather than removing each caption as its row is unchecked.
        ClearOutputOrder();
        SetRowsChecked(false);
        return;
    }
    // 5. A preset's fields, in its order.
    for (int index = kAllesAbwaehlen + 1; index < kExportPresetCount; ++index) {
        const ExportPreset& preset = kExportPresets[static_cast<std::size_t>(index)];
        if (text != preset.text) continue;
        ClearOutputOrder();
        ExportSpaltenAuswahlSetzen(preset.fields.toString(), QString(), false);
        // Set only after the check marks, so the flag follows the applied fields.
        state_.ExportLageFlag = preset.lageFlag;
        return;
    }
}

void FormLumetraExport::ComboExportHoehe_Click() {
    const QString text = ComboExportHoehe.Text();
    // Each option keeps the current selection. Example: after "Ziel verebnet" the order is 1, 2,
    // 18, 19; "Höhe aus Ziel" checks 20 and unchecks 5, giving 1, 2, 18, 19, 20.
    if (text == kHoeheOhne) {
        ExportSpaltenAuswahlSetzen(QString(), QStringLiteral("5;20"), true);
    } else if (text == kHoeheAusEingabe) {
        ExportSpaltenAuswahlSetzen(QStringLiteral("5"), QStringLiteral("20"), true);
    } else if (text == kHoeheAusZiel) {
        ExportSpaltenAuswahlSetzen(QStringLiteral("20"), QStringLiteral("5"), true);
    }
}

void FormLumetraExport::chkExportHoeheMitGeoidundulation_Click() {
    // Only Value 1 checks; any other value unchecks.
    GridExport.SetRowChecked(kGeoidundulationRow, chkExportHoeheMitGeoidundulation.Value() == 1);
}

void FormLumetraExport::GridExport_AuswahlUebertragen(int row, bool checked) {
    const QString caption = GridExport.CellText(row, kSpalte);
    if (checked) {
        ExportSpalteSetzen(GridExportTo, caption, QString(), false);
    } else {
        // With duplicate captions only the first matching row leaves the order.
        ExportSpalteSetzen(GridExportTo, QString(), caption, true);
    }
}

void FormLumetraExport::ExportSpalteSetzen(Grid& grid, const QString& add, const QString& remove,
                                           bool removeFlag) {
    const RedrawPause pause(grid);
    const int column = grid.ColumnIndex(kSpalte);
    if (!removeFlag) {
        const int row = grid.AddRow(QString());
        grid.SetCellText(row, column, add);
        return;
    }
    // A caption not found gives no row above 0 and removes nothing.
    if (const int row = grid.FindRow(remove, column); row > 0) grid.RemoveRow(row);
}

void FormLumetraExport::ExportSpaltenAuswahlSetzen(const QString& checkList, const QString& uncheckList,
                                                   bool keepSelection) {
    // All three grids are paused so that the many check changes redraw once at the end.
    const RedrawPause pausePoints(pointGrid_);
    const RedrawPause pauseColumns(GridExport);
    const RedrawPause pauseOrder(GridExportTo);
    if (!keepSelection) {
        ClearOutputOrder();
        SetRowsChecked(false);
    }
    for (const int row : RowNumbers(uncheckList))
        GridExport.SetRowChecked(row, false);
    // Checking anew moves a column that was already chosen to the end of the output order.
    for (const int row : RowNumbers(checkList)) {
        // Unchecking removes the caption from the order and checking appends it again. Example:
        // order 1, 2, 5, 18 with check list "5" becomes 1, 2, 18, 5.
        GridExport.SetRowChecked(row, false);
        GridExport.SetRowChecked(row, true);
    }
}

void FormLumetraExport::Command1_Click() {
    QString spalten;
    QString spaltenNr;
    const int orderColumn = GridExportTo.ColumnIndex(kSpalte);
    const int listColumn = GridExport.ColumnIndex(kSpalte);
    for (int row = 1; row <= GridExportTo.RowCount(); ++row) {
        const QString caption = GridExportTo.CellText(row, orderColumn);
        // The row found in GridExport is the field number; 0 means the caption is no longer
        // listed, and the entry is dropped.
        const int field = GridExport.FindRow(caption, listColumn, 1, true);
        if (field == 0) continue;
        // Each entry gets a leading comma, which mid(1) strips below. Example: captions A and B at
        // rows 1 and 3 give "A,B" and "1,3". An empty order gives empty texts, and ExportStarten
        // then does nothing.
        spalten += u',' + caption;
        spaltenNr += u',' + NumText(field);
    }
    state_.ExportSpalten = spalten.mid(1);
    state_.ExportSpaltenNr = spaltenNr.mid(1);
    Unload();
}

void FormLumetraExport::SetRowsChecked(bool checked) {
    for (int row = 1; row <= GridExport.RowCount(); ++row)
        GridExport.SetRowChecked(row, checked);
}

void FormLumetraExport::ClearOutputOrder() {
    GridExportTo.ClearGrid(false);
}

void FormLumetraExport::Unload() {
    // Stopped so that a pending tick cannot apply a preset after closing.
    TimerAllg.SetEnabled(false);
    unloaded_ = true;
    // onUnload is empty when no window is attached.
    if (onUnload) onUnload();
}

// --- entry points ---

void cmdAuswahlExport_Click(MainWindowControls& controls, SharedState& state,
                            const std::function<void(FormLumetraExport&)>& showModal) {
    if (controls.GridKooDb.RowCount() < 1) return;
    {
        // A new dialog at every opening.
        FormLumetraExport form(controls.GridKooDb, state);
        form.measureText = controls.measureText;
        form.Form_Load();
        if (showModal) showModal(form);
    }
    // The trailing blanks do not widen the panel, since the status bar ignores them.
    controls.xpStatusBar1.SetPanelText(
        kReportPanel, QStringLiteral("Speichern Spalten: ") + state.ExportSpalten + QStringLiteral("  "));
    ExportStarten(controls, state);
}

void ExportStarten(MainWindowControls& controls, SharedState& state) {
    if (state.ExportSpalten.isEmpty() || controls.GridKooDb.RowCount() < 1) return;
    // The busy state wraps the export.
    StatusAnzeigen(controls, state.progress);
    DatenExportieren(controls, state);
    StatusSchliessen(controls, state.progress);
}

}  // namespace vermalto
