// The grid-node generation: the node file byte for byte on a small grid whose template corner lies off the
// grid steps, the grid over one degree of latitude, templates with TABs or blanks and any line end (the
// user's template never changes), refused spacings, the ways it ends early, a node file that cannot be
// written, and corners in the wrong order.

#include "runs/ntv2/ntv2nodes.h"

#include "base/services.h"
#include "tests/support/currentfolder.h"
#include "tests/support/filebytes.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/tempfolder.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTime>

#include <gtest/gtest.h>

#include <optional>

namespace vermalto {
namespace {

using testing::ReadBytes;

const QString kTitle = QStringLiteral("NTv2");
// The node file's name at the scripted time 05.03.2024 10:00:00 with the spacing 60" x 90".
const QString kNodeFile = QStringLiteral("NTv2_60x90_05032024100000.bl");
const QString kSpacingRefused =
    QStringLiteral("Der Gitterabstand muss in Breite und Länge größer als 0 sein! Abbruch!");

// RU at 50° N, 10° E; LO at 50°01'30" N, 9°57'30" E, which lies 1.5 latitude steps and 1.67 longitude steps
// away: the LO line moves south and east onto the last whole step. The latitude 50°01' comes out of the
// conversions a hair below the whole minute and is written without carry, as 50°00'60.00000".
const QByteArray kSmallTemplate =
    "1\t0\t50\xB0"
    "00'00.00000\"\t10\xB0"
    "00'00.00000\"\r\n"
    "2\t0\t50\xB0"
    "01'30\"\t9\xB0"
    "57'30\"\r\n"
    "3\t0\tnot read\r\n";

const QByteArray kSmallNodes =
    "1\t0\t50\xB0"
    "00'00.00000\"\t10\xB0"
    "00'00.00000\"\r\n"
    "2\t0\t50\xB0"
    "00'60.00000\"\t9\xB0"
    "58'30.00000\"\r\n"
    "1\t0\t50\xB0"
    "00'00.00000\"\t10\xB0"
    "00'00.00000\"\r\n"
    "2\t0\t50\xB0"
    "00'00.00000\"\t9\xB0"
    "58'30.00000\"\r\n"
    "3\t0\t50\xB0"
    "00'60.00000\"\t10\xB0"
    "00'00.00000\"\r\n"
    "4\t0\t50\xB0"
    "00'60.00000\"\t9\xB0"
    "58'30.00000\"\r\n";

struct Window {
    Window() { services.SetNow(QDateTime(QDate(2024, 3, 5), QTime(10, 0))); }

    // Chooses the template (written to a folder of its own) and answers the spacing box, then runs.
    void Run(const QByteArray& templateBytes, std::optional<QString> spacing = QStringLiteral("60; 90")) {
        templatePath = templates.Write(QStringLiteral("vorlage.head"), templateBytes);
        services.QueueOpenAnswer(ScriptedServices::DialogAnswer::Choose(templatePath));
        services.QueueInputAnswer(std::move(spacing));
        Generate();
    }
    void Generate() {
        NTv2GitterErzeugen(controls, state, [this] {
            ++importRoads;
            nodeFileAtImport = ReadBytes(state.ImportDatei);
        });
    }
    QByteArray NodeFile() const { return ReadBytes(folder.PathOf(kNodeFile)); }
    void ExpectIdle() const {
        EXPECT_FALSE(services.waitCursor);
        EXPECT_TRUE(controls.frameAuswParaTrafo.Enabled());
        EXPECT_EQ(state.progress.LoadedFormStatus(), nullptr);
    }

    testing::CurrentFolder folder;
    testing::TempFolder templates;
    ScriptedServices services;
    ServicesScope scope{services};
    MainWindowControls controls;
    SharedState state;
    QString templatePath;
    int importRoads = 0;
    QByteArray nodeFileAtImport;
};

TEST(NTv2GitterErzeugen, WritesTheNodeFileAndEntersTheImportRoad) {
    Window w;
    w.Run(kSmallTemplate);

    EXPECT_EQ(w.NodeFile().toStdString(), kSmallNodes.toStdString());
    EXPECT_EQ(w.folder.Files(), QStringList{kNodeFile});

    ASSERT_EQ(w.services.dialogs.size(), 1u);
    const FileDialogState& shown = w.services.dialogs[0].before;
    EXPECT_FALSE(w.services.dialogs[0].save);
    EXPECT_EQ(shown.filter, QStringLiteral("alle (*.*)|*.*|PCBL (*.head)|*.head|"));
    EXPECT_EQ(shown.filterIndex, 2);
    EXPECT_TRUE(shown.initialFolder.isEmpty());
    EXPECT_TRUE(shown.cancelError);

    ASSERT_EQ(w.services.inputs.size(), 1u);
    EXPECT_EQ(
        w.services.inputs[0].prompt,
        QStringLiteral("Dateivorlage: mit RU/Süd-Ost und LO/Nord-West \nFormat: Nr_C_Breite_Länge\n\n"
                       "Geben Sie bitte den gewünschten Gitterabstand\n[Breite; Länge] in Sekunden ein: "));
    EXPECT_EQ(w.services.inputs[0].title, QStringLiteral("Gitterabstand in Sekunden"));
    EXPECT_EQ(w.services.inputs[0].defaultText, QStringLiteral("60; 90"));
    EXPECT_EQ(w.state.Antwort, QStringLiteral("60; 90"));

    ASSERT_EQ(w.services.messages.size(), 1u);
    EXPECT_EQ(
        w.services.messages[0].prompt,
        QStringLiteral("2/2-4 geographische Koordinaten im Gitterabstand:\r\nBreite: 60, Länge: 90 nach \"") +
            kNodeFile + QStringLiteral("\" ausgegeben."));
    EXPECT_EQ(w.services.messages[0].buttons, vbInformation);
    EXPECT_EQ(w.services.messages[0].title, kTitle);

    // The import road starts once, on the written file, with the PCBLH filter and the template's name.
    EXPECT_EQ(w.importRoads, 1);
    EXPECT_EQ(w.nodeFileAtImport, kSmallNodes);
    EXPECT_EQ(w.state.ImportDatei, QDir(w.folder.Path()).filePath(kNodeFile));
    EXPECT_EQ(w.controls.CommonDialog1.filterIndex, 4);
    EXPECT_EQ(w.controls.CommonDialog1.fileName, w.templatePath);
    w.ExpectIdle();
}

// One degree of latitude by one of longitude at the default spacing: 61 rows of 41 nodes.
TEST(NTv2GitterErzeugen, CoversOneDegreeWith61RowsOf41Nodes) {
    Window w;
    w.Run(
        "RU\t0\t51\xB0"
        "00'00.00000\"\t13\xB0"
        "00'00.00000\"\r\nLO\t0\t52\xB0"
        "00'00.00000\"\t12\xB0"
        "00'00.00000\"\r\n");

    const QList<QByteArray> lines = w.NodeFile().split('\n');
    ASSERT_EQ(lines.size(), 2 + 2501 + 1);  // the last line end leaves an empty piece
    EXPECT_EQ(lines[1], QByteArray("LO\t0\t52\xB0"
                                   "00'00.00000\"\t12\xB0"
                                   "00'00.00000\"\r"));
    EXPECT_EQ(lines[2], QByteArray("1\t0\t51\xB0"
                                   "00'00.00000\"\t13\xB0"
                                   "00'00.00000\"\r"));
    EXPECT_EQ(lines[2 + 40], QByteArray("41\t0\t51\xB0"
                                        "00'00.00000\"\t12\xB0"
                                        "00'00.00000\"\r"));
    EXPECT_EQ(lines[2 + 2500], QByteArray("2501\t0\t52\xB0"
                                          "00'00.00000\"\t12\xB0"
                                          "00'00.00000\"\r"));
    ASSERT_EQ(w.services.messages.size(), 1u);
    EXPECT_TRUE(w.services.messages[0].prompt.startsWith(
        QStringLiteral("61/41-2501 geographische Koordinaten im Gitterabstand:\r\n")));
}

// Fields separated by TABs or by runs of blanks, lines ended by CR LF, LF or CR: the same nodes, and the
// user's template keeps its bytes.
TEST(NTv2GitterErzeugen, ReadsTemplatesOfEveryFormWithoutChangingThem) {
    const QByteArray blanks =
        "  1   0  50\xB0"
        "00'00.00000\"   10\xB0"
        "00'00.00000\" \r\n"
        " 2 0 50\xB0"
        "01'30\"  9\xB0"
        "57'30\"";
    QByteArray tabsLf = kSmallTemplate;
    tabsLf.replace("\r\n", "\n");
    QByteArray tabsCr = kSmallTemplate;
    tabsCr.replace("\r\n", "\r");
    QByteArray blanksLf = blanks;
    blanksLf.replace("\r\n", "\n");
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"TABs, CR LF", kSmallTemplate}, {"TABs, LF", tabsLf},     {"TABs, CR", tabsCr},
        {"blanks, CR LF", blanks},       {"blanks, LF", blanksLf},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Window w;
        w.Run(c.bytes);
        EXPECT_EQ(w.NodeFile().toStdString(), kSmallNodes.toStdString());
        EXPECT_EQ(ReadBytes(w.templatePath), c.bytes);
        EXPECT_EQ(w.templates.Files(), QStringList{QStringLiteral("vorlage.head")});
        EXPECT_EQ(w.importRoads, 1);
    }
}

// A spacing of 0 or below in either direction: a message, no file, no import road.
TEST(NTv2GitterErzeugen, RefusesSpacingsOfZeroOrBelow) {
    for (const char* answer : {"60", "0; 90", "60; 0", "-60; 90", "60; -90", "abc; 90", "60; x"}) {
        SCOPED_TRACE(answer);
        Window w;
        w.Run(kSmallTemplate, QString::fromLatin1(answer));
        ASSERT_EQ(w.services.messages.size(), 1u);
        EXPECT_EQ(w.services.messages[0].prompt, kSpacingRefused);
        EXPECT_EQ(w.services.messages[0].buttons, vbCritical);
        EXPECT_EQ(w.services.messages[0].title, kTitle);
        EXPECT_TRUE(w.folder.Files().isEmpty());
        EXPECT_EQ(w.importRoads, 0);
        EXPECT_EQ(w.controls.CommonDialog1.filterIndex, 2);
        EXPECT_EQ(w.state.Antwort, QString::fromLatin1(answer));
        w.ExpectIdle();
    }
}

TEST(NTv2GitterErzeugen, EndsEarlyWithoutFile) {
    const QString fileMissing = QStringLiteral(
        "Datei mit RU/Süd-Ost und LO/Nord-West \nmit jeweils Nr_Code_Breite_Länge [Grad/Min/Sek] "
        "wird verlangt!");
    {
        SCOPED_TRACE("dialog cancelled");
        Window w;
        w.Generate();
        EXPECT_TRUE(w.services.inputs.empty());
        EXPECT_TRUE(w.services.messages.empty());
        EXPECT_EQ(w.importRoads, 0);
    }
    {
        SCOPED_TRACE("empty file name");
        Window w;
        w.services.QueueOpenAnswer(ScriptedServices::DialogAnswer::Choose(QString()));
        w.Generate();
        EXPECT_TRUE(w.services.inputs.empty());
        ASSERT_EQ(w.services.messages.size(), 1u);
        EXPECT_EQ(w.services.messages[0].prompt, fileMissing);
        EXPECT_EQ(w.services.messages[0].buttons, vbInformation);
        EXPECT_EQ(w.services.messages[0].title, kTitle);
        EXPECT_EQ(w.importRoads, 0);
    }
    for (const std::optional<QString>& answer :
         {std::optional<QString>(), std::optional<QString>(QString())}) {
        SCOPED_TRACE(answer ? "empty answer" : "spacing box cancelled");
        Window w;
        w.Run(kSmallTemplate, answer);
        EXPECT_TRUE(w.services.messages.empty());
        EXPECT_TRUE(w.folder.Files().isEmpty());
        EXPECT_EQ(w.importRoads, 0);
        w.ExpectIdle();
    }
}

// The node file's place is taken by a folder: a message instead of the count, and no import road.
TEST(NTv2GitterErzeugen, NodeFileThatCannotBeWrittenStopsBeforeTheImportRoad) {
    Window w;
    ASSERT_TRUE(QDir(w.folder.Path()).mkdir(kNodeFile));
    w.state.ImportDatei = QStringLiteral("earlier.bl");
    w.Run(kSmallTemplate);

    ASSERT_EQ(w.services.messages.size(), 1u);
    EXPECT_EQ(w.services.messages[0].prompt,
              QStringLiteral("Die Datei \"") + kNodeFile +
                  QStringLiteral("\" konnte nicht geschrieben werden! Abbruch!"));
    EXPECT_EQ(w.services.messages[0].buttons, vbCritical);
    EXPECT_EQ(w.services.messages[0].title, kTitle);
    EXPECT_EQ(w.importRoads, 0);
    EXPECT_EQ(w.state.ImportDatei, QStringLiteral("earlier.bl"));
    EXPECT_EQ(w.controls.CommonDialog1.filterIndex, 2);
    EXPECT_TRUE(w.folder.Files().isEmpty());
    w.ExpectIdle();
}

// A disk that fills up while the node file is written: the same message, and no import road on a cut file.
TEST(NTv2GitterErzeugen, NodeFileOnAFullDiskStopsBeforeTheImportRoad) {
    Window w;
    w.templatePath = w.templates.Write(QStringLiteral("vorlage.head"), kSmallTemplate);
    w.services.QueueOpenAnswer(ScriptedServices::DialogAnswer::Choose(w.templatePath));
    w.services.QueueInputAnswer(QStringLiteral("60; 90"));
    {
        const testing::FileSizeLimit disk(100);
        w.Generate();
    }
    ASSERT_EQ(w.services.messages.size(), 1u);
    EXPECT_EQ(w.services.messages[0].prompt,
              QStringLiteral("Die Datei \"") + kNodeFile +
                  QStringLiteral("\" konnte nicht geschrieben werden! Abbruch!"));
    EXPECT_EQ(w.importRoads, 0);
    EXPECT_FALSE(QFile::exists(w.folder.PathOf(kNodeFile)));
    w.ExpectIdle();
}

// LO south of RU: the step count is negative, the file empty, and the import road still starts.
TEST(NTv2GitterErzeugen, CornersInTheWrongOrderGiveAnEmptyFile) {
    Window w;
    w.Run(
        "1\t0\t50\xB0"
        "00'00.00000\"\t10\xB0"
        "00'00.00000\"\r\n"
        "2\t0\t49\xB0"
        "59'00.00000\"\t9\xB0"
        "57'00.00000\"\r\n");
    EXPECT_EQ(w.NodeFile(), QByteArray());
    ASSERT_EQ(w.services.messages.size(), 1u);
    EXPECT_TRUE(w.services.messages[0].prompt.startsWith(QStringLiteral("0/3-0 geographische Koordinaten")))
        << w.services.messages[0].prompt.toStdString();
    EXPECT_EQ(w.importRoads, 1);
}

}  // namespace
}  // namespace vermalto
