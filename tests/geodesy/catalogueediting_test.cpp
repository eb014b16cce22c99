/*
 * Tests for the catalogue editing handlers, run against the real main-window controls and a data
 * folder built fresh for each test. The fixture writes three catalogue ".dat" files and loads them
 * into their grids with SetUpCatalogue. It then wires the grids' mouse-up and before-delete
 * events, the popup menu's item click and the tab change to the free handler functions. Each test
 * usually drives a right click through Choose, with ScriptedServices answering message boxes,
 * menus and open dialogs from queues in the order they were queued. The checks then compare what
 * the services recorded (messages, dialogs, popups, URLs) with the grids' rows and the bytes
 * written back to the data folder.
 */
#include "geodesy/catalogueediting.h"

#include "base/services.h"
#include "foundation/maincontrols.h"
#include "foundation/sharedstate.h"
#include "geodesy/catalogues.h"
#include "platform/grid/grid.h"
#include "tests/support/tempfolder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

// Declared inside Qt's namespace, next to QString, so gtest's lookup finds it and failure messages
// print QString values as quoted text instead of raw bytes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace vermalto {
namespace {

// Tabs count from 1, and these three name the tabs whose grids hold the seven-parameter, NTv2 and
// geoid catalogues. GridOfTab turns them into a 0-based TabGrids index.
constexpr int kTabTrafoSys = 3;
constexpr int kTabNTv2Sys = 4;
constexpr int kTabGeoidmodell = 5;

// kTitle is the title expected on messages that carry the program's name; kSaveError is the exact
// prompt expected when writing a catalogue fails.
const QString kTitle = QStringLiteral("Vermalto");
const QString kSaveError = QStringLiteral("Während des Speicherns ist ein Fehler aufgetreten!");

// A width measure for SetUpCatalogue that needs no font: 7 units per character, so "Name" measures
// 4 × 7 = 28.
int FixedWidth(const QString& text) {
    return static_cast<int>(text.size()) * 7;
}

// Parent folders are made first, so paths such as "quelle/Mein Gitter.gsa" can be written. A
// failing ASSERT here returns only from this helper, not from the calling test.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    // A missing file reads as "<missing>" rather than as empty bytes, so it can never compare
    // equal to an expected empty or unchanged file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The rows of a grid, each as its cells joined by TAB.
QStringList Rows(const Grid& grid) {
    QStringList rows;
    // Grid rows and columns are addressed from 1 up to RowCount and ColumnCount inclusive.
    for (int row = 1; row <= grid.RowCount(); ++row) {
        QStringList cells;
        for (int column = 1; column <= grid.ColumnCount(); ++column)
            cells << grid.CellText(row, column);
        rows << cells.join(u'\t');
    }
    return rows;
}

// The ".dat" text of a grid's rows.
QByteArray DatText(const Grid& grid) {
    // Builds the same bytes the catalogue's ".dat" file should hold: cells separated by ';' and
    // every line, the last included, ended by CR LF. This lets a file be compared byte for byte
    // with a grid.
    QByteArray text;
    for (const QString& row : Rows(grid))
        text += QString(row).replace(u'\t', u';').toUtf8() + "\r\n";
    return text;
}

// The "Name" cells of the rows from `first` on.
QStringList NamesFrom(const Grid& grid, int first) {
    QStringList names;
    // Reads the cell by its column title "Name". Passing `first` lets a test skip the rows that
    // SetUp loaded.
    for (int row = first; row <= grid.RowCount(); ++row)
        names << grid.CellText(row, QStringLiteral("Name"));
    return names;
}

// The header of an NTv2 ASCII grid file as the shipped grids lay it out, lines joined by `lineEnd`.
QByteArray GsaHeader(const char* from, const char* to, const char* subName, const char* lineEnd) {
    // `from`, `to` and `subName` are appended as given, so callers that pad them with blanks test
    // that trailing blanks are dropped when the header is read.
    const QList<QByteArray> lines = {"NUM_OREC   11",
                                     "NUM_SREC   11",
                                     "NUM_FILE    1",
                                     "GS_TYPE  SECONDS ",
                                     "VERSION  NTv2.0  ",
                                     QByteArray("SYSTEM_F ") + from,
                                     QByteArray("SYSTEM_T ") + to,
                                     "MAJOR_F      6377397.155",
                                     "MINOR_F      6356078.963",
                                     "MAJOR_T      6378137.000",
                                     "MINOR_T      6356752.314",
                                     QByteArray("SUB_NAME ") + subName,
                                     "PARENT   NONE    "};
    // `lineEnd` also follows the last line. With "\n", the result is 13 lines, each ended by LF.
    return lines.join(lineEnd) + lineEnd;
}

// The real controls and catalogues loaded from files in a temporary data folder, with the handlers wired as
// the main window wires them.
class CatalogueEditing : public ::testing::Test {
  protected:
    void SetUp() override {
        // The folder path ends with '/' because Data() appends file names directly to it.
        state.DatenVerzeichnis = folder.PathOf(QStringLiteral("daten")) + u'/';
        // The second seven-parameter line has only 4 of the 16 fields, so the tests can see that
        // short lines are padded when the catalogue is written back.
        WriteFile(
            Data("sys_7Parameter.dat"),
            "Satz 1;01.01.2024;WGS1984;Bessel;;Bursa Wolf;-598.1;-73.7;-418.2;0.202;0.045;-2.455;-6.7;0;0;"
            "0\r\nSatz 2;02.01.2024;WGS1984;Krassowski\r\n");
        WriteFile(Data("sys_NTv2.dat"),
                  "Gitter A;a.gsa;RD83;ETRS89;Bessel;GRS1980;DE;https://example.org/lizenz?a=1\r\n"
                  "Gitter B;b.gsa;GK42/83;ETRS89;Krassowski;GRS1980;Ost;\r\n");
        WriteFile(Data("Quasigeoidmodell.dat"), "GCG;gcg.ogr;ondrel.exe;ondrel;DE;frei\r\n");
        // Loading has to follow the file writes above, since each catalogue is read from the data
        // folder.
        SetUpCatalogue(controls.GridTrafoSys, Catalogue::SevenParameter, state.DatenVerzeichnis, FixedWidth);
        SetUpCatalogue(controls.GridNTv2Sys, Catalogue::NTv2, state.DatenVerzeichnis, FixedWidth);
        SetUpCatalogue(controls.GridGeoidmodell, Catalogue::GeoidModel, state.DatenVerzeichnis, FixedWidth);

        // The lambdas capture the fixture and pass its controls and state, so the handlers act on
        // the same objects that the tests inspect.
        MainWindowControls& c = controls;
        c.GridTrafoSys.onGridMouseUp = [this](const GridMouseEvent& e) {
            GridTrafoSys_PopUpAnzeigen(controls, e);
        };
        c.GridNTv2Sys.onGridMouseUp = [this](const GridMouseEvent& e) {
            GridNTv2Sys_PopUpAnzeigen(controls, e);
        };
        c.GridGeoidmodell.onGridMouseUp = [this](const GridMouseEvent& e) {
            GridGeoidmodell_PopUpAnzeigen(controls, e);
        };
        c.GridTrafoSys.onBeforeDeleteRows = [this](int row, bool& cancel) {
            GridTrafoSys_LoeschenBestaetigen(controls, row, cancel);
        };
        c.GridNTv2Sys.onBeforeDeleteRows = [this](int row, bool& cancel) {
            GridNTv2Sys_LoeschenBestaetigen(controls, row, cancel);
        };
        c.GridGeoidmodell.onBeforeDeleteRows = [this](int row, bool& cancel) {
            GridGeoidmodell_LoeschenBestaetigen(controls, row, cancel);
        };
        c.MenuPopUp.onItemClick = [this](int index) { mnuPopUp_Click(controls, state, index); };
        c.sevTabStrip1.onTabChange = [this] { sevTabStrip1_BearbeitenBeenden(controls, state); };
        // Clears the record so each test sees only the messages, dialogs and popups that its own
        // actions produced.
        services.ClearRecord();
    }

    QString Data(const QString& name) const { return state.DatenVerzeichnis + name; }
    QString Data(const char* name) const { return Data(QString::fromUtf8(name)); }
    // Tabs count from 1 but TabGrids is indexed from 0, hence the minus one. For example, tab 4
    // gives index 3.
    Grid& GridOfTab(int tab) { return *controls.TabGrids()[static_cast<std::size_t>(tab - 1)]; }

    // A right click on the grid of the tab, in the column, and the choice of the menu item.
    void Choose(int tab, int item, int column = 1) {
        // The tab is selected first because the menu handler acts on the selected tab. The last
        // test shows a save on tab 2 doing nothing.
        controls.sevTabStrip1.SelectTab(tab);
        services.QueuePopupChoice(item);
        Grid& grid = GridOfTab(tab);
        // The first value is the mouse button: 2 is the one that opens the menu, as the first test
        // shows for buttons 1 and 4. The current row is passed, so edit, delete and link act on
        // that row.
        grid.MouseUp({2, 0, grid.CurrentRow(), column});
    }
    // Removes both files of a catalogue, to see whether an action writes them.
    void RemoveFiles(const char* base) {
        // With both files gone, Saved() can tell whether the action under test wrote the catalogue
        // again.
        QFile::remove(Data(QString::fromUtf8(base) + ".dat"));
        QFile::remove(Data(QString::fromUtf8(base) + ".fil"));
    }
    bool Saved(const char* base) const {
        return QFile::exists(Data(QString::fromUtf8(base) + ".dat")) &&
               QFile::exists(Data(QString::fromUtf8(base) + ".fil"));
    }

    // Members are built in declaration order, so `services` exists before `scope` receives it, and
    // `scope` is built before, and destroyed after, the controls and state.
    testing::TempFolder folder;
    ScriptedServices services;
    ServicesScope scope{services};
    MainWindowControls controls;
    SharedState state;
};

TEST_F(CatalogueEditing, OnlyTheRightButtonShowsTheMenuAndRemembersTheColumn) {
    controls.sevTabStrip1.SelectTab(kTabNTv2Sys);
    RemoveFiles("sys_NTv2");
    // Buttons 1 and 4 neither show a menu nor set the grid's Tag.
    for (const int button : {1, 4})
        controls.GridNTv2Sys.MouseUp({button, 0, 1, 5});
    EXPECT_TRUE(services.popups.empty());
    EXPECT_EQ(controls.GridNTv2Sys.Tag(), QString());

    controls.GridNTv2Sys.MouseUp({2, 0, 1, 5});  // the menu is closed without a choice
    ASSERT_EQ(services.popups.size(), 1u);
    QStringList captions;
    for (const MenuEntry& entry : services.popups[0])
        captions << entry.caption;
    EXPECT_EQ(captions, QStringList({"Zeile bearbeiten", "Zeile löschen", "Zeile hinzufügen",
                                     "Datei hinzufügen", "Daten speichern", "Link aufrufen"}));
    // A right click stores the clicked column, here 5, in the grid's Tag as text.
    EXPECT_EQ(controls.GridNTv2Sys.Tag(), QStringLiteral("5"));
    EXPECT_FALSE(Saved("sys_NTv2"));  // no item, no save
}

TEST_F(CatalogueEditing, EditRowOpensTheClickedCellAndATabChangeEndsEditingEverywhere) {
    controls.GridNTv2Sys.SetCurrentRow(2);
    RemoveFiles("sys_NTv2");
    // The clicked column 3 and the current row 2 decide which cell opens for editing.
    Choose(kTabNTv2Sys, kMenuZeileBearbeiten, 3);
    EXPECT_TRUE(controls.GridNTv2Sys.EditMode());
    EXPECT_EQ(controls.GridNTv2Sys.EditingCell(), (std::pair{2, 3}));
    EXPECT_TRUE(Saved("sys_NTv2"));  // saved right after the item, before anything is typed
    EXPECT_TRUE(services.messages.empty());

    // Edit mode is also switched on in the other two grids, to show that a tab change ends it in
    // every catalogue grid, not only in the current one.
    controls.GridTrafoSys.SetEditMode(true);
    controls.GridGeoidmodell.SetEditMode(true);
    RemoveFiles("sys_NTv2");
    controls.sevTabStrip1.SelectTab(1);
    for (Grid* grid : {&controls.GridTrafoSys, &controls.GridNTv2Sys, &controls.GridGeoidmodell}) {
        EXPECT_FALSE(grid->EditMode()) << grid->Name().toStdString();
        // A grid that is not editing reports (0, 0) as its editing cell.
        EXPECT_EQ(grid->EditingCell(), (std::pair{0, 0}));
    }
    EXPECT_FALSE(Saved("sys_NTv2"));  // a tab change saves nothing
}

TEST_F(CatalogueEditing, DeleteAsksFirstAndNoKeepsTheRows) {
    Grid& grid = controls.GridTrafoSys;
    // The bytes the file should hold if no row is removed.
    const QByteArray before = DatText(grid);
    RemoveFiles("sys_7Parameter");
    grid.SelectRows(1, 2);
    // Answering No must leave both rows, yet the catalogue is still written, byte for byte as
    // before.
    services.QueueMsgBoxAnswer(vbNo);
    Choose(kTabTrafoSys, kMenuZeileLoeschen);
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(
        services.messages[0].prompt,
        "Achtung!\r\nEs sind 2 Datensätze selektiert.\r\n\r\nAlle selektierten Datenzeilen löschen?   ");
    EXPECT_EQ(services.messages[0].buttons, vbYesNo | vbQuestion);
    EXPECT_EQ(services.messages[0].title, QStringLiteral("Löschen"));
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(ReadFile(Data("sys_7Parameter.dat")), before);  // saved unchanged

    grid.SelectRows(1, 1);
    // Row 2 is deselected, leaving one selected row, so the prompt counts 1 and only "Satz 1" is
    // deleted.
    grid.SelectRows(2, 2, false);
    services.QueueMsgBoxAnswer(vbYes);
    Choose(kTabTrafoSys, kMenuZeileLoeschen);
    EXPECT_EQ(services.messages.back().prompt.mid(0, 21), QStringLiteral("Achtung!\r\nEs sind 1 D"));
    EXPECT_EQ(NamesFrom(grid, 1), QStringList{"Satz 2"});
    // The short line is written back as 16 cells: 4 values and 12 empty cells after them, 15
    // separators in all.
    EXPECT_EQ(ReadFile(Data("sys_7Parameter.dat")),
              "Satz 2;02.01.2024;WGS1984;Krassowski" + QByteArray(12, ';') + "\r\n");

    // A single row is asked for by its number, on every catalogue grid.
    services.ClearRecord();
    services.QueueMsgBoxAnswer(vbNo);
    // RemoveRow goes through onBeforeDeleteRows. A No answer cancels the removal and RemoveRow
    // returns false.
    EXPECT_FALSE(controls.GridNTv2Sys.RemoveRow(2));
    services.QueueMsgBoxAnswer(vbNo);
    EXPECT_FALSE(controls.GridGeoidmodell.RemoveRow(1));
    services.QueueMsgBoxAnswer(vbYes);
    EXPECT_TRUE(controls.GridNTv2Sys.RemoveRow(1));
    EXPECT_EQ(services.MessageTexts(),
              QStringList({"2. Datensatz löschen?", "1. Datensatz löschen?", "1. Datensatz löschen?"}));
    EXPECT_EQ(NamesFrom(controls.GridNTv2Sys, 1), QStringList{"Gitter B"});
    EXPECT_EQ(controls.GridGeoidmodell.RowCount(), 1);
}

// A new row has 16 empty cells: 15 tabs in the grid text and a line of 15 semicolons in the file.
TEST_F(CatalogueEditing, AddRowAppendsAnEmptyRowWrittenAsSixteenEmptyCells) {
    Choose(kTabTrafoSys, kMenuZeileHinzufuegen);
    ASSERT_EQ(controls.GridTrafoSys.RowCount(), 3);
    EXPECT_EQ(Rows(controls.GridTrafoSys).last(), QString(15, u'\t'));
    EXPECT_TRUE(ReadFile(Data("sys_7Parameter.dat"))
                    .endsWith("Krassowski" + QByteArray(12, ';') + "\r\n" + QByteArray(15, ';') + "\r\n"));
    EXPECT_TRUE(services.messages.empty());
}

TEST_F(CatalogueEditing, ParameterFileRowsWhateverItsLineEnds) {
    struct Case {
        const char* bytes;
        QStringList names;
    };
    // The cases run one after another on the same grid, so each file's rows are appended after
    // those of the case before it. `before` is taken again each time to find them.
    const Case cases[] = {
        {"A;x;WGS1984\r\nB;y\r\nC;z\r\n", {"A", "B", "C"}},
        {"A;x;WGS1984\r\nB;y\r\nC;z", {"A", "B", "C"}},  // the last line has no line end: kept
        {"A;x;WGS1984\nB;y\nC;z\n", {"A", "B", "C"}},    // made on Linux
        {"A;x;WGS1984\rB;y\rC;z\r", {"A", "B", "C"}},
        {"Name;Datum\r\nA;x;WGS1984\r\n", {"Name", "A"}},  // a header line is a row like the others
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        const QString path = folder.PathOf(QStringLiteral("Parameter.dat"));
        WriteFile(path, c.bytes);
        const int before = controls.GridTrafoSys.RowCount();
        services.ClearRecord();
        services.QueueOpenAnswer(ScriptedServices::DialogAnswer::Choose(path));
        Choose(kTabTrafoSys, kMenuDateiHinzufuegen);

        ASSERT_EQ(services.dialogs.size(), 1u);
        EXPECT_EQ(services.dialogs[0].before.filter,
                  QStringLiteral("3-D Transformationsparameter (*.dat)|*.dat|"));
        EXPECT_EQ(services.dialogs[0].before.filterIndex, 1);
        EXPECT_TRUE(services.dialogs[0].before.cancelError);
        // No Yes answer is queued here, yet the rows are added.
        ASSERT_EQ(services.messages.size(), 1u);  // the question only
        EXPECT_EQ(services.messages[0].prompt,
                  "Sollen die Transformationsparameter der Datei \"" + path + "\" hinzugefügt werden?   ");
        EXPECT_EQ(services.messages[0].buttons, vbYesNo | vbQuestion);
        EXPECT_EQ(services.messages[0].title, QStringLiteral("Daten hinzufügen"));
        // Rows with fewer fields, such as "B;y", are still added, with their other cells empty.
        EXPECT_EQ(NamesFrom(controls.GridTrafoSys, before + 1), c.names);
        const int a = controls.GridTrafoSys.FindRow(QStringLiteral("A"), 1, before + 1);
        ASSERT_GT(a, 0);
        EXPECT_EQ(controls.GridTrafoSys.CellText(a, QStringLiteral("EllipsoidA")), QStringLiteral("WGS1984"));
    }
    EXPECT_TRUE(
        ReadFile(Data("sys_7Parameter.dat")).endsWith("\r\nA;x;WGS1984" + QByteArray(13, ';') + "\r\n"));
}

TEST_F(CatalogueEditing, ParameterFileCancelledMissingOrRefusedAddsNothingButSaves) {
    const QString path = folder.PathOf(QStringLiteral("Parameter.dat"));
    WriteFile(path, "Neu;x\r\n");
    // The three queued answers are used in order: a cancelled dialog, a file that does not exist,
    // then an existing file whose question gets No.
    services.QueueOpenAnswer(ScriptedServices::DialogAnswer::Cancel());
    services.QueueOpenAnswer(ScriptedServices::DialogAnswer::Choose(folder.PathOf("fehlt.dat")));
    services.QueueOpenAnswer(ScriptedServices::DialogAnswer::Choose(path));
    services.QueueMsgBoxAnswer(vbNo);
    for (int i = 0; i < 3; ++i) {
        RemoveFiles("sys_7Parameter");
        Choose(kTabTrafoSys, kMenuDateiHinzufuegen);
        EXPECT_TRUE(Saved("sys_7Parameter")) << i;
    }
    EXPECT_EQ(services.dialogs.size(), 3u);
    // Neither the cancelled dialog nor the missing file asks anything or shows a message.
    EXPECT_EQ(services.messages.size(), 1u);  // only the question for the existing file
    EXPECT_EQ(controls.GridTrafoSys.RowCount(), 2);
}

// Only the spellings listed here are mapped, and the match is exact: "dhdn90" in lower case stays
// as read. Any unlisted value comes back unchanged, with an empty ellipsoid.
TEST(NTv2SystemAliases, ListedTextsExactlyOthersAsRead) {
    struct Case {
        const char* value;
        const char* system;
        const char* ellipsoid;
    };
    const Case cases[] = {
        {"GK-83", "GK42/83", "Krassowski"},
        {"42/83", "GK42/83", "Krassowski"},
        {"GK83", "GK42/83", "Krassowski"},
        {"GK42/83", "GK42/83", "Krassowski"},
        {"S4283", "GK42/83", "Krassowski"},
        {"RD-83", "RD83", "Bessel"},
        {"40/83", "RD83", "Bessel"},
        {"PD83", "RD83", "Bessel"},
        {"PD-83", "RD83", "Bessel"},
        {"RD83", "RD83", "Bessel"},
        {"RD40/83", "RD83", "Bessel"},
        {"DHDN90", "RD83", "Bessel"},
        {"DHDN", "RD83", "Bessel"},
        {"ETRS89", "ETRS89", "GRS1980"},
        {"dhdn90", "dhdn90", ""},
        {"etrs89", "etrs89", ""},
        {"WGS84", "WGS84", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        const NTv2SystemAlias alias = NTv2SystemAliasOf(QString::fromUtf8(c.value));
        EXPECT_EQ(alias.system, QString::fromUtf8(c.system)) << c.value;
        EXPECT_EQ(alias.ellipsoid, QString::fromUtf8(c.ellipsoid)) << c.value;
    }
}

TEST_F(CatalogueEditing, NTv2RegistrationCopiesTheGridAndAddsARowFromItsHeader) {
    // Made on Linux: LF line ends. The header is still found, and the copy in the data folder gets CR LF.
    const QByteArray grid =
        GsaHeader("PD83    ", "ETRS89  ", "Sachsen ", "\n") + "S_LAT      169200.000000\n";
    const QString source = folder.PathOf(QStringLiteral("quelle/Mein Gitter.gsa"));
    WriteFile(source, grid);
    services.QueueOpenAnswer(ScriptedServices::DialogAnswer::Choose(source));
    Choose(kTabNTv2Sys, kMenuDateiHinzufuegen);

    ASSERT_EQ(services.dialogs.size(), 1u);
    EXPECT_EQ(services.dialogs[0].before.filter, QStringLiteral("NTV2-ASCII (*.gsa)|*.gsa|"));
    EXPECT_EQ(services.dialogs[0].before.filterIndex, 1);
    // Two messages appear in order: the question about the file, which has no queued answer, then
    // the report that the grid was added.
    ASSERT_EQ(services.messages.size(), 2u);
    EXPECT_EQ(services.messages[0].prompt,
              "Soll die NTV2-ASCII Datei \"" + source + "\" hinzugefügt werden?   ");
    EXPECT_EQ(services.messages[0].buttons, vbYesNo | vbQuestion);
    EXPECT_EQ(services.messages[0].title, QStringLiteral("Daten hinzufügen"));
    EXPECT_EQ(services.messages[1].prompt,
              QStringLiteral(
                  "NTv2-Trafosatz \"Mein Gitter.gsa\" wurde vorgefunden und der Datenbank zugefügt.   "));
    EXPECT_EQ(services.messages[1].buttons, vbInformation);
    EXPECT_EQ(services.messages[1].title, kTitle);

    // The row is filled from the header. SUB_NAME gives the name, the file name follows, SYSTEM_F
    // "PD83" maps to RD83 and Bessel, and SYSTEM_T ETRS89 maps to GRS1980. The blank padding is
    // dropped and the last two cells stay empty.
    EXPECT_EQ(Rows(controls.GridNTv2Sys).last(),
              QStringLiteral("Sachsen\tMein Gitter.gsa\tRD83\tETRS89\tBessel\tGRS1980\t\t"));
    EXPECT_EQ(ReadFile(Data("Mein Gitter.gsa")), QByteArray(grid).replace("\n", "\r\n"));
    EXPECT_EQ(ReadFile(source), grid);  // the user's file stays as it was
    EXPECT_TRUE(ReadFile(Data("sys_NTv2.dat"))
                    .endsWith("\r\nSachsen;Mein Gitter.gsa;RD83;ETRS89;Bessel;GRS1980;;\r\n"));
}

TEST_F(CatalogueEditing, NTv2RegistrationKeepsAFileOfThatNameInTheDataFolder) {
    WriteFile(Data("g.gsa"), "alt\nzwei\n");
    const QString source = folder.PathOf(QStringLiteral("quelle/g.gsa"));
    // A header line longer than the blocks the header is read in.
    QByteArray header = GsaHeader("DHDN90  ", "S4283", "Neu", "\r\n");
    // The MAJOR_F line is widened to over 200000 characters. The two systems are still found on
    // the lines after it.
    header.replace("MAJOR_F      6377397.155", "MAJOR_F" + QByteArray(200000, ' ') + "6377397.155");
    WriteFile(source, header);
    services.QueueOpenAnswer(ScriptedServices::DialogAnswer::Choose(source));
    Choose(kTabNTv2Sys, kMenuDateiHinzufuegen);
    EXPECT_EQ(ReadFile(Data("g.gsa")), QByteArray("alt\r\nzwei\r\n"));  // not replaced, but converted
    // DHDN90 maps to RD83 and Bessel, and S4283 maps to GK42/83 and Krassowski.
    EXPECT_EQ(Rows(controls.GridNTv2Sys).last(),
              QStringLiteral("Neu\tg.gsa\tRD83\tGK42/83\tBessel\tKrassowski\t\t"));
}

TEST_F(CatalogueEditing, NTv2RegistrationThatCannotCopyReportsAndAddsNoRow) {
    const QString source = folder.PathOf(QStringLiteral("quelle/block.gsa"));
    WriteFile(source, GsaHeader("DHDN90", "ETRS89", "Block", "\r\n"));
    // A folder in place of the copy makes the copy fail.
    ASSERT_TRUE(QDir().mkpath(Data("block.gsa")));  // a folder in the copy's place
    services.QueueOpenAnswer(ScriptedServices::DialogAnswer::Choose(source));
    Choose(kTabNTv2Sys, kMenuDateiHinzufuegen);
    ASSERT_EQ(services.messages.size(), 2u);
    EXPECT_EQ(services.messages[1].prompt, "NTv2-Trafosatz \"block.gsa\" konnte nicht nach " +
                                               state.DatenVerzeichnis + " kopiert werden!   ");
    EXPECT_EQ(services.messages[1].Icon(), vbCritical);
    EXPECT_EQ(services.messages[1].title, kTitle);
    // The failed copy leaves the grid with its 2 original rows.
    EXPECT_EQ(controls.GridNTv2Sys.RowCount(), 2);
}

TEST_F(CatalogueEditing, NTv2RegistrationOfAMissingOrRefusedFileAddsNothing) {
    const QString source = folder.PathOf(QStringLiteral("quelle/nein.gsa"));
    WriteFile(source, GsaHeader("DHDN90", "ETRS89", "Nein", "\r\n"));
    // Queued in order: a missing file, whose report is answered OK; an existing file refused with
    // No; then a cancelled dialog. Each of the three runs must still save.
    services.QueueOpenAnswer(ScriptedServices::DialogAnswer::Choose(folder.PathOf("quelle/Fehlt.gsa")));
    services.QueueMsgBoxAnswer(vbOK);  // "nicht vorgefunden"
    services.QueueOpenAnswer(ScriptedServices::DialogAnswer::Choose(source));
    services.QueueMsgBoxAnswer(vbNo);
    services.QueueOpenAnswer(ScriptedServices::DialogAnswer::Cancel());
    for (int i = 0; i < 3; ++i) {
        RemoveFiles("sys_NTv2");
        Choose(kTabNTv2Sys, kMenuDateiHinzufuegen);
        EXPECT_TRUE(Saved("sys_NTv2")) << i;
    }
    ASSERT_EQ(services.messages.size(), 2u);
    EXPECT_EQ(services.messages[0].prompt,
              QStringLiteral("NTv2-Trafosatz \"Fehlt.gsa\" wurde nicht vorgefunden!   "));
    EXPECT_EQ(services.messages[0].buttons, vbInformation);
    EXPECT_EQ(services.messages[0].title, kTitle);
    // The refusal's question is the second message. A cancelled dialog adds no message.
    EXPECT_EQ(services.messages[1].Buttons(), vbYesNo);
    EXPECT_EQ(controls.GridNTv2Sys.RowCount(), 2);
    // A refused file is not copied into the data folder.
    EXPECT_FALSE(QFile::exists(Data("nein.gsa")));
}

TEST_F(CatalogueEditing, SaveConfirmsWhereTheCatalogueWent) {
    Choose(kTabTrafoSys, kMenuDatenSpeichern);
    Choose(kTabNTv2Sys, kMenuDatenSpeichern);
    // The two catalogues confirm with different texts, as written here, each with its own file
    // names.
    EXPECT_EQ(
        services.MessageTexts(),
        QStringList(
            {"Daten nach " + state.DatenVerzeichnis + "\nsys_7Parameter.dat und  *.fil gespeichert!   ",
             "Daten nach " + state.DatenVerzeichnis + "\nsys_NTv2.fil und sys_NTv2.dat gespeichert!   "}));
    for (const auto& message : services.messages) {
        EXPECT_EQ(message.buttons, vbInformation);
        EXPECT_EQ(message.title, QStringLiteral("Daten speichern"));
    }

    // A ".fil" file that cannot be written: the item's save and the save after it both report it.
    services.ClearRecord();
    QFile::remove(Data("sys_NTv2.fil"));
    // A folder where "sys_NTv2.fil" should be means writing that file must fail.
    ASSERT_TRUE(QDir().mkpath(Data("sys_NTv2.fil")));
    Choose(kTabNTv2Sys, kMenuDatenSpeichern);
    EXPECT_EQ(services.MessageTexts(), QStringList({kSaveError, kSaveError}));
    EXPECT_EQ(services.messages[0].buttons, vbOKOnly);
    EXPECT_EQ(services.messages[0].title, kTitle);
}

// The link is the last NTv2 cell of the current row, handed on unchanged as an address.
TEST_F(CatalogueEditing, LinkOpensTheCurrentNTv2RowsLicenceAsAnAddress) {
    controls.GridNTv2Sys.SetCurrentRow(1);
    Choose(kTabNTv2Sys, kMenuLinkAufrufen);
    EXPECT_EQ(services.urls, std::vector<QString>{"https://example.org/lizenz?a=1"});

    services.ClearRecord();
    // These three cases open no address and show no message: an empty link cell, no current row
    // (row 0), and the seven-parameter tab.
    controls.GridNTv2Sys.SetCurrentRow(2);  // an empty link
    Choose(kTabNTv2Sys, kMenuLinkAufrufen);
    controls.GridNTv2Sys.SetCurrentRow(0);  // no current row
    Choose(kTabNTv2Sys, kMenuLinkAufrufen);
    controls.GridTrafoSys.SetCurrentRow(1);
    RemoveFiles("sys_7Parameter");
    Choose(kTabTrafoSys, kMenuLinkAufrufen);
    EXPECT_TRUE(services.urls.empty());
    EXPECT_TRUE(services.messages.empty());
    EXPECT_TRUE(Saved("sys_7Parameter"));  // the seven-parameter tab: nothing but the save
}

TEST_F(CatalogueEditing, GeoidTabOnlyShowsItsMessageAndOtherTabsNothing) {
    RemoveFiles("Quasigeoidmodell");
    const QStringList rows = Rows(controls.GridGeoidmodell);
    // Loops over all six menu items, from kMenuZeileBearbeiten to kMenuLinkAufrufen. Each shows
    // the same message, opens no dialog, changes no row and writes no file.
    for (int item = kMenuZeileBearbeiten; item <= kMenuLinkAufrufen; ++item) {
        controls.GridGeoidmodell.SelectRows(1, 1);
        Choose(kTabGeoidmodell, item);
    }
    ASSERT_EQ(services.messages.size(), 6u);
    for (const auto& message : services.messages) {
        EXPECT_EQ(message.prompt,
                  QStringLiteral("Zur Zeit kann das Geoidmodell nicht bearbeitet werden!   "));
        EXPECT_EQ(message.buttons, vbInformation);
        EXPECT_EQ(message.title, QStringLiteral("Geoidundulation"));
    }
    EXPECT_TRUE(services.dialogs.empty());
    EXPECT_FALSE(controls.GridGeoidmodell.EditMode());
    EXPECT_EQ(Rows(controls.GridGeoidmodell), rows);
    EXPECT_FALSE(QFile::exists(Data("Quasigeoidmodell.dat")));
    EXPECT_FALSE(QFile::exists(Data("Quasigeoidmodell.fil")));

    services.ClearRecord();
    RemoveFiles("sys_7Parameter");
    RemoveFiles("sys_NTv2");
    // On tab 2, which holds none of these catalogues, even the save item does nothing and shows no
    // message.
    controls.sevTabStrip1.SelectTab(2);
    mnuPopUp_Click(controls, state, kMenuDatenSpeichern);
    EXPECT_TRUE(services.messages.empty());
    EXPECT_FALSE(Saved("sys_7Parameter"));
    EXPECT_FALSE(Saved("sys_NTv2"));
}

}  // namespace
}  // namespace vermalto
