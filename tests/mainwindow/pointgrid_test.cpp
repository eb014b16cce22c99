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
#include "pointfiles/pointedit.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace vermalto {
namespace {

using testing::ReadBytes;
using testing::ReadWorkbook;
using testing::WriteBytes;
using Record = testing::StoredRecord;

// The runs of the main window's start button.
enum class Transformation { SevenParameter, NTv2Backward };

class PointGrid : public StartedMainWindow {
  protected:
    // A Geograf coordinate list imported through the window.
    void Import(const QByteArray& bytes, StartChoice start = {}, int format = kFormatGeografAll) {
        const QString path = userFolder.filePath(QStringLiteral("punkte.txt"));
        WriteBytes(path, bytes);
        services.ClearRecord();
        ImportThroughWindow(path, format, start);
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

    // Every field but id and Zeile (and the target fields unless `targets`), record by record.
    static void ExpectSameRecords(const std::vector<Record>& actual, const std::vector<Record>& expected,
                                  bool targets = true) {
        ASSERT_EQ(actual.size(), expected.size());
        for (std::size_t i = 0; i < actual.size(); ++i) {
            for (const DatenField& field : kDatenFields) {
                if (field.name == u"id" || field.name == u"Zeile") continue;
                if (!targets && field.name.contains(u"Ziel")) continue;
                const QString name = field.name.toString();
                EXPECT_EQ(actual[i].value(name).toStdString(), expected[i].value(name).toStdString())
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
        QTableView* table = DoubleClickCell(row, key);
        auto* editor = table->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        // A TAB or a line break would leave the editor, other white space may not come as keys, and keys give
        // no character beyond Latin-1: such a text comes pasted.
        if (std::any_of(text.begin(), text.end(),
                        [](QChar c) { return (c.isSpace() && c != u' ') || c.unicode() > 0xFF; }))
            editor->insert(text);
        else
            QTest::keyClicks(editor, text);
        ASSERT_EQ(editor->text(), text);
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
    } edits[] = {{"Punkt", "3", 3, "Mauer"}, {"sYe", "10", 1, "Öffnung"}, {"C", "2", 2, "Zaun_2"}};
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
              "ffnung\r\n2 Zaun_2\r\n3 Mauer\r\n");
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

// One edit of the point grid.
struct Edit {
    const char* punkt;
    const char* field;
    const char* text;
};

// Every start kind, notation and start system: the edits leave the records as an import of a file holding
// the corrected lines with the file's own values, never reading a marker the import stored instead of a
// value, nor a point number or code as a coordinate.
TEST_F(PointGrid, EditsEqualAnImportOfTheCorrectedLines) {
    services.processHandler = testing::RunForReal;
    const struct {
        const char* name;
        StartChoice start;
        const char* original;
        std::vector<Edit> edits;
        const char* corrected;
        // Texts the file cannot hold, edited after its import as well.
        std::vector<Edit> editsOfCorrected = {};
        // A change of the window's choices between the import and the edits.
        std::function<void(MainWindowControls&)> between = {};
    } cases[] = {
        {"a height without undulation, the point brought back into the model",
         {kEtrs89, kProjected, 0, 1},
         "10 K 32500300 4000000 80.5\r\n2 b 32500100.5 5600300 81\r\n",
         {{"10", "sXe", "5600100.000"}},
         "10 K 32500300 5600100.000 80.5\r\n2 b 32500100.5 5600300 81\r\n"},
        {"Bessel with the quasigeoid, a new height keeps the undulation",
         {kBessel, kProjected, 0, 1},
         "1 A 3500300 5600100 80.5\r\n",
         {{"1", "sZe", "95.25"}},
         "1 A 3500300 5600100 95.25\r\n"},
        {"Krassowski, an easting with its strip digit",
         {kKrassowski, kProjected},
         "1 A 4500300 5600100 80.5\r\n",
         {{"1", "sYe", "4500400"}},
         "1 A 4500400 5600100 80.5\r\n"},
        {"a TAB and a number pasted into the code, then the northing",
         {kEtrs89, kProjected},
         "10 K 32500300 5600100 80.5\r\n",
         {{"10", "C", "x\t32599999.000"}, {"10", "sXe", "5600050.000"}},
         "10 x_32599999.000 32500300 5600050.000 80.5\r\n"},
        {"a degree sign in the code, then the height",
         {kEtrs89, kGeographic, kDecimalDegrees},
         "10 K 52.1 13.2 100\r\n",
         {{"10", "C", "A°B"}, {"10", "sZe", "120"}},
         "10 A°B 52.1 13.2 120\r\n"},
        {"the window's start system and approximate height changed after the import",
         {kEtrs89, kProjected},
         "10 K 500300 5600100 0\r\n2 b 500100.5 5600300 81\r\n",
         {{"10", "sXe", "5600200"}},
         "10 K 500300 5600200 0\r\n2 b 500100.5 5600300 81\r\n",
         {},
         [](MainWindowControls& c) {
             c.Startsys.Select(kBessel);
             c.orthoNaeherungshoehe.SetText(QStringLiteral("10"));
         }},
        {"marked angles, a new height",
         {kEtrs89, kGeographic, kDegreesMinutesSeconds},
         "1 0 52.6 9.6 100\r\n",
         {{"1", "sZe", "120"}},
         "1 0 52.6 9.6 120\r\n"},
        {"a latitude typed blank-separated beside a marked longitude",
         {kEtrs89, kGeographic, kDegreesMinutesSeconds},
         "1 0 52.6 9.6 100\r\n",
         {{"1", "sBg", "52 37 00.0"}},
         "1\t0\t52\xB0"
         "37'00.000000\"\t9.6\xB0\t100\r\n"},
        {"Bessel, degrees, minutes and seconds with a double blank",
         {kBessel, kGeographic, kDegreesMinutesSeconds, 1},
         "1 0 52\xB0"
         "36'00.00000\" 9\xB0"
         "36'00.00000\" 100\r\n",
         {{"1", "sBg", "51 30  15"}},
         "1 0 51\xB0"
         "30'15.000000\" 9\xB0"
         "36'00.00000\" 100\r\n"},
        {"Krassowski, decimal degrees",
         {kKrassowski, kGeographic, kDecimalDegrees},
         "1 0 52.1 13.2 100\r\n2 0 50.5 10.6 80\r\n",
         {{"1", "LgDez", "13.3"}},
         "1 0 52.1 13.3 100\r\n2 0 50.5 10.6 80\r\n"},
        {"WGS1984, decimal seconds and the ellipsoidal height",
         {kWgs1984, kGeographic, kDecimalSeconds},
         "1\t0\t187560''\t47520''\t100\r\n",
         {{"1", "BgDezSek", "187596''"}, {"1", "sHg", "101.5"}},
         "1\t0\t187596''\t47520''\t101.5\r\n"},
        {"Bessel, geocentric",
         {kBessel, kGeocentric},
         "1001 0 3800000.000 900000.000 5050000.000\r\n",
         {{"1001", "sYz", "900050"}},
         "1001 0 3800000.000 900050.000 5050000.000\r\n"},
        // White space pasted around a value (TAB, no-break space, narrow no-break space, line breaks) is
        // dropped, never read as a field of its own nor as no number.
        {"white space around projected values",
         {kEtrs89, kProjected},
         "10 K 32500300 5600100 80.5\r\n11 K 32500300 5600100 80.5\r\n12 K 32500300 5600100 80.5\r\n"
         "13 K 32500300 5600100 80.5\r\n",
         {{"10", "sZe", "\t95.25"},
          {"11", "sZe", "\u00A095.25"},
          {"12", "sXe", "5600200\t"},
          {"13", "sYe", "\u202F32500400\r\n"}},
         "10 K 32500300 5600100 95.25\r\n11 K 32500300 5600100 95.25\r\n12 K 32500300 5600200 80.5\r\n"
         "13 K 32500400 5600100 80.5\r\n"},
        {"white space around decimal degrees",
         {kEtrs89, kGeographic, kDecimalDegrees},
         "10 K 52.1 13.2 100\r\n11 K 52.1 13.2 100\r\n12 K 52.1 13.2 100\r\n",
         {{"10", "BgDez", "52.2\t"}, {"11", "BgDez", "\t52.2"}, {"12", "LgDez", "\n13.3\u00A0"}},
         "10 K 52.2 13.2 100\r\n11 K 52.2 13.2 100\r\n12 K 52.1 13.3 100\r\n"},
        {"white space around degrees, minutes and seconds",
         {kEtrs89, kGeographic, kDegreesMinutesSeconds},
         "1 0 52\xB0"
         "06'00.00000\" 13\xB0"
         "12'00.00000\" 100\r\n"
         "2 0 52\xB0"
         "06'00.00000\" 13\xB0"
         "12'00.00000\" 100\r\n",
         {{"1", "sBg", "\u00A052°30'15.5\"\u202F"}, {"2", "sLg", "\t13 15 00\r\n"}},
         "1 0 52\xB0"
         "30'15.5\" 13\xB0"
         "12'00.00000\" 100\r\n"
         "2 0 52\xB0"
         "06'00.00000\" 13\xB0"
         "15'00.000000\" 100\r\n"},
        {"white space around geocentric values",
         {kBessel, kGeocentric},
         "1001 0 3800000.000 900000.000 5050000.000\r\n1002 0 3800000.000 900000.000 5050000.000\r\n"
         "1003 0 3800000.000 900000.000 5050000.000\r\n",
         {{"1001", "sXz", "3800050\r\n"},
          {"1002", "sYz", "\u202F900050"},
          {"1003", "sZz", "\t5050050\u00A0"}},
         "1001 0 3800050 900000.000 5050000.000\r\n1002 0 3800000.000 900050 5050000.000\r\n"
         "1003 0 3800000.000 900000.000 5050050\r\n"},
        {"white space around decimal seconds and the ellipsoidal height",
         {kWgs1984, kGeographic, kDecimalSeconds},
         "1\t0\t187560''\t47520''\t100\r\n",
         {{"1", "LgDezSek", "\u00A047530''\t"}, {"1", "sHg", "\r\n101.5\u202F"}},
         "1\t0\t187560''\t47530''\t101.5\r\n"},
        // The import took a latitude off the Earth: a new height, and a longitude typed beside it, are
        // taken as an import of the corrected line takes them.
        {"a height and a longitude beside a stored latitude off the Earth",
         {kEtrs89, kGeographic, kDecimalDegrees},
         "10 0 95.5 190.5 100\r\n",
         {{"10", "sZe", "120"}, {"10", "LgDez", "13.2"}},
         "10 0 95.5 13.2 120\r\n"},
        // Blank-separated angles lose their hemisphere letters as the same angles written with "°" do, so
        // a new height leaves them as they are.
        {"blank-separated angles with hemisphere letters, a new height",
         {kEtrs89, kGeographic, kDegreesMinutesSeconds},
         "1\t0\t51 30 52.31N\t13 12 00E\t100\r\n",
         {{"1", "sZe", "120"}},
         "1\t0\t51\xB0"
         "30'52.310000\"N\t13\xB0"
         "12'00.000000\"E\t120\r\n"},
        // Degrees and decimal minutes are read from the code field and the next one (the Varnel layout).
        {"degrees and decimal minutes, angles typed with their signs",
         {kEtrs89, kGeographic, kDecimalMinutes},
         "1 5218.5 1336.2 x 100\r\n2 5218.5 1336.2 x 100\r\n",
         {{"1", "sBg", "52°18'45\""}, {"2", "sLg", "13.5°"}},
         "1 5218.75 1336.2 x 100\r\n2 5218.5 1330.0 x 100\r\n",
         {{"1", "C", "5218.5"}}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Import(k.original, k.start);
        if (k.between) k.between(Controls());
        services.ClearRecord();
        for (const Edit& edit : k.edits) {
            SCOPED_TRACE(edit.field);
            const int row = RowOf(QString::fromUtf8(edit.punkt));
            ASSERT_GT(row, 0);
            EditOnScreen(row, QString::fromLatin1(edit.field), QString::fromUtf8(edit.text));
            EXPECT_EQ(services.MessageTexts().join(u'|'), QString());
        }
        const std::vector<Record> edited = Records();

        Import(k.corrected, k.start);
        for (const Edit& edit : k.editsOfCorrected)
            EditOnScreen(RowOf(QString::fromUtf8(edit.punkt)), QString::fromLatin1(edit.field),
                         QString::fromUtf8(edit.text));
        ExpectSameRecords(edited, Records(), false);
    }
}

// A text the import would not read as the cell's value, or a value that is no position near the Earth, is
// refused with a message that names the point, the cell and the form expected; the record stays as it was
// and the cell shows it again.
TEST_F(PointGrid, TextsThatAreNoValueAreRefused) {
    const QByteArray projected = "10 K 32500300 5600100 80.5\r\n";
    const QByteArray dms =
        "10 0 52\xB0"
        "06'00.00000\" 13\xB0"
        "12'00.00000\" 100\r\n";
    const QByteArray decimal = "10 0 52.1 13.2 100\r\n";
    const StartChoice geographic{kEtrs89, kGeographic};
    const StartChoice decimalDegrees{kEtrs89, kGeographic, kDecimalDegrees};
    const struct {
        const QByteArray& file;
        StartChoice start;
        const char* field;
        const char* text;
        const char* caption;
    } cases[] = {
        {projected, {}, "sZe", "abc", "Höhe"},
        {projected, {}, "sZe", "12abc", "Höhe"},
        {projected, {}, "sZe", "100000000000000000000000", "Höhe"},
        {projected, {}, "sXe", "0", "Hoch"},
        {projected, {}, "sXe", "95000000", "Hoch"},
        {projected, {}, "sYe", "abc", "Rechts"},
        {projected, {}, "sYe", "500400", "Rechts"},   // no zone digit, and the import asked for none
        {projected, {}, "sYe", "5500400", "Rechts"},  // no zone of ETRS89
        {projected, {}, "sYe", "999999999999999", "Rechts"},
        {dms, geographic, "sBg", "95°00'00\"", "Breite-Lat-N"},
        {dms, geographic, "sBg", "51°°°30'''15\"", "Breite-Lat-N"},
        {dms, geographic, "sBg", "48.7", "Breite-Lat-N"},
        {dms, geographic, "sBg", "51 30 15 7", "Breite-Lat-N"},
        {dms, geographic, "sBg", "52°75'", "Breite-Lat-N"},
        {dms, geographic, "sLg", "13°12'00\"x", "Länge-Long-E"},
        {decimal, decimalDegrees, "BgDez", "95", "Breite in °"},
        {decimal, decimalDegrees, "LgDez", "190.5", "Länge in °"},
        // White space inside a number, as grouped digits or a paste that split it.
        {projected, {}, "sXe", "5 600 200", "Hoch"},
        {projected, {}, "sYe", "32\u202F500\u202F400", "Rechts"},
        {projected, {}, "sZe", "95\t.25", "Höhe"},
        {decimal, decimalDegrees, "BgDez", "52.\u00A02", "Breite in °"},
        {dms, geographic, "sBg", "52\u00A030\u00A015", "Breite-Lat-N"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text);
        Import(k.file, k.start);
        const std::vector<Record> before = Records();
        services.ClearRecord();
        const QString field = QString::fromLatin1(k.field);
        const QString text = QString::fromUtf8(k.text);
        EditOnScreen(1, field, text);
        ASSERT_EQ(services.messages.size(), 1u) << services.MessageTexts().join(u'|').toStdString();
        const QString message = services.messages[0].prompt;
        EXPECT_TRUE(message.contains(QStringLiteral("Punkt 10, ") + QString::fromUtf8(k.caption) +
                                     QStringLiteral(": \"") + text + u'"'))
            << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("Erwartet wird "))) << message.toStdString();
        EXPECT_TRUE(services.inputs.empty());
        EXPECT_EQ(Points().CellText(1, field), before[0].value(field));
        ExpectSameRecords(before, Records());
    }
}

// The forms the refusal offers for an angle are taken, and read as the cell then shows them; the other
// angle stays as it was.
TEST_F(PointGrid, TheAngleFormsOfTheRefusalAreTaken) {
    const QByteArray dms =
        "10 0 52\xB0"
        "06'00.00000\" 13\xB0"
        "12'00.00000\" 100\r\n";
    for (const char* typed : {"51°30'15.12345\"", "51 30 15.12345"}) {
        SCOPED_TRACE(typed);
        Import(dms, {kEtrs89, kGeographic});
        services.ClearRecord();
        EditOnScreen(1, QStringLiteral("sBg"), QString::fromUtf8(typed));
        EXPECT_EQ(services.MessageTexts().join(u'|'), QString());
        EXPECT_EQ(Stored(1, QStringLiteral("sLg")), QStringLiteral("13°12'00.00000\""));
        EXPECT_NEAR(Stored(1, QStringLiteral("BgDez")).toDouble(), 51 + 30 / 60.0 + 15.12345 / 3600, 1e-10);
    }
}

// Point numbers and codes are stored as the import stores them, and every text export that the import reads
// gives them back: the export read again holds the same point numbers and codes. A Varnel record's kept line
// takes the new point number, and its coordinates take no edit.
TEST_F(PointGrid, PointNumbersAndCodesAreStoredAsTheImportStoresThem) {
    // The text exports with the import format that reads each.
    const std::vector<std::pair<int, int>> textExports = {{kExportAscii, kFormatGeografAll},
                                                          {kExportAsciiTab, kFormatGeografAll},
                                                          {kExportCsv, kFormatExcel},
                                                          {kExportGeograf, kFormatGeografIn}};
    // The files with a field for every value: a blank-separated file has none that is empty.
    const std::vector<std::pair<int, int>> fieldSeparated = {{kExportAsciiTab, kFormatGeografAll},
                                                             {kExportCsv, kFormatExcel}};
    const StartChoice decimalDegrees{kEtrs89, kGeographic, kDecimalDegrees};
    const struct {
        const char* name;
        StartChoice start;
        int format;
        const char* file;
        const char* columns;
        std::vector<Edit> edits;
        // Punkt and C of each record after the edits, the point numbers unaligned.
        std::vector<std::pair<const char*, const char*>> stored;
        std::vector<std::pair<int, int>> exports;
    } cases[] = {
        {"projected",
         {},
         kFormatGeografAll,
         "10 K 32500300 5600100 80.5\r\n2 b 32500100.5 5600300 81\r\n",
         "1,2,3,4,5",
         {{"10", "Punkt", " X 5 "},
          {"2", "C", "Ast neu"},
          {"X_5", "C", "\u00D6l\t\u20AC-#1/2"},
          {"2", "Punkt", "2'a"}},
         {{"X_5", "\u00D6l_\u20AC-#1/2"}, {"2'a", "Ast_neu"}},
         textExports},
        {"geographic, a degree sign inside",
         decimalDegrees,
         kFormatGeografAll,
         "10 K 52.1 13.2 100\r\n",
         "1,2,11,12,5",
         {{"10", "Punkt", "P\u00B01"}, {"P\u00B01", "C", "M 5\u00B0a'b"}},
         {{"P\u00B01", "M_5\u00B0a'b"}},
         textExports},
        // White space of any kind around a pasted text is no part of it, as around a number.
        {"white space around",
         {},
         kFormatGeografAll,
         "10 K 32500300 5600100 80.5\r\n2 b 32500100.5 5600300 81\r\n",
         "1,2,3,4,5",
         {{"10", "Punkt", "\u00A0P25\u00A0"},
          {"P25", "C", "\tMast\u00A0"},
          {"2", "Punkt", "\u2007Q 7\u3000"},
          {"Q_7", "C", "\u202FAst\r\n"}},
         {{"P25", "Mast"}, {"Q_7", "Ast"}},
         textExports},
        {"an empty code",
         {},
         kFormatGeografAll,
         "10 K 32500300 5600100 80.5\r\n11 K 32500300 5600100 80.5\r\n",
         "1,2,3,4,5",
         {{"10", "C", " "}, {"11", "C", "\u3000\t\u00A0"}},
         {{"10", ""}, {"11", ""}},
         fieldSeparated},
        {"Varnel",
         {kEtrs89, kGeographic, kDecimalMinutes},
         kFormatVarnel,
         "Zeit;Breite;Laenge;a\r\n12:00:01;5131.2345;1356.2345;x\r\n",
         "1,2,18,19,20",
         {{"12:00:01", "Punkt", "12:00:09"}},
         {{"12:00:09", ""}},
         {{kExportVarnel, kFormatVarnel}}},
    };
    int file = 0;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Import(k.file, k.start, k.format);
        for (const Edit& edit : k.edits) {
            const int row = RowOf(QString::fromUtf8(edit.punkt));
            ASSERT_GT(row, 0) << edit.punkt;
            EditOnScreen(row, QString::fromLatin1(edit.field), QString::fromUtf8(edit.text));
        }
        EXPECT_EQ(services.MessageTexts().join(u'|'), QString());
        const std::vector<Record> edited = Records();
        ASSERT_EQ(edited.size(), k.stored.size());
        for (std::size_t i = 0; i < edited.size(); ++i) {
            EXPECT_EQ(edited[i].value("Punkt"), AlignedPointNumber(QString::fromUtf8(k.stored[i].first)));
            EXPECT_EQ(edited[i].value("C"), QString::fromUtf8(k.stored[i].second));
        }
        if (k.format == kFormatVarnel) {
            EXPECT_EQ(InputFields(form->State().PunktImport), 0u);
            EXPECT_EQ(Stored(1, QStringLiteral("Zeile")), QStringLiteral("12:00:09;5131.2345;1356.2345;x"));
        }
        for (const auto& [type, format] : k.exports) {
            SCOPED_TRACE(type);
            const QString path = Export(QString::fromLatin1(k.columns), type,
                                        QStringLiteral("rueck%1").arg(++file) + ExportExtension(type));
            Import(ReadBytes(path), k.start, format);
            const std::vector<Record> again = Records();
            ASSERT_EQ(again.size(), edited.size());
            for (std::size_t i = 0; i < edited.size(); ++i) {
                EXPECT_EQ(again[i].value("Punkt"), edited[i].value("Punkt")) << i;
                EXPECT_EQ(again[i].value("C"), edited[i].value("C")) << i;
            }
        }
    }
}

// An edited point number or code that a text export of the table could not give back is refused with a
// message that names the point, the cell and the character; the record stays as it was and the cell shows
// it again.
TEST_F(PointGrid, PointNumbersAndCodesTheExportsCannotCarryAreRefused) {
    const QByteArray projected = "10 K 32500300 5600100 80.5\r\n";
    const QByteArray geocentric = "10 K 3800000.000 900000.000 5050000.000\r\n";
    const QByteArray geographic = "10 K 52.1 13.2 100\r\n";
    const QByteArray varnel = "Zeit;Breite;Laenge;a\r\n10;5131.2345;1356.2345;x\r\n";
    const StartChoice decimalDegrees{kEtrs89, kGeographic, kDecimalDegrees};
    const struct {
        const QByteArray& file;
        StartChoice start;
        int format;
        const char* field;
        const char* text;
        const char* reason;
        // The text the message quotes where it is not the text typed: without the white space around it.
        const char* quoted = nullptr;
    } cases[] = {
        {projected,
         {},
         kFormatGeografAll,
         "C",
         "a;b",
         "Das Zeichen \";\" trennt die Spalten einer csv-Datei."},
        {varnel,
         {kEtrs89, kGeographic, kDecimalMinutes},
         kFormatVarnel,
         "Punkt",
         "12;00",
         "Das Zeichen \";\""},
        {projected, {}, kFormatGeografAll, "Punkt", "1,5", "Das Zeichen \",\" trennt"},
        {geographic, decimalDegrees, kFormatGeografAll, "C", "\"Mast\"", "Das Anführungszeichen \" entfällt"},
        {projected, {}, kFormatGeografAll, "C", "Mast 5\u00B0", "Das Zeichen \"\u00B0\" macht beim Einlesen"},
        {geocentric,
         {kBessel, kGeocentric},
         kFormatGeografAll,
         "C",
         "5\u00B0a",
         "Das Zeichen \"\u00B0\" macht"},
        {geographic, decimalDegrees, kFormatGeografAll, "C", "Mast 5\u00B0",
         "Das Zeichen \"\u00B0\" am Ende"},
        {geographic, decimalDegrees, kFormatGeografAll, "Punkt", "A'", "Das Zeichen \"'\" am Ende"},
        {projected, {}, kFormatGeografAll, "Punkt", "  ", "Eine Punktnummer darf nicht leer sein.", ""},
        {projected,
         {},
         kFormatGeografAll,
         "Punkt",
         "\u00A0\t\u3000",
         "Eine Punktnummer darf nicht leer sein.",
         ""},
        {projected, {}, kFormatGeografAll, "C", "\u2007a;b\r\n", "Das Zeichen \";\" trennt", "a;b"},
        {projected,
         {},
         kFormatGeografAll,
         "C",
         "\u03A9",
         "Das Zeichen \"\u03A9\" (U+03A9) kann in den Dateien"},
        {projected, {}, kFormatGeografAll, "C", "a\U0001F4CD", "Das Zeichen \"\U0001F4CD\" (U+1F4CD)"},
        {geographic, decimalDegrees, kFormatGeografAll, "Punkt", "x custom_coords",
         "Eine Zeile mit \"custom_coords\" wird beim Einlesen übersprungen."},
        {geographic, decimalDegrees, kFormatGeografAll, "C", "\u00C2\u00B0C",
         "Die Zeichenfolge \"\u00C2\u00B0\""},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text);
        Import(k.file, k.start, k.format);
        const std::vector<Record> before = Records();
        services.ClearRecord();
        const QString field = QString::fromLatin1(k.field);
        const QString text = QString::fromUtf8(k.text);
        EditOnScreen(1, field, text);
        ASSERT_EQ(services.messages.size(), 1u) << services.MessageTexts().join(u'|').toStdString();
        const QString message = services.messages[0].prompt;
        const QString caption = field == u"C" ? QStringLiteral("Code") : field;
        const QString quoted = k.quoted ? QString::fromUtf8(k.quoted) : text;
        EXPECT_TRUE(message.contains(QStringLiteral("Punkt 10, ") + caption + QStringLiteral(": \"") +
                                     quoted + QStringLiteral("\" ist kein gültiger Text. ") +
                                     QString::fromUtf8(k.reason)))
            << message.toStdString();
        EXPECT_EQ(Points().CellText(1, field), before[0].value(field));
        ExpectSameRecords(before, Records());
    }
}

// While an edit asks the geoid tool, whose call gives the event loop turns, the window takes no change of
// its choices: the quasigeoid model shown stays the one the next run uses.
TEST_F(PointGrid, TheWindowsChoicesStayWhileAnEditAsksTheGeoidTool) {
    services.processHandler = testing::RunForReal;
    Import("10 K 32500300 5600100 80.5\r\n", {kEtrs89, kProjected, 0, 1});
    MainWindowControls& c = Controls();
    c.AuswahlTrafoTyp.Select(1);  // seven parameters, which leave the model to choose
    ASSERT_EQ(c.cmbGeoidmodell.ListIndex(), 1);
    QComboBox* box = nullptr;
    for (QComboBox* combo : window->findChildren<QComboBox*>())
        if (combo->count() == c.cmbGeoidmodell.ListCount() && combo->findText(c.cmbGeoidmodell.Text()) >= 0)
            box = combo;
    ASSERT_NE(box, nullptr);
    const QString modelFile = form->State().GeoidModellDatei;
    int turns = 0;
    services.onDoEvents = [&] {
        ++turns;
        // The mouse wheel over the box, as a user may turn it meanwhile.
        QWheelEvent wheel(QPointF(5, 5), box->mapToGlobal(QPointF(5, 5)), {}, QPoint(0, 120), Qt::NoButton,
                          {}, Qt::NoScrollPhase, false);
        QApplication::sendEvent(box, &wheel);
    };
    EditOnScreen(1, QStringLiteral("sYe"), QStringLiteral("2500400"));
    services.onDoEvents = nullptr;
    EXPECT_GT(turns, 0);
    EXPECT_EQ(services.MessageTexts().join(u'|'), QString());
    // The box takes the wheel again once the edit is done; the state follows what it shows.
    const bool modelShown = c.cmbGeoidmodell.ListIndex() >= 1;
    EXPECT_EQ(form->State().GeoidBereit, modelShown);
    if (modelShown) {
        EXPECT_EQ(form->State().GeoidModellDatei.toStdString(), modelFile.toStdString());
    }
}

// Computed cells take no editor; a try says in the status bar which cells do, without a message box.
TEST_F(PointGrid, ComputedCellsTakeNoEditorAndTheStatusBarSaysWhichDo) {
    Import("10 K 32500300 5600100 80.5\r\n");
    for (const char* field : {"sHg", "sYori", "Zone", "Geoidundulation", "sXz", "sYeZiel"}) {
        SCOPED_TRACE(field);
        Controls().xpStatusBar1.SetPanelText(10, QString());
        const QTableView* table = DoubleClickCell(1, QString::fromLatin1(field));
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
    // Refused without a message box; the status bar says why while the command runs.
    form->RunCommand([&] {
        EXPECT_FALSE(Points().BeginCellEdit(1, column));
        EXPECT_FALSE(Points().CommitCellText(1, column, QStringLiteral("1")));
        EXPECT_EQ(Controls().xpStatusBar1.PanelText(10),
                  QStringLiteral("Bearbeiten ist erst möglich, wenn der laufende Befehl beendet ist."));
    });
    EXPECT_EQ(Controls().xpStatusBar1.PanelText(10), QString());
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
