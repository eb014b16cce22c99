// The export dialog: its set-up, the presets, the height option, the undulation box and single check marks
// as sequences with the field list that "speichern" saves, the timer, and the two entry points.

#include "pointfiles/exportdialog.h"

#include "exporttestbed.h"
#include "pointfiles/exportdialogwindow.h"
#include "pointfiles/exportroad.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

#include <vector>

namespace vermalto {
namespace {

using testing::ExportTestbed;
using testing::GridCaptions;

// The field numbers 1 to 40 in order, as "speichern" writes them for every column.
QString AllFields() {
    // Builds "1,2,...,40" from the forty field numbers.
    QStringList numbers;
    for (int field = 1; field <= 40; ++field)
        numbers << QString::number(field);
    return numbers.join(u',');
}

// Fixture with one point "17" that has a value in sYeZiel, bound into the test bed, and the dialog
// loaded on it; the base is built before the form member, so the form gets a grid and state that
// already exist.
struct Dialog : ExportTestbed {
    Dialog() {
        table.Add(QStringLiteral("17"), {{u"sYeZiel", QStringLiteral("512.25")}});
        Bind();
        form.Form_Load();
    }
    FormLumetraExport form{controls.GridKooDb, state};
};

TEST(FormLumetraExport, LoadListsEveryColumnCheckedInGridOrder) {
    Dialog d;
    // The export lists mirror the 40 column captions of the main grid, in order.
    const QStringList captions = GridCaptions(d.controls.GridKooDb);
    ASSERT_EQ(captions.size(), 40);

    QStringList presets;
    for (const ExportPreset& preset : kExportPresets)
        presets << preset.text.toString();
    EXPECT_EQ(d.form.ComboExportLage.Items(), presets);
    EXPECT_EQ(d.form.ComboExportHoehe.Items(),
              (QStringList{QStringLiteral("ohne"), QStringLiteral("Höhe aus Eingabe"),
                           QStringLiteral("Höhe aus Ziel")}));
    // At load nothing is selected, the height text is empty and the undulation box is clear.
    EXPECT_EQ(d.form.ComboExportLage.ListIndex(), -1);
    EXPECT_EQ(d.form.ComboExportHoehe.Text(), QString());
    EXPECT_EQ(d.form.chkExportHoeheMitGeoidundulation.Value(), 0);

    // GridExport holds the choice as check marks and GridExportTo holds the same 40 captions; each
    // has the single column "Spalte".
    for (Grid* grid : {&d.form.GridExport, &d.form.GridExportTo}) {
        ASSERT_EQ(grid->ColumnCount(), 1);
        EXPECT_EQ(grid->ColumnAt(1).key, QStringLiteral("Spalte"));
        EXPECT_EQ(grid->ColumnAt(1).caption, QStringLiteral("Spalte"));
        ASSERT_EQ(grid->RowCount(), 40);
        for (int row = 1; row <= 40; ++row)
            EXPECT_EQ(grid->CellText(row, 1), captions[row - 1]) << row;
    }
    for (int row = 1; row <= 40; ++row)
        EXPECT_TRUE(d.form.GridExport.RowChecked(row)) << row;
    EXPECT_TRUE(d.form.GridExport.CheckBoxes());
    EXPECT_GE(d.form.GridExport.ColumnAt(1).width, 500);
    // Loading leaves the Lage flag off.
    EXPECT_FALSE(d.state.ExportLageFlag);

    EXPECT_EQ(FormLumetraExport::Caption(), QStringLiteral("Export"));
    EXPECT_EQ(d.form.frameExport.Caption(), QStringLiteral("Auswahl Spalten für den Export"));
    EXPECT_EQ(d.form.chkExportHoeheMitGeoidundulation.Caption(),
              QStringLiteral("zusätzlich mit Geoidunulation"));
    EXPECT_EQ(d.form.Command1.Caption(), QStringLiteral("speichern"));
    // The timer is armed at load, with 500 ms.
    EXPECT_EQ(d.form.TimerAllg.Interval(), 500);
    EXPECT_TRUE(d.form.TimerAllg.Enabled());
}

// Saving before the timer has fired exports every column in grid order.
TEST(FormLumetraExport, SavingAtOnceChoosesEveryColumn) {
    Dialog d;
    d.form.Command1.Click();
    // All 40 rows are checked at load, so speichern saves every number and the captions joined by
    // commas, and then unloads the form.
    EXPECT_EQ(d.state.ExportSpaltenNr, AllFields());
    EXPECT_EQ(d.state.ExportSpalten, GridCaptions(d.controls.GridKooDb).join(u','));
    EXPECT_TRUE(d.form.Unloaded());
}

// Uses the bed directly, so the flag can be set before the form is built and loaded.
TEST(FormLumetraExport, LoadingClearsTheLageFlag) {
    ExportTestbed bed;
    bed.table.Add(QStringLiteral("1"), {});
    bed.Bind();
    bed.state.ExportLageFlag = true;
    FormLumetraExport form(bed.controls.GridKooDb, bed.state);
    form.Form_Load();
    EXPECT_FALSE(bed.state.ExportLageFlag);
}

TEST(FormLumetraExport, TimerAppliesZielVerebnetOnce) {
    Dialog d;
    // One tick selects preset 10, "Ziel verebnet", and switches the timer off.
    d.form.TimerAllg.Fire();
    EXPECT_FALSE(d.form.TimerAllg.Enabled());
    EXPECT_EQ(d.form.ComboExportLage.ListIndex(), 10);
    EXPECT_EQ(d.state.ExportVorlage, QStringLiteral("Ziel verebnet"));
    EXPECT_TRUE(d.state.ExportLageFlag);
    d.form.Command1.Click();
    // Rows 18 and 19 hold the captions Ziel-Rechts and Ziel-Hoch, so the saved numbers are the
    // grid rows of the chosen columns.
    EXPECT_EQ(d.state.ExportSpaltenNr, QStringLiteral("1,2,18,19"));
    EXPECT_EQ(d.state.ExportSpalten, QStringLiteral("Punkt,Code,Ziel-Rechts,Ziel-Hoch"));
}

// One user action in the dialog.
struct Step {
    // Each kind names the control that a step drives: the preset list, the height list, the
    // undulation box or a row's check mark.
    enum Kind { Preset, Height, Undulation, Uncheck, Check } kind;
    int value;  // the list index, the box's value or the row
};

// Goes through each control's setter, so the form's change handlers run just as they do for that
// control.
void Apply(FormLumetraExport& form, const Step& step) {
    switch (step.kind) {
        case Step::Preset:
            form.ComboExportLage.SetListIndex(step.value);
            break;
        case Step::Height:
            form.ComboExportHoehe.SetListIndex(step.value);
            break;
        case Step::Undulation:
            form.chkExportHoeheMitGeoidundulation.SetValue(step.value);
            break;
        case Step::Uncheck:
            // Rows are numbered from 1, as in the grid.
            form.GridExport.SetRowChecked(step.value, false);
            break;
        case Step::Check:
            form.GridExport.SetRowChecked(step.value, true);
            break;
    }
}

// Indexes into the height list as loaded: ohne, Höhe aus Eingabe, Höhe aus Ziel.
constexpr int kOhne = 0;
constexpr int kAusEingabe = 1;
constexpr int kAusZiel = 2;

// One sequence, with the field list that speichern must save and the Lage flag expected
// afterwards.
struct SequenceCase {
    const char* name;
    std::vector<Step> steps;
    QString spaltenNr;
    bool lageFlag;
};

// Presets (list index), height options, the undulation box and single check marks, each sequence started on
// a freshly loaded dialog and ended by "speichern".
const std::vector<SequenceCase>& SequenceCases() {
    // Presets 8 to 16 set the Lage flag and presets 0 to 7 leave it off. Höhe aus Ziel appends 20,
    // Höhe aus Eingabe swaps it for 5 and ohne drops it; the undulation box appends 33; a new
    // preset resets both. A column checked again goes to the end, so checks after "alles abwählen"
    // save in click order, 19,18,1.
    static const std::vector<SequenceCase> cases = {
        {"alles auswählen", {{Step::Preset, 0}}, AllFields(), false},
        {"alles abwählen", {{Step::Preset, 1}}, "", false},
        {"Eingabe verebnet", {{Step::Preset, 2}}, "1,2,3,4", false},
        {"Eingabe geografisch", {{Step::Preset, 3}}, "1,2,9,10", false},
        {"Eingabe geografisch Dezimalgrad", {{Step::Preset, 4}}, "1,2,11,12", false},
        {"Eingabe geozentrisch", {{Step::Preset, 5}}, "1,2,6,7,8", false},
        {"Eingabe Mikrokopter aus Startsystem", {{Step::Preset, 6}}, "1,2,11,12,5", false},
        {"Eingabe Mikrokopter aus Zielsystem", {{Step::Preset, 7}}, "1,2,29,30,5", false},
        {"Eingabe LGO ETRS89", {{Step::Preset, 8}}, "1,3,4,5", true},
        {"Eingabe LGO Geodetic", {{Step::Preset, 9}}, "1,9,10,5", true},
        {"Ziel verebnet", {{Step::Preset, 10}}, "1,2,18,19", true},
        {"Ziel geografisch", {{Step::Preset, 11}}, "1,2,24,25", true},
        // The target decimal degrees, as the entry's name says.
        {"Ziel geografisch Dezimalgrad", {{Step::Preset, 12}}, "1,2,29,30", true},
        {"Ziel geozentrisch", {{Step::Preset, 13}}, "1,2,21,22,23", true},
        {"Ziel Kalkschiff Varnel", {{Step::Preset, 14}}, "1,2,18,19", true},
        {"Ziel Kalkschiff Orve", {{Step::Preset, 15}}, "1,2,18,19,20", true},
        {"Transformation", {{Step::Preset, 16}}, "1,3,4,5,18,19,20", true},

        {"Ziel verebnet, Höhe aus Ziel",
         {{Step::Preset, 10}, {Step::Height, kAusZiel}},
         "1,2,18,19,20",
         true},
        {"... then Höhe aus Eingabe",
         {{Step::Preset, 10}, {Step::Height, kAusZiel}, {Step::Height, kAusEingabe}},
         "1,2,18,19,5",
         true},
        {"... then ohne",
         {{Step::Preset, 10}, {Step::Height, kAusZiel}, {Step::Height, kAusEingabe}, {Step::Height, kOhne}},
         "1,2,18,19",
         true},
        // A height column already chosen moves to the end.
        {"Transformation, Höhe aus Eingabe",
         {{Step::Preset, 16}, {Step::Height, kAusEingabe}},
         "1,3,4,18,19,5",
         true},
        {"Transformation, ohne", {{Step::Preset, 16}, {Step::Height, kOhne}}, "1,3,4,18,19", true},
        {"a preset after a height option drops it",
         {{Step::Preset, 10}, {Step::Height, kAusZiel}, {Step::Preset, 2}},
         "1,2,3,4",
         false},

        {"undulation ticked", {{Step::Preset, 10}, {Step::Undulation, 1}}, "1,2,18,19,33", true},
        {"undulation ticked and cleared",
         {{Step::Preset, 10}, {Step::Undulation, 1}, {Step::Undulation, 0}},
         "1,2,18,19",
         true},
        {"undulation before a height option",
         {{Step::Preset, 10}, {Step::Undulation, 1}, {Step::Height, kAusZiel}},
         "1,2,18,19,33,20",
         true},
        {"another preset clears the undulation",
         {{Step::Preset, 10}, {Step::Undulation, 1}, {Step::Preset, 13}},
         "1,2,21,22,23",
         true},

        {"unchecked and checked again moves to the end",
         {{Step::Preset, 10}, {Step::Uncheck, 2}, {Step::Check, 2}},
         "1,18,19,2",
         true},
        {"single checks after alles abwählen",
         {{Step::Preset, 1}, {Step::Check, 19}, {Step::Check, 18}, {Step::Check, 1}},
         "19,18,1",
         false},
        {"alles auswählen keeps the chosen columns first",
         {{Step::Preset, 10}, {Step::Preset, 0}},
         "1,2,18,19,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,20,21,22,23,24,25,26,27,28,29,30,31,32,33,34,35,36,"
         "37,38,39,40",
         false},
    };
    return cases;
}

TEST(FormLumetraExport, SequencesGiveTheirFieldList) {
    for (const SequenceCase& c : SequenceCases()) {
        // Each case starts on a fresh dialog, so no state carries over between sequences.
        Dialog d;
        for (const Step& step : c.steps)
            Apply(d.form, step);
        d.form.Command1.Click();
        // Compared as std::string, so a failure prints both lists readably.
        EXPECT_EQ(d.state.ExportSpaltenNr.toStdString(), c.spaltenNr.toStdString()) << c.name;
        EXPECT_EQ(d.state.ExportLageFlag, c.lageFlag) << c.name;
        // Captions are saved exactly when numbers are.
        EXPECT_EQ(d.state.ExportSpalten.isEmpty(), c.spaltenNr.isEmpty()) << c.name;
    }
}

TEST(FormLumetraExport, PresetResetsHeightAndUndulationAndKeepsItsText) {
    Dialog d;
    d.form.ComboExportLage.SetListIndex(10);
    d.form.ComboExportHoehe.SetListIndex(kAusZiel);
    d.form.chkExportHoeheMitGeoidundulation.SetValue(1);
    // Preset 1, chosen after a height option and the undulation box, clears both, stores its own
    // name in ExportVorlage and empties GridExportTo.
    d.form.ComboExportLage.SetListIndex(1);
    EXPECT_EQ(d.form.ComboExportHoehe.Text(), QString());
    EXPECT_EQ(d.form.ComboExportHoehe.ListIndex(), -1);
    EXPECT_EQ(d.form.chkExportHoeheMitGeoidundulation.Value(), 0);
    EXPECT_EQ(d.state.ExportVorlage, QStringLiteral("alles abwählen"));
    EXPECT_FALSE(d.state.ExportLageFlag);
    EXPECT_EQ(d.form.GridExportTo.RowCount(), 0);
}

TEST(FormLumetraExport, SavingAnEmptyOrderSavesEmptyLists) {
    Dialog d;
    d.state.ExportSpalten = QStringLiteral("Punkt");
    d.state.ExportSpaltenNr = QStringLiteral("1");
    // Saving after "alles abwählen" overwrites the earlier lists with empty strings.
    d.form.ComboExportLage.SetListIndex(1);
    d.form.Command1.Click();
    EXPECT_EQ(d.state.ExportSpalten, QString());
    EXPECT_EQ(d.state.ExportSpaltenNr, QString());
}

// Two columns of one caption both get the number of the first; a caption no longer listed is left out.
TEST(FormLumetraExport, SavingLooksCaptionsUpFromTheFirstRow) {
    {
        Dialog d;
        // Row 19 is renamed before the preset, so both chosen columns read "Ziel-Rechts", whose
        // first row is 18, and 18 is saved twice.
        d.form.GridExport.SetCellText(19, 1, QStringLiteral("Ziel-Rechts"));
        d.form.ComboExportLage.SetListIndex(10);
        d.form.Command1.Click();
        EXPECT_EQ(d.state.ExportSpaltenNr, QStringLiteral("1,2,18,18"));
        EXPECT_EQ(d.state.ExportSpalten, QStringLiteral("Punkt,Code,Ziel-Rechts,Ziel-Rechts"));
    }
    {
        Dialog d;
        d.form.ComboExportLage.SetListIndex(10);
        // Row 18 is renamed after the preset, so its old caption finds no row at saving, leaving
        // 1,2,19.
        d.form.GridExport.SetCellText(18, 1, QStringLiteral("umbenannt"));
        d.form.Command1.Click();
        EXPECT_EQ(d.state.ExportSpaltenNr, QStringLiteral("1,2,19"));
        EXPECT_EQ(d.state.ExportSpalten, QStringLiteral("Punkt,Code,Ziel-Hoch"));
    }
}

TEST(FormLumetraExport, ClosingWithoutSavingKeepsTheEarlierChoice) {
    Dialog d;
    d.state.ExportSpalten = QStringLiteral("Punkt,Code");
    d.state.ExportSpaltenNr = QStringLiteral("1,2");
    // A preset updates ExportVorlage and the Lage flag at once, while the column lists change only
    // on speichern.
    d.form.ComboExportLage.SetListIndex(13);
    EXPECT_EQ(d.state.ExportSpaltenNr, QStringLiteral("1,2"));
    EXPECT_EQ(d.state.ExportSpalten, QStringLiteral("Punkt,Code"));
    EXPECT_EQ(d.state.ExportVorlage, QStringLiteral("Ziel geozentrisch"));
    EXPECT_TRUE(d.state.ExportLageFlag);
    EXPECT_FALSE(d.form.Unloaded());
}

TEST(FormLumetraExport, ChecksWithoutARowArePassedOver) {
    Dialog d;
    // Of the entries, only 1 and 2 name rows from 1 to 40; "x", "0", "41" and the empty entry are
    // passed over.
    d.form.ExportSpaltenAuswahlSetzen(QStringLiteral("1;x;0;41;;2"), QStringLiteral("-3"), false);
    d.form.Command1.Click();
    EXPECT_EQ(d.state.ExportSpaltenNr, QStringLiteral("1,2"));
}

TEST(FormLumetraExport, DrawingIsResumedAfterChanges) {
    Dialog d;
    d.form.ComboExportLage.SetListIndex(10);
    d.form.ComboExportHoehe.SetListIndex(kAusZiel);
    // After the changes, none of the three grids may be left with redraw suspended.
    EXPECT_FALSE(d.controls.GridKooDb.RedrawSuspended());
    EXPECT_FALSE(d.form.GridExport.RedrawSuspended());
    EXPECT_FALSE(d.form.GridExportTo.RedrawSuspended());
}

// --- the window ---

TEST(FormLumetraExportWindow, ShowsTheControlsAndClosesOnSpeichern) {
    Dialog d;
    // The window builds a widget for each control of the form.
    FormLumetraExportWindow window(d.form);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Export"));
    // The object names spell Höhe with the umlaut, although the form members use Hoehe.
    for (const char* name : {"frameExport", "ComboExportLage", "ComboExportHöhe",
                             "chkExportHöheMitGeoidundulation", "GridExport", "GridExportTo", "Command1"})
        EXPECT_NE(window.findChild<QWidget*>(QString::fromUtf8(name)), nullptr) << name;
    auto* presets = window.findChild<QComboBox*>(QStringLiteral("ComboExportLage"));
    ASSERT_NE(presets, nullptr);
    EXPECT_EQ(presets->count(), kExportPresetCount);
    // Clicking speichern unloads the form and accepts the dialog.
    window.findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    EXPECT_TRUE(d.form.Unloaded());
    EXPECT_EQ(window.result(), QDialog::Accepted);
}

// The real timer applies "Ziel verebnet" half a second after loading, while the dialog runs.
TEST(FormLumetraExportWindow, TimerFiresWhileTheDialogRuns) {
    ExportTestbed bed;
    bed.table.Add(QStringLiteral("17"), {});
    bed.Bind();
    QString vorlageSeen;
    // cmdAuswahlExport_Click hands the loaded form to this callback, which runs the real dialog; a
    // single shot at 900 ms, after the 500 ms timer has fired, records the preset and clicks
    // speichern to end the dialog.
    cmdAuswahlExport_Click(bed.controls, bed.state, [&](FormLumetraExport& form) {
        QTimer::singleShot(900, [&] {
            vorlageSeen = bed.state.ExportVorlage;
            form.Command1.Click();
        });
        ExportDialogShower(nullptr)(form);
    });
    EXPECT_EQ(vorlageSeen, QStringLiteral("Ziel verebnet"));
    EXPECT_EQ(bed.state.ExportSpaltenNr, QStringLiteral("1,2,18,19"));
}

// --- entry points ---

TEST(CmdAuswahlExport, DoesNothingWithoutPoints) {
    ExportTestbed bed;
    bool shown = false;
    // With no points in the grid, the callback is never called, the status panel stays empty and
    // no file dialog opens.
    cmdAuswahlExport_Click(bed.controls, bed.state, [&](FormLumetraExport&) { shown = true; });
    EXPECT_FALSE(shown);
    EXPECT_EQ(bed.controls.xpStatusBar1.PanelText(10), QString());
    EXPECT_TRUE(bed.services.dialogs.empty());
}

TEST(CmdAuswahlExport, ShowsTheLoadedDialogThenStartsTheExport) {
    ExportTestbed bed;
    bed.table.Add(QStringLiteral("17"), {{u"sYeZiel", QStringLiteral("512.25")}});
    bed.Bind();
    // The import file's base name "mess" gives the proposed export name "export_mess".
    bed.state.ImportDatei = QStringLiteral("/daten/mess.txt");
    int shown = 0;
    cmdAuswahlExport_Click(bed.controls, bed.state, [&](FormLumetraExport& form) {
        ++shown;
        // The callback checks the loaded dialog, lets the timer apply "Ziel verebnet" and saves.
        EXPECT_EQ(form.GridExport.RowCount(), 40);
        EXPECT_TRUE(form.TimerAllg.Enabled());
        form.TimerAllg.Fire();
        form.Command1.Click();
    });
    EXPECT_EQ(shown, 1);
    // Panel 10 shows the saved captions after "Speichern Spalten: ", followed by two spaces.
    EXPECT_EQ(bed.controls.xpStatusBar1.PanelText(10),
              QStringLiteral("Speichern Spalten: Punkt,Code,Ziel-Rechts,Ziel-Hoch  "));
    // ExportStarten ran the export road (here cancelled in the save dialog) inside the busy state.
    ASSERT_EQ(bed.services.dialogs.size(), 1u);
    // The single recorded dialog is a save dialog, proposed with the export file name and the
    // kExportGeograf filter.
    EXPECT_TRUE(bed.services.dialogs[0].save);
    EXPECT_EQ(bed.services.dialogs[0].before.fileName, QStringLiteral("export_mess"));
    EXPECT_EQ(bed.services.dialogs[0].before.filterIndex, kExportGeograf);
    // Afterwards the wait cursor is off, no progress form is left loaded and no message was shown.
    EXPECT_FALSE(bed.services.waitCursor);
    EXPECT_EQ(bed.state.progress.LoadedFormStatus(), nullptr);
    EXPECT_TRUE(bed.services.messages.empty());
}

TEST(CmdAuswahlExport, WithoutASavedChoiceNoExportRuns) {
    // Each case is one way of ending the dialog without a choice of columns.
    struct Case {
        const char* name;
        std::function<void(FormLumetraExport&)> showModal;
    };
    const Case cases[] = {
        {"closed without speichern", [](FormLumetraExport&) {}},
        {"alles abwählen saved",
         [](FormLumetraExport& form) {
             form.ComboExportLage.SetListIndex(1);
             form.Command1.Click();
         }},
    };
    for (const Case& c : cases) {
        ExportTestbed bed;
        bed.table.Add(QStringLiteral("17"), {});
        bed.Bind();
        cmdAuswahlExport_Click(bed.controls, bed.state, c.showModal);
        // The panel shows the label with an empty list, and no save dialog opens.
        EXPECT_EQ(bed.controls.xpStatusBar1.PanelText(10), QStringLiteral("Speichern Spalten:   ")) << c.name;
        EXPECT_TRUE(bed.services.dialogs.empty()) << c.name;
        // The wait cursor was either never used or is off again.
        EXPECT_TRUE(bed.services.waitCursorHistory.empty() || !bed.services.waitCursor) << c.name;
    }
}

TEST(ExportStarten, NeedsAChoiceAndPoints) {
    ExportTestbed bed;
    bed.state.ExportSpalten = QStringLiteral("Punkt");
    bed.state.ExportSpaltenNr = QStringLiteral("1");
    // Called directly with a choice but with no points in the grid: no dialog opens and the wait
    // cursor is never used.
    ExportStarten(bed.controls, bed.state);  // empty grid
    EXPECT_TRUE(bed.services.dialogs.empty());
    EXPECT_TRUE(bed.services.waitCursorHistory.empty());
}

}  // namespace
}  // namespace vermalto
