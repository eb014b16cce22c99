// The NTv2 grid file output: the file byte for byte on a small grid, the start systems, the cancelled input
// boxes, every refusal (no file written, an older file kept) and a file that cannot be written.

#include "runs/ntv2/ntv2output.h"

#include "base/services.h"
#include "geodesy/systemlookup.h"
#include "tests/runs/pointtable_fixture.h"
#include "tests/support/currentfolder.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTime>

#include <optional>
#include <vector>

namespace vermalto {
namespace {

using testing::CurrentFolder;
using testing::PointTableFixture;

// The one information message of a successful run; the text ends by naming the file it wrote.
const QString kSuccess = QStringLiteral(
    "Prüfen Sie bitte die Kopf-Daten (Koordinatensystem, Parameter, etc.)!   \r\n"
    "Daten nach \"NTv2.gsa\" ausgegeben!");
// The refusal for an empty table and for a first record without a target latitude; both come
// before any input box is shown.
const QString kNoData = QStringLiteral(
    "Keine Daten gefunden! Führen Sie bitte zuerst die gewünschte Transformation durch! Abbruch!");

// One record: start and target seconds as the import and the target import store them.
struct Seconds {
    // All four values are texts as the table stores them: an empty text stands for a missing
    // target and "abc" for a target that is not a number.
    QString bg, lg, bgZiel, lgZiel;
};

// A grid of 2 rows (60") by 3 columns (90") at 50° N, 10° E: the corners, then the nodes from south to north,
// within a row from east to west, with shifts of both signs and zero.
std::vector<Seconds> SmallGrid() {
    // Records get ids from 1 in this order, so ids 1 and 2 are the corners and the nodes start at
    // id 3. Shifts, e.g. the first node: latitude 180001.234567 - 180000 = 1.234567, longitude
    // 36000 - 36001.5 = -1.5, as the first body line shows.
    return {
        {"180000", "36000", "180001.234567", "36001.5"},  // south-east corner
        {"180060", "35820", "180061", "35821"},           // north-west corner
        {"180000", "36000", "180001.234567", "36001.5"},  // north and east
        {"180000", "35910", "179999.5", "35907.75"},      // south and west
        {"180000", "35820", "180000", "35819.999999"},    // no latitude shift
        {"180060", "36000", "180062.000001", "36000.75"}, {"180060", "35910", "180056.75", "35907"},
        {"180060", "35820", "180060.1", "35820"},
    };
}

// One line per node, in record order: latitude shift, then longitude shift taken as start minus
// target, then the two accuracy columns of an NTv2 record, written as zeros. The END line is
// padded with blanks.
const QByteArray kSmallGridBody =
    " 1.234567  -1.500000  0.000000  0.000000\r\n"
    " -0.500000  2.250000  0.000000  0.000000\r\n"
    " 0.000000  0.000001  0.000000  0.000000\r\n"
    " 2.000001  -0.750000  0.000000  0.000000\r\n"
    " -3.250000  3.000000  0.000000  0.000000\r\n"
    " 0.100000  0.000000  0.000000  0.000000\r\n"
    "END                                     \r\n";

// The header of the small grid with the start system's lines 6, 8, 9 and 12.
QByteArray SmallGridHeader(const QByteArray& systemF, const QByteArray& majorF, const QByteArray& minorF) {
    // The longitude bounds are negated (NTv2 counts west as positive): east 36000" becomes -36000.
    // GS_COUNT 6 = ((180060 - 180000) / 60 + 1) rows times ((36000 - 35820) / 90 + 1) columns.
    // CREATED and UPDATED come from the scripted clock set in Window.
    return "NUM_OREC 11\r\n"
           "NUM_SREC 11\r\n"
           "NUM_FILE  1\r\n"
           "GS_TYPE SECONDS \r\n"
           "VERSION NTv2.0  \r\n"
           "SYSTEM_F" +
           systemF +
           "\r\n"
           "SYSTEM_TETRS89  \r\n"
           "MAJOR_F" +
           majorF +
           "\r\n"
           "MINOR_F" +
           minorF +
           "\r\n"
           "MAJOR_T  6378137.000\r\n"
           "MINOR_T  6356752.314\r\n"
           "SUB_NAME" +
           systemF +
           "\r\n"
           "PARENT  NONE    \r\n"
           "CREATED 05-03-24\r\n"
           "UPDATED 05-03-24\r\n"
           "S_LAT     180000.000000\r\n"
           "N_LAT     180060.000000\r\n"
           "E_LONG    -36000.000000\r\n"
           "W_LONG    -35820.000000\r\n"
           "LAT_INC              60\r\n"
           "LONG_INC             90\r\n"
           "GS_COUNT     6\r\n";
}

// The main window's controls, the shared state and table "Daten" after the import of the grid nodes.
struct Window {
    // Builds the table the system lookup reads, fixes the clock for the header's dates and numbers
    // the records 1, 2, … in the given order.
    explicit Window(const std::vector<Seconds>& records) {
        BuildCoordinateSystemTable(controls);
        services.SetNow(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
        int punkt = 0;
        for (const Seconds& r : records)
            table.Add(QString::number(++punkt), {{u"BgDezSek", r.bg},
                                                 {u"LgDezSek", r.lg},
                                                 {u"BgDezSekZiel", r.bgZiel},
                                                 {u"LgDezSekZiel", r.lgZiel}});
        // The empty-table case leaves the grid unbound, so the run meets no bound data at all.
        if (!records.empty()) table.Bind(controls.GridKooDb);
    }
    // Unbinds while the table fixture still exists; the destructor body runs before the members
    // are destroyed.
    ~Window() { controls.GridKooDb.Unbind(); }

    // Queues the box answers in the order the run asks for them. A nullopt spacing is a cancelled
    // box. A nullopt system queues nothing, so a run that reaches the system box meets no answer.
    // Answers the run never asks for are simply left unused.
    void Run(std::optional<QString> spacing, std::optional<QString> system = std::nullopt) {
        services.QueueInputAnswer(std::move(spacing));
        if (system) services.QueueInputAnswer(std::move(system));
        NTv2GsaAusgeben(controls, state);
    }
    // "<no file>" cannot match any file the tests expect, so a missing file stays apart from an
    // empty one.
    QByteArray Written() const {
        QFile file(folder.PathOf(QStringLiteral("NTv2.gsa")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no file>");
    }

    // Declaration order matters: the scope installs the services declared just before it, and the
    // table fixture is built on the state declared above it.
    CurrentFolder folder;
    ScriptedServices services;
    ServicesScope scope{services};
    MainWindowControls controls;
    SharedState state;
    PointTableFixture table{state};
};

TEST(NTv2GsaAusgeben, WritesTheSmallGridByteForByte) {
    Window w(SmallGrid());
    w.Run(QStringLiteral("60; 90"), QStringLiteral("RD40/83"));

    EXPECT_EQ(w.Written().toStdString(),
              (SmallGridHeader("RD-83   ", "  6377397.155", "  6356078.963") + kSmallGridBody).toStdString());
    // Exactly one message: no warning may come before the success note.
    ASSERT_EQ(w.services.messages.size(), 1u);
    EXPECT_EQ(w.services.messages[0].prompt, kSuccess);
    EXPECT_EQ(w.services.messages[0].buttons, vbInformation);
    EXPECT_EQ(w.services.messages[0].title, QStringLiteral("NTv2"));

    ASSERT_EQ(w.services.inputs.size(), 2u);
    EXPECT_EQ(
        w.services.inputs[0].prompt,
        QStringLiteral("Geben Sie bitte den festgelegten Gitterabstand\n[Breite; Länge] in Sekunden ein: "));
    EXPECT_EQ(w.services.inputs[0].title, QStringLiteral("Gitterabstand in Sekunden"));
    EXPECT_EQ(w.services.inputs[0].defaultText, QStringLiteral("60; 90"));
    EXPECT_EQ(w.services.inputs[1].prompt,
              QStringLiteral("Geben Sie bitte das Startsystem vor:\nRD40/83, GK42/83: "));
    EXPECT_EQ(w.services.inputs[1].title, QStringLiteral("Zielsystem ETRS89"));
    EXPECT_EQ(w.services.inputs[1].defaultText, QStringLiteral("RD40/83"));
    // The answer is stored under the system's grid name, which is also SYSTEM_F and SUB_NAME,
    // padded to eight characters.
    EXPECT_EQ(w.state.Antwort, QStringLiteral("RD-83"));

    // The busy state is over and the table unchanged.
    EXPECT_FALSE(w.services.waitCursor);
    // Each busy-state change made during the run must be undone at its end.
    EXPECT_TRUE(w.controls.frameAuswParaTrafo.Enabled());
    EXPECT_FALSE(w.controls.GridKooDb.RedrawSuspended());
    // Record 5 is the third node; its target text must stay as imported and not be rewritten as
    // rounded.
    EXPECT_EQ(w.table.Text(5, u"LgDezSekZiel"), QStringLiteral("35819.999999"));
    EXPECT_EQ(w.table.Text(1, u"BgDezSekZiel"), QStringLiteral("180001.234567"));
}

TEST(NTv2GsaAusgeben, TakesTheAxesOfTheNamedStartSystem) {
    Window w(SmallGrid());
    // The second offered system: its own name goes into SYSTEM_F, and other ellipsoid axes go into
    // MAJOR_F and MINOR_F.
    w.Run(QStringLiteral("60; 90"), QStringLiteral("GK42/83"));
    EXPECT_EQ(w.Written().toStdString(),
              (SmallGridHeader("GK42/83 ", "  6378245.000", "  6356863.019") + kSmallGridBody).toStdString());
    EXPECT_EQ(w.state.Antwort, QStringLiteral("GK42/83"));
}

TEST(NTv2GsaAusgeben, WritesOneNodeGrid) {
    // Both corners are the same point, so the bounds span one node. Its shifts are 180000.5 -
    // 180000 = 0.5 and 36000 - 35999.25 = 0.75.
    Window w({{"180000", "36000", "180001", "36001"},
              {"180000", "36000", "180001", "36001"},
              {"180000", "36000", "180000.5", "35999.25"}});
    // The spacing without a blank after the semicolon must be read the same as "60; 90".
    w.Run(QStringLiteral("60;90"), QStringLiteral("RD40/83"));
    const QByteArray written = w.Written();
    EXPECT_TRUE(written.contains("GS_COUNT     1\r\n")) << written.toStdString();
    EXPECT_TRUE(
        written.endsWith("GS_COUNT     1\r\n 0.500000  0.750000  0.000000  0.000000\r\n"
                         "END                                     \r\n"))
        << written.toStdString();
    EXPECT_EQ(w.services.MessageTexts(), QStringList{kSuccess});
}

// Ends without file and without message.
TEST(NTv2GsaAusgeben, EndsSilentlyOnCancelOrUnknownSystem) {
    // inputs is the number of boxes the run is expected to show before it stops.
    struct Case {
        const char* name;
        std::optional<QString> spacing;
        std::optional<QString> system;
        size_t inputs;
    };
    // The last two cases show that the system name is compared as it stands: neither a lower-case
    // spelling nor the grid name is accepted.
    const std::vector<Case> cases{
        {"spacing box cancelled", std::nullopt, std::nullopt, 1},
        {"system box cancelled", QStringLiteral("60; 90"), std::nullopt, 2},
        {"system in lower case", QStringLiteral("60; 90"), QStringLiteral("rd40/83"), 2},
        {"grid name of a system", QStringLiteral("60; 90"), QStringLiteral("RD-83"), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Window w(SmallGrid());
        // Queued by hand because Run queues nothing for a nullopt system, while the
        // system-cancelled case needs an explicit cancel.
        w.services.QueueInputAnswer(c.spacing);
        if (c.inputs == 2) w.services.QueueInputAnswer(c.system);
        NTv2GsaAusgeben(w.controls, w.state);
        EXPECT_EQ(w.Written(), QByteArray("<no file>"));
        EXPECT_TRUE(w.services.messages.empty());
        EXPECT_EQ(w.services.inputs.size(), c.inputs);
        EXPECT_FALSE(w.services.waitCursor);
    }
}

// Each refusal shows its message (critical, "NTv2"), writes nothing and keeps an older file.
TEST(NTv2GsaAusgeben, RefusesWithoutWriting) {
    // The index is the record id minus 1: index 5 is record 6 and index 3 is record 4, which are
    // the numbers the messages give.
    std::vector<Seconds> noTarget = SmallGrid();
    noTarget[5].lgZiel.clear();
    std::vector<Seconds> textTarget = SmallGrid();
    textTarget[3].bgZiel = QStringLiteral("abc");
    std::vector<Seconds> firstWithoutTarget = SmallGrid();
    firstWithoutTarget[0].bgZiel.clear();
    // Keeping only the two corner records leaves no nodes.
    std::vector<Seconds> cornersOnly = SmallGrid();
    cornersOnly.resize(2);
    const QString spacingMessage =
        QStringLiteral("Der Gitterabstand muss in Breite und Länge größer als 0 sein! Abbruch!");

    struct Case {
        const char* name;
        std::vector<Seconds> records;
        QString spacing;
        QString message;
        size_t inputs;
    };
    // The inputs counts show the order of the checks. The data checks come before any box. The
    // spacing is checked after the first box. The fit of node count to bounds and spacing, and
    // each node's targets, are checked only after the system box.
    const std::vector<Case> cases{
        {"empty table", {}, {}, kNoData, 0},
        {"no target latitude on the first record", firstWithoutTarget, {}, kNoData, 0},
        {"corners only", cornersOnly, {}, QStringLiteral("Keine Gitterpunkte gefunden! Abbruch!"), 0},
        {"latitude spacing alone", SmallGrid(), QStringLiteral("60"), spacingMessage, 1},
        {"zero spacing", SmallGrid(), QStringLiteral("0; 90"), spacingMessage, 1},
        {"negative spacing", SmallGrid(), QStringLiteral("60; -90"), spacingMessage, 1},
        {"spacing without number", SmallGrid(), QStringLiteral("x; y"), spacingMessage, 1},
        {"spacing that does not fit the nodes", SmallGrid(), QStringLiteral("30; 90"),
         QStringLiteral(
             "Die Anzahl der Gitterpunkte (6) passt nicht zu den Grenzen und dem Gitterabstand (9)! "
             "Abbruch!"),
         2},
        {"node without target longitude", noTarget, QStringLiteral("60; 90"),
         QStringLiteral("Gitterpunkt 6 ohne Zielkoordinaten! Abbruch!"), 2},
        {"node with a text as target latitude", textTarget, QStringLiteral("60; 90"),
         QStringLiteral("Gitterpunkt 4 ohne Zielkoordinaten! Abbruch!"), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Window w(c.records);
        // An older file is written first, so that a refusal which truncates or removes it shows up
        // as a difference.
        QFile older(w.folder.PathOf(QStringLiteral("NTv2.gsa")));
        ASSERT_TRUE(older.open(QIODevice::WriteOnly));
        older.write("older");
        older.close();
        w.Run(c.spacing, QStringLiteral("RD40/83"));
        // Only the contents are checked: the older file must still read "older".
        EXPECT_EQ(w.Written(), QByteArray("older"));
        ASSERT_EQ(w.services.messages.size(), 1u);
        EXPECT_EQ(w.services.messages[0].prompt, c.message);
        EXPECT_EQ(w.services.messages[0].buttons, vbCritical);
        EXPECT_EQ(w.services.messages[0].title, QStringLiteral("NTv2"));
        EXPECT_EQ(w.services.inputs.size(), c.inputs);
        EXPECT_FALSE(w.services.waitCursor);
        EXPECT_TRUE(w.controls.frameAuswParaTrafo.Enabled());
        EXPECT_FALSE(w.controls.GridKooDb.RedrawSuspended());
    }
}

TEST(NTv2GsaAusgeben, ReportsAFileThatCannotBeWritten) {
    Window w(SmallGrid());
    // A folder under the file's name makes opening the file for writing fail.
    ASSERT_TRUE(QDir(w.folder.PathOf({})).mkdir(QStringLiteral("NTv2.gsa")));
    w.Run(QStringLiteral("60; 90"), QStringLiteral("RD40/83"));
    ASSERT_EQ(w.services.messages.size(), 1u);
    EXPECT_EQ(w.services.messages[0].prompt,
              QStringLiteral("Die Datei \"NTv2.gsa\" konnte nicht geschrieben werden! Abbruch!"));
    EXPECT_EQ(w.services.messages[0].buttons, vbCritical);
    EXPECT_EQ(w.services.messages[0].title, QStringLiteral("NTv2"));
    // The failed write must leave the folder in place.
    EXPECT_TRUE(QFileInfo(w.folder.PathOf(QStringLiteral("NTv2.gsa"))).isDir());
}

}  // namespace
}  // namespace vermalto
