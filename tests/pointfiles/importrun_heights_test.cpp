// The import's undulations and height rules: a stand-in geoid tool in the data folder answers with chosen
// undulations, one OUTPUT.USR line per INPUT.USR line, as the real tool does.

#include "runs/heights/geoidtool.h"
#include "tests/pointfiles/importrun_fixture.h"

#include <QTextStream>

#include <cerrno>
#include <cstring>
#include <functional>

namespace vermalto {
namespace {

using namespace testing::importrun;

// Puts an empty file named like the geoid program into the data folder, marks the geoid program as
// ready, and answers every process call with an OUTPUT.USR built from the test's undulations list.
// The file only has to exist: the handler runs instead of it.
class ImportHeights : public ImportRun {
  protected:
    void SetUp() override {
        ImportRun::SetUp();
        // Deleting this file in a test makes the run stop before any process call, which toolRuns
        // then shows as 0.
        QFile tool(state.DatenVerzeichnis + QStringLiteral("ondrel.exe"));
        ASSERT_TRUE(tool.open(QIODevice::WriteOnly));
        // The run joins this bare name to DatenVerzeichnis; the missing-tool message quotes the
        // joined path.
        state.GeoidApp = QStringLiteral("ondrel.exe");
        state.GeoidBereit = true;
        // Counts each call, counts the lines of INPUT.USR in the call's working folder, and writes
        // one output line per input line. The output stops early once the undulations run out, so
        // later points get no line.
        services.processHandler = [this](const ScriptedServices::ProcessCall& call) {
            ++toolRuns;
            QFile input(call.workingFolder + QStringLiteral("/") + kInputUsr);
            EXPECT_TRUE(input.open(QIODevice::ReadOnly));
            // Only lines ending in '\n' count, so a last input line without one gets no output
            // line.
            const int lines = input.readAll().count('\n');
            QFile output(call.workingFolder + QStringLiteral("/") + kOutputUsr);
            EXPECT_TRUE(output.open(QIODevice::WriteOnly));
            for (int i = 0; i < lines && i < undulations.size(); ++i)
                output.write(undulations[i].toUtf8() + "  51.0  13.0\r\n");
            return ProcessResult{true, 0};
        };
    }

    // One text per point, in input order; a test sets these before it imports.
    QStringList undulations;
    // Reset by hand where one test imports several times.
    int toolRuns = 0;
};

// With the approximate height 0, a point of height 0 gets no substitute height before the
// undulation is applied.
TEST_F(ImportHeights, ProjectedHeightsGetTheUndulation) {
    c.orthoNaeherungshoehe.SetText(QStringLiteral("0"));
    // The four texts are plain, with a leading blank, 999999.000 and -1.000. The last two end up
    // as "Fehler" for both the undulation and sZe.
    undulations = {"40.000", " 40.000", "999999.000", "-1.000"};
    Import(kFormatGeografAll,
           "1 0 32500123.4 5600123.7 50\r\n2 0 32500223.4 5600223.7 0\r\n3 0 32500323.4 5600323.7 50\r\n"
           "4 0 32500423.4 5600423.7 50\r\n");
    // One tool run serves the whole file, not one run per point.
    EXPECT_EQ(toolRuns, 1);
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join(u'|').toStdString();
    const std::vector<StoredRecord> r = Records();
    ASSERT_EQ(r.size(), 4u);
    const struct {
        const char* undulation;
        const char* sZe;
        const char* sHg;
    } kExpected[] = {
        {"40.0000", "50.0000", "90.0000"},
        // Height 0 with the approximate height 0: rule A, then rule C.
        {"40.0000", "80.0000", "40.0000"},
        {"Fehler", "Fehler", "50.0000"},
        {"Fehler", "Fehler", "50.0000"},
    };
    // Point 1 gets sHg = 50 + 40 = 90. Points 3 and 4 keep their input height 50 in sHg even
    // though their undulation failed.
    for (size_t i = 0; i < r.size(); ++i) {
        EXPECT_EQ(r[i].value("Geoidundulation"), kExpected[i].undulation) << i;
        EXPECT_EQ(r[i].value("sZe"), kExpected[i].sZe) << i;
        EXPECT_EQ(r[i].value("sHg"), kExpected[i].sHg) << i;
    }
    // All four lines count as read.
    EXPECT_EQ(state.ZeilenAnzahl, 4);
}

// In geographic input, the height is stored in sHg as given. The undulation of 40 is still stored
// but shifts neither sHg nor sZe.
TEST_F(ImportHeights, GeographicHeightsAreEllipsoidalAlready) {
    Kind(kGeographic, 1);
    c.orthoNaeherungshoehe.SetText(QStringLiteral("0"));
    undulations = {"40.000", "40.000"};
    Import(kFormatGeografAll, "1 0 52.1 13.2 80\r\n2 0 52.2 13.3 0\r\n");
    const std::vector<StoredRecord> r = Records();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].value("Geoidundulation"), "40.0000");
    EXPECT_EQ(r[0].value("sHg"), "80.0000");
    EXPECT_EQ(r[0].value("sZe"), "80.0000");
    // Both heights 0: rule A writes sHg, rule D empties sZe.
    EXPECT_EQ(r[1].value("sHg"), "0.0000");
    EXPECT_EQ(r[1].value("sZe"), "");
}

// Projected input under WGS1984 leaves sYe empty; sZe is 50 + 40 = 90 and sHg keeps the input 50.
TEST_F(ImportHeights, Wgs1984HeightsComeFromTheEllipsoidalHeight) {
    StartSystem(kWgs1984);
    // A zone left by an earlier operation serves the six-digit eastings.
    state.EllipsoidDatenA.Zone = 15;
    undulations = {"40.000"};
    Import(kFormatGeografAll, "1 0 500123.4 5600123.7 50\r\n");
    const std::vector<StoredRecord> r = Records();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].value("sYe"), "");
    EXPECT_EQ(r[0].value("sZe"), "90.0000");
    EXPECT_EQ(r[0].value("sHg"), "50.0000");
}

// Without the tool, or when an old exchange file stands in its way (a folder of that name, which stops root
// too), every height is "Fehler" and one message says why.
TEST_F(ImportHeights, WithoutTheToolEveryRecordGetsFehler) {
    // DatenVerzeichnis ends in '/', so plain concatenation builds the paths.
    const QString d = state.DatenVerzeichnis;
    const QString tool = d + QStringLiteral("ondrel.exe");
    // Deleting a folder by its file name fails with EISDIR. The message carries the system's text
    // for that error, so the expectation uses the same strerror text.
    const QString isAFolder = QString::fromLocal8Bit(std::strerror(EISDIR));
    const QString notStarted =
        QStringLiteral(". Das Geoidprogramm wird nicht gestartet, die Höhen lauten \"Fehler\".");
    // Each arrange step changes the data folder before the import; message and icon are the single
    // message the run must show for that case.
    const struct {
        const char* what;
        std::function<void()> arrange;
        QString message;
        int icon;
    } cases[] = {
        {"tool missing", [&] { QFile::remove(tool); },
         QStringLiteral("Das Geoidprogramm '") + tool + QStringLiteral("' fehlt! Abbruch!"), vbCritical},
        {"old OUTPUT.USR undeletable",
         [&] { ASSERT_TRUE(QDir().mkpath(d + kOutputUsr + QStringLiteral("/x"))); },
         QStringLiteral("Die Datei '") + d + kOutputUsr + QStringLiteral("' kann nicht gelöscht werden: ") +
             isAFolder + notStarted,
         vbExclamation},
        {"old INPUT.USR undeletable",
         [&] { ASSERT_TRUE(QDir().mkpath(d + kInputUsr + QStringLiteral("/x"))); },
         QStringLiteral("Die Datei '") + d + kInputUsr + QStringLiteral("' kann nicht gelöscht werden: ") +
             isAFolder + notStarted,
         vbExclamation},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        // Clears the recorded messages so that each case sees only its own.
        services.ClearRecord();
        toolRuns = 0;
        test.arrange();
        // The second point's height of 60 checks that sHg keeps the input height even when no
        // undulation comes.
        Import(kFormatGeografAll, "1 0 32500123.4 5600123.7 50\r\n2 0 32500223.4 5600223.7 60\r\n");
        EXPECT_EQ(toolRuns, 0);
        const std::vector<StoredRecord> r = Records();
        ASSERT_EQ(r.size(), 2u);
        for (const StoredRecord& record : r) {
            EXPECT_EQ(record.value("sZe"), "Fehler");
            EXPECT_EQ(record.value("Geoidundulation"), "Fehler");
        }
        EXPECT_EQ(r[1].value("sHg"), "60.0000");
        EXPECT_EQ(Messages(), QStringList{test.message});
        // The title here is the fixed "Vermalto", not the main window's caption.
        ASSERT_EQ(services.messages.size(), 1u);
        EXPECT_EQ(services.messages[0].Icon(), test.icon);
        EXPECT_EQ(services.messages[0].title, QStringLiteral("Vermalto"));

        // Undoes the arrangement so the next case starts with the tool in place and no blocking
        // folders; the cases depend on this order.
        QFile(tool).open(QIODevice::WriteOnly);
        QDir(d + kOutputUsr).removeRecursively();
        QDir(d + kInputUsr).removeRecursively();
    }
}

// A tool line that is no number spoils only its own point. The next line still gives point 2 its
// undulation, because lines map to points by position.
TEST_F(ImportHeights, AToolLineThatIsNoNumberGivesFehler) {
    undulations = {"abc", "40.000"};
    Import(kFormatGeografAll, "1 0 32500123.4 5600123.7 50\r\n2 0 32500223.4 5600223.7 60\r\n");
    const std::vector<StoredRecord> r = Records();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].value("Geoidundulation"), "Fehler");
    EXPECT_EQ(r[0].value("sZe"), "Fehler");
    EXPECT_EQ(r[1].value("Geoidundulation"), "40.0000");
}

// A file of one empty line leaves no current record. The run takes its failure path, yet the grid
// stays bound and the wait cursor ends.
TEST_F(ImportHeights, AnEmptyTableGoesDownTheFailurePath) {
    Import(kFormatGeografAll, "\r\n");
    EXPECT_EQ(Messages(), QStringList{QStringLiteral(
                              "Fehler: Kein aktueller Datensatz. Bitte prüfen Sie Ihre Daten!\n\nAbbruch!")});
    EXPECT_TRUE(Records().empty());
    EXPECT_TRUE(c.GridKooDb.IsBound());
    EXPECT_FALSE(services.waitCursor);
}

}  // namespace
}  // namespace vermalto
