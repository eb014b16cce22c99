// The imports of target coordinates for grid nodes: by record order (numeric point-number check, TABs, extra
// lines, mismatch, failures) and by point number (stored form of point numbers, duplicates, misses, the
// last line without line end, TABs, every line end, delete mode, failures), with the guard, the notices,
// the column view and the busy state each leaves.

#include "runs/ntv2/ntv2targets.h"

#include "base/numtext.h"
#include "base/services.h"
#include "geodesy/angles.h"
#include "tests/runs/pointtable_fixture.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/tempfolder.h"

#include <QByteArray>
#include <QFileInfo>
#include <QStringList>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vermalto {
namespace {

using testing::PointTableFixture;

const QString kTitle = QStringLiteral("NTv2");
const QString kFailureTitle = QStringLiteral("Umrechnung NTv2");
const QString kNoticeRecordOrder = QStringLiteral(
    "Zieldatei aus identischen Startdaten inklusive RU und LO im Zielsystem Breite/Länge "
    "(Dezimalgrad)!");
const QString kNoticePointNumber = QStringLiteral(
    "Die Zieldaten werden nach Punktnummer den Startdaten zugeordnet und überschrieben. Bei "
    "fehlenden Zieldaten werden die originalen Werte beibehalten! Zieldaten bitte in "
    "Breite/Länge (Dezimalgrad)!");

// The ten target fields the imports write or empty.
const QStringList kTargetFields = {"BgDezZiel", "LgDezZiel", "BgDezSekZiel", "LgDezSekZiel", "radBgZiel",
                                   "radLgZiel", "sBgZiel",   "sLgZiel",      "sXeZiel",      "sYeZiel"};
// The columns the point grid shows afterwards.
const QStringList kShownColumns = {"Punkt", "C", "BgDezSek", "LgDezSek", "BgDezSekZiel", "LgDezSekZiel"};

// What a point receives from a line with these decimal degrees: the texts as read, seconds, radians with
// kPi = 3.14159265358979, and the angle texts of those radians. The angle texts carry no seconds into the
// minutes: a value a hair below a whole minute is written with 60.00000 seconds (and reads back right).
struct Target {
    QString bg, lg, bgSek, lgSek, radBg, radLg, sBg, sLg;
};
const Target k52_5 = {"52.5",
                      "13.4",
                      "189000",
                      "48240",
                      "0.916297857297022",
                      "0.23387411976724",
                      "52°29'60.00000\"",
                      "13°24'00.00000\""};
const Target k52_6 = {"52.6",
                      "13.5",
                      "189360",
                      "48600",
                      "0.918043186549017",
                      "0.235619449019234",
                      "52°36'00.00000\"",
                      "13°29'60.00000\""};
const Target k50_1 = {"50.1",
                      "10.2",
                      "180360",
                      "36720",
                      "0.874409955249158",
                      "0.178023583703421",
                      "50°05'60.00000\"",
                      "10°11'60.00000\""};

// The main window with the point table of grid nodes: every record with a code, start seconds and earlier
// target values in the fields the imports must keep or empty.
struct Window {
    explicit Window(const QStringList& punkte) {
        for (const QString& punkt : punkte)
            table.Add(punkt, {{u"C", QStringLiteral("9")},
                              {u"BgDezSek", QStringLiteral("180000")},
                              {u"LgDezSek", QStringLiteral("36000")},
                              {u"sXeZiel", QStringLiteral("5800000.0000")},
                              {u"sYeZiel", QStringLiteral("33400000.0000")},
                              {u"sZeZiel", QStringLiteral("101.5")}});
        if (!punkte.isEmpty()) table.Bind(controls.GridKooDb);
    }
    ~Window() { controls.GridKooDb.Unbind(); }

    void Run(void (*import)(MainWindowControls&, SharedState&), const QByteArray& file) {
        services.QueueOpenAnswer(ScriptedServices::DialogAnswer::Choose(files.Write("ziel.bl", file)));
        import(controls, state);
    }

    QString Text(int id, const QString& field) { return table.Text(id, field); }
    void ExpectTarget(int id, const Target& t) {
        SCOPED_TRACE("record " + std::to_string(id));
        EXPECT_EQ(Text(id, "BgDezZiel"), t.bg);
        EXPECT_EQ(Text(id, "LgDezZiel"), t.lg);
        EXPECT_EQ(Text(id, "BgDezSekZiel"), t.bgSek);
        EXPECT_EQ(Text(id, "LgDezSekZiel"), t.lgSek);
        EXPECT_EQ(Text(id, "radBgZiel"), t.radBg);
        EXPECT_EQ(Text(id, "radLgZiel"), t.radLg);
        EXPECT_EQ(Text(id, "sBgZiel"), t.sBg);
        EXPECT_EQ(Text(id, "sLgZiel"), t.sLg);
        EXPECT_NEAR(GradInRad(Text(id, "sBgZiel")) * 180 / kPi, CDbl(t.bg), 1e-12);
        EXPECT_NEAR(GradInRad(Text(id, "sLgZiel")) * 180 / kPi, CDbl(t.lg), 1e-12);
        EXPECT_EQ(Text(id, "sZeZiel"), QStringLiteral("101.5"));
        EXPECT_EQ(Text(id, "BgDezSek"), QStringLiteral("180000"));
    }
    // None of the eight position fields written; the two projected ones as the fixture left them.
    void ExpectUntouched(int id) {
        SCOPED_TRACE("record " + std::to_string(id));
        for (const QString& field : kTargetFields.mid(0, 8))
            EXPECT_EQ(Text(id, field), QStringLiteral("<null>")) << field.toStdString();
        EXPECT_EQ(Text(id, "C"), QStringLiteral("9"));
        EXPECT_EQ(Text(id, "sXeZiel"), QStringLiteral("5800000.0000"));
    }
    QStringList VisibleColumns() const {
        QStringList keys;
        for (int column = 1; column <= controls.GridKooDb.ColumnCount(); ++column)
            if (controls.GridKooDb.ColumnAt(column).visible) keys << controls.GridKooDb.ColumnAt(column).key;
        return keys;
    }
    void ExpectIdle() const {
        EXPECT_FALSE(services.waitCursor);
        EXPECT_TRUE(controls.frameAuswParaTrafo.Enabled());
        EXPECT_EQ(state.progress.LoadedFormStatus(), nullptr);
        EXPECT_FALSE(controls.GridKooDb.RedrawSuspended());
        EXPECT_FALSE(state.PunktRecordset.IsOpen());
    }

    testing::TempFolder files;
    ScriptedServices services;
    ServicesScope scope{services};
    MainWindowControls controls;
    SharedState state;
    PointTableFixture table{state};
};

// --- by record order ------------------------------------------------------------------------------------

// Numbers compared as numbers (leading zeros; two texts that are no numbers match), TAB separators, a last
// line without line end; the line beyond the records is not read. Code and projected fields stay.
TEST(NTv2ZielImportReihenfolge, WritesTheTargetFieldsLineByRecord) {
    Window w({"1", "2", "P3"});
    w.Run(NTv2ZielImportReihenfolge,
          "0001 0 52.5 13.4\r\n2\t7\t52.6\t13.5\r\n  Q3   0   50.1  10.2\r\nnot read");

    w.ExpectTarget(1, k52_5);
    w.ExpectTarget(2, k52_6);
    w.ExpectTarget(3, k50_1);
    for (int id = 1; id <= 3; ++id) {
        EXPECT_EQ(w.Text(id, "C"), QStringLiteral("9"));
        EXPECT_EQ(w.Text(id, "sXeZiel"), QStringLiteral("5800000.0000"));
        EXPECT_EQ(w.Text(id, "sYeZiel"), QStringLiteral("33400000.0000"));
    }
    EXPECT_EQ(w.state.ZeilenAnzahl, 3);

    ASSERT_EQ(w.services.messages.size(), 1u);
    EXPECT_EQ(w.services.messages[0].prompt, kNoticeRecordOrder);
    EXPECT_EQ(w.services.messages[0].buttons, vbInformation);
    EXPECT_EQ(w.services.messages[0].title, kTitle);
    ASSERT_EQ(w.services.dialogs.size(), 1u);
    EXPECT_EQ(w.services.dialogs[0].before.filter, QStringLiteral("alle (*.bl)|*.bl|"));
    EXPECT_TRUE(w.services.dialogs[0].before.cancelError);

    EXPECT_EQ(w.VisibleColumns(), kShownColumns);
    const int column = w.controls.GridKooDb.ColumnIndex(QStringLiteral("BgDezSekZiel"));
    EXPECT_EQ(w.controls.GridKooDb.CellText(1, column), QStringLiteral("189000"));
    w.ExpectIdle();
}

TEST(NTv2ZielImportReihenfolge, StopsAtTheFirstPointNumberThatDiffers) {
    Window w({"1", "2", "3"});
    w.Run(NTv2ZielImportReihenfolge, "1 0 52.5 13.4\r\n5 0 52.6 13.5\r\n3 0 50.1 10.2\r\n");

    w.ExpectTarget(1, k52_5);
    w.ExpectUntouched(2);
    w.ExpectUntouched(3);
    ASSERT_EQ(w.services.messages.size(), 2u);
    EXPECT_EQ(w.services.messages[1].prompt,
              QStringLiteral("Punktnummer in Zeile 2 nicht identisch! Abbruch!"));
    EXPECT_EQ(w.services.messages[1].buttons, vbCritical);
    EXPECT_EQ(w.services.messages[1].title, kFailureTitle);
    // The common end follows.
    EXPECT_EQ(w.VisibleColumns(), kShownColumns);
    w.ExpectIdle();
}

// The failure path: its message after the busy state, records before the failure updated, the failing and
// later ones untouched, no column view.
TEST(NTv2ZielImportReihenfolge, FailuresKeepWhatWasSaved) {
    const struct {
        const char* name;
        QByteArray file;
        QString message;
        int updated;
    } cases[] = {
        {"fewer lines than records", "1 0 52.5 13.4\n2 0 52.6 13.5\n",
         QStringLiteral("Zeile 3 fehlt in der Zieldatei, Abbruch!"), 2},
        {"latitude no number", "1 0 52.5 13.4\r\n2 0 52,6 13.5\r\n3 0 50.1 10.2\r\n",
         QStringLiteral("Typen unverträglich (52,6), Abbruch!"), 1},
        {"longitude missing", "1 0 52.5\r\n", QStringLiteral("Typen unverträglich, Abbruch!"), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Window w({"1", "2", "3"});
        std::vector<bool> cursorAtMessage;
        w.services.onMsgBox = [&w, &cursorAtMessage](const ScriptedServices::MessageCall&) {
            cursorAtMessage.push_back(w.services.waitCursor);
            return std::optional<int>();
        };
        w.Run(NTv2ZielImportReihenfolge, c.file);

        ASSERT_EQ(w.services.messages.size(), 2u);
        EXPECT_EQ(w.services.messages[1].prompt, c.message);
        EXPECT_EQ(w.services.messages[1].buttons, vbCritical);
        EXPECT_EQ(w.services.messages[1].title, kFailureTitle);
        EXPECT_EQ(cursorAtMessage, (std::vector<bool>{false, false}));
        if (c.updated >= 1) w.ExpectTarget(1, k52_5);
        if (c.updated >= 2) w.ExpectTarget(2, k52_6);
        for (int id = c.updated + 1; id <= 3; ++id)
            w.ExpectUntouched(id);
        EXPECT_EQ(w.VisibleColumns().size(), 40);
        w.ExpectIdle();
    }
}

// A disk with room for the journal of every page of the file, not for one page more: the import fills the
// target fields of every record, and its last commit, which must grow the file, fails. That is the import's
// failure, no record keeps a target, and the column view of a finished import does not follow.
TEST(NTv2ZielImportReihenfolge, AFullDiskAtTheLastCommitIsTheImportsFailure) {
    constexpr int kPoints = 500;
    QStringList punkte;
    QByteArray file;
    for (int i = 1; i <= kPoints; ++i) {
        punkte << QString::number(i);
        file += QByteArray::number(i) + " 0 52.5 13.4\r\n";
    }
    Window w(punkte);
    w.services.QueueOpenAnswer(ScriptedServices::DialogAnswer::Choose(w.files.Write("ziel.bl", file)));
    {
        const testing::FileSizeLimit disk(
            static_cast<rlim_t>(QFileInfo(w.state.PunktDatenbankPfad).size() + 4096));
        NTv2ZielImportReihenfolge(w.controls, w.state);
    }
    ASSERT_EQ(w.services.messages.size(), 2u);
    const QString& prompt = w.services.messages[1].prompt;
    EXPECT_TRUE(prompt == QStringLiteral("Datenbankfehler: disk I/O error, Abbruch!") ||
                prompt == QStringLiteral("Nicht genügend Speicherplatz auf dem Datenträger., Abbruch!"))
        << prompt.toStdString();
    EXPECT_EQ(w.services.messages[1].buttons, vbCritical);
    EXPECT_EQ(w.services.messages[1].title, kFailureTitle);
    w.ExpectUntouched(1);
    w.ExpectUntouched(kPoints);
    EXPECT_EQ(w.VisibleColumns().size(), 40);
    w.ExpectIdle();
}

// --- both -----------------------------------------------------------------------------------------------

TEST(NTv2ZielImport, GuardAndCancelledDialog) {
    using Import = void (*)(MainWindowControls&, SharedState&);
    for (const Import import : {Import{NTv2ZielImportReihenfolge}, Import{NTv2ZielImportPunktnummer}}) {
        {
            SCOPED_TRACE("no points");
            Window w(QStringList{});
            import(w.controls, w.state);
            EXPECT_EQ(w.services.MessageTexts(),
                      QStringList{QStringLiteral("Keine Startsystemkoordinaten gefunden! Bitte laden Sie "
                                                 "zuerst ein Startsystem! Abbruch!")});
            EXPECT_EQ(w.services.messages[0].buttons, vbCritical);
            EXPECT_EQ(w.services.messages[0].title, kTitle);
            EXPECT_TRUE(w.services.dialogs.empty());
        }
        {
            SCOPED_TRACE("dialog cancelled");
            Window w({"1"});
            import(w.controls, w.state);
            ASSERT_EQ(w.services.messages.size(), 2u);
            EXPECT_EQ(w.services.messages[1].prompt, QStringLiteral("Abbrechen wurde gewählt, Abbruch!"));
            EXPECT_EQ(w.services.messages[1].buttons, vbCritical);
            EXPECT_EQ(w.services.messages[1].title, kFailureTitle);
            w.ExpectUntouched(1);
            w.ExpectIdle();
        }
    }
}

// --- by point number ------------------------------------------------------------------------------------

// Points found by their stored form, the first of two equal numbers only; a missing point and a latitude
// 0 counted; TAB separators; the last line read also without a line end, under every line end.
TEST(NTv2ZielImportPunktnummer, OverwritesTheFoundPoints) {
    for (const char* end : {"\r\n", "\n", "\r"}) {
        SCOPED_TRACE(QByteArray(end).toPercentEncoding().toStdString());
        Window w({"1", "2", "1234567890123456", "7", "7"});
        const QByteArray e(end);
        w.Run(NTv2ZielImportPunktnummer, "7\tK7\t52.5\t13.4" + e + "1234567890123456 C3 52.6 13.5" + e +
                                             "99 0 50 10" + e + "2 0 0 13" + e + "  1  A1  50.1  10.2");

        w.ExpectTarget(1, k50_1);
        w.ExpectTarget(3, k52_6);
        w.ExpectTarget(4, k52_5);
        EXPECT_EQ(w.Text(1, "C"), QStringLiteral("A1"));
        EXPECT_EQ(w.Text(3, "C"), QStringLiteral("C3"));
        EXPECT_EQ(w.Text(4, "C"), QStringLiteral("K7"));
        for (const int id : {1, 3, 4}) {
            EXPECT_EQ(w.Text(id, "sXeZiel"), QString());
            EXPECT_EQ(w.Text(id, "sYeZiel"), QString());
        }
        w.ExpectUntouched(2);
        w.ExpectUntouched(5);
        EXPECT_EQ(w.state.ZeilenAnzahl, 5);

        ASSERT_EQ(w.services.messages.size(), 2u);
        EXPECT_EQ(w.services.messages[0].prompt, kNoticePointNumber);
        EXPECT_EQ(w.services.messages[0].buttons, vbInformation);
        EXPECT_EQ(w.services.messages[0].title, kTitle);
        EXPECT_EQ(w.services.messages[1].prompt,
                  QStringLiteral("2 Punkte wurden nicht gefunden oder hatten NULL-Koordinaten!   "));
        EXPECT_EQ(w.services.messages[1].buttons, vbInformation);
        EXPECT_EQ(w.services.messages[1].title, QStringLiteral("NTv2 Zieldaten-Import"));
        EXPECT_EQ(w.VisibleColumns(), kShownColumns);
        w.ExpectIdle();
    }
}

TEST(NTv2ZielImportPunktnummer, EveryPointFoundLeavesNoCountMessage) {
    Window w({"1", "2"});
    w.Run(NTv2ZielImportPunktnummer, "1 0 52.5 13.4\r\n2 0 52.6 13.5\r\n");
    w.ExpectTarget(1, k52_5);
    w.ExpectTarget(2, k52_6);
    EXPECT_EQ(w.services.MessageTexts(), QStringList{kNoticePointNumber});
}

// Delete mode: every point found ends with its ten target fields empty; one with a latitude takes the line's
// code, one with latitude 0 is counted; the other fields stay.
TEST(NTv2ZielImportPunktnummer, DeleteModeEmptiesTheFoundPoints) {
    Window w({"1", "2", "3"});
    w.state.NTv2ZielLoeschen = true;
    w.Run(NTv2ZielImportPunktnummer, "1 K1 52.5 13.4\r\n2 K2 0 13.5\r\n4 K4 50.1 10.2\r\n");

    for (const int id : {1, 2}) {
        SCOPED_TRACE(id);
        for (const QString& field : kTargetFields)
            EXPECT_EQ(w.Text(id, field), QString()) << field.toStdString();
        EXPECT_EQ(w.Text(id, "sZeZiel"), QStringLiteral("101.5"));
        EXPECT_EQ(w.Text(id, "BgDezSek"), QStringLiteral("180000"));
    }
    EXPECT_EQ(w.Text(1, "C"), QStringLiteral("K1"));
    EXPECT_EQ(w.Text(2, "C"), QStringLiteral("9"));
    w.ExpectUntouched(3);
    EXPECT_EQ(w.services.messages.back().prompt,
              QStringLiteral("2 Punkte wurden nicht gefunden oder hatten NULL-Koordinaten!   "));
    w.ExpectIdle();
}

// A latitude that is no number counts as 0; a longitude that is no number takes the failure path, and no
// count follows.
TEST(NTv2ZielImportPunktnummer, NumbersThatAreNoNumbers) {
    Window w({"1", "2", "3"});
    w.Run(NTv2ZielImportPunktnummer, "1 0 x 13.4\r\n2 0 52.6 13.5\r\n3 0 50.1 y\r\n");

    w.ExpectUntouched(1);
    w.ExpectTarget(2, k52_6);
    w.ExpectUntouched(3);
    ASSERT_EQ(w.services.messages.size(), 2u);
    EXPECT_EQ(w.services.messages[1].prompt, QStringLiteral("Typen unverträglich (y), Abbruch!"));
    EXPECT_EQ(w.services.messages[1].title, kFailureTitle);
    EXPECT_EQ(w.VisibleColumns().size(), 40);
    w.ExpectIdle();
}

}  // namespace
}  // namespace vermalto
