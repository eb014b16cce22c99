// The toolbar's commands on the main window: the drop-down column views, the help page, the end command's
// clean-up and the common tail.

#include "tests/mainwindow/mainwindow_fixture.h"
#include "tests/support/currentfolder.h"

#include "foundation/maincontrols.h"

#include <QFile>

#include <optional>
#include <stdexcept>

#include <gtest/gtest.h>

namespace vermalto {
namespace {

using testing::WriteBytes;

// Collects the keys of the visible columns in grid order. Columns are numbered from 1 up to and
// including ColumnCount, so column 1 is the first one bound.
QStringList VisibleColumns(const Grid& grid) {
    QStringList keys;
    for (int column = 1; column <= grid.ColumnCount(); ++column) {
        if (grid.ColumnAt(column).visible) keys << grid.ColumnAt(column).key;
    }
    return keys;
}

// Every field of the point table, as the import binds them; id hidden.
void BindAllFields(Grid& grid) {
    // These are 18 keys. Each is added with its key as its caption and a width of 900. Because
    // "id" is added first, it becomes column 1, and that is the column hidden below.
    const QStringList keys = {"id",      "Punkt",   "C",       "sYe",     "sXe",
                              "sZe",     "sHg",     "sBg",     "sLg",     "Geoidundulation",
                              "sYeZiel", "sXeZiel", "sZeZiel", "sHgZiel", "sBgZiel",
                              "sLgZiel", "BgDez",   "Zone"};
    for (const QString& key : keys)
        grid.AddColumn(key, key, 900);
    grid.SetColumnVisible(1, false);
}

// Each view item must show exactly its listed keys. The combo and the start button are switched
// off before the views run, so the checks at the end can show that no view switches them back on.
TEST_F(MainWindow, ColumnViewsOfTheDropDownShowTheirColumnsOnly) {
    Start();
    MainWindowControls& c = form->Controls();
    BindAllFields(c.GridKooDb);
    c.ComboTrafoPara.SetEnabled(false);
    c.cmdTrafoStart.SetEnabled(false);
    const struct {
        const char* item;
        QStringList visible;
    } cases[] = {
        {"btnSpalten2",
         {"Punkt", "C", "sYe", "sXe", "sZe", "sHg", "sBg", "sLg", "Geoidundulation", "sZeZiel", "Zone"}},
        {"btnSpalten3",
         {"Punkt", "C", "Geoidundulation", "sYeZiel", "sXeZiel", "sZeZiel", "sHgZiel", "sBgZiel", "sLgZiel",
          "Zone"}},
        {"btnSpalten4",
         {"Punkt", "C", "sYe", "sXe", "sZe", "sHg", "Geoidundulation", "sYeZiel", "sXeZiel", "sZeZiel",
          "Zone"}},
    };
    for (const auto& view : cases) {
        c.Coolbar2.ClickMenuItem(kBtnSpaltenansicht, QString::fromLatin1(view.item));
        // The expected lists are written in no particular order. They are compared only after
        // being rearranged into the grid's bound order.
        QStringList expected = view.visible;
        // The columns keep their bound order.
        QStringList inBoundOrder;
        // Keeps only the listed keys that are actually bound, in the order the grid holds them. A
        // listed key with no column would drop out of the comparison.
        for (int column = 1; column <= c.GridKooDb.ColumnCount(); ++column) {
            if (expected.contains(c.GridKooDb.ColumnAt(column).key))
                inBoundOrder << c.GridKooDb.ColumnAt(column).key;
        }
        // Streams the item name, so a failure says which view item broke.
        EXPECT_EQ(VisibleColumns(c.GridKooDb), inBoundOrder) << view.item;
    }
    // btnSpalten1 shows every bound column, including column 1, which was hidden while binding.
    c.Coolbar2.ClickMenuItem(kBtnSpaltenansicht, QStringLiteral("btnSpalten1"));
    EXPECT_EQ(VisibleColumns(c.GridKooDb).size(), c.GridKooDb.ColumnCount());
    EXPECT_TRUE(c.GridKooDb.ColumnAt(1).visible);  // also the running number
    // The drop-down's views change nothing but the columns.
    EXPECT_FALSE(c.ComboTrafoPara.Enabled());
    EXPECT_FALSE(c.cmdTrafoStart.Enabled());
}

// The first click comes before any page exists and must open nothing. Only after the page is
// written into the program folder does a click open exactly that one path.
TEST_F(MainWindow, HelpButtonOpensThePageBesideTheProgramWhenItExists) {
    Start();
    form->Controls().Coolbar2.ClickButton(kBtnHilfe);
    EXPECT_TRUE(services.documents.empty());
    const QString page = programFolder.path() + QStringLiteral("/VermaltoHilfe.htm");
    WriteBytes(page, "<html></html>");
    form->Controls().Coolbar2.ClickButton(kBtnHilfe);
    ASSERT_EQ(services.documents.size(), 1u);
    EXPECT_EQ(services.documents[0], page);
}

// The page exists but opening it fails. The failure must produce a single critical message box
// with the page path after the fixed prefix, and the error report must switch the start button
// off.
TEST_F(MainWindow, HelpPageWithoutAProgramToOpenItEndsInTheErrorReport) {
    Start();
    const QString page = programFolder.path() + QStringLiteral("/VermaltoHilfe.htm");
    WriteBytes(page, "<html></html>");
    services.SetOpenUrlResult(false);  // no browser registered for the page
    // The start button is enabled first, so that the error report switching it off can be seen.
    form->Controls().cmdTrafoStart.SetEnabled(true);
    form->Controls().Coolbar2.ClickButton(kBtnHilfe);
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0].prompt,
              QStringLiteral("Fehler: Die Hilfeseite kann nicht geöffnet werden: ") + page);
    EXPECT_EQ(services.messages[0].title, QStringLiteral("Fehlermeldung Vermalto"));
    EXPECT_EQ(services.messages[0].Icon(), vbCritical);
    EXPECT_FALSE(form->Controls().cmdTrafoStart.Enabled());
}

// The end command must set exit code 1 and remove all three database files. The file contents do
// not matter; only their existence is checked.
TEST_F(MainWindow, EndCommandDeletesTheTemporaryDatabasesOfTheRun) {
    Start();
    SharedState& s = form->State();
    // Both names are built by appending directly to TempVerzeichnis, so they rely on that folder
    // path ending in a separator.
    s.NTv2DatenbankPfad = s.TempVerzeichnis + QStringLiteral("tmp_dao_vermalto_ntv2_1.mdb");
    s.AbgleichDatenbankPfad = s.TempVerzeichnis + QStringLiteral("tmp_dao_vermalto_abgleich_1.mdb");
    WriteBytes(s.NTv2DatenbankPfad, "cache under construction");
    WriteBytes(s.AbgleichDatenbankPfad, "matching database");
    // The point database path is copied before the click. The other two paths are read back from
    // the state after the click.
    const QString pointDb = s.PunktDatenbankPfad;
    form->Controls().Coolbar2.ClickButton(kBtnDBEnde);
    EXPECT_EQ(exitCode, 1);
    for (const QString& path : {s.NTv2DatenbankPfad, pointDb, s.AbgleichDatenbankPfad})
        EXPECT_FALSE(QFile::exists(path)) << path.toStdString();
}

// Cancelling the open dialog must stop the import before the tail runs. The start-data dialog
// never appears, the enabled start button stays on, and the single grid row stays.
TEST_F(MainWindow, CancelledOpenDialogEndsTheImportWithoutTheTail) {
    Start();
    MainWindowControls& c = form->Controls();
    int startDataShown = 0;
    form->showStartDataDialog = [&](FormLumetraSystemAuswahl&) { ++startDataShown; };
    c.GridKooDb.AddColumn(QStringLiteral("Punkt"), QStringLiteral("Punkt"), 900);
    c.GridKooDb.AddRow(QStringLiteral("1"));
    c.cmdTrafoStart.SetEnabled(true);  // the tail would disable it: type "ohne" is selected
    // Answers the next open dialog with Cancel.
    services.QueueOpenAnswer(ScriptedServices::DialogAnswer::Cancel());
    c.Coolbar2.ClickButton(kBtnDbOeffnen);
    EXPECT_EQ(startDataShown, 0);
    EXPECT_TRUE(c.cmdTrafoStart.Enabled());
    EXPECT_EQ(c.GridKooDb.RowCount(), 1);
}

// TempVerzeichnis is pointed at a folder that does not exist, so the working copy cannot be made.
// The import must end with exactly one message, without the start-data dialog, and with the window
// no longer busy.
TEST_F(MainWindow, ImportEndsWhenTheWorkingCopyCannotBeMade) {
    Start();
    int startDataShown = 0;
    form->showStartDataDialog = [&](FormLumetraSystemAuswahl&) { ++startDataShown; };
    const QString file = tempFolder.path() + QStringLiteral("/punkte.txt");
    WriteBytes(file, "1 0 33389000.000 5819000.000 34.000\r\n");
    form->State().TempVerzeichnis = tempFolder.path() + QStringLiteral("/no/such/folder/");
    // Clears what was recorded so far, so the message count covers only the import.
    services.ClearRecord();
    services.QueueOpenAnswer(ScriptedServices::DialogAnswer::Choose(file, 1));
    form->Controls().Coolbar2.ClickButton(kBtnDbOeffnen);
    EXPECT_EQ(startDataShown, 0);
    EXPECT_EQ(services.messages.size(), 1u) << services.MessageTexts().join(" | ").toStdString();
    EXPECT_FALSE(form->Busy());
}

// Clicking kBtnGoogleMap runs the tail. With no rows, the enabled start button stays on. After one
// row is added, the same click switches it off.
TEST_F(MainWindow, TailDisablesTheStartButtonWithTypeOhneOnlyWhenPointsAreLoaded) {
    Start();
    MainWindowControls& c = form->Controls();
    c.cmdTrafoStart.SetEnabled(true);
    c.Coolbar2.ClickButton(kBtnGoogleMap);
    EXPECT_TRUE(c.cmdTrafoStart.Enabled());
    c.GridKooDb.AddColumn(QStringLiteral("Punkt"), QStringLiteral("Punkt"), 900);
    c.GridKooDb.AddRow(QStringLiteral("1"));
    c.Coolbar2.ClickButton(kBtnGoogleMap);
    EXPECT_FALSE(c.cmdTrafoStart.Enabled());
}

// The flag starts false. "ZielManuellPkt" sets it, "Ziel" leaves it as it is, and "ZielManuell"
// clears it. Each item is answered with Cancel at its open dialog.
TEST_F(MainWindow, PointNumberItemsSetTheDeleteModeThatTheOrderImportLeavesAlone) {
    Start();
    // Queues a Cancel before each item, so any open dialog the item shows ends at once.
    const auto choose = [&](const char* item) {
        services.QueueOpenAnswer(ScriptedServices::DialogAnswer::Cancel());
        form->Controls().Coolbar2.ClickMenuItem(kBtnNTv2, QString::fromLatin1(item));
    };
    EXPECT_FALSE(form->State().NTv2ZielLoeschen);
    choose("btnNTv2ZielManuellPkt");
    EXPECT_TRUE(form->State().NTv2ZielLoeschen);
    choose("btnNTv2Ziel");
    EXPECT_TRUE(form->State().NTv2ZielLoeschen);
    choose("btnNTv2ZielManuell");
    EXPECT_FALSE(form->State().NTv2ZielLoeschen);
}

// A failure that escapes a drop-down item's body (here out of its first message box) ends in the toolbar's
// error report instead of leaving the event handler, which would end the program.
TEST_F(MainWindow, FailureEscapingADropDownItemEndsInTheToolbarReport) {
    Start();
    bool thrown = false;
    // The hook throws only on its first call and returns no answer after that. The expected record
    // then holds only the report's text, not the call that threw.
    services.onMsgBox = [&](const ScriptedServices::MessageCall&) -> std::optional<int> {
        if (thrown) return std::nullopt;
        thrown = true;
        throw std::runtime_error("Speicher erschöpft");
    };
    form->Controls().cmdTrafoStart.SetEnabled(true);
    // The exception must not leave ClickMenuItem.
    EXPECT_NO_THROW(form->Controls().Coolbar2.ClickMenuItem(kBtnNTv2, QStringLiteral("btnNTv2Ziel")));
    ASSERT_TRUE(thrown);
    EXPECT_EQ(services.MessageTexts(), QStringList{QStringLiteral("Fehler: Speicher erschöpft")});
    EXPECT_EQ(services.messages.back().title, QStringLiteral("Fehlermeldung Vermalto"));
    EXPECT_FALSE(form->Controls().cmdTrafoStart.Enabled());
    EXPECT_FALSE(form->Busy());
}

// The template lists two corner points in degrees, minutes and seconds, and the input answers "30;
// 30". The import's own open dialog is then cancelled.
TEST_F(MainWindow, GridGenerationEntersTheImportRoadInsideItsOwnCommand) {
    Start();
    const testing::CurrentFolder current;
    const QString templ = tempFolder.path() + QStringLiteral("/ecken.head");
    WriteBytes(templ, "1\t0\t51°00'00\"\t13°00'00\"\r\n2\t0\t51°01'00\"\t12°59'00\"\r\n");
    services.QueueOpenAnswer(ScriptedServices::DialogAnswer::Choose(templ));
    services.QueueInputAnswer(QStringLiteral("30; 30"));
    services.QueueOpenAnswer(ScriptedServices::DialogAnswer::Cancel());
    form->Controls().Coolbar2.ClickMenuItem(kBtnNTv2, QStringLiteral("btnNTv2erzeugen"));
    // The template's dialog, then the import road's, with the PCBLH format preselected.
    ASSERT_EQ(services.dialogs.size(), 2u) << services.MessageTexts().join(" | ").toStdString();
    // The second dialog is the import's open dialog, and it must come preselected with filter
    // index 4.
    EXPECT_EQ(services.dialogs[1].before.filterIndex, 4);
    EXPECT_FALSE(form->Busy());
}

// The catalogue file is removed first, so finding it afterwards proves the popup's save ran.
// Exactly one popup must be shown.
TEST_F(MainWindow, RightClickOnTheNTv2CatalogueOffersTheMenuAndSavesTheCatalogue) {
    Start();
    MainWindowControls& c = form->Controls();
    c.sevTabStrip1.SelectTab(4);
    QFile::remove(data + QStringLiteral("sys_NTv2.fil"));
    services.QueuePopupChoice(4);  // "Daten speichern"
    c.GridNTv2Sys.MouseUp({2, 0, 1, 1});
    ASSERT_EQ(services.popups.size(), 1u);
    EXPECT_TRUE(QFile::exists(data + QStringLiteral("sys_NTv2.fil")));
    EXPECT_FALSE(form->Busy());
}

}  // namespace
}  // namespace vermalto
