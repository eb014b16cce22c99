// The main window offscreen: start-up with the shipped data folder and with missing or broken catalogues,
// the resize rule on a real window, and both ways out with their exit code.

#include "mainwindow/formlumetra.h"
#include "mainwindow/layout.h"
#include "mainwindow/version.h"
#include "mainwindow/window.h"

#include "base/codec.h"
#include "base/decimalsep.h"
#include "base/files.h"
#include "base/services.h"
#include "base/text.h"
#include "foundation/busy.h"
#include "foundation/pointdb.h"
#include "platform/db/filelocks.h"
#include "platform/grid/gridview.h"
#include "platform/ui/views.h"
#include "pointfiles/pointgridcolumns.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWindow>

#include <sys/stat.h>
#include <unistd.h>

#include "tests/mainwindow/mainwindow_fixture.h"
#include "tests/support/currentfolder.h"
#include "tests/support/testapp.h"

#include "tests/support/filebytes.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <optional>

// gtest finds PrintTo by argument-dependent lookup in the printed type's namespace, which is why
// it sits in Qt's namespace. With it, failed QString comparisons show the text in quotes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace vermalto {
namespace {

using testing::CopyFolder;
using testing::ReadBytes;
using testing::WriteBytes;

// Reads a catalogue as ANSI text and returns the part of each CRLF-separated line before its first
// semicolon, skipping empty lines; a line name;rest yields name. If the file cannot be read, the
// EXPECT fails and the list comes back empty.
QStringList DatNames(const QString& datPath) {
    QString text;
    EXPECT_TRUE(ReadAnsiFile(datPath, text));
    QStringList names;
    for (const QString& line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        names << line.section(u';', 0, 0);
    return names;
}

TEST_F(MainWindow, StartsWithTheShippedDataFolder) {
    // The bytes are read before Start, so the test can later show that start-up left the
    // seven-parameter text file unchanged.
    const QByteArray sevenDat = ReadBytes(data + "sys_7Parameter.dat");
    Start();
    EXPECT_TRUE(services.messages.empty()) << services.MessageTexts().join(" | ").toStdString();
    // gtest evaluates the streamed message only when the check fails, so front() is only ever
    // called on a non-empty list.
    EXPECT_TRUE(form->SkippedAtStartUp().empty()) << form->SkippedAtStartUp().front().toStdString();
    EXPECT_EQ(form->Caption(), WindowCaption(QStringLiteral("Vermalto"), CurrentVersion()));
    EXPECT_EQ(window->windowTitle(), form->Caption());

    // Coordinate-system table and start-ellipsoid list.
    ASSERT_EQ(form->Controls().GridKoordSys.ColumnCount(), 8);
    // Grid rows are counted from 1. Row 3 holds the third table entry, RD40/83, which is index 2
    // in CoordinateSystemTable().
    ASSERT_EQ(form->Controls().GridKoordSys.RowCount(), 4);
    EXPECT_EQ(form->Controls().GridKoordSys.CellText(3, QStringLiteral("Systemname")),
              QStringLiteral("RD40/83"));
    EXPECT_EQ(form->Controls().GridKoordSys.CellText(3, QStringLiteral("Bemerkung")),
              QStringLiteral("RD40/83 = PD83"));
    EXPECT_EQ(form->Controls().cmbStartsys.Items(),
              QStringList({"GRS1980", "Krassowski", "Bessel", "WGS1984"}));

    // The three catalogues, the two lists.
    const QStringList sevenNames = DatNames(data + "sys_7Parameter.dat");
    // The sizes are asserted first, so the comparisons below never run against a catalogue that
    // loaded a different number of sets.
    ASSERT_EQ(sevenNames.size(), 3);
    ASSERT_EQ(form->Controls().GridTrafoSys.RowCount(), 3);
    EXPECT_EQ(form->Controls().GridTrafoSys.ColumnCount(), 16);
    EXPECT_EQ(form->Controls().GridTrafoSys.CellText(1, QStringLiteral("Modell")),
              QStringLiteral("Bursa Wolf"));
    // The parameter-set list holds the catalogue's names in file order. Its shown text is ohne,
    // which is not one of those names.
    EXPECT_EQ(form->Controls().ComboTrafoPara.Items(), sevenNames);
    EXPECT_EQ(form->Controls().ComboTrafoPara.Text(), QStringLiteral("ohne"));
    ASSERT_EQ(form->Controls().GridNTv2Sys.RowCount(), 1);
    EXPECT_EQ(form->Controls().GridNTv2Sys.CellText(1, QStringLiteral("Trafosatz")),
              QStringLiteral("BETA2007.gsa"));
    EXPECT_EQ(form->Controls().GridNTv2Sys.CellText(1, QStringLiteral("EllipsoidA")),
              QStringLiteral("Bessel"));
    ASSERT_EQ(form->Controls().GridGeoidmodell.RowCount(), 1);
    EXPECT_EQ(form->Controls().GridGeoidmodell.CellText(1, QStringLiteral("Geoid-Name")),
              QStringLiteral("ondrel"));
    // The geoid list holds ohne and one model name, but nothing is selected (index −1). So no
    // geoid application or model file is set, and the ready flag is off.
    EXPECT_EQ(form->Controls().cmbGeoidmodell.Items(), QStringList({"ohne", "EGM96 Deutschland (Näherung)"}));
    EXPECT_EQ(form->Controls().cmbGeoidmodell.ListIndex(), -1);
    EXPECT_TRUE(form->State().GeoidApp.isEmpty() && form->State().GeoidModellDatei.isEmpty() &&
                !form->State().GeoidBereit);

    // Files: the seven-parameter text file stays, the other two pairs are written at every start.
    EXPECT_EQ(ReadBytes(data + "sys_7Parameter.dat"), sevenDat);
    for (const char* name : {"sys_7Parameter.fil", "sys_NTv2.fil", "Quasigeoidmodell.fil"})
        EXPECT_TRUE(QFile::exists(data + name)) << name;
    // sys_NTv2.dat is compared with the copy in the source tree; after start-up the two hold the
    // same bytes.
    EXPECT_EQ(ReadBytes(data + "sys_NTv2.dat"), ReadBytes(QStringLiteral(VERMALTO_DATA_DIR "/sys_NTv2.dat")));

    // Status bar, tab, open dialog, timer.
    EXPECT_EQ(form->Controls().xpStatusBar1.PanelCount(), 10);
    // Panels can be addressed by text key or by number. Panel 1 holds the label text and the other
    // nine start empty.
    EXPECT_EQ(form->Controls().xpStatusBar1.PanelText(QStringLiteral("1")), QStringLiteral("Status  "));
    for (int panel = 2; panel <= 10; ++panel)
        EXPECT_TRUE(form->Controls().xpStatusBar1.PanelText(panel).isEmpty()) << panel;
    // The panel widget shows the same text as the logic control, so the view follows the model.
    EXPECT_EQ(window->StatusBar()->Panel(1)->text(), QStringLiteral("Status  "));
    EXPECT_EQ(form->Controls().xpStatusBar1.Height(), 360);
    EXPECT_EQ(form->Controls().sevTabStrip1.SelectedTab(), 1);
    EXPECT_EQ(form->Controls().CommonDialog1.filterIndex, 2);
    EXPECT_FALSE(form->Controls().TimerAllg.Enabled());
    EXPECT_EQ(form->Controls().TimerAllg.Interval(), 500);
    EXPECT_EQ(form->Controls().GridKooDb.RowCount(), 0);
    EXPECT_EQ(form->Controls().GridKooDb.ColumnCount(), 0);
    EXPECT_EQ(form->Controls().GridKooDb.GridCaption(), QStringLiteral("Koordinaten"));

    // The point database of this run in the temporary folder.
    EXPECT_EQ(form->State().TempVerzeichnis, UserTempPath() + u'/');
    EXPECT_TRUE(
        form->State().PunktDatenbankPfad.startsWith(UserTempPath() + QStringLiteral("/tmp_dao_vermalto_")));
    EXPECT_TRUE(form->State().PunktDatenbankPfad.endsWith(QStringLiteral(".mdb")));
    EXPECT_EQ(form->State().DatenVerzeichnis, data);
    // It holds the empty table "Daten" with its 40 fields, and no handle on it stays open.
    EXPECT_FALSE(form->State().PunktDatenbank.IsOpen());
    db::Database punkte = db::Database::Open(form->State().PunktDatenbankPfad);
    ASSERT_TRUE(punkte.TableExists(QStringLiteral("Daten")));
    const auto fields = punkte.Fields(QStringLiteral("Daten"));
    // The size is asserted before front() and back() are used, since both would be undefined on an
    // empty list.
    ASSERT_EQ(fields.size(), 40u);
    EXPECT_EQ(fields.front().name, QStringLiteral("Punkt"));
    EXPECT_EQ(fields.back().name, QStringLiteral("Zeile"));
    EXPECT_EQ(punkte.OpenTable(QStringLiteral("Daten")).RecordCount(), 0);
    punkte.Close();
}

TEST_F(MainWindow, ControlsAfterStartUp) {
    Start();
    const Toolbar& bar = form->Controls().Coolbar2;
    // The keys contain umlauts. The source text is UTF-8, so it is read with fromUtf8; fromLatin1
    // would produce a different key.
    for (const char* key : {"btnDbÖffnen", "btnGoogleMap", "btnNTv2", "btnHilfe", "btnDBEnde"})
        EXPECT_TRUE(bar.ButtonEnabled(QString::fromUtf8(key))) << key;
    EXPECT_FALSE(bar.ButtonEnabled(QStringLiteral("btnDbSpeichernUnter")));
    EXPECT_EQ(bar.Find(QStringLiteral("btnDbÖffnen"))->caption, QStringLiteral("Datei importieren"));
    EXPECT_EQ(bar.Find(QStringLiteral("btnGoogleMap"))->kind, Toolbar::Kind::Toggle);
    // The NTv2 button is a drop-down with six menu items, and item 3 is the entry that deletes any
    // target system.
    EXPECT_EQ(bar.Find(QStringLiteral("btnNTv2"))->items.size(), 6u);
    EXPECT_EQ(bar.Find(QStringLiteral("btnNTv2"))->items[3].caption,
              QStringLiteral("NTv2 Trafo Zielsystem beliebig löschen"));
    EXPECT_EQ(bar.ButtonAt(4).items.size(), 4u);
    EXPECT_EQ(bar.ButtonAt(4).toolTip, QStringLiteral("Spalten entsprechend Transformation anzeigen"));
    EXPECT_EQ(bar.ButtonAt(9).key, QStringLiteral("btnDBEnde"));

    EXPECT_TRUE(form->Controls().cmdAuswahlImport.Enabled());
    EXPECT_TRUE(form->Controls().cmdAuswahlExport.Enabled());
    // After start-up, import and export selection are on and the start button is off.
    EXPECT_FALSE(form->Controls().cmdTrafoStart.Enabled());
    // The parameter area is off: every control of these frames.
    for (Frame* frame :
         {&form->Controls().frameSystem, &form->Controls().frameAbbildung, &form->Controls().frameZone,
          &form->Controls().frameParaTrafo, &form->Controls().frameAuswParaTrafo,
          &form->Controls().frameGeoidModell, &form->Controls().frameParaTrafoHinRueck}) {
        // Every child of every listed frame is checked, so a control added to one of these frames
        // must also start disabled.
        for (Control* child : frame->Children())
            EXPECT_FALSE(child->Enabled()) << child->Name().toStdString();
    }
    for (Control* control : std::initializer_list<Control*>{
             &form->Controls().ComboTrafoPara, &form->Controls().cmbStartsys, &form->Controls().cmbStartZone,
             &form->Controls().chkZoneIndividuell})
        EXPECT_FALSE(control->Enabled()) << control->Name().toStdString();
    // Both option groups start on their first entry, and the start-side zone button is set.
    EXPECT_EQ(form->Controls().AuswahlTrafoTyp.SelectedIndex(), 0);
    EXPECT_EQ(form->Controls().AuswahlTrafoRichtung.SelectedIndex(), 0);
    EXPECT_TRUE(form->Controls().BtZoneStart.Value());
    EXPECT_EQ(form->Controls().AuswahlTrafoTyp[1].Caption(), QStringLiteral("7-Parameter "));
    EXPECT_EQ(form->Controls().Startsys[2].Caption(), QStringLiteral("RD40/83 "));
    EXPECT_EQ(form->Controls().chkUndulationMinus.Caption(), QStringLiteral("Höhe = Höhe - Geoid"));
    // The member name is spelled with ae, but the control's name keeps the umlaut, which is the
    // form widget lookups use.
    EXPECT_EQ(form->Controls().cmdZoneAendern.Name(), QStringLiteral("cmdZoneÄndern"));
    EXPECT_EQ(form->Controls().sevTabStrip1.TabCaption(4), QStringLiteral("NTv2 Gitterdatei"));
    EXPECT_EQ(form->Controls().MenuPopUp.ItemCaption(5), QStringLiteral("Link aufrufen"));
    // SetEnabled on the logic form reaches the window widget, both off and back on.
    form->SetEnabled(false);
    EXPECT_FALSE(window->isEnabled());
    form->SetEnabled(true);
    EXPECT_TRUE(window->isEnabled());
    // Every control has its widget, found by its name.
    for (const char* name : {"Coolbar2", "sevFrameOptionen", "frameParaTrafoHinRück", "orthoNäherungshöhe",
                             "AuswahlTrafoTyp(5)", "GridGeoidmodell", "xpStatusBar1", "sevTabStrip1"})
        EXPECT_NE(window->ControlWidget(QString::fromUtf8(name)), nullptr) << name;
}

TEST_F(MainWindow, ColumnsGetTheWidthRule) {
    Start();
    // The metrics use the window's own font, so the expected width of the Lizenz column is
    // measured as the window would measure it.
    const QFontMetrics metrics(window->font());
    const auto fit = [&](const Grid& grid, const char* key) {
        return grid.ColumnAt(grid.ColumnIndex(QString::fromUtf8(key))).fitWidth;
    };
    // Short captions such as A, B, F, M and dx get 500. The long Lizenz caption is wider than that
    // and gets its measured width.
    for (const char* key : {"A", "B", "F", "M"})
        EXPECT_EQ(fit(form->Controls().GridKoordSys, key), 500) << key;
    EXPECT_EQ(fit(form->Controls().GridTrafoSys, "dx"), 500);
    const int lizenz = fit(form->Controls().GridNTv2Sys, "Lizenz");
    EXPECT_EQ(lizenz, ColumnWidthForCaption(
                          metrics.horizontalAdvance(QStringLiteral("Datenlizenz und Informationen"))));
    EXPECT_GT(lizenz, 500);
    EXPECT_EQ(ColumnWidthForCaption(27), 500);  // 486 twips
    // 100 gives 1800, which is above 500, so that value is kept as computed.
    EXPECT_EQ(ColumnWidthForCaption(100), 1800);
}

// The databases and import working copies of earlier runs go (a killed import leaves its copy of the
// user's file), with their journals and drafts; those of a running instance stay.
TEST_F(MainWindow, LeftoversOfEarlierRunsAreDeletedExceptHeldOnes) {
    // Each leftover is given the content alt, and every one of them must be gone after Start.
    const QStringList leftovers = {
        "tmp_dao_vermalto_01012020120000.mdb", "tmp_dao_vermalto_01012020120000.mdb-journal",
        "tmp_dao_vermalto_h_01012020120000.mdb", "vermalto_import_a1B2c3", "vermalto_import_x9Y8z7.part#"};
    ASSERT_TRUE(QDir().mkdir(UserTempPath()));  // as an earlier start left it
    // The folder is made by hand with owner-only permissions, matching the 0700 folder the
    // planted-thing test expects the program to own. Start-up therefore treats it as the user's
    // folder and clears it.
    ASSERT_TRUE(
        QFile::setPermissions(UserTempPath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    for (const QString& name : leftovers)
        WriteBytes(UserTempPath() + u'/' + name, "alt");
    WriteBytes(UserTempPath() + "/andere.txt", "bleibt");
    // Files of that name in the shared folder itself are none of the program's.
    WriteBytes(tempFolder.path() + "/tmp_dao_vermalto_01012020120000.mdb", "fremd");
    const QString heldDatabase = UserTempPath() + "/tmp_dao_vermalto_ntv2_held.mdb";
    const QString heldCopy = UserTempPath() + "/vermalto_import_lebt01";
    // The held database and the held import copy stand for files of a running instance. They must
    // stay, together with the journal and partial copy that belong to them.
    db::CreateHeldFile(heldDatabase);
    db::CreateHeldFile(heldCopy);
    WriteBytes(heldDatabase + "-journal", "lebt");
    WriteBytes(heldCopy + ".part", "lebt");
    Start();
    // andere.txt matches none of the leftover patterns and must stay. The file of the same name in
    // the shared parent folder must stay as well.
    const QStringList files = TempFiles();
    for (const QString& name : leftovers)
        EXPECT_FALSE(files.contains(name)) << name.toStdString();
    const QStringList kept = {"andere.txt", "tmp_dao_vermalto_ntv2_held.mdb",
                              "tmp_dao_vermalto_ntv2_held.mdb-journal", "vermalto_import_lebt01",
                              "vermalto_import_lebt01.part"};
    for (const QString& name : kept)
        EXPECT_TRUE(files.contains(name)) << name.toStdString();
    EXPECT_TRUE(QFile::exists(tempFolder.path() + "/tmp_dao_vermalto_01012020120000.mdb"));
    // The two held files are deleted at the end so they do not outlive the test.
    db::DeleteDatabaseFile(heldDatabase);
    db::DeleteDatabaseFile(heldCopy);
}

TEST_F(MainWindow, MissingDataFolderGivesTheCatalogueMessagesAndTheWindowOpens) {
    QDir(data).removeRecursively();
    Start();
    // The data folder is Vermalto-Datenbanken inside the program folder. The messages name the
    // full .dat paths, and only the seven-parameter one is in quotes.
    const QString d = programFolder.path() + QStringLiteral("/Vermalto-Datenbanken/");
    EXPECT_EQ(services.MessageTexts(),
              QStringList({"Transformationsdaten '" + d + "sys_7Parameter.dat' fehlen!",
                           "Transformationsdaten " + d + "sys_NTv2.dat fehlen!",
                           "Transformationsdaten " + d + "Quasigeoidmodell.dat fehlen!"}));
    // No catalogue rows load. The NTv2 grid still has its 8 columns and the geoid list still has
    // ohne. The coordinate-system grid, built from the fixed table, still has its four rows.
    EXPECT_EQ(form->Controls().GridTrafoSys.RowCount() + form->Controls().GridNTv2Sys.RowCount() +
                  form->Controls().GridGeoidmodell.RowCount(),
              0);
    EXPECT_EQ(form->Controls().GridNTv2Sys.ColumnCount(), 8);
    EXPECT_TRUE(form->Controls().ComboTrafoPara.Items().isEmpty());
    EXPECT_EQ(form->Controls().cmbGeoidmodell.Items(), QStringList{"ohne"});
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(form->Controls().GridKoordSys.RowCount(), 4);
    // No empty pair is written, and the data folder is not created.
    EXPECT_FALSE(QDir(d).exists());
}

// Without a temporary folder of its own (here TMPDIR lies below a file) the window opens, the user learns
// at once which folder is missing and why, and the import refuses before it writes anything anywhere.
TEST_F(MainWindow, TemporaryFolderThatCannotBeCreatedLeavesTheDatabaseOutAndTheWindowOpens) {
    // A file stands where TMPDIR's path needs a folder, so creating the temporary folder fails
    // with ENOTDIR.
    WriteBytes(tempFolder.path() + "/keinOrdner", "eine Datei");
    qputenv("TMPDIR", (tempFolder.path() + "/keinOrdner/temp").toLocal8Bit());
    Start();
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(QFile::exists(form->State().PunktDatenbankPfad));
    EXPECT_FALSE(form->SkippedAtStartUp().empty());
    // The cause is built from the C library's message for ENOTDIR, so it matches whatever locale
    // the test runs under.
    const QString cause = QStringLiteral("Der temporäre Ordner ") + tempFolder.path() +
                          QStringLiteral("/keinOrdner/temp/vermalto-") + QString::number(::geteuid()) +
                          QStringLiteral(" kann nicht angelegt werden: ") +
                          QString::fromLocal8Bit(std::strerror(ENOTDIR));
    // There is exactly one message, critical and titled with the program name. The rest of
    // start-up still runs: catalogues load, and the status bar and tab are set as usual.
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages.front().prompt,
              QStringLiteral("Die Punktdatenbank kann nicht angelegt werden. Fehler 76: ") + cause);
    EXPECT_EQ(services.messages.front().Icon(), vbCritical);
    EXPECT_EQ(services.messages.front().title, QStringLiteral("Vermalto"));
    EXPECT_EQ(form->Controls().GridTrafoSys.RowCount(), 3);
    EXPECT_EQ(form->Controls().xpStatusBar1.PanelText(1), QStringLiteral("Status  "));
    EXPECT_EQ(form->Controls().sevTabStrip1.SelectedTab(), 1);

    // The import: no working copy in the current folder, no dialog, one message with the same cause.
    const QString file = tempFolder.path() + QStringLiteral("/punkte.txt");
    WriteBytes(file, "1 0 33389000.000 5819000.000 34.000\r\n");
    // The current folder is checked afterwards to be empty, which shows the import wrote no
    // working copy there.
    const testing::CurrentFolder startFolder;
    // The record is cleared so that only the import's messages and dialogs are counted.
    services.ClearRecord();
    int startDataShown = 0;
    // The start-data dialog is replaced by a counter; it must never be reached.
    form->showStartDataDialog = [&](FormLumetraSystemAuswahl&) { ++startDataShown; };
    // The open dialog is scripted to choose the point file with filter 1, so only the missing
    // folder stops the import.
    services.QueueOpenAnswer(ScriptedServices::DialogAnswer::Choose(file, 1));
    form->Controls().Coolbar2.ClickButton(kBtnDbOeffnen);
    EXPECT_TRUE(startFolder.IsEmpty()) << QDir(startFolder.Path()).entryList().join(u' ').toStdString();
    EXPECT_TRUE(services.dialogs.empty());
    EXPECT_EQ(startDataShown, 0);
    // The import's one message is the start-up cause followed by . Abbruch!, and the form is no
    // longer busy afterwards.
    EXPECT_EQ(services.MessageTexts(), QStringList{cause + QStringLiteral(". Abbruch!")});
    EXPECT_FALSE(form->Busy());
}

TEST_F(MainWindow, MissingTemporaryFolderIsCreated) {
    // Two missing levels below the test folder, and start-up must create both.
    qputenv("TMPDIR", (tempFolder.path() + "/neu/temp").toLocal8Bit());
    Start();
    EXPECT_TRUE(QFileInfo(tempFolder.path() + "/neu/temp").isDir());
    // The per-user folder is named vermalto- plus the effective user id, and the stored path ends
    // with a slash.
    EXPECT_EQ(form->State().TempVerzeichnis,
              tempFolder.path() + "/neu/temp/vermalto-" + QString::number(::geteuid()) + u'/');
    EXPECT_TRUE(QFile::exists(form->State().PunktDatenbankPfad));
}

// Whatever another user planted at the name of the user's own temporary folder, the program starts with a
// private folder of its own, leaves the planted thing and what it leads to alone, and cleans up only its own.
TEST_F(MainWindow, PlantedThingAtTheFolderNameNeverStopsTheStart) {
    enum class Plant { Link, File, ForeignFolder };
    const struct {
        const char* what;
        Plant plant;
    } cases[] = {
        {"a link", Plant::Link}, {"a file", Plant::File}, {"another user's folder", Plant::ForeignFolder}};
    for (const auto& c : cases) {
        // The last case: the others have run when it is skipped.
        if (c.plant == Plant::ForeignFolder && ::geteuid() != 0)
            GTEST_SKIP() << c.what << ": needs root to make a folder of another user";
        // Each case gets a fresh shared folder through TMPDIR, so the planted name from one case
        // does not carry into the next.
        QTemporaryDir shared;
        qputenv("TMPDIR", QFile::encodeName(shared.path()));
        // name is the path the program would use for its per-user folder inside the shared one.
        const QString name = shared.path() + "/vermalto-" + QString::number(::geteuid());
        const QByteArray native = QFile::encodeName(name);
        // What the planted name leads to, with a journal ready for the point database of this second.
        QTemporaryDir lure;
        ASSERT_TRUE(QFile::setPermissions(lure.path(), QFileDevice::Permissions(0x7777)));
        // For a foreign folder, the planted name is itself the folder, so the journal goes there.
        // For a link, the journal goes into the lure the link points to.
        const QString lurePath = c.plant == Plant::ForeignFolder ? name : lure.path();
        switch (c.plant) {
            case Plant::Link:
                ASSERT_EQ(::symlink(QFile::encodeName(lure.path()).constData(), native.constData()), 0);
                break;
            case Plant::File:
                WriteBytes(name, "fremd");
                break;
            case Plant::ForeignFolder:
                ASSERT_EQ(::mkdir(native.constData(), 0777), 0);
                ASSERT_EQ(::chmod(native.constData(), 0777), 0);
                break;
        }
        // The journal is named with this second's time stamp, in the tmp_dao_vermalto_ … .mdb
        // pattern, matching a point database created in the same second.
        const QString planted = lurePath + "/tmp_dao_vermalto_" + DatumZeitStempel() + ".mdb-journal";
        // A plain file at the name has no inside, so that case gets no journal.
        if (c.plant != Plant::File) WriteBytes(planted, "fremd");
        if (c.plant == Plant::ForeignFolder) {
            // Handing the journal and the folder to another user needs root, which is why this
            // case is skipped otherwise.
            ASSERT_EQ(::chown(QFile::encodeName(planted).constData(), 65534, 65534), 0);
            ASSERT_EQ(::chown(native.constData(), 65534, 65534), 0);
        }

        Start();
        const QString folder = form->State().TempVerzeichnis;
        // The program's folder is a new one beside the planted name: the same name followed by a
        // dash and more.
        EXPECT_TRUE(folder.startsWith(name + u'-')) << c.what << ": " << folder.toStdString();
        EXPECT_TRUE(form->SkippedAtStartUp().empty()) << c.what;
        EXPECT_TRUE(services.messages.empty()) << c.what;
        EXPECT_TRUE(form->State().PunktDatenbankPfad.startsWith(folder)) << c.what;
        EXPECT_TRUE(QFile::exists(form->State().PunktDatenbankPfad)) << c.what;
        struct stat st {};
        // lstat does not follow links, so a link at this path would fail the directory check. The
        // folder must be owned by the effective user with mode exactly 0700.
        ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &st), 0) << c.what;
        EXPECT_TRUE(S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 07777) == 0700)
            << c.what;
        if (c.plant != Plant::File) {
            // The planted journal is unchanged and is still the only file where the planted name
            // leads, so no database was created there.
            EXPECT_EQ(ReadBytes(planted), QByteArray("fremd")) << c.what;
            EXPECT_EQ(QDir(lurePath).entryList(QDir::Files), QStringList{QFileInfo(planted).fileName()})
                << c.what;
        }
        // Window and form are reset so the next case's Start builds new ones, and the record is
        // cleared for that case's message check.
        window.reset();
        form.reset();
        services.ClearRecord();
    }
}

TEST_F(MainWindow, MissingCatalogueWritesNoEmptyPair) {
    // The message names the missing file. Neither its .dat nor its .fil is written, while the NTv2
    // catalogue still loads as usual.
    QFile::remove(data + "Quasigeoidmodell.dat");
    Start();
    EXPECT_EQ(services.MessageTexts(),
              QStringList{"Transformationsdaten " + data + "Quasigeoidmodell.dat fehlen!"});
    EXPECT_FALSE(QFile::exists(data + "Quasigeoidmodell.dat"));
    EXPECT_FALSE(QFile::exists(data + "Quasigeoidmodell.fil"));
    EXPECT_EQ(form->Controls().GridNTv2Sys.RowCount(), 1);
}

TEST_F(MainWindow, BrokenGridFileFallsBackToTheTextFileAndIsNotWrittenBack) {
    Start();  // writes sys_NTv2.fil
    window.reset();
    form.reset();
    // The grid file is overwritten with bytes that are not a grid. The second start must report
    // one read error and load from sys_NTv2.dat instead.
    WriteBytes(data + "sys_NTv2.fil", "kein Gitter");
    const QByteArray dat = ReadBytes(data + "sys_NTv2.dat");
    services.ClearRecord();

    Start();
    EXPECT_EQ(services.MessageTexts(),
              QStringList{"Während des Lesens der Daten ist ein Fehler aufgetreten."});
    ASSERT_EQ(form->Controls().GridNTv2Sys.RowCount(), 1);
    // The row's name comes from the text file, which shows the fallback worked.
    EXPECT_EQ(form->Controls().GridNTv2Sys.CellText(1, QStringLiteral("Name")),
              QStringLiteral("DHDN90 BeTA2007"));
    // Neither file is rewritten: the broken grid file stays as it is, and the text file is
    // unchanged byte for byte.
    EXPECT_EQ(ReadBytes(data + "sys_NTv2.fil"), QByteArray("kein Gitter"));
    EXPECT_EQ(ReadBytes(data + "sys_NTv2.dat"), dat);

    // Nor by the end command.
    form->Controls().Coolbar2.ClickButton(QStringLiteral("btnDBEnde"));
    // The end command also exits with code 1 here.
    EXPECT_EQ(exitCode, 1);
    EXPECT_EQ(ReadBytes(data + "sys_NTv2.fil"), QByteArray("kein Gitter"));
    EXPECT_EQ(ReadBytes(data + "sys_NTv2.dat"), dat);
}

TEST_F(MainWindow, CommandLineArmsTheOneShotTimer) {
    // The command line is one quoted path containing a space, and it arms the timer.
    Start(QStringLiteral("\"/daten/Schiff Nord.ORVE\""));
    EXPECT_TRUE(form->Controls().TimerAllg.Enabled());
    // One firing disables the timer, so it acts only once.
    form->Controls().TimerAllg.Fire();
    EXPECT_FALSE(form->Controls().TimerAllg.Enabled());
    // The open dialog is offered the path without quotes, its letters kept (file names are case-sensitive
    // here), with the Orve format preselected.
    ASSERT_EQ(services.dialogs.size(), 1u);
    EXPECT_EQ(services.dialogs[0].before.fileName, QStringLiteral("/daten/Schiff Nord.ORVE"));
    EXPECT_EQ(services.dialogs[0].before.filterIndex, 8);
}

TEST_F(MainWindow, TimerWaitsForARunningCommand) {
    Start(QStringLiteral("punkte.txt"));
    // Firing while a command runs only re-arms the timer. The dialog appears on the first firing
    // after the command has ended.
    form->RunCommand([&] { form->Controls().TimerAllg.Fire(); });
    EXPECT_TRUE(form->Controls().TimerAllg.Enabled());  // armed again
    EXPECT_TRUE(services.dialogs.empty());
    form->Controls().TimerAllg.Fire();
    EXPECT_FALSE(form->Controls().TimerAllg.Enabled());
    ASSERT_EQ(services.dialogs.size(), 1u);
    EXPECT_EQ(services.dialogs[0].before.fileName, QStringLiteral("punkte.txt"));
}

TEST_F(MainWindow, WithoutCommandLineTheTimerStaysOff) {
    Start();
    EXPECT_FALSE(form->Controls().TimerAllg.Enabled());
    // With no path given, firing the timer opens nothing, and the dialog's file name stays empty.
    form->Controls().TimerAllg.Fire();
    EXPECT_TRUE(form->Controls().CommonDialog1.fileName.isEmpty());
}

TEST_F(MainWindow, ClosingTheWindowEndsWithExitCodeOneAndKeepsTheRunsFiles) {
    Start();
    // Closing writes no catalogue, so the user's change to sys_NTv2.dat must survive it.
    WriteBytes(data + "sys_NTv2.dat", "vom Benutzer");
    const QString pointDb = form->State().PunktDatenbankPfad;
    // Working files with these names are deleted only in the program folder. Files of the same
    // name in the data folder and the current folder must stay.
    WriteBytes(programFolder.path() + "/For000", "Arbeitsdatei");
    WriteBytes(programFolder.path() + "/#MDatBLH.gk", "Arbeitsdatei");
    WriteBytes(data + "For000", "im Datenordner");
    const testing::CurrentFolder startFolder;
    WriteBytes(startFolder.PathOf("For000"), "des Benutzers");

    window->close();

    // Closing ends with code 1 and no message and, unlike the end command, keeps the point
    // database.
    EXPECT_EQ(exitCode, 1);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(services.messages.empty());
    EXPECT_TRUE(QFile::exists(pointDb));
    EXPECT_EQ(ReadBytes(data + "sys_NTv2.dat"), QByteArray("vom Benutzer"));
    EXPECT_FALSE(QFile::exists(programFolder.path() + "/For000"));
    EXPECT_FALSE(QFile::exists(programFolder.path() + "/#MDatBLH.gk"));
    EXPECT_TRUE(QFile::exists(data + "For000"));
    EXPECT_TRUE(QFile::exists(startFolder.PathOf("For000")));
}

TEST_F(MainWindow, EndCommandSavesTheNTv2CatalogueDeletesThePointDatabaseAndEnds) {
    Start();
    WriteBytes(data + "sys_NTv2.dat", "vom Benutzer");
    const QString pointDb = form->State().PunktDatenbankPfad;
    // The end command writes the NTv2 catalogue from what was loaded at start, replacing the
    // user's edit with the shipped content. It also deletes the point database.
    form->Controls().Coolbar2.ClickButton(QStringLiteral("btnDBEnde"));
    EXPECT_EQ(exitCode, 1);
    EXPECT_FALSE(QFile::exists(pointDb));
    EXPECT_EQ(ReadBytes(data + "sys_NTv2.dat"), ReadBytes(QStringLiteral(VERMALTO_DATA_DIR "/sys_NTv2.dat")));
    EXPECT_FALSE(window->isVisible());
}

TEST_F(MainWindow, RunningCommandRefusesTheEndCommand) {
    Start();
    bool refused = false;
    // RunCommand returns true when it runs its body. Inside the body, the end command is refused
    // (no exit code is set) and a nested RunCommand returns false.
    EXPECT_TRUE(form->RunCommand([&] {
        form->Controls().Coolbar2.ClickButton(QStringLiteral("btnDBEnde"));
        refused = !exitCode.has_value();
        EXPECT_FALSE(form->RunCommand([] {}));
    }));
    EXPECT_TRUE(refused);
    // After the command the form is free again and the point database still exists, so the end
    // command now succeeds.
    EXPECT_FALSE(form->Busy());
    EXPECT_TRUE(QFile::exists(form->State().PunktDatenbankPfad));
    form->Controls().Coolbar2.ClickButton(QStringLiteral("btnDBEnde"));
    EXPECT_EQ(exitCode, 1);
}

TEST_F(MainWindow, DecimalCommaIsSwitchedAtStartAndSetBackAtTheEnd) {
    // The decimal separator is set to a comma first. Start-up switches it to a point with a
    // message, and closing sets it back with an information message.
    SetzeDezimaltrennzeichen(QStringLiteral(","), QStringLiteral("."), true);
    Start();
    ASSERT_FALSE(services.messages.empty());
    EXPECT_EQ(services.messages.front().prompt,
              QStringLiteral("Das Dezimaltrennzeichen wurde von 'Komma' nach 'Punkt' geändert!   "));
    EXPECT_EQ(FormatOnePointOne(), QStringLiteral("1.1"));
    services.ClearRecord();
    window->close();
    EXPECT_EQ(exitCode, 1);
    EXPECT_EQ(services.MessageTexts(),
              QStringList{"Das Dezimalkennzeichen wurde von 'Punkt' nach 'Komma' geändert!"});
    EXPECT_EQ(services.messages.front().Icon(), vbInformation);
    EXPECT_EQ(FormatOnePointOne(), QStringLiteral("1,1"));
    // The separator is set back to a point so that later tests start from the usual state.
    SetzeDezimaltrennzeichen(QStringLiteral("."), QString(), true);
}

TEST_F(MainWindow, ResizeFollowsTheWindowBeyondTheReferenceSize) {
    Start();
    // The expected layout is computed from the window's outer size in twips and from the same
    // 64-bit flag, read from the system version text.
    const bool is64Bit = GetWindowsVersionText().contains(QStringLiteral("64-bit"));
    window->resize(20000 / 15, 12000 / 15);
    QApplication::processEvents();
    // frameGeometry includes the window frame, so it gives the outer size the layout rule works
    // from.
    const int outerW = PixelsToTwips(window->frameGeometry().width());
    const int outerH = PixelsToTwips(window->frameGeometry().height());
    const WindowLayout expected = ComputeWindowLayout(outerW, outerH, is64Bit);
    EXPECT_EQ(form->Controls().sevTabStrip1.Width(), expected.tabStripWidth);
    for (Grid* grid : form->Controls().TabGrids())
        EXPECT_EQ(grid->Width(), expected.gridWidth);
    EXPECT_EQ(window->TabStrip()->width(), TwipsToPixels(expected.tabStripWidth));
    // The help and end buttons sit at the right edge, 15 pixels in.
    const Toolbar& bar = form->Controls().Coolbar2;
    const int right =
        bar.ButtonLeft(QStringLiteral("btnDBEnde")) + bar.ButtonWidth(QStringLiteral("btnDBEnde"));
    // The end button's right edge sits 15 pixels inside the window, allowing one pixel of
    // rounding.
    EXPECT_NEAR(right, window->width() - 15, 1);

    window->resize(600, 400);  // smaller than the reference: reference width, buttons cut off
    QApplication::processEvents();
    EXPECT_EQ(form->Controls().sevTabStrip1.Width(), ComputeWindowLayout(0, 0, is64Bit).tabStripWidth);
    // At the small size the placeholder button shrinks to zero width.
    EXPECT_EQ(bar.ButtonWidth(QStringLiteral("btnPlaceholder")), 0);
}

TEST_F(MainWindow, TabStripReachesDownToTheStatusBarAtEverySize) {
    Start();
    const QSize sizes[] = {{1009, 699}, {1400, 900}, {1009, 699}, {700, 500}, {1600, 1000}};
    for (const QSize& size : sizes) {
        window->resize(size);
        QApplication::processEvents();
        const QWidget* tabs = window->TabStrip();
        const QWidget* status = window->ControlWidget(QStringLiteral("xpStatusBar1"));
        ASSERT_NE(status, nullptr);
        // QRect::bottom() is top + height − 1, so adding 1 makes the tab strip's lower edge meet
        // the status bar's top, with a pixel of rounding allowed.
        EXPECT_NEAR(tabs->geometry().bottom() + 1, status->geometry().top(), 1)
            << size.width() << "x" << size.height();
        const Grid& grid = form->Controls().GridKooDb;
        // The coordinates grid keeps a fixed margin inside the tab strip: its height is the
        // strip's height minus kTabStripHeight − kGridHeight.
        EXPECT_EQ(grid.Height(), form->Controls().sevTabStrip1.Height() - (kTabStripHeight - kGridHeight));
    }
}

TEST_F(MainWindow, EveryCaptionFitsWithAGapToItsNeighbour) {
    Start();
    constexpr int kGap = 4;  // pixels between a caption's end and the next control
    const auto captioned = window->findChildren<QAbstractButton*>();
    ASSERT_FALSE(captioned.isEmpty());
    for (const QAbstractButton* button : captioned) {
        // Only radio buttons and check boxes are checked; all other buttons are skipped.
        if (!qobject_cast<const QRadioButton*>(button) && !qobject_cast<const QCheckBox*>(button)) continue;
        const QRect own = button->geometry();
        EXPECT_GE(own.width(), button->sizeHint().width()) << button->objectName().toStdString();
        for (const QObject* other : button->parent()->children()) {
            const auto* sibling = qobject_cast<const QWidget*>(other);
            if (!sibling || sibling == button || !sibling->isVisible()) continue;
            // The caption's room is the button's size hint plus the gap, measured from the
            // button's top-left. No visible sibling may overlap that strip.
            const QRect text(own.topLeft(), QSize(button->sizeHint().width() + kGap, own.height()));
            EXPECT_FALSE(text.intersects(sibling->geometry()))
                << button->objectName().toStdString() << " runs into " << sibling->objectName().toStdString();
        }
    }
}

TEST_F(MainWindow, TypeDirectionAndZoneHandlersAreWired) {
    Start();
    MainWindowControls& c = form->Controls();
    // Selecting type 1 sets the type name and fills the parameter-set list with one entry per
    // catalogue row.
    c.AuswahlTrafoTyp.Select(1);
    EXPECT_EQ(form->State().TrafoTypName, QStringLiteral("7-Parameter"));
    EXPECT_EQ(c.ComboTrafoPara.Items().size(), c.GridTrafoSys.RowCount());
    EXPECT_EQ(c.ComboTrafoPara.Text(), QStringLiteral("ohne"));

    // Without a target system the target side is refused and the start side selected again, which looks
    // the start system up (none before an import).
    services.ClearRecord();
    c.BtZoneZiel.Select();
    // The two messages come in this order: first the refusal, then the failed start-system lookup.
    EXPECT_EQ(services.MessageTexts(),
              (QStringList{"Ziel-Koordinaten nicht vorhanden! Abbruch!",
                           "Koordinatensystem A mit den angegebenen Kriterien nicht gefunden!"}));
    EXPECT_TRUE(c.BtZoneStart.Value());
}

TEST_F(MainWindow, StatusPanelsNeverOverlap) {
    Start();
    for (const QSize& size : {QSize(1009, 699), QSize(600, 400), QSize(1700, 900), QSize(1009, 699)}) {
        window->resize(size);
        QApplication::processEvents();
        const StatusBarView* bar = window->StatusBar();
        // Neighbouring panels may touch but must not overlap, and the last panel must end inside
        // the bar, at every size including the small one.
        for (int panel = 1; panel < 10; ++panel) {
            const QRect left = bar->Panel(panel)->geometry();
            const QRect right = bar->Panel(panel + 1)->geometry();
            EXPECT_LE(left.right(), right.left())
                << size.width() << ": panel " << panel << " over " << panel + 1;
        }
        EXPECT_LE(bar->Panel(10)->geometry().right(), bar->width()) << size.width();
    }
}

TEST_F(MainWindow, ProgressWindowShowsCentredOverTheMainWindowAndInFrontOfIt) {
    Start();
    window->move(250, 180);
    QApplication::processEvents();
    ProgressDisplay& progress = form->State().progress;
    StatusAnzeigen(form->Controls(), progress);
    // The progress text is set after the window is shown, at 40 within 0 to 100.
    ZeigeFortschritt(progress, 40, 0, 100, true, QStringLiteral(" Zeilen eingelesen..."));
    auto* shown = dynamic_cast<QWidget*>(progress.LoadedFormStatus()->View());
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isVisible());
    const QPoint centre = shown->frameGeometry().center();
    const QPoint mainCentre = window->frameGeometry().center();
    // Centred when shown; the progress text set afterwards may widen it by a few pixels.
    EXPECT_NEAR(centre.x(), mainCentre.x(), 8);
    EXPECT_NEAR(centre.y(), mainCentre.y(), 8);
    ASSERT_NE(shown->windowHandle(), nullptr);
    // The progress window's transient parent is the main window's window handle, which keeps it in
    // front of the main window.
    EXPECT_EQ(shown->windowHandle()->transientParent(), window->windowHandle());
    // The progress window is closed so it does not outlive the test.
    StatusSchliessen(form->Controls(), progress);
}

// The texts the runs leave in the status bar together, at the default window size: each shows whole. The
// import file's name and then the label "Status" give way to them.
TEST_F(MainWindow, StatusTextsOfTheRunsShowWholeAtTheDefaultSize) {
    Start();
    // Left by the runs one after another, the longest of each panel that stand together:
    const QStringList kLeftTogether[] = {
        // import, zone change on the start side, seven-parameter run
        {"Status  ", "...\\Berlin_Lagepunkte.txt  ", "Automatisch: Start-Zone: 15  ",
         "Start-Maßstab: 0.9996  ", "Start-K0: 500000m  ", "Ziel-Zone: 15  ", "Ziel-Maßstab: 1  ",
         "Ziel-K0: 5500000m  ", "Startsystem: GRS1980 > Zielsystem: Krassowski  ", ""},
        // then the type "Höhe DGM200" and its run
        {"Status  ", "...\\Berlin_Lagepunkte.txt  ", "Automatisch: Start-Zone: 15  ",
         "Start-Maßstab: 0.9996  ", "Start-K0: 500000m  ", "Ziel-Zone: 15  ", "Ziel-Maßstab: 1  ",
         "Ziel-K0: 5500000m  ", "Trafo: von: ETRS89 (GRS1980)  ", "Punkte ausserhalb Modell: 125000"},
        // zone change on the target side after an NTv2 run from Gauss-Krüger, then a height run's progress
        {"Status  ", "...\\Berlin_Lagepunkte.txt  ", "Individuell: Ziel-Zone: 15  ", "Ziel-Maßstab: 0.9996  ",
         "zZiel-K0: 500000m  ", "", "", "", "Trafo: von: GK42/83 (Krassowski)  ", "berechnet 100 %  "},
        // an import of two million lines under way
        {"Status  ", "...\\Berlin_Lagepunkte.txt  ", "Zone: 15  ", "Maßstab: 1  ", "K0: 5500000m  ",
         "Zeile: 2000000 eingelesen   ", "", "", "", "Speichern Spalten: 1,2,18,19,20  "},
    };
    // The default window size is the reference size in twips, converted to pixels.
    window->resize(TwipsToPixels(kReferenceWidth), TwipsToPixels(kReferenceHeight));
    StatusBar& bar = form->Controls().xpStatusBar1;
    for (const QStringList& texts : kLeftTogether) {
        // All ten panels are set for each group, so no text from the previous group is left
        // behind.
        for (int panel = 1; panel <= 10; ++panel)
            bar.SetPanelText(panel, texts[panel - 1]);
        QApplication::processEvents();
        const StatusBarView* view = window->StatusBar();
        // Panels 1 and 2 are skipped because they give way. The text is trimmed because trailing
        // spaces only pad it, but the label must still hold the untrimmed text.
        for (int panel = 3; panel <= 10; ++panel) {
            const QLabel* label = view->Panel(panel);
            const QString shown = texts[panel - 1].trimmed();
            EXPECT_GE(label->contentsRect().width(), label->fontMetrics().horizontalAdvance(shown))
                << "panel " << panel << ": " << shown.toStdString();
            EXPECT_EQ(label->text(), texts[panel - 1]);
        }
    }
}

// After an export its list of columns stays in the last panel: a long list gives way to every other text at
// the default window size, elided, and whole in its tooltip.
TEST_F(MainWindow, LongExportColumnsGiveWayFirst) {
    Start();
    window->resize(TwipsToPixels(kReferenceWidth), TwipsToPixels(kReferenceHeight));
    // Import in ETRS89, seven-parameter run to Bessel, then two exports.
    const QStringList kBefore = {"Status  ",
                                 "...\\Berlin_Lagepunkte.txt  ",
                                 "Zone: 15  ",
                                 "Maßstab: 0.9996  ",
                                 "K0: 500000m  ",
                                 "Ziel-Zone: 12  ",
                                 "Ziel-Maßstab: 1  ",
                                 "Ziel-K0: 4500000m  ",
                                 "Startsystem: GRS1980 > Zielsystem: Bessel  "};
    QStringList everyColumn;
    // everyColumn joins the caption of each point-grid column, the longest list an export can
    // name.
    for (const PointGridColumn& column : PointGridColumns())
        everyColumn << column.caption;
    const QString kExports[] = {
        "Speichern Spalten: Punkt,Code,Ziel-Rechts,Ziel-Hoch,Ziel-Höhe  ",
        "Speichern Spalten: " + everyColumn.join(u',') + "  ",
    };
    StatusBar& bar = form->Controls().xpStatusBar1;
    for (const QString& exported : kExports) {
        for (int panel = 1; panel <= 9; ++panel)
            bar.SetPanelText(panel, kBefore[panel - 1]);
        // Panels 1 to 9 hold the texts left by the runs, and panel 10 holds the export's column
        // list.
        bar.SetPanelText(10, exported);
        QApplication::processEvents();
        const StatusBarView* view = window->StatusBar();
        for (int panel = 1; panel <= 9; ++panel) {
            const QLabel* label = view->Panel(panel);
            const QString shown = kBefore[panel - 1].trimmed();
            EXPECT_GE(label->contentsRect().width(), label->fontMetrics().horizontalAdvance(shown))
                << "panel " << panel << ": " << shown.toStdString();
            EXPECT_EQ(label->text(), kBefore[panel - 1]);
        }
        const QLabel* columns = view->Panel(10);
        EXPECT_TRUE(columns->text().startsWith(QStringLiteral("Speichern"))) << columns->text().toStdString();
        // For both lists the shown text is elided with U+2026 and fits its panel, and the tooltip
        // keeps the whole list.
        EXPECT_TRUE(columns->text().contains(QChar(0x2026))) << columns->text().toStdString();
        EXPECT_LE(columns->fontMetrics().horizontalAdvance(columns->text()), columns->contentsRect().width());
        EXPECT_EQ(columns->toolTip(), exported);
        EXPECT_LE(columns->geometry().right(), view->width());
    }
}

// The drop-down lists of the window show their entries whole, however narrow the box: the parameter sets'
// names and the quasigeoid models'.
TEST_F(MainWindow, DropDownListsShowTheirEntriesWhole) {
    Start();
    window->resize(TwipsToPixels(kReferenceWidth), TwipsToPixels(kReferenceHeight));
    MainWindowControls& c = form->Controls();
    for (const int type : {1, 2, 3}) {
        c.AuswahlTrafoTyp.Select(type);  // fills a list and opens its drop-down
        QApplication::processEvents();
        auto* combo = qobject_cast<QComboBox*>(window->ControlWidget(
            type == 3 ? QStringLiteral("cmbGeoidmodell") : QStringLiteral("ComboTrafoPara")));
        ASSERT_NE(combo, nullptr);
        ASSERT_GE(combo->count(), 1) << type;
        // The list is opened by hand only if selecting the type did not already open it.
        if (!combo->view()->isVisible()) combo->showPopup();
        QApplication::processEvents();
        const QAbstractItemView* list = combo->view();
        ASSERT_TRUE(list->isVisible()) << type;
        for (int row = 0; row < combo->count(); ++row) {
            // The list's viewport must be at least as wide as each entry's size hint, so no entry
            // is cut off.
            EXPECT_GE(list->viewport()->width(), list->sizeHintForIndex(list->model()->index(row, 0)).width())
                << type << ": " << combo->itemText(row).toStdString();
        }
        combo->hidePopup();
    }
}

// The first seven-parameter set with the quasigeoid model: a long name, and a caption longer than the grid.
void ChooseLongSevenParameterSet(MainWindowControls& c) {
    // Type 1 is chosen first so the lists are filled. Geoid model 1 and parameter set 0 then
    // produce the long caption.
    c.AuswahlTrafoTyp.Select(1);
    c.cmbGeoidmodell.SetListIndex(1);
    c.ComboTrafoPara.SetListIndex(0);
    QApplication::processEvents();
}

TEST_F(MainWindow, LongGridCaptionShowsItsStartAndWholeInItsTooltip) {
    Start();
    window->resize(TwipsToPixels(kReferenceWidth), TwipsToPixels(kReferenceHeight));
    MainWindowControls& c = form->Controls();
    ChooseLongSevenParameterSet(c);
    const QString caption = c.GridKooDb.GridCaption();
    ASSERT_TRUE(
        caption.startsWith(QStringLiteral("Trafo: 7-Parameter: ETRS89 > DHDN Deutschland (EPSG 1776)")))
        << caption.toStdString();
    ASSERT_TRUE(caption.endsWith(QStringLiteral("Geoid: EGM96 Deutschland (Näherung)")))
        << caption.toStdString();
    const QLabel* label = window->ViewOf(c.GridKooDb)->CaptionLabel();
    // This is asserted first because the test only means something if the caption is wider than
    // its label.
    ASSERT_GT(label->fontMetrics().horizontalAdvance(caption), label->contentsRect().width());
    // The label shows the start of the caption, elided so it fits.
    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width());
    EXPECT_TRUE(label->text().startsWith(QStringLiteral("Trafo: 7-Parameter: ")))
        << label->text().toStdString();
    EXPECT_TRUE(label->text().contains(QChar(0x2026))) << label->text().toStdString();
    EXPECT_EQ(label->toolTip(), caption);

    // A caption that fits shows whole, without a tooltip.
    c.AuswahlTrafoTyp.Select(0);
    QApplication::processEvents();
    EXPECT_EQ(label->text(), QStringLiteral("Koordinaten"));
    EXPECT_TRUE(label->toolTip().isEmpty());
}

TEST_F(MainWindow, ParameterSetBoxShowsTheStartOfTheNameAndWholeInItsTooltip) {
    Start();
    window->resize(TwipsToPixels(kReferenceWidth), TwipsToPixels(kReferenceHeight));
    MainWindowControls& c = form->Controls();
    ChooseLongSevenParameterSet(c);
    auto* combo = qobject_cast<QComboBox*>(window->ControlWidget(QStringLiteral("ComboTrafoPara")));
    ASSERT_NE(combo, nullptr);
    combo->hidePopup();
    QApplication::processEvents();
    const QString name = QStringLiteral("ETRS89 > DHDN Deutschland (EPSG 1776)");
    const QLineEdit* edit = combo->lineEdit();
    ASSERT_EQ(edit->text(), name);
    ASSERT_GT(edit->fontMetrics().horizontalAdvance(name), edit->contentsRect().width());
    // The text is drawn from its first character on: the cursor before it sits at the left edge.
    EXPECT_EQ(edit->cursorPosition(), 0);
    // The caret rectangle's left edge lies within the first character's width, so the line edit is
    // not scrolled towards the end of the long name.
    EXPECT_LE(edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().left(),
              edit->fontMetrics().horizontalAdvance(u'E'));
    // The combo's tooltip carries the whole name.
    EXPECT_EQ(combo->toolTip(), name);
}

TEST_F(MainWindow, HelpAndEndStayAtTheRightEdgeAtEverySize) {
    Start();
    const auto check = [&](const char* when) {
        QApplication::processEvents();
        const ToolbarView* bar = window->Toolbar();
        for (const char* key : {"btnHilfe", "btnDBEnde"}) {
            const QWidget* button = bar->ButtonWidget(QString::fromLatin1(key));
            ASSERT_NE(button, nullptr);
            EXPECT_TRUE(button->isVisible()) << when << ": " << key;
        }
        const QWidget* end = bar->ButtonWidget(QStringLiteral("btnDBEnde"));
        // The end button's right edge, mapped into window coordinates, sits 15 pixels inside the
        // window, within two pixels.
        EXPECT_NEAR(end->mapTo(window.get(), QPoint(end->width(), 0)).x(), window->width() - 15, 2) << when;
        // No overflow button: every button has its place.
        for (const QToolButton* tool :
             bar->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly)) {
            // qt_toolbar_ext_button is QToolBar's own overflow button, which appears only when
            // some buttons do not fit.
            if (tool->objectName() == QStringLiteral("qt_toolbar_ext_button")) {
                EXPECT_FALSE(tool->isVisible()) << when;
            }
        }
    };
    window->resize(1009, 699);
    check("start");
    window->resize(1600, 900);
    check("grown");
    window->resize(1100, 700);
    check("shrunk");
    // Maximising and restoring change the size without an explicit resize call, so they are
    // checked too.
    window->showMaximized();
    check("maximised");
    window->showNormal();
    window->resize(1050, 700);
    check("restored");
}

TEST_F(MainWindow, StartButtonRunsTheChosenTransformation) {
    Start();
    MainWindowControls& c = form->Controls();
    // One column and one row give the run a point to work on.
    c.GridKooDb.AddColumn(QStringLiteral("Punkt"), QStringLiteral("Punkt"), 900);
    c.GridKooDb.AddRow(QStringLiteral("1"));
    c.AuswahlTrafoTyp.Select(1);
    services.ClearRecord();
    // The start button is off after start-up, so it is enabled by hand to reach its click handler.
    c.cmdTrafoStart.SetEnabled(true);
    c.cmdTrafoStart.Click();
    // No parameter set is chosen: the seven-parameter run refuses, the window returns to its normal state.
    EXPECT_TRUE(services.MessageTexts().contains(QStringLiteral("Systemparameter fehlen! Abbruch!")))
        << services.MessageTexts().join(" | ").toStdString();
    // After the refusal the save button is on, the start zone side is selected, and the form is
    // not busy.
    EXPECT_TRUE(c.Coolbar2.ButtonEnabled(kBtnDbSpeichernUnter));
    EXPECT_TRUE(c.BtZoneStart.Value());
    EXPECT_FALSE(form->Busy());
}

TEST_F(MainWindow, NTv2GsaExportItemRunsTheGridFileOutput) {
    Start();
    services.ClearRecord();
    // The export item is reached through the menu of the NTv2 drop-down button.
    form->Controls().Coolbar2.ClickMenuItem(QStringLiteral("btnNTv2"), QStringLiteral("btnNTv2Export"));
    // No points loaded: the output refuses before it asks for anything.
    EXPECT_FALSE(services.messages.empty());
    // No input prompt was shown, so the refusal comes before any question.
    EXPECT_TRUE(services.inputs.empty());
}

}  // namespace
}  // namespace vermalto
