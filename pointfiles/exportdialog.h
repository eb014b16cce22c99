#pragma once
// The export dialog FormLumetraExport: the user fixes which fields of table "Daten" go into the export
// file and in which order, by a preset, a height option, the undulation box or single check marks. The
// grid GridExport lists the point grid's columns (row number = field number), GridExportTo the output
// order; "speichern" turns that order into state.ExportSpaltenNr and state.ExportSpalten. The form works
// without widgets; FormLumetraExportWindow (exportdialogwindow.h) shows it.
//
// Also here: the two entry points that open the dialog and start the export.

#include "foundation/maincontrols.h"
#include "foundation/sharedstate.h"
#include "platform/grid/grid.h"
#include "platform/ui/controls.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <functional>

namespace vermalto {

// The presets of ComboExportLage in list order.
struct ExportPreset {
    QStringView text;
    QStringView fields;  // field numbers separated by ";"; empty for the first two entries
    bool lageFlag;       // the value given to ExportLageFlag
};
inline constexpr int kExportPresetCount = 17;
extern const std::array<ExportPreset, kExportPresetCount> kExportPresets;

// The entries of ComboExportHöhe.
inline const QString kHoeheOhne = QStringLiteral("ohne");
inline const QString kHoeheAusEingabe = QStringLiteral("Höhe aus Eingabe");
inline const QString kHoeheAusZiel = QStringLiteral("Höhe aus Ziel");

class FormLumetraExport {
  public:
    // The dialog lists the columns of the point grid and writes the export choice into the state.
    FormLumetraExport(Grid& pointGrid, SharedState& state);
    FormLumetraExport(const FormLumetraExport&) = delete;
    FormLumetraExport& operator=(const FormLumetraExport&) = delete;

    static QString Caption() { return QStringLiteral("Export"); }

    // ExportLageFlag False, the set-up, the timer on, the normal mouse cursor.
    void Form_Load();
    // Fills both lists and both grids; afterwards every column is checked and chosen in grid order.
    void ExportDialogInitialisieren();
    // The timer's single tick: applies "Ziel verebnet".
    void TimerAllg_Timer();
    // Applies the preset picked in ComboExportLage.
    void ComboExportLage_Click();
    // Applies the height option picked in ComboExportHoehe.
    void ComboExportHoehe_Click();
    // Checks (box ticked) or unchecks (box cleared) the row of field 33, Geoidundulation.
    void chkExportHoeheMitGeoidundulation_Click();
    // GridExport's row-check handler: a checked row appends its caption to the output order, an unchecked
    // one removes the first row with its caption.
    void GridExport_AuswahlUebertragen(int row, bool checked);
    // Sets check marks in GridExport from two lists of field numbers separated by ";": without
    // keepSelection the output order is emptied and every row unchecked first; then the uncheck list is
    // applied, then the check list, whose rows are checked anew so that each stands at the end of the output
    // order. Entries that name no row are passed over.
    void ExportSpaltenAuswahlSetzen(const QString& checkList, const QString& uncheckList, bool keepSelection);
    // "speichern": the output order into ExportSpaltenNr and ExportSpalten, then the dialog closes.
    void Command1_Click();

    // Appends a row with `add` (remove False), or removes the first row whose "Spalte" text equals `remove`.
    static void ExportSpalteSetzen(Grid& grid, const QString& add, const QString& remove, bool removeFlag);

    // Whether the dialog was asked to close; onUnload closes its window.
    bool Unloaded() const { return unloaded_; }
    std::function<void()> onUnload;

    // The dialog's font, for the width of the column list.
    TextWidth measureText = ApplicationTextWidth;

    Frame frameExport{QStringLiteral("frameExport")};
    Label presetLabel{QStringLiteral("presetLabel"), &frameExport};
    ComboBox ComboExportLage{QStringLiteral("ComboExportLage"), &frameExport};
    Label heightLabel{QStringLiteral("heightLabel"), &frameExport};
    ComboBox ComboExportHoehe{QStringLiteral("ComboExportHöhe"), &frameExport};
    CheckBox chkExportHoeheMitGeoidundulation{QStringLiteral("chkExportHöheMitGeoidundulation"),
                                              &frameExport};
    Label columnsLabel{QStringLiteral("columnsLabel"), &frameExport};
    Grid GridExport{QStringLiteral("GridExport"), &frameExport};
    Label orderLabel{QStringLiteral("orderLabel"), &frameExport};
    Grid GridExportTo{QStringLiteral("GridExportTo"), &frameExport};
    CommandButton Command1{QStringLiteral("Command1"), &frameExport};
    Timer TimerAllg{QStringLiteral("TimerAllg"), 500, true};

  private:
    void SetRowsChecked(bool checked);
    void ClearOutputOrder();
    void Unload();

    Grid& pointGrid_;
    SharedState& state_;
    bool unloaded_ = false;
};

// The main window's button cmdAuswahlExport (and the toolbar's export command): with at least one row in
// the point grid, loads a new export dialog and shows it through showModal; afterwards status-bar panel 10
// shows "Speichern Spalten: " with ExportSpalten, and ExportStarten runs. Does nothing with an empty grid.
void cmdAuswahlExport_Click(MainWindowControls& controls, SharedState& state,
                            const std::function<void(FormLumetraExport&)>& showModal);

// With a saved column choice (ExportSpalten not "") and at least one row in the point grid: the busy state,
// DatenExportieren, the busy state ended. Otherwise nothing.
void ExportStarten(MainWindowControls& controls, SharedState& state);

}  // namespace vermalto
