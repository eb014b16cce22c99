// The notices of the point grid in the status bar's last panel, on the window offscreen: they show whole at
// the default window size, an edit tried while an import runs gets one too, and a notice goes when the next
// command starts.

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
// window size: the label holds the whole text and is wide enough for it.
TEST_F(Notices, ShowWholeAtTheDefaultWindowSize) {
    Import();
    RunSevenParameters();
    ASSERT_FALSE(Controls().xpStatusBar1.PanelText(9).isEmpty());
    const struct {
        const char* name;
        QString notice;
        std::function<void()> raise;
    } kCases[] = {
        {"computed cell", kColumnsNotice, [this] { DoubleClickCell(1, QStringLiteral("sHg")); }},
        {"edit while busy", kBusyNotice,
         [this] { form->RunCommand([this] { DoubleClickCell(1, QStringLiteral("sZe")); }); }},
    };
    for (const auto& k : kCases) {
        SCOPED_TRACE(k.name);
        k.raise();
        QApplication::processEvents();
        ASSERT_EQ(Notice(), k.notice);
        const QLabel* label = window->StatusBar()->Panel(kNoticePanel);
        EXPECT_EQ(label->text(), k.notice);
        EXPECT_LE(label->fontMetrics().horizontalAdvance(k.notice), label->contentsRect().width());
        EXPECT_LE(label->geometry().right(), window->StatusBar()->width());
        EXPECT_TRUE(label->toolTip().isEmpty());
        form->RunCommand([] {});
    }
}

// The import empties the grid while its view still shows the rows from before: an edit tried there is
// refused with the same notice as any edit while a command runs.
TEST_F(Notices, AnEditTriedDuringAnImportShowsTheNotice) {
    Import();
    ASSERT_EQ(Points().RowCount(), 3);
    int tries = 0;
    services.onDoEvents = [&] {
        if (tries > 0 || Points().RowCount() > 0 || !Points().RedrawSuspended()) return;
        ++tries;
        DoubleClickCell(1, QStringLiteral("sZe"));
    };
    Import();
    services.onDoEvents = nullptr;
    ASSERT_EQ(tries, 1);
    EXPECT_EQ(Notice(), kBusyNotice);
    EXPECT_EQ(Points().RowCount(), 3);
}

// A notice stays after the command it was about, also when a command is refused meanwhile, and goes when
// the next command starts; another text of the panel stays.
TEST_F(Notices, ANoticeGoesWhenTheNextCommandStarts) {
    Import();
    DoubleClickCell(1, QStringLiteral("sHg"));
    ASSERT_EQ(Notice(), kColumnsNotice);
    QString atStart;
    form->RunCommand([&] {
        atStart = Notice();
        DoubleClickCell(1, QStringLiteral("sZe"));
        EXPECT_FALSE(form->RunCommand([] {}));
    });
    EXPECT_EQ(atStart, QString());
    EXPECT_EQ(Notice(), kBusyNotice);

    form->RunCommand([&] { atStart = Notice(); });
    EXPECT_EQ(atStart, QString());
    EXPECT_EQ(Notice(), QString());

    const QString columns = QStringLiteral("Speichern Spalten: 1,2,18,19,20  ");
    Controls().xpStatusBar1.SetPanelText(kNoticePanel, columns);
    form->RunCommand([] {});
    EXPECT_EQ(Notice(), columns);
}

}  // namespace
}  // namespace vermalto
