// The notices of the point grid in the status bar's last panel, on the window offscreen: they show whole at
// the default window size beside a readable label "Status", an edit tried while an import runs gets one too,
// and a notice goes when the command it was about ends or, when it was about no command, as the next one
// starts.

#include "tests/mainwindow/mainwindow_fixture.h"

#include "platform/grid/gridview.h"
#include "platform/ui/views.h"
#include "pointfiles/importclean.h"

#include <QFontMetrics>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace vermalto {
namespace {

using testing::WriteBytes;

constexpr int kNoticePanel = 10;
const QString kBusyNotice =
    QStringLiteral("Bearbeiten ist erst möglich, wenn der laufende Befehl beendet ist.");
const QString kColumnsNotice = QStringLiteral(
    "Bearbeitbar sind nur die Spalten Punkt, Code, Rechts, Hoch, Höhe; die übrigen werden berechnet.");

class Notices : public StartedMainWindow {
  protected:
    QString Notice() { return Controls().xpStatusBar1.PanelText(kNoticePanel); }

    // A Geograf coordinate list of three points imported through the toolbar, in ETRS89 UTM.
    void Import() {
        const QString path = userFolder.filePath(QStringLiteral("punkte.txt"));
        WriteBytes(path,
                   "10 K 32500300 5600100 80.5\r\n"
                   "11 K 32500400 5600200 81.5\r\n"
                   "12 K 32500500 5600300 82.5\r\n");
        ImportThroughWindow(path, kFormatGeografAll, {kEtrs89, kProjected});
        ASSERT_EQ(services.MessageTexts().join(u'|'), QString());
    }

    // The seven-parameter run to DHDN: it fills the panels of the target system and the transformation.
    void RunSevenParameters() {
        MainWindowControls& c = Controls();
        c.AuswahlTrafoTyp.Select(1);
        c.AuswahlTrafoRichtung.Select(0);
        const int entry = static_cast<int>(
            c.ComboTrafoPara.Items().indexOf(QStringLiteral("ETRS89 > DHDN Deutschland (EPSG 1776)")));
        ASSERT_GE(entry, 0);
        c.ComboTrafoPara.SetListIndex(entry);
        c.cmdTrafoStart.Click();
        ASSERT_EQ(services.MessageTexts().join(u'|'), QString());
    }
};

// With the texts an import and a run leave in the other panels, each notice shows whole at the default
// window size, while it is shown: the label holds the whole text and is wide enough for it. The label
// "Status" stays readable beside it.
TEST_F(Notices, ShowWholeAtTheDefaultWindowSize) {
    Import();
    RunSevenParameters();
    ASSERT_FALSE(Controls().xpStatusBar1.PanelText(9).isEmpty());
    const auto expectWhole = [this](const QString& notice) {
        QApplication::processEvents();
        ASSERT_EQ(Notice(), notice);
        const QLabel* label = window->StatusBar()->Panel(kNoticePanel);
        EXPECT_EQ(label->text(), notice);
        EXPECT_LE(label->fontMetrics().horizontalAdvance(notice), label->contentsRect().width());
        EXPECT_LE(label->geometry().right(), window->StatusBar()->width());
        EXPECT_TRUE(label->toolTip().isEmpty());
        const QLabel* status = window->StatusBar()->Panel(1);
        EXPECT_EQ(status->text(), QStringLiteral("Status  "));
        EXPECT_LE(status->fontMetrics().horizontalAdvance(QStringLiteral("Status")),
                  status->contentsRect().width());
    };
    const struct {
        const char* name;
        QString notice;
        std::function<void(const std::function<void()>& whileShown)> raise;
    } kCases[] = {
        {"computed cell", kColumnsNotice,
         [this](const auto& whileShown) {
             DoubleClickCell(1, QStringLiteral("sHg"));
             whileShown();
         }},
        {"edit while busy", kBusyNotice,
         [this](const auto& whileShown) {
             form->RunCommand([&] {
                 DoubleClickCell(1, QStringLiteral("sZe"));
                 whileShown();
             });
         }},
    };
    for (const auto& k : kCases) {
        SCOPED_TRACE(k.name);
        k.raise([&] { expectWhole(k.notice); });
        form->RunCommand([] {});
    }
}

// The import empties the grid while its view still shows the rows from before: an edit tried there is
// refused with the same notice as any edit while a command runs.
TEST_F(Notices, AnEditTriedDuringAnImportShowsTheNotice) {
    Import();
    ASSERT_EQ(Points().RowCount(), 3);
    int tries = 0;
    QString during;
    services.onDoEvents = [&] {
        if (tries > 0 || Points().RowCount() > 0 || !Points().RedrawSuspended()) return;
        ++tries;
        DoubleClickCell(1, QStringLiteral("sZe"));
        during = Notice();
    };
    Import();
    services.onDoEvents = nullptr;
    ASSERT_EQ(tries, 1);
    EXPECT_EQ(during, kBusyNotice);
    EXPECT_EQ(Notice(), QString());
    EXPECT_EQ(Points().RowCount(), 3);
}

// A notice that an edit was refused while a command ran goes when that command ends, also when a command is
// refused meanwhile, and the panel shows again what it showed before. A notice about no command (a computed
// cell) stays until the next command starts. An ordinary text of the panel stays.
TEST_F(Notices, ANoticeGoesWithItsCommandOrWhenTheNextOneStarts) {
    Import();
    const QString columns = QStringLiteral("Speichern Spalten: 1,2,18,19,20  ");
    Controls().xpStatusBar1.SetPanelText(kNoticePanel, columns);
    QString during;
    form->RunCommand([&] {
        DoubleClickCell(1, QStringLiteral("sZe"));
        EXPECT_FALSE(form->RunCommand([] {}));
        during = Notice();
    });
    EXPECT_EQ(during, kBusyNotice);
    EXPECT_EQ(Notice(), columns);

    DoubleClickCell(1, QStringLiteral("sHg"));
    ASSERT_EQ(Notice(), kColumnsNotice);
    QString atStart;
    form->RunCommand([&] { atStart = Notice(); });
    EXPECT_EQ(atStart, columns);
    EXPECT_EQ(Notice(), columns);

    Controls().xpStatusBar1.SetPanelText(kNoticePanel, QString());
    DoubleClickCell(1, QStringLiteral("sHg"));
    form->RunCommand([&] { atStart = Notice(); });
    EXPECT_EQ(atStart, QString());
    EXPECT_EQ(Notice(), QString());
}

}  // namespace
}  // namespace vermalto
