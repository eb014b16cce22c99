// The validity-area export of NTv2 grid files: the ring of a 3 x 3 grid byte for byte under every line end,
// two sub-grids in one pair of files, replaced output and the names of the files, the ways it ends without
// output, a zero increment, extents that are no whole multiple of the increment, and failures on the way.

#include "runs/ntv2/ntv2validity.h"

#include "base/services.h"
#include "geodesy/catalogues.h"
#include "tests/runs/ntv2/gsafixture.h"
#include "tests/support/filebytes.h"
#include "tests/support/tempfolder.h"

#include <QByteArray>
#include <QDir>
#include <QStringList>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace vermalto {
namespace {

using testing::GsaBytes;
using testing::GsaLines;
using testing::GsaSubGrid;
using testing::ReadBytes;

const QString kTitle = QStringLiteral("NTv2-Export");

// A sub-grid of three node rows and three node columns, 60" apart.
GsaSubGrid ExampleGrid(const QString& name = QStringLiteral("RD-83")) {
    GsaSubGrid grid;
    grid.name = name;
    grid.sLat = 600;
    grid.nLat = 720;
    grid.eLong = -900;
    grid.wLong = -780;
    grid.latInc = 60;
    grid.longInc = 60;
    return grid;
}

const QByteArray kExamplePoints =
    "RD-831 1 720 780\r\n"
    "RD-832 1 660 780\r\n"
    "RD-833 1 600 780\r\n"
    "RD-833 1 600 780\r\n"
    "RD-834 1 600 840\r\n"
    "RD-835 1 600 900\r\n"
    "RD-835 1 600 900\r\n"
    "RD-836 1 660 900\r\n"
    "RD-837 1 720 900\r\n"
    "RD-837 1 720 900\r\n"
    "RD-838 1 720 840\r\n";

const QByteArray kExampleLines =
    "1 ( RD-831 RD-832 )\r\n"
    "1 ( RD-832 RD-833 )\r\n"
    "1 ( RD-833 RD-834 )\r\n"
    "1 ( RD-834 RD-835 )\r\n"
    "1 ( RD-835 RD-836 )\r\n"
    "1 ( RD-836 RD-837 )\r\n"
    "1 ( RD-837 RD-838 )\r\n"
    "1 ( RD-838 RD-831 )\r\n";

// The index of the last header line of the key; -1 when there is none.
qsizetype LastLineWithKey(const QStringList& lines, const QString& key) {
    for (qsizetype i = lines.size() - 1; i >= 0; --i)
        if (lines[i].startsWith(key + u' ')) return i;
    return -1;
}

// The main window with the NTv2 catalogue and a data folder.
struct Window {
    Window() {
        state.DatenVerzeichnis = data.Path() + u'/';
        for (const CatalogueColumn& column : CatalogueColumns(Catalogue::NTv2))
            controls.GridNTv2Sys.AddColumn(column.key, column.caption, column.widthTwips);
        services.onDoEvents = [this] {
            if (const FormStatus* form = state.progress.LoadedFormStatus())
                progressTexts << form->Label2.Caption();
        };
        services.onMsgBox = [this](const ScriptedServices::MessageCall&) -> std::optional<int> {
            cursorAtMessage.push_back(services.waitCursor);
            return std::nullopt;
        };
    }

    // A grid file in the data folder, registered in the catalogue and chosen as its current row.
    QString AddGrid(const QString& file, const QByteArray& bytes, const QString& cell = {}) {
        const QString path = data.Write(file, bytes);
        const int row =
            controls.GridNTv2Sys.AddRow(QStringLiteral("Test\t") + (cell.isEmpty() ? file : cell));
        controls.GridNTv2Sys.SetCurrentRow(row);
        return path;
    }
    void Run(int answer = vbYes) {
        services.QueueMsgBoxAnswer(answer);
        NTv2GeltungsbereichExportieren(controls, state);
    }
    QByteArray Points(const QString& grid) const { return ReadBytes(grid + kNTv2UmringPunkte); }
    QByteArray Lines(const QString& grid) const { return ReadBytes(grid + kNTv2UmringLinien); }
    // The busy state is over.
    void ExpectIdle() const {
        EXPECT_FALSE(services.waitCursor);
        EXPECT_EQ(state.progress.LoadedFormStatus(), nullptr);
    }

    testing::TempFolder data;
    ScriptedServices services;
    ServicesScope scope{services};
    MainWindowControls controls;
    SharedState state;
    QStringList progressTexts;
    std::vector<bool> cursorAtMessage;
};

TEST(NTv2GeltungsbereichExportieren, WritesTheRingOfA3x3GridUnderEveryLineEnd) {
    for (const char* lineEnd : {"\r\n", "\n", "\r"}) {
        SCOPED_TRACE(QByteArray(lineEnd).toPercentEncoding().toStdString());
        Window w;
        const QString grid = w.AddGrid(QStringLiteral("rd83.gsa"),
                                       GsaBytes(GsaLines({ExampleGrid()}), QString::fromLatin1(lineEnd)));
        w.Run();

        EXPECT_EQ(w.Points(grid).toStdString(), kExamplePoints.toStdString());
        EXPECT_EQ(w.Lines(grid).toStdString(), kExampleLines.toStdString());
        ASSERT_EQ(w.services.messages.size(), 1u);
        EXPECT_EQ(w.services.messages[0].prompt,
                  QStringLiteral("Auswahl NTv2-Gitter mittels Ntv2-Tab. Möchten Sie die Geltungsbereiche der "
                                 "NTv2-Datei \"rd83.gsa\" exportieren?   "));
        EXPECT_EQ(w.services.messages[0].buttons, vbQuestion | vbYesNo);
        EXPECT_EQ(w.services.messages[0].title, kTitle);
        EXPECT_EQ(w.controls.sevTabStrip1.SelectedTab(), 4);
        // 11 overview lines, 11 header lines, 9 nodes and END: the count reads every kind of line end.
        ASSERT_FALSE(w.progressTexts.isEmpty());
        EXPECT_EQ(w.progressTexts.back(), QStringLiteral("100% von 32 Zeilen, 1.Block ..."));
        w.ExpectIdle();
    }
}

TEST(NTv2GeltungsbereichExportieren, PutsTheRingsOfAllSubGridsIntoOnePairOfFiles) {
    GsaSubGrid second;
    second.name = QStringLiteral("B");
    second.sLat = 0;
    second.nLat = 60;
    second.eLong = -60;
    second.wLong = 0;
    second.latInc = 60;
    second.longInc = 60;
    Window w;
    const QString grid = w.AddGrid(QStringLiteral("two.gsa"), GsaBytes(GsaLines({ExampleGrid(), second})));
    w.Run();

    EXPECT_EQ(w.Points(grid).toStdString(), (kExamplePoints + "B1 2 60 0\r\n"
                                                              "B2 2 0 0\r\n"
                                                              "B2 2 0 0\r\n"
                                                              "B3 2 0 60\r\n"
                                                              "B3 2 0 60\r\n"
                                                              "B4 2 60 60\r\n"
                                                              "B4 2 60 60\r\n")
                                                .toStdString());
    EXPECT_EQ(w.Lines(grid).toStdString(), (kExampleLines + "1 ( B1 B2 )\r\n"
                                                            "1 ( B2 B3 )\r\n"
                                                            "1 ( B3 B4 )\r\n"
                                                            "1 ( B4 B1 )\r\n")
                                               .toStdString());
    EXPECT_TRUE(w.progressTexts.contains(QStringLiteral("100% von 47 Zeilen, 2.Block ...")))
        << w.progressTexts.join(u'|').toStdString();
    w.ExpectIdle();
}

// The shipped grid: 62 node columns (600") and 84 node rows (360") give 2 x 61 + 2 x 83 = 288 border points.
TEST(NTv2GeltungsbereichExportieren, RingsTheShippedGrid) {
    Window w;
    const QString grid = w.AddGrid(QStringLiteral("BETA2007.gsa"),
                                   ReadBytes(QStringLiteral(VERMALTO_DATA_DIR "/BETA2007.gsa")));
    w.Run();

    const QList<QByteArray> points = w.Points(grid).split('\n');
    const QList<QByteArray> lines = w.Lines(grid).split('\n');
    ASSERT_EQ(points.size(), 291 + 1);  // the last line end leaves an empty piece
    ASSERT_EQ(lines.size(), 288 + 1);
    EXPECT_EQ(points[0], "DHDN901 1 199080 19800\r");
    EXPECT_EQ(points[83], "DHDN9084 1 169200 19800\r");  // south-west corner
    EXPECT_EQ(points[84], "DHDN9084 1 169200 19800\r");
    EXPECT_EQ(points[145], "DHDN90145 1 169200 56400\r");  // south-east corner
    EXPECT_EQ(points[229], "DHDN90228 1 199080 56400\r");  // north-east corner, second time
    EXPECT_EQ(points[290], "DHDN90288 1 199080 20400\r");
    EXPECT_EQ(lines[287], "1 ( DHDN90288 DHDN901 )\r");
    EXPECT_EQ(w.services.messages.size(), 1u);
}

// Earlier output is replaced; the names keep the grid file's extension, also of a grid file that the
// catalogue spells in another case.
TEST(NTv2GeltungsbereichExportieren, ReplacesEarlierOutputBesideTheGridFile) {
    Window w;
    const QString grid = w.AddGrid(QStringLiteral("grid.gsa"), GsaBytes(GsaLines({ExampleGrid()})),
                                   QStringLiteral("GRID.GSA"));
    w.data.Write(QStringLiteral("grid.gsa_umring_Breite-Länge_Dezimalsekunde.pcbl"), "old points\r\n");
    w.data.Write(QStringLiteral("grid.gsa_umring_Linienverbindung.lne"), QByteArray(5000, 'x'));
    w.Run();

    EXPECT_EQ(ReadBytes(w.data.PathOf(QStringLiteral("grid.gsa_umring_Breite-Länge_Dezimalsekunde.pcbl"))),
              kExamplePoints);
    EXPECT_EQ(ReadBytes(w.data.PathOf(QStringLiteral("grid.gsa_umring_Linienverbindung.lne"))),
              kExampleLines);
    EXPECT_EQ(w.data.Files().size(), 3u);
    EXPECT_TRUE(w.services.messages[0].prompt.contains(QStringLiteral("\"GRID.GSA\"")));
}

// No file is created or changed, and no message but the question.
TEST(NTv2GeltungsbereichExportieren, EndsWithoutOutput) {
    struct Case {
        const char* name;
        bool register_;
        bool gridFile;
        int answer;
        size_t messages;
        int tab;
    };
    const Case cases[] = {
        {"no current row", false, true, vbYes, 0, 1},
        {"answer No", true, true, vbNo, 1, 4},
        {"grid file missing", true, false, vbYes, 1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Window w;
        const QByteArray bytes = GsaBytes(GsaLines({ExampleGrid()}));
        if (c.gridFile) w.data.Write(QStringLiteral("grid.gsa"), bytes);
        if (c.register_) {
            w.controls.GridNTv2Sys.AddRow(QStringLiteral("Test\tgrid.gsa"));
            w.controls.GridNTv2Sys.SetCurrentRow(1);
        }
        w.Run(c.answer);
        EXPECT_EQ(w.services.messages.size(), c.messages);
        EXPECT_EQ(w.data.Files(), c.gridFile ? QStringList{QStringLiteral("grid.gsa")} : QStringList{});
        EXPECT_EQ(w.controls.sevTabStrip1.SelectedTab(), c.tab);
        w.ExpectIdle();
    }
}

// A sub-grid without increment ends the export with a message instead of a walk that never ends; the rings
// before it stay written and complete.
TEST(NTv2GeltungsbereichExportieren, ZeroIncrementEndsWithAMessage) {
    GsaSubGrid second = ExampleGrid(QStringLiteral("B"));
    const struct {
        const char* name;
        const char* key;
        const char* replacement;
    } cases[] = {
        {"LAT_INC 0", "LAT_INC", "LAT_INC    0.000000"},
        {"LONG_INC 0", "LONG_INC", "LONG_INC   0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList lines = GsaLines({ExampleGrid(), second});
        const qsizetype at = LastLineWithKey(lines, QString::fromLatin1(c.key));
        ASSERT_GT(at, 30);
        lines[at] = QString::fromLatin1(c.replacement);
        Window w;
        const QString grid = w.AddGrid(QStringLiteral("zero.gsa"), GsaBytes(lines));
        w.Run();

        ASSERT_EQ(w.services.messages.size(), 2u);
        EXPECT_EQ(
            w.services.messages[1].prompt,
            QStringLiteral("Das Teilgitter \"B\" hat die Schrittweite 0 (LAT_INC oder LONG_INC)! Abbruch!"));
        EXPECT_EQ(w.services.messages[1].buttons, vbCritical);
        EXPECT_EQ(w.services.messages[1].title, kTitle);
        // The message comes after the busy state has ended.
        EXPECT_EQ(w.cursorAtMessage, (std::vector<bool>{false, false}));
        EXPECT_EQ(w.Points(grid), kExamplePoints);
        EXPECT_EQ(w.Lines(grid), kExampleLines);
        w.ExpectIdle();
    }
}

// Extents that are no whole multiple of the increments: each side ends exactly on its corner with a shorter
// last step, and the ring closes through point 1.
TEST(NTv2GeltungsbereichExportieren, SidesEndOnTheirCornersForPartialSteps) {
    GsaSubGrid grid = ExampleGrid(QStringLiteral("P"));
    grid.latInc = 50;
    grid.longInc = 50;
    Window w;
    const QString path = w.AddGrid(QStringLiteral("partial.gsa"), GsaBytes(GsaLines({grid})));
    w.Run();

    EXPECT_EQ(w.Points(path).toStdString(),
              "P1 1 720 780\r\nP2 1 670 780\r\nP3 1 620 780\r\nP4 1 600 780\r\n"
              "P4 1 600 780\r\nP5 1 600 830\r\nP6 1 600 880\r\nP7 1 600 900\r\n"
              "P7 1 600 900\r\nP8 1 650 900\r\nP9 1 700 900\r\nP10 1 720 900\r\n"
              "P10 1 720 900\r\nP11 1 720 850\r\nP12 1 720 800\r\n");
    EXPECT_EQ(w.Lines(path).toStdString(),
              "1 ( P1 P2 )\r\n1 ( P2 P3 )\r\n1 ( P3 P4 )\r\n1 ( P4 P5 )\r\n1 ( P5 P6 )\r\n1 ( P6 P7 )\r\n"
              "1 ( P7 P8 )\r\n1 ( P8 P9 )\r\n1 ( P9 P10 )\r\n1 ( P10 P11 )\r\n1 ( P11 P12 )\r\n"
              "1 ( P12 P1 )\r\n");
}

// A failure on the way ends the export without a message; what was written stays, the files are closed and
// the busy state is over.
TEST(NTv2GeltungsbereichExportieren, FailuresEndSilently) {
    {
        SCOPED_TRACE("header cut off by the end of the file");
        QStringList lines = GsaLines({ExampleGrid(), ExampleGrid(QStringLiteral("B"))});
        lines = lines.mid(0, 22 + 9 + 6);  // the second header up to its N_LAT line
        Window w;
        const QString grid = w.AddGrid(QStringLiteral("cut.gsa"), GsaBytes(lines));
        w.Run();
        EXPECT_EQ(w.services.messages.size(), 1u);
        EXPECT_EQ(w.Points(grid), kExamplePoints);
        EXPECT_EQ(w.Lines(grid), kExampleLines);
        w.ExpectIdle();
    }
    {
        SCOPED_TRACE("line file cannot be created");
        Window w;
        const QByteArray bytes = GsaBytes(GsaLines({ExampleGrid()}));
        const QString grid = w.AddGrid(QStringLiteral("grid.gsa"), bytes);
        ASSERT_TRUE(QDir().mkdir(grid + kNTv2UmringLinien));
        w.Run();
        EXPECT_EQ(w.services.messages.size(), 1u);
        EXPECT_EQ(w.Points(grid), QByteArray());
        EXPECT_EQ(ReadBytes(grid), bytes);
        w.ExpectIdle();
    }
}

}  // namespace
}  // namespace vermalto
