// The grids' settings on the main window, and the point grid sorted from its column headers: the display
// changes, the table's stored order does not; the spreadsheet export follows the display, the text exports
// and the next import do not.

#include "tests/mainwindow/mainwindow_fixture.h"
#include "tests/support/realprocess.h"
#include "tests/support/storedrecords.h"
#include "tests/support/workbookcells.h"

#include "foundation/pointdb.h"
#include "platform/db/database.h"
#include "platform/grid/gridview.h"
#include "pointfiles/exportroad.h"
#include "pointfiles/importclean.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace vermalto {
namespace {

using testing::ReadBytes;
using testing::ReadWorkbook;
using testing::WriteBytes;
using Record = testing::StoredRecord;

// The runs of the main window's start button.
enum class Transformation { SevenParameter, NTv2Backward };

class PointGrid : public MainWindow {
  protected:
    void SetUp() override {
        MainWindow::SetUp();
        ASSERT_TRUE(userFolder.isValid());
        Start();
    }

    MainWindowControls& Controls() { return form->Controls(); }
    Grid& Points() { return Controls().GridKooDb; }

    // A Geograf coordinate list imported through the window.
    void Import(const QByteArray& bytes, StartChoice start = {}) {
        const QString path = userFolder.filePath(QStringLiteral("punkte.txt"));
        WriteBytes(path, bytes);
        services.ClearRecord();
        services.QueueOpenAnswer(ScriptedServices::DialogAnswer::Choose(path, kFormatGeografAll));
        form->showStartDataDialog = [start](FormLumetraSystemAuswahl& dialog) {
            dialog.Timer1.Fire();
            dialog.Startsys.Select(start.system);
            dialog.StartAbbildung.Select(start.kind);
            if (start.kind == kGeographic) dialog.FormatEingabeGeographisch.Select(start.notation);
            if (start.model > 0) dialog.cmbGeoidmodell.SetListIndex(start.model);
            dialog.cmdLaden.Click();
        };
        Controls().Coolbar2.ClickButton(kBtnDbOeffnen);
        ASSERT_EQ(services.MessageTexts().join(u'|'), QString());
    }

    // The start button with a shipped set: the seven parameters to DHDN, or the NTv2 grid BeTA2007
    // backwards, which ends in the zone step.
    void RunTransformation(Transformation run) {
        MainWindowControls& c = Controls();
        const bool ntv2 = run == Transformation::NTv2Backward;
        c.AuswahlTrafoTyp.Select(ntv2 ? 2 : 1);
        c.AuswahlTrafoRichtung.Select(ntv2 ? 1 : 0);
        const QString set = ntv2 ? QStringLiteral("DHDN90 BeTA2007")
                                 : QStringLiteral("ETRS89 > DHDN Deutschland (EPSG 1776)");
        const int entry = static_cast<int>(c.ComboTrafoPara.Items().indexOf(set));
        ASSERT_GE(entry, 0);
        c.ComboTrafoPara.SetListIndex(entry);
        ASSERT_TRUE(c.cmdTrafoStart.Enabled());
        services.ClearRecord();
        c.cmdTrafoStart.Click();
        ASSERT_EQ(services.MessageTexts().join(u'|'), QString());
    }

    std::vector<Record> Records() { return testing::StoredRecords(form->State().PunktDatenbankPfad); }

    // Every field but id and Zeile, record by record.
    static void ExpectSameRecords(const std::vector<Record>& actual, const std::vector<Record>& expected) {
        ASSERT_EQ(actual.size(), expected.size());
        for (std::size_t i = 0; i < actual.size(); ++i) {
            for (const DatenField& field : kDatenFields) {
                if (field.name == u"id" || field.name == u"Zeile") continue;
                const QString name = field.name.toString();
                EXPECT_EQ(actual[i].value(name), expected[i].value(name))
                    << "record " << i + 1 << ", " << name.toStdString();
            }
        }
    }

    // The export road with the columns and the file type, into a file of the user's folder.
    QString Export(const QString& columns, int type, const QString& name) {
        form->State().ExportSpaltenNr = columns;
        const QString path = userFolder.filePath(name);
        services.QueueSaveAnswer(ScriptedServices::DialogAnswer::Choose(path, type));
        DatenExportieren(Controls(), form->State());
        return path;
    }

    // A column of the point grid as shown, trimmed, joined by ",".
    QString Shown(const QString& key) {
        QStringList cells;
        for (int row = 1; row <= Points().RowCount(); ++row)
            cells << Points().CellText(row, key).trimmed();
        return cells.join(u',');
    }

    // A click on the header of the column, on screen.
    void ClickHeader(const QString& key) {
        QTableView* table = window->ViewOf(Points())->Table();
        QHeaderView* header = table->horizontalHeader();
        const int section = Points().ColumnIndex(key) - 1;
        table->scrollTo(table->model()->index(0, section));
        const QPoint point(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                           header->height() / 2);
        // The import's tail leaves a list dropped down; a click elsewhere would first close it.
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, point);
    }

    // The row the grid shows the point in, 0 when none.
    int RowOf(const QString& punkt) {
        return Points().FindRow(AlignedPointNumber(punkt), Points().ColumnIndex(QStringLiteral("Punkt")));
    }

    // An edit on screen: a double click on the cell, the text typed, Enter.
    void EditOnScreen(int row, const QString& key, const QString& text) {
        QTableView* table = window->ViewOf(Points())->Table();
        const QModelIndex index = table->model()->index(row - 1, Points().ColumnIndex(key) - 1);
        table->scrollTo(index);
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        const QPoint center = table->visualRect(index).center();
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, center);
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, center);
        auto* editor = table->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the closed editor goes
    }

    // A field of the record with this id as stored.
    QString Stored(int id, const QString& field) {
        db::Recordset record = form->State().PunktDatenbank.OpenRecordset(
            QStringLiteral("SELECT * FROM Daten WHERE id = ?"), {db::Value(id)});
        const QString text = record.Field(field).toText();
        record.Close();
        return text;
    }
    QString StoredOrNull(int id, const QString& field) {
        db::Recordset record = form->State().PunktDatenbank.OpenRecordset(
            QStringLiteral("SELECT * FROM Daten WHERE id = ?"), {db::Value(id)});
        const db::Value value = record.Field(field);
        record.Close();
        return value.isNull() ? QStringLiteral("<null>") : value.toText();
    }

    QTemporaryDir userFolder;
};

// All five grids take edits in place and all but the coordinate-system table several selected rows; the
// point grid has check boxes, columns the user can drag and sorting by its column headers.
TEST_F(PointGrid, SettingsOfTheInitialLayout) {
    MainWindowControls& c = Controls();
    for (Grid* grid : c.TabGrids()) {
        const bool several = grid != &c.GridKoordSys;
        EXPECT_EQ(grid->MultiSelect(), several) << grid->Name().toStdString();
        EXPECT_EQ(window->ViewOf(*grid)->Table()->selectionMode(),
                  several ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection)
            << grid->Name().toStdString();
    }
    EXPECT_TRUE(c.GridKooDb.CheckBoxes());
    EXPECT_TRUE(c.GridKooDb.ColumnsMovable());
    EXPECT_TRUE(c.GridKooDb.AutoSort());
    EXPECT_TRUE(c.GridKooDb.CaptionVisible());
    for (Grid* grid : {&c.GridKoordSys, &c.GridTrafoSys, &c.GridNTv2Sys, &c.GridGeoidmodell})
        EXPECT_FALSE(grid->AutoSort()) << grid->Name().toStdString();
}

TEST_F(PointGrid, SortingChangesTheDisplayAndTheSpreadsheetOnly) {
    Import(
        "10 K 32500300 5600100 80.5\r\n"
        "2 b 32500100.5 5600300 81\r\n"
        "3 A 32500200 5600200 82\r\n"
        "11 b 32500100.50 5600400 83\r\n");
    EXPECT_EQ(Shown("Punkt"), "2,3,10,11");

    ClickHeader("sYe");  // easting, as numbers; 2 and 11 tie and keep the table's order
    EXPECT_EQ(Shown("Punkt"), "2,11,3,10");
    ClickHeader("sYe");
    EXPECT_EQ(Shown("Punkt"), "10,3,2,11");
    ClickHeader("C");  // code, as texts ignoring case
    EXPECT_EQ(Shown("C"), "A,b,b,K");

    // The spreadsheet writes the rows as the grid shows them; the text export the table in stored order.
    const QString xls = Export(QStringLiteral("1,2"), kExportXls, QStringLiteral("punkte.xls"));
    QString rows;
    for (const QString& row :
         {QStringLiteral("3\tA"), QStringLiteral("2\tb"), QStringLiteral("11\tb"), QStringLiteral("10\tK")})
        rows += AlignedPointNumber(row.section(u'\t', 0, 0)) + u'\t' + row.section(u'\t', 1) + u'\n';
    EXPECT_EQ(ReadWorkbook(xls), rows);
    const QString text = Export(QStringLiteral("1,2"), kExportAscii, QStringLiteral("punkte.pkt"));
    EXPECT_EQ(ReadBytes(text), "10 K\r\n2 b\r\n3 A\r\n11 b\r\n");

    // While a command runs, a click on a header sorts nothing.
    form->RunCommand([&] { ClickHeader("sZe"); });
    EXPECT_EQ(Points().SortColumn(), Points().ColumnIndex(QStringLiteral("C")));

    // The next import binds the grid sorted by point number again.
    Import("7 x 32500000 5600000 1\r\n5 y 32500001 5600001 2\r\n");
    EXPECT_EQ(Points().SortColumn(), 0);
    EXPECT_EQ(Shown("Punkt"), "5,7");
}

// Free texts go into the record shown, whatever order the grid shows, and into the next export.
TEST_F(PointGrid, AnEditOfAFreeTextGoesIntoTheRecordShownAndTheNextExport) {
    Import(
        "10 K 32500300 5600100 80.5\r\n"
        "2 b 32500100.5 5600300 81\r\n"
        "3 A 32500200 5600200 82\r\n");
    // The import numbers the records by their lines: id 1 is point 10, id 2 point 2, id 3 point 3.
    const struct {
        const char* sortBy;
        const char* punkt;
        int id;
        const char* code;
    } edits[] = {{"Punkt", "3", 3, "Mauer"}, {"sYe", "10", 1, "Öffnung"}, {"C", "2", 2, "Zaun 2"}};
    for (const auto& edit : edits) {
        SCOPED_TRACE(edit.sortBy);
        ClickHeader(QString::fromLatin1(edit.sortBy));
        const int row = RowOf(QString::fromLatin1(edit.punkt));
        ASSERT_GT(row, 0);
        EditOnScreen(row, QStringLiteral("C"), QString::fromUtf8(edit.code));
        EXPECT_EQ(Points().CellText(row, QStringLiteral("C")), QString::fromUtf8(edit.code));
        EXPECT_EQ(Stored(edit.id, QStringLiteral("C")), QString::fromUtf8(edit.code));
    }
    EXPECT_EQ(services.MessageTexts().join(u'|'), QString());

    const QString text = Export(QStringLiteral("1,2"), kExportAscii, QStringLiteral("codes.pkt"));
    EXPECT_EQ(ReadBytes(text),
              "10 \xD6"
              "ffnung\r\n2 Zaun 2\r\n3 Mauer\r\n");
}

// An edited coordinate is read again as the import reads its file: the edits followed by a run leave every
// record as an import of a file holding the edited values followed by the same run. A run before the edits
// has filled the targets, which the edits empty.
TEST_F(PointGrid, EditedCoordinatesRunAsAnImportOfTheEditedFile) {
    services.processHandler = testing::RunForReal;
    const QByteArray original =
        "10 K 32500300 5600100 80.5\r\n"
        "2 b 32500100.5 5600300 81\r\n"
        "3 A 32500200 5600200 82\r\n";
    const QByteArray edited =
        "10 K 32500400 5600100 80.5\r\n"
        "2 b 32500100.5 5600300 95.25\r\n"
        "3 A 32500200 5600200 82\r\n";
    const struct {
        const char* name;
        Transformation run;
        int model;  // the start-data dialog's quasigeoid entry, 0: none
    } cases[] = {{"seven parameters", Transformation::SevenParameter, 0},
                 {"seven parameters, heights through the quasigeoid", Transformation::SevenParameter, 1},
                 {"NTv2 with its zone step", Transformation::NTv2Backward, 0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Import(original, {kEtrs89, kProjected, 0, k.model});
        RunTransformation(k.run);
        ASSERT_NE(Stored(1, QStringLiteral("sYeZiel")), QString());
        services.ClearRecord();

        EditOnScreen(RowOf(QStringLiteral("10")), QStringLiteral("sYe"), QStringLiteral("2500400"));
        // A moved point asks the geoid tool anew; a new height alone takes the undulation it had.
        EXPECT_EQ(services.processes.size(), k.model > 0 ? 1u : 0u);
        EditOnScreen(RowOf(QStringLiteral("2")), QStringLiteral("sZe"), QStringLiteral("95.25"));
        EXPECT_EQ(services.processes.size(), k.model > 0 ? 1u : 0u);
        EXPECT_EQ(services.MessageTexts().join(u'|'), QString());
        // The one point's table for the tool is gone with its journal.
        EXPECT_EQ(QDir(UserTempPath()).entryList({QStringLiteral("tmp_dao_vermalto_e_*")}, QDir::Files),
                  QStringList());
        EXPECT_EQ(Points().CellText(RowOf(QStringLiteral("10")), QStringLiteral("sYe")),
                  QStringLiteral("2500400.0000"));
        for (const int id : {1, 2}) {
            EXPECT_EQ(StoredOrNull(id, QStringLiteral("sYeZiel")), QStringLiteral("<null>")) << id;
            EXPECT_EQ(StoredOrNull(id, QStringLiteral("sZeZiel")), QStringLiteral("<null>")) << id;
        }
        EXPECT_NE(StoredOrNull(3, QStringLiteral("sYeZiel")), QStringLiteral("<null>"));
        RunTransformation(k.run);
        const std::vector<Record> afterEdits = Records();

        Import(edited, {kEtrs89, kProjected, 0, k.model});
        RunTransformation(k.run);
        ExpectSameRecords(afterEdits, Records());
    }
}

// Geographic and geocentric data: the cells of the notation the import read take edits, and the record is
// what an import of the edited line stores.
TEST_F(PointGrid, EditsReadTheKindAndNotationOfTheImport) {
    const struct {
        const char* name;
        StartChoice start;
        const char* original;
        const char* edited;
        const char* field;
        const char* text;
    } cases[] = {
        {"decimal degrees",
         {kEtrs89, kGeographic, kDecimalDegrees},
         "1 0 52.1 13.2 100\r\n2 0 50.5 10.6 80\r\n",
         "1 0 52.1 13.3 100\r\n2 0 50.5 10.6 80\r\n",
         "LgDez",
         "13.3"},
        {"degrees, minutes, seconds",
         {kEtrs89, kGeographic, kDegreesMinutesSeconds},
         "1 0 52\xB0"
         "06'00.00000\" 13\xB0"
         "12'00.00000\" 100\r\n",
         "1 0 52\xB0"
         "06'30.5\" 13\xB0"
         "12'00.00000\" 100\r\n",
         "sBg",
         "52\u00b006'30.5\""},
        {"geographic height",
         {kEtrs89, kGeographic, kDecimalDegrees},
         "1 0 52.1 13.2 100\r\n",
         "1 0 52.1 13.2 101.5\r\n",
         "sZe",
         "101.5"},
        {"geocentric",
         {kEtrs89, kGeocentric},
         "1001 0 3800000.000 900000.000 5050000.000\r\n",
         "1001 0 3800000.000 900050.000 5050000.000\r\n",
         "sYz",
         "900050"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Import(k.original, k.start);
        services.ClearRecord();
        EditOnScreen(1, QString::fromLatin1(k.field), QString::fromUtf8(k.text));
        EXPECT_EQ(services.MessageTexts().join(u'|'), QString());
        const std::vector<Record> afterEdit = Records();
        Import(k.edited, k.start);
        ExpectSameRecords(afterEdit, Records());
    }
}

// A text the import would not read as the cell's value is refused with a message that names the cell and
// the form expected; the record stays as it was and the cell shows it again.
TEST_F(PointGrid, TextsThatAreNoValueAreRefused) {
    Import("10 K 32500300 5600100 80.5\r\n");
    const struct {
        const char* field;
        const char* text;
        const char* caption;
    } cases[] = {
        {"sZe", "abc", "Höhe"},
        {"sZe", "12abc", "Höhe"},
        {"sXe", "0", "Hoch"},
        {"sYe", "abc", "Rechts"},
        {"sYe", "500400", "Rechts"},   // no zone digit, and the import asked for
                                       // none
        {"sYe", "5500400", "Rechts"},  // no zone of ETRS89
    };
    const std::vector<Record> before = Records();
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text);
        services.ClearRecord();
        const QString field = QString::fromLatin1(k.field);
        EditOnScreen(1, field, QString::fromLatin1(k.text));
        ASSERT_EQ(services.messages.size(), 1u) << services.MessageTexts().join(u'|').toStdString();
        const QString message = services.messages[0].prompt;
        EXPECT_TRUE(message.contains(QString::fromUtf8(k.caption) + QStringLiteral(": \"") +
                                     QString::fromLatin1(k.text) + u'"'))
            << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("Erwartet wird "))) << message.toStdString();
        EXPECT_TRUE(services.inputs.empty());
        EXPECT_EQ(Points().CellText(1, field), before[0].value(field));
        ExpectSameRecords(before, Records());
    }
}

// Computed cells take no editor; a try says in the status bar which cells do, without a message box.
TEST_F(PointGrid, ComputedCellsTakeNoEditorAndTheStatusBarSaysWhichDo) {
    Import("10 K 32500300 5600100 80.5\r\n");
    QTableView* table = window->ViewOf(Points())->Table();
    for (const char* field : {"sHg", "sYori", "Zone", "Geoidundulation", "sXz", "sYeZiel"}) {
        SCOPED_TRACE(field);
        Controls().xpStatusBar1.SetPanelText(10, QString());
        const QModelIndex index =
            table->model()->index(0, Points().ColumnIndex(QString::fromLatin1(field)) - 1);
        table->scrollTo(index);
        const QPoint center = table->visualRect(index).center();
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, center);
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, center);
        EXPECT_EQ(table->viewport()->findChild<QLineEdit*>(), nullptr);
        EXPECT_EQ(
            Controls().xpStatusBar1.PanelText(10),
            QStringLiteral("Bearbeitbar sind nur die Spalten Punkt, Code, Rechts, Hoch, Höhe; die übrigen "
                           "werden berechnet."));
    }
    EXPECT_EQ(services.MessageTexts().join(u'|'), QString());
}

TEST_F(PointGrid, AnEditIsRefusedWhileBusyAndReportedWhenItCannotBeStored) {
    Import("10 K 32500300 5600100 80.5\r\n");
    const QString height = Stored(1, QStringLiteral("sZe"));
    const int column = Points().ColumnIndex(QStringLiteral("sZe"));
    // Refused without a message box; the status bar says why.
    form->RunCommand([&] {
        EXPECT_FALSE(Points().BeginCellEdit(1, column));
        EXPECT_FALSE(Points().CommitCellText(1, column, QStringLiteral("1")));
    });
    EXPECT_EQ(Controls().xpStatusBar1.PanelText(10),
              QStringLiteral("Bearbeiten ist erst möglich, wenn der laufende Befehl beendet ist."));
    EXPECT_TRUE(services.messages.empty());
    EXPECT_EQ(Stored(1, QStringLiteral("sZe")), height);
    EXPECT_EQ(Points().CellText(1, column), height);

    // The point database gone: a message, and the grid shows the stored value again.
    form->State().PunktDatenbank.Close();
    EXPECT_FALSE(Points().CommitCellText(1, column, QStringLiteral("2")));
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_TRUE(services.messages[0].prompt.startsWith(QStringLiteral("Fehler: ")));
    EXPECT_TRUE(services.messages[0].prompt.endsWith(QStringLiteral("Der Wert wurde nicht gespeichert!   ")));
    EXPECT_EQ(services.messages[0].Icon(), vbCritical);
    EXPECT_EQ(Points().CellText(1, column), height);
}

}  // namespace
}  // namespace vermalto
