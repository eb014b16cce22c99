// The two special import modes over a point table filled as the import leaves it: the height overwrite and
// the append, their matching database, their messages and their failure path.

#include "pointfiles/importmodes.h"

#include "base/services.h"
#include "foundation/maincontrols.h"
#include "foundation/sharedstate.h"
#include "platform/db/database.h"
#include "platform/db/filelocks.h"

#include "tests/runs/pointtable_fixture.h"
#include "tests/support/currentfolder.h"
#include "tests/support/filesizelimit.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace vermalto {
namespace {

using testing::PointTableFixture;

class ImportModes : public ::testing::Test {
  protected:
    ImportModes() {
        services.SetNow(QDateTime(QDate(2024, 12, 14), QTime(22, 56, 3)));
        state.ImportDateiGewaehlt = true;
        // The user's file says something else: the modes read the working copy.
        state.ImportDatei = points.Folder() + QStringLiteral("/user.in");
        Write(state.ImportDatei, "999 X 1 2 3\r\n");
        c.CommonDialog1.filterIndex = 2;
    }

    // The working copy the modes read.
    void WorkingCopy(const QByteArray& bytes) {
        state.ImportArbeitsDatei = points.Folder() + QStringLiteral("/working copy");
        Write(state.ImportArbeitsDatei, bytes);
    }
    static void Write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // The stored point with this id, as the import stored it: heights and derived fields filled.
    void Add(const QString& punkt, const QString& height = QStringLiteral("75.0000")) {
        points.Add(punkt, {{u"C", QStringLiteral("K")},
                           {u"sYe", QStringLiteral("32500000.0000")},
                           {u"sXe", QStringLiteral("5700000.0000")},
                           {u"sZe", height},
                           {u"sHg", QStringLiteral("122.1000")},
                           {u"sZori", QStringLiteral("0")},
                           {u"Geoidundulation", QStringLiteral("47.1 9.1 51.2")}});
    }
    QString Text(int id, QStringView field) { return points.Text(id, field); }
    int RecordCount() {
        db::Recordset all = state.PunktDatenbank.OpenRecordset(QStringLiteral("SELECT * FROM Daten"));
        const int count = all.RecordCount();
        all.Close();
        return count;
    }
    QStringList MessageTexts() const { return services.MessageTexts(); }

    ScriptedServices services;
    ServicesScope scope{services};
    MainWindowControls c;
    SharedState state;
    PointTableFixture points{state};
};

TEST_F(ImportModes, OverwriteReplacesOnlyTheHeight) {
    Add(QStringLiteral("100"));
    Add(QStringLiteral("101"));
    points.Bind(c.GridKooDb);
    WorkingCopy("101   K  4500000.0 5700000.0   45.3\r\n");

    HoehenUeberschreiben(c, state);

    EXPECT_EQ(Text(2, u"sZe"), QStringLiteral("45.3000"));
    EXPECT_EQ(Text(1, u"sZe"), QStringLiteral("75.0000"));
    for (const QStringView field : {u"C", u"sYe", u"sXe", u"sHg", u"sZori", u"Geoidundulation"})
        EXPECT_EQ(Text(2, field), Text(1, field)) << field.toString().toStdString();
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0].prompt, QStringLiteral("Es wurden 1 Höhen überschrieben!   "));
    EXPECT_EQ(services.messages[0].Icon(), vbInformation);
    EXPECT_EQ(services.messages[0].title, QStringLiteral("Vermalto"));
    EXPECT_EQ(state.ZeilenAnzahl, 2);
    // The grid shows the table again, drawn, on row 1; the busy display is undone.
    EXPECT_TRUE(c.GridKooDb.IsBound());
    EXPECT_EQ(c.GridKooDb.RowCount(), 2);
    EXPECT_EQ(c.GridKooDb.CurrentRow(), 1);
    EXPECT_FALSE(c.GridKooDb.RedrawSuspended());
    EXPECT_FALSE(services.waitCursor);
    EXPECT_FALSE(state.PunktRecordset.IsOpen());

    // The matching database: the cleaned line under its point number.
    EXPECT_EQ(state.AbgleichDatenbankPfad,
              state.TempVerzeichnis + QStringLiteral("tmp_dao_vermalto_h_14122024225603.mdb"));
    db::Database matching = db::Database::Open(state.AbgleichDatenbankPfad);
    EXPECT_EQ(matching.IndexNames(QStringLiteral("Daten")),
              (QStringList{QStringLiteral("id"), QStringLiteral("Zeile")}));
    db::Recordset lines = matching.OpenRecordset(QStringLiteral("SELECT * FROM Daten"));
    ASSERT_EQ(lines.RecordCount(), 1);
    EXPECT_EQ(lines.Field(u"id").toText(), QStringLiteral("101"));
    EXPECT_EQ(lines.Field(u"Zeile").toText(), QStringLiteral("101\tK\t4500000.0\t5700000.0\t45.3"));
    matching.Close();
}

TEST_F(ImportModes, OverwriteHeightTextsAndMatching) {
    struct Case {
        const char* punkt;
        const char* expected;  // sZe afterwards
    };
    const Case cases[] = {
        {"1", "12.0000"},       // a whole number gets four decimals
        {"2", "abc"},           // a text that is no number stays as it is
        {"3", ""},              // an empty height field empties the height
        {"4", "7.1235"},        // halves away from zero
        {"5", "1.0000"},        // the first of two lines of the number
        {"6", "75.0000"},       // no line of that number: unchanged
        {"", "75.0000"},        // a point without number matches no line, not even an empty one
        {"x'y;\"z", "8.5000"},  // quotes and semicolons are no part of any statement
        {"ABC", "9.0000"},      // the text index ignores the case of letters
    };
    for (const Case& test : cases)
        Add(QString::fromUtf8(test.punkt));
    points.Bind(c.GridKooDb);
    WorkingCopy(
        "1 K 0 0 12\r\n"
        "2 K 0 0 abc\r\n"
        "3 K 0 0\r\n"
        "4\tK\t0\t0\t7.12345\r\n"
        "5 K 0 0 1\r\n"
        "5 K 0 0 2\r\n"
        "\r\n"
        "x'y;\"z K 0 0 8.5\r\n"
        "abc K 0 0 9\r\n");

    HoehenUeberschreiben(c, state);

    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(Text(static_cast<int>(i) + 1, u"sZe"), QString::fromUtf8(cases[i].expected))
            << cases[i].punkt;
    EXPECT_EQ(MessageTexts(), QStringList{QStringLiteral("Es wurden 7 Höhen überschrieben!   ")});
    EXPECT_EQ(RecordCount(), static_cast<int>(std::size(cases)));
}

TEST_F(ImportModes, AppendAddsTheLinesWithoutAStoredPoint) {
    Add(QStringLiteral("101"));
    Add(QStringLiteral("102"));
    points.Bind(c.GridKooDb);
    WorkingCopy(
        "101 K 1 2 3\r\n"
        "103  B  4500001.50  5700001.0  50\r\n"
        "103 C 4500002 5700002 51\r\n"
        "12345678901234567 D 1 2 3\r\n"
        "\r\n"
        "102 K 1 2 3\r\n");

    DatenAnfuegen(c, state);

    EXPECT_EQ(MessageTexts(), QStringList{QStringLiteral("Es wurden 4 Datensätze angefügt!   ")});
    EXPECT_EQ(state.ZeilenAnzahl, 4);
    ASSERT_EQ(RecordCount(), 6);
    // The lines left are appended in the order of the matching index (by point number), with new ids.
    db::Recordset added =
        state.PunktDatenbank.OpenRecordset(QStringLiteral("SELECT * FROM Daten WHERE id > 2 ORDER BY id"));
    const QStringList expected[] = {
        {QString(20, u' '), QString(), QString(), QString(), QString()},
        {QStringLiteral("                 103"), QStringLiteral("B"), QStringLiteral("4500001.50"),
         QStringLiteral("5700001.0"), QStringLiteral("50")},
        {QStringLiteral("                 103"), QStringLiteral("C"), QStringLiteral("4500002"),
         QStringLiteral("5700002"), QStringLiteral("51")},
        {QStringLiteral("12345678901234567"), QStringLiteral("D"), QStringLiteral("1"), QStringLiteral("2"),
         QStringLiteral("3")},
    };
    for (int k = 0; k < 4; ++k, added.MoveNext()) {
        ASSERT_FALSE(added.Eof()) << k;
        EXPECT_EQ(added.Field(u"id").toLong(), 3 + k);
        QStringList stored;
        for (const QStringView field : {u"Punkt", u"C", u"sYe", u"sXe", u"sZe"})
            stored << added.Field(field).toText();
        EXPECT_EQ(stored, expected[k]) << k;
        // Nothing else is written: the derived start-side fields stay without value.
        for (const QStringView field : {u"sBg", u"sLg", u"BgDez", u"sXz", u"Zone", u"sHg", u"Zeile"})
            EXPECT_TRUE(added.Field(field).isNull()) << k << " " << field.toString().toStdString();
    }
    added.Close();
    // The grid shows the table sorted by point number.
    EXPECT_EQ(c.GridKooDb.RowCount(), 6);
    EXPECT_EQ(c.GridKooDb.CellText(1, QStringLiteral("Punkt")), QString(20, u' '));
    EXPECT_EQ(c.GridKooDb.CellText(6, QStringLiteral("Punkt")), QStringLiteral("12345678901234567"));
    EXPECT_EQ(c.GridKooDb.CurrentRow(), 1);
    EXPECT_FALSE(c.GridKooDb.RedrawSuspended());
}

TEST_F(ImportModes, AppendRemovesOneLinePerStoredPoint) {
    Add(QStringLiteral("7"));
    Add(QStringLiteral("7"));
    Add(QString());  // a point without number takes the empty line away
    points.Bind(c.GridKooDb);
    WorkingCopy("7 a 1 1 1\r\n7 b 2 2 2\r\n7 c 3 3 3\r\n\r\n");

    DatenAnfuegen(c, state);

    EXPECT_EQ(MessageTexts(), QStringList{QStringLiteral("Es wurden 1 Datensätze angefügt!   ")});
    EXPECT_EQ(RecordCount(), 4);
    EXPECT_EQ(Text(4, u"C"), QStringLiteral("c"));

    // Every line matched: nothing appended.
    services.ClearRecord();
    WorkingCopy("7 a 1 1 1\r\n");
    DatenAnfuegen(c, state);
    EXPECT_EQ(MessageTexts(), QStringList{QStringLiteral("Es wurden 0 Datensätze angefügt!   ")});
    EXPECT_EQ(state.ZeilenAnzahl, 0);
    EXPECT_EQ(RecordCount(), 4);
}

TEST_F(ImportModes, LinesOfOtherFormatsAreNotCleaned) {
    Add(QStringLiteral("101"));
    points.Bind(c.GridKooDb);
    c.CommonDialog1.filterIndex = 5;
    WorkingCopy("101;K;1;2;3\r\n");

    HoehenUeberschreiben(c, state);
    EXPECT_EQ(MessageTexts(), QStringList{QStringLiteral("Es wurden 0 Höhen überschrieben!   ")});

    services.ClearRecord();
    DatenAnfuegen(c, state);
    EXPECT_EQ(MessageTexts(), QStringList{QStringLiteral("Es wurden 1 Datensätze angefügt!   ")});
    EXPECT_EQ(Text(2, u"Punkt"), QStringLiteral("         101;K;1;2;3"));
    EXPECT_EQ(Text(2, u"C"), QString());
}

TEST_F(ImportModes, AnEmptyFileChangesNothing) {
    Add(QStringLiteral("1"));
    points.Bind(c.GridKooDb);
    WorkingCopy("");
    HoehenUeberschreiben(c, state);
    EXPECT_EQ(MessageTexts(), QStringList{QStringLiteral("Es wurden 0 Höhen überschrieben!   ")});
    services.ClearRecord();
    DatenAnfuegen(c, state);
    EXPECT_EQ(MessageTexts(), QStringList{QStringLiteral("Es wurden 0 Datensätze angefügt!   ")});
    EXPECT_EQ(Text(1, u"sZe"), QStringLiteral("75.0000"));
}

TEST_F(ImportModes, AnEmptyPointTableEndsOnTheFailurePath) {
    points.Bind(c.GridKooDb);
    WorkingCopy("1 K 0 0 1\r\n2 K 0 0 2\r\n");
    for (auto* mode : {&HoehenUeberschreiben, &DatenAnfuegen}) {
        services.ClearRecord();
        c.GridKooDb.SuspendRedraw(true);
        mode(c, state);
        ASSERT_EQ(services.messages.size(), 1u);
        EXPECT_EQ(
            services.messages[0].prompt,
            QStringLiteral(
                "Fehler: Kein aktueller Datensatz. Bitte prüfen Sie Ihre Daten!\n2\tK\t0\t0\t2\nAbbruch!"));
        EXPECT_EQ(services.messages[0].Icon(), vbCritical);
        EXPECT_EQ(services.messages[0].title, QStringLiteral("Vermalto"));
        EXPECT_TRUE(c.GridKooDb.IsBound());
        EXPECT_EQ(c.GridKooDb.RowCount(), 0);
        EXPECT_FALSE(c.GridKooDb.RedrawSuspended());
        EXPECT_FALSE(services.waitCursor);
        EXPECT_EQ(state.progress.LoadedFormStatus(), nullptr);  // the busy state is ended
        EXPECT_FALSE(state.PunktRecordset.IsOpen());
        // The matching database is closed: the engine lets it be deleted.
        EXPECT_NO_THROW(db::DeleteDatabaseFile(state.AbgleichDatenbankPfad));
    }
}

TEST_F(ImportModes, APointWithoutNumberEndsTheOverwriteAndKeepsWhatWasWritten) {
    Add(QStringLiteral("1"));
    state.PunktDatenbank.Execute(QStringLiteral("INSERT INTO Daten (id) VALUES (?)"), {db::Value(99)});
    Add(QStringLiteral("3"));  // id 2
    points.Bind(c.GridKooDb);
    WorkingCopy("1 K 0 0 11\r\n3 K 0 0 33\r\n");

    HoehenUeberschreiben(c, state);

    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_TRUE(services.messages[0].prompt.startsWith(QStringLiteral("Fehler: ")));
    EXPECT_TRUE(services.messages[0].prompt.endsWith(QStringLiteral("\n3\tK\t0\t0\t33\nAbbruch!")));
    EXPECT_EQ(Text(1, u"sZe"), QStringLiteral("11.0000"));
    EXPECT_EQ(Text(2, u"sZe"), QStringLiteral("75.0000"));
    EXPECT_EQ(c.GridKooDb.RowCount(), 3);
}

TEST_F(ImportModes, ASecondSpecialImportReplacesTheFirstMatchingDatabase) {
    Add(QStringLiteral("1"));
    points.Bind(c.GridKooDb);
    WorkingCopy("1 K 0 0 5\r\n");
    HoehenUeberschreiben(c, state);
    const QString first = state.AbgleichDatenbankPfad;
    ASSERT_TRUE(QFile::exists(first));

    // In the same second: the same name, made anew.
    DatenAnfuegen(c, state);
    EXPECT_EQ(state.AbgleichDatenbankPfad, first);
    EXPECT_EQ(MessageTexts().constLast(), QStringLiteral("Es wurden 0 Datensätze angefügt!   "));

    services.SetNow(QDateTime(QDate(2024, 12, 14), QTime(22, 57, 0)));
    HoehenUeberschreiben(c, state);
    EXPECT_NE(state.AbgleichDatenbankPfad, first);
    EXPECT_FALSE(QFile::exists(first));
    EXPECT_TRUE(QFile::exists(state.AbgleichDatenbankPfad));
}

TEST_F(ImportModes, NothingWithoutAChosenFile) {
    Add(QStringLiteral("1"));
    points.Bind(c.GridKooDb);
    WorkingCopy("1 K 0 0 5\r\n");
    state.ImportDateiGewaehlt = false;
    HoehenUeberschreiben(c, state);
    DatenAnfuegen(c, state);
    EXPECT_TRUE(services.messages.empty());
    EXPECT_TRUE(state.AbgleichDatenbankPfad.isEmpty());
    EXPECT_EQ(Text(1, u"sZe"), QStringLiteral("75.0000"));
}

// Without a temporary folder (start-up could not make one) neither mode makes its matching database in the
// current folder; each says why and changes nothing.
TEST_F(ImportModes, WithoutATemporaryFolderNoMatchingDatabaseIsMade) {
    Add(QStringLiteral("1"));
    points.Bind(c.GridKooDb);
    WorkingCopy("1 K 0 0 5\r\n2 K 0 0 6\r\n");
    state.TempVerzeichnis.clear();
    state.TempVerzeichnisFehler =
        QStringLiteral("Der temporäre Ordner /nirgends/vermalto-1 kann nicht angelegt werden: Grund");
    const testing::CurrentFolder current;
    for (auto* mode : {&HoehenUeberschreiben, &DatenAnfuegen}) {
        services.ClearRecord();
        mode(c, state);
        ASSERT_EQ(services.messages.size(), 1u);
        EXPECT_TRUE(services.messages[0].prompt.contains(state.TempVerzeichnisFehler))
            << services.messages[0].prompt.toStdString();
        EXPECT_EQ(services.messages[0].Icon(), vbCritical);
    }
    EXPECT_TRUE(current.IsEmpty());
    EXPECT_EQ(RecordCount(), 1);
    EXPECT_EQ(Text(1, u"sZe"), QStringLiteral("75.0000"));
}

// A disk with room for the journal of every page of the file, not for one page more: the mode writes longer
// heights or new records, and its last commit, which must grow the file, fails. The mode ends on its failure
// path with the engine's reason instead of its count, and the table and its grid stay as they were.
TEST_F(ImportModes, AFullDiskAtTheLastCommitEndsOnTheFailurePath) {
    constexpr int kPoints = 500;
    for (int i = 1; i <= kPoints; ++i)
        Add(QString::number(i), QStringLiteral("1"));
    points.Bind(c.GridKooDb);
    const struct {
        const char* name;
        void (*mode)(MainWindowControls&, SharedState&);
        const char* prefix;  // of the file's point numbers
    } cases[] = {{"overwrite", &HoehenUeberschreiben, ""}, {"append", &DatenAnfuegen, "N"}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        QByteArray lines;
        for (int i = 1; i <= kPoints; ++i)
            lines += k.prefix + QByteArray::number(i) + " K 4500000 5700000 123456.789\r\n";
        WorkingCopy(lines);
        services.ClearRecord();
        {
            const testing::FileSizeLimit disk(
                static_cast<rlim_t>(QFileInfo(state.PunktDatenbankPfad).size() + 4096));
            k.mode(c, state);
        }
        ASSERT_EQ(services.messages.size(), 1u) << MessageTexts().join(u'|').toStdString();
        const QString& prompt = services.messages[0].prompt;
        EXPECT_TRUE(prompt.startsWith(QStringLiteral("Fehler: Datenbankfehler: disk I/O error ")) ||
                    prompt.startsWith(QStringLiteral("Fehler: Nicht genügend Speicherplatz")))
            << prompt.toStdString();
        EXPECT_EQ(services.messages[0].Icon(), vbCritical);
        EXPECT_EQ(RecordCount(), kPoints);
        EXPECT_EQ(Text(kPoints, u"sZe"), QStringLiteral("1"));
        EXPECT_EQ(c.GridKooDb.RowCount(), kPoints);
    }
}

}  // namespace
}  // namespace vermalto
