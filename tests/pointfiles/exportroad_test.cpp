// The export road: the empty grid, the save dialog as offered, the type preselected by the preset, the
// extension rule (ignoring case, the path's letters kept), the overwrite question with both answers and
// the failures that leave nothing or the older file behind.

#include "pointfiles/exportroad.h"

#include "exporttestbed.h"
#include "tests/support/filebytes.h"
#include "tests/support/filesizelimit.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace vermalto {
namespace {

using Answer = ScriptedServices::DialogAnswer;
using testing::ExportTestbed;
using testing::ReadBytes;
using testing::WriteBytes;

const QString kQuestion = QStringLiteral("Datei schon vorhanden! Überschreiben?    ");

struct Road : ExportTestbed {
    Road() {
        table.Add(QStringLiteral("17"), {{u"C", QStringLiteral("12")},
                                         {u"sYeZiel", QStringLiteral("512.25")},
                                         {u"sXeZiel", QStringLiteral("712.5")}});
        table.Add(QStringLiteral("5"),
                  {{u"sYeZiel", QStringLiteral("100")}, {u"sXeZiel", QStringLiteral("200")}});
        Bind();
        state.ImportDatei = QStringLiteral("/messungen/Netz.Nord.txt");
        controls.CommonDialog1.fileName = QStringLiteral("/messungen/Netz.Nord.txt");
        state.ExportSpaltenNr = QStringLiteral("1,2,18,19");
    }
    QString PathOf(const QString& name) const { return folder.filePath(name); }
    QStringList Files() const {
        return QDir(folder.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    }

    QTemporaryDir folder;
};

const QByteArray kAsciiBytes = "17 12 512.25 712.5\r\n5  100 200\r\n";

TEST(DatenExportieren, EmptyGridEndsWithAMessage) {
    ExportTestbed bed;
    DatenExportieren(bed.controls, bed.state);
    ASSERT_EQ(bed.services.messages.size(), 1u);
    EXPECT_EQ(bed.services.messages[0].prompt, QStringLiteral("Daten fehlen! Abbruch!"));
    EXPECT_EQ(bed.services.messages[0].buttons, vbCritical);
    EXPECT_EQ(bed.services.messages[0].title, QStringLiteral("Vermalto"));
    EXPECT_TRUE(bed.services.dialogs.empty());
}

// The dialog as offered, and a cancel that ends the road without a word.
TEST(DatenExportieren, OffersTheSaveDialogAndEndsSilentlyOnCancel) {
    Road r;
    r.services.QueueSaveAnswer(Answer::Cancel());
    DatenExportieren(r.controls, r.state);
    ASSERT_EQ(r.services.dialogs.size(), 1u);
    const FileDialogState& offered = r.services.dialogs[0].before;
    EXPECT_TRUE(r.services.dialogs[0].save);
    EXPECT_EQ(offered.fileName, QStringLiteral("export_Netz.Nord"));
    EXPECT_EQ(offered.filter,
              QStringLiteral("ASCII (*.*)|*.*|ASCII-TAB (*.*)|*.*|Excel (*.xls)|*.xls|Excel (*.csv)|*.csv|"
                             "Kalkschiff Varnel (*.csv)|*.csv|LGO (*.asc)|*.asc|Mikrokopter WPL "
                             "(*.wpl)|*.wpl|Geograf (*.in)|*.in|"));
    EXPECT_EQ(offered.initialFolder, QStringLiteral("/messungen/Netz.Nord.txt"));
    EXPECT_TRUE(offered.overwritePrompt);
    EXPECT_TRUE(r.services.messages.empty());
    EXPECT_TRUE(r.services.waitCursorHistory.empty());
    EXPECT_EQ(r.state.progress.LoadedFormStatus(), nullptr);
    EXPECT_TRUE(r.Files().isEmpty());
}

TEST(DatenExportieren, PresetChoosesTheOfferedType) {
    const struct {
        const char* vorlage;
        int type;
    } cases[] = {
        {"Eingabe Mikrokopter aus Startsystem", 7},
        {"Eingabe Mikrokopter aus Zielsystem", 7},
        {"Ziel Kalkschiff Varnel", 5},
        {"Eingabe LGO ETRS89", 6},
        {"Eingabe LGO Geodetic", 6},
        {"Ziel Kalkschiff Orve", 8},
        {"Ziel verebnet", 8},
        {"", 8},
    };
    for (const auto& c : cases) {
        Road r;
        r.state.ExportVorlage = QString::fromUtf8(c.vorlage);
        r.controls.CommonDialog2.filterIndex = 3;
        DatenExportieren(r.controls, r.state);
        ASSERT_EQ(r.services.dialogs.size(), 1u) << c.vorlage;
        EXPECT_EQ(r.services.dialogs[0].before.filterIndex, c.type) << c.vorlage;
    }
}

// The type's extension is appended unless the name ends in it, in any letter case; the path keeps its
// letters.
TEST(DatenExportieren, ExtensionRuleIgnoresCaseAndKeepsThePath) {
    const struct {
        const char* chosen;
        int type;
        const char* written;
    } cases[] = {
        {"Points.PKT", 1, "Points.PKT"},
        {"x.txt", 1, "x.txt.pkt"},
        {"Tab", 2, "Tab.pkt"},
        {"x.in", 8, "x.in"},
        {"X.IN", 8, "X.IN"},
        {"Liste", 8, "Liste.in"},
        {"Mappe.Csv", 4, "Mappe.Csv"},
        {"x.pkt", 4, "x.pkt.csv"},
    };
    for (const auto& c : cases) {
        Road r;
        r.services.QueueSaveAnswer(Answer::Choose(r.PathOf(QString::fromUtf8(c.chosen)), c.type));
        DatenExportieren(r.controls, r.state);
        const QString expected = r.PathOf(QString::fromUtf8(c.written));
        EXPECT_EQ(r.state.ExportDatei, expected) << c.chosen;
        EXPECT_EQ(r.Files(), QStringList{QString::fromUtf8(c.written)}) << c.chosen;
        EXPECT_TRUE(r.services.messages.empty()) << c.chosen;
    }
    for (int type = 1; type <= 8; ++type)
        EXPECT_EQ(WithExportExtension(QStringLiteral("a"), type),
                  QStringLiteral("a") + ExportExtension(type));
    EXPECT_EQ(WithExportExtension(QStringLiteral("x"), kExportLgo), QStringLiteral("x.asc"));
    EXPECT_EQ(WithExportExtension(QStringLiteral("x.WPL"), kExportWpl), QStringLiteral("x.WPL"));
    EXPECT_EQ(WithExportExtension(QStringLiteral("m.XLS"), kExportXls), QStringLiteral("m.XLS"));
}

// The type finally chosen in the dialog decides, not the one offered.
TEST(DatenExportieren, WritesTheTypeChosenInTheDialog) {
    Road r;
    r.services.QueueSaveAnswer(Answer::Choose(r.PathOf(QStringLiteral("a")), kExportCsv));
    DatenExportieren(r.controls, r.state);
    EXPECT_EQ(ReadBytes(r.PathOf(QStringLiteral("a.csv"))),
              QByteArray("17;12;512.25;712.5\r\n5;;100;200\r\n"));
    // The wait cursor and the progress window only while the writer runs.
    EXPECT_EQ(r.services.waitCursorHistory, (std::vector<bool>{true, false}));
    EXPECT_EQ(r.state.progress.LoadedFormStatus(), nullptr);
}

// No: the dialog again, with the offered name set anew; the old file stays.
TEST(DatenExportieren, NoToTheOverwriteQuestionAsksAgain) {
    Road r;
    WriteBytes(r.PathOf(QStringLiteral("alt.pkt")), "alt\r\n");
    r.services.QueueSaveAnswer(Answer::Choose(r.PathOf(QStringLiteral("alt")), kExportAscii));
    r.services.QueueMsgBoxAnswer(vbNo);
    r.services.QueueSaveAnswer(Answer::Choose(r.PathOf(QStringLiteral("neu.pkt"))));
    DatenExportieren(r.controls, r.state);

    ASSERT_EQ(r.services.dialogs.size(), 2u);
    EXPECT_EQ(r.services.dialogs[1].before.fileName, QStringLiteral("export_Netz.Nord"));
    EXPECT_EQ(r.services.dialogs[1].before.filterIndex, kExportAscii);  // the type left selected
    ASSERT_EQ(r.services.messages.size(), 1u);
    EXPECT_EQ(r.services.messages[0].prompt, kQuestion);
    EXPECT_EQ(r.services.messages[0].Buttons(), vbYesNo);
    EXPECT_EQ(r.services.messages[0].Icon(), vbQuestion);
    EXPECT_EQ(r.services.messages[0].title, QStringLiteral("Datei überschreiben?"));
    EXPECT_EQ(ReadBytes(r.PathOf(QStringLiteral("alt.pkt"))), QByteArray("alt\r\n"));
    EXPECT_EQ(ReadBytes(r.PathOf(QStringLiteral("neu.pkt"))), kAsciiBytes);
}

TEST(DatenExportieren, YesToTheOverwriteQuestionReplacesTheFile) {
    Road r;
    WriteBytes(r.PathOf(QStringLiteral("alt.pkt")), "a much longer older content that must not survive\r\n");
    r.services.QueueSaveAnswer(Answer::Choose(r.PathOf(QStringLiteral("alt.pkt")), kExportAscii));
    r.services.QueueMsgBoxAnswer(vbYes);
    DatenExportieren(r.controls, r.state);
    EXPECT_EQ(r.services.MessageTexts(), QStringList{kQuestion});
    EXPECT_EQ(ReadBytes(r.PathOf(QStringLiteral("alt.pkt"))), kAsciiBytes);
    EXPECT_EQ(r.Files(), QStringList{QStringLiteral("alt.pkt")});
}

// A file that cannot be created gets a critical message ending "Abbruch!" and leaves nothing behind.
TEST(DatenExportieren, FileThatCannotBeCreatedIsReported) {
    const struct {
        const char* name;
        const char* chosen;
    } cases[] = {
        {"missing folder", "fehlt/x.pkt"},
        {"a folder of that name", "ordner.pkt"},
    };
    for (const auto& c : cases) {
        Road r;
        ASSERT_TRUE(QDir(r.folder.path()).mkdir(QStringLiteral("ordner.pkt")));
        r.services.QueueSaveAnswer(Answer::Choose(r.PathOf(QString::fromUtf8(c.chosen)), kExportAscii));
        DatenExportieren(r.controls, r.state);
        ASSERT_EQ(r.services.messages.size(), 1u) << c.name;
        const auto& message = r.services.messages[0];
        EXPECT_TRUE(message.prompt.startsWith(QStringLiteral("Die Datei \"") +
                                              r.PathOf(QString::fromUtf8(c.chosen)) +
                                              QStringLiteral("\" konnte nicht geschrieben werden")))
            << message.prompt.toStdString();
        EXPECT_TRUE(message.prompt.endsWith(QStringLiteral("Abbruch!"))) << message.prompt.toStdString();
        EXPECT_EQ(message.buttons, vbCritical) << c.name;
        EXPECT_EQ(message.title, QStringLiteral("Vermalto")) << c.name;
        EXPECT_EQ(r.Files(), QStringList{QStringLiteral("ordner.pkt")}) << c.name;
        EXPECT_FALSE(r.services.waitCursor) << c.name;
        EXPECT_EQ(r.state.progress.LoadedFormStatus(), nullptr) << c.name;
    }
}

// After "Yes", an export that fails on the way leaves the older file as it was and no work file; so does
// the spreadsheet type, which reads the records through the point grid.
TEST(DatenExportieren, FailedExportKeepsTheOlderFile) {
    for (int type = kExportAscii; type <= kExportGeograf; ++type) {
        Road r;
        const QString target = r.PathOf(QStringLiteral("alt") + ExportExtension(type));
        WriteBytes(target, "alt\r\n");
        r.services.QueueSaveAnswer(Answer::Choose(target, type));
        r.services.QueueMsgBoxAnswer(vbYes);
        r.state.PunktDatenbank.Close();  // the records cannot be read any more
        DatenExportieren(r.controls, r.state);
        ASSERT_EQ(r.services.messages.size(), 2u) << type;
        EXPECT_TRUE(r.services.messages[1].prompt.endsWith(QStringLiteral("Abbruch!"))) << type;
        EXPECT_EQ(r.services.messages[1].buttons, vbCritical) << type;
        EXPECT_EQ(ReadBytes(target), QByteArray("alt\r\n")) << type;
        EXPECT_EQ(r.Files(), QStringList{QFileInfo(target).fileName()}) << type;
    }
}

// A disk that is full, for the writes of the point table still waiting to be committed (they go to the file
// before the export reads the table) or for the export file itself: the export fails with the reason as a
// sentence of its message, writes nothing, and the table keeps what it held.
TEST(DatenExportieren, AFullDiskStopsTheExportWithItsReason) {
    const struct {
        const char* name;
        bool pendingWrites;
        rlim_t room;
        QStringList reasons;  // one of them
    } cases[] = {
        {"pending writes of the table",
         true,
         4096,
         {QStringLiteral("disk I/O error"), QStringLiteral("Nicht genügend Speicherplatz")}},
        {"export file", false, 16, {testing::FileSizeLimit::Reason()}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Road r;
        const QString target = r.PathOf(QStringLiteral("x.pkt"));
        r.services.QueueSaveAnswer(Answer::Choose(target, kExportAscii));
        if (k.pendingWrites)
            r.state.PunktDatenbank.Execute(QStringLiteral("UPDATE Daten SET C = ?"), {QStringLiteral("neu")});
        {
            const testing::FileSizeLimit disk(k.room);
            DatenExportieren(r.controls, r.state);
        }
        ASSERT_EQ(r.services.messages.size(), 1u);
        const QString& prompt = r.services.messages[0].prompt;
        EXPECT_TRUE(prompt.startsWith(QStringLiteral("Die Datei \"") + target +
                                      QStringLiteral("\" konnte nicht geschrieben werden: ")))
            << prompt.toStdString();
        EXPECT_TRUE(std::any_of(k.reasons.begin(), k.reasons.end(), [&](const QString& reason) {
            return prompt.contains(reason);
        })) << prompt.toStdString();
        EXPECT_TRUE(prompt.endsWith(QStringLiteral(". Abbruch!"))) << prompt.toStdString();
        EXPECT_FALSE(prompt.contains(QStringLiteral(".."))) << prompt.toStdString();
        EXPECT_EQ(r.services.messages[0].buttons, vbCritical);
        EXPECT_TRUE(r.Files().isEmpty()) << r.Files().join(u' ').toStdString();
        EXPECT_EQ(r.table.Text(1, u"C"), QStringLiteral("12"));
    }
}

}  // namespace
}  // namespace vermalto
