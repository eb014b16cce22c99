// The grids' settings on the main window, and the point grid sorted from its column headers: the display
// changes, the table's stored order does not; the spreadsheet export follows the display, the text exports
// and the next import do not.

#include "tests/mainwindow/mainwindow_fixture.h"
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

class PointGrid : public MainWindow {
  protected:
    void SetUp() override {
        MainWindow::SetUp();
        ASSERT_TRUE(userFolder.isValid());
        Start();
    }

    MainWindowControls& Controls() { return form->Controls(); }
    Grid& Points() { return Controls().GridKooDb; }

    // A Geograf coordinate list (ETRS89, projected) imported through the window.
    void Import(const QByteArray& bytes) {
        const QString path = userFolder.filePath(QStringLiteral("punkte.txt"));
        WriteBytes(path, bytes);
        services.QueueOpenAnswer(ScriptedServices::DialogAnswer::Choose(path, kFormatGeografAll));
        form->showStartDataDialog = [](FormLumetraSystemAuswahl& dialog) {
            dialog.Timer1.Fire();
            dialog.Startsys.Select(0);
            dialog.StartAbbildung.Select(0);
            dialog.cmdLaden.Click();
        };
        Controls().Coolbar2.ClickButton(kBtnDbOeffnen);
        ASSERT_EQ(services.MessageTexts().join(u'|'), QString());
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

// An edit in place on screen writes that field of that record, whatever order the grid shows; the next
// export takes it; nothing else of the record is recomputed.
TEST_F(PointGrid, AnEditGoesIntoTheRecordShownAndTheNextExport) {
    Import(
        "10 K 32500300 5600100 80.5\r\n"
        "2 b 32500100.5 5600300 81\r\n"
        "3 A 32500200 5600200 82\r\n");
    // The import numbers the records by their lines: id 1 is point 10, id 2 point 2, id 3 point 3.
    const QString east1 = Stored(1, QStringLiteral("sYe"));
    const QString height3 = Stored(3, QStringLiteral("sHg"));
    struct Edit {
        const char* sortBy;
        const char* punkt;
        int id;
        const char* height;
    };
    for (const Edit& edit :
         {Edit{"Punkt", "3", 3, "12.5"}, Edit{"sYe", "10", 1, "Fehler"}, Edit{"C", "2", 2, " 0,25 "}}) {
        SCOPED_TRACE(edit.sortBy);
        ClickHeader(QString::fromLatin1(edit.sortBy));
        const int row = RowOf(QString::fromLatin1(edit.punkt));
        ASSERT_GT(row, 0);
        EditOnScreen(row, QStringLiteral("sZe"), QString::fromLatin1(edit.height));
        EXPECT_EQ(Points().CellText(row, QStringLiteral("sZe")), QString::fromLatin1(edit.height));
        EXPECT_EQ(Stored(edit.id, QStringLiteral("sZe")), QString::fromLatin1(edit.height));
    }
    EXPECT_EQ(Stored(1, QStringLiteral("sYe")), east1);  // nothing else recomputed
    EXPECT_EQ(Stored(3, QStringLiteral("sHg")), height3);
    EXPECT_EQ(services.MessageTexts().join(u'|'), QString());

    const QString text = Export(QStringLiteral("1,5"), kExportAscii, QStringLiteral("hoehen.pkt"));
    EXPECT_EQ(ReadBytes(text), "10 Fehler\r\n2  0,25\r\n3 12.5\r\n");
}

TEST_F(PointGrid, AnEditIsRefusedWhileBusyAndReportedWhenItCannotBeStored) {
    Import("10 K 32500300 5600100 80.5\r\n");
    const QString height = Stored(1, QStringLiteral("sZe"));
    const int column = Points().ColumnIndex(QStringLiteral("sZe"));
    form->RunCommand([&] {
        EXPECT_FALSE(Points().BeginCellEdit(1, column));
        EXPECT_FALSE(Points().CommitCellText(1, column, QStringLiteral("1")));
    });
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
