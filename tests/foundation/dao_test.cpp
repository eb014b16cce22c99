/*
 * Tests the DAO_ helpers over the db layer: creating databases, tables, fields and indexes,
 * reading values through an index, compacting a file in place, counting tables with all-digit
 * names and closing open handles. On failure, some helpers return false and record a message box
 * in ScriptedServices, whose text carries the engine's error number and whose title names the
 * routine. Others fail silently or throw an Error with the engine's number. DAO_CreateDB can close
 * handles it was not given, as one test shows, and TearDown closes everything after each test.
 */
#include "foundation/dao.h"

#include "base/errors.h"
#include "base/services.h"
#include "platform/db/filelocks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace vermalto {
namespace {

class DaoTest : public ::testing::Test {
  protected:
    // With true, even the handles that DAO_CloseAll(false) leaves open are closed.
    void TearDown() override { DAO_CloseAll(true); }

    QString PathOf(const QString& name) const { return dir_.filePath(name); }

    // The matching database of the special import modes: table "Daten" with text fields id and Zeile.
    db::Database MakeMatchingDatabase(const QString& name) {
        db::Database database;
        // true keeps the databases that are already open, as
        // CreateDbClosesEverythingUnlessKeptOpen shows.
        DAO_CreateDB(database, PathOf(name), true);
        EXPECT_TRUE(DAO_CreatedNewTable(database, QStringLiteral("Daten"), QStringLiteral("id"), dbText));
        EXPECT_TRUE(DAO_AddField(database, QStringLiteral("Daten"), QStringLiteral("Zeile"), dbText, 0));
        EXPECT_TRUE(DAO_AddField(database, QStringLiteral("Daten"), QStringLiteral("C"), dbText, 0));
        // An empty index name names the index after its field; the Zeile index gets its name
        // explicitly.
        EXPECT_TRUE(
            DAO_CreateIndex(database, QStringLiteral("Daten"), QStringLiteral("id"), false, false, {}));
        EXPECT_TRUE(DAO_CreateIndex(database, QStringLiteral("Daten"), QStringLiteral("Zeile"), false, false,
                                    QStringLiteral("Zeile")));
        return database;
    }

    static void AddLine(db::Recordset& table, const QString& id, const QString& zeile,
                        const db::Value& c = {}) {
        table.AddNew();
        table.SetField(u"id", id);
        table.SetField(u"Zeile", zeile);
        // A null value leaves C unset, so that record's C stays null for the seek tests.
        if (!c.isNull()) table.SetField(u"C", c);
        table.Update();
    }

    QTemporaryDir dir_;
    ScriptedServices services_;
    ServicesScope scope_{services_};
};

TEST_F(DaoTest, CreatedNewTableForAnExistingTableChangesNothing) {
    db::Database database = MakeMatchingDatabase(QStringLiteral("h.mdb"));
    services_.ClearRecord();
    // The table already exists: the call returns false with no message, field x is not added, and
    // Daten keeps its three fields.
    EXPECT_FALSE(DAO_CreatedNewTable(database, QStringLiteral("Daten"), QStringLiteral("x"), dbLong));
    EXPECT_TRUE(services_.messages.empty());
    EXPECT_EQ(database.Fields(QStringLiteral("Daten")).size(), 3u);
    // Table names are compared without regard to case.
    EXPECT_TRUE(DAO_TableExists(database, QStringLiteral("daten")));
    EXPECT_FALSE(DAO_TableExists(db::Database(), QStringLiteral("Daten")));  // an empty handle: false
}

TEST_F(DaoTest, CreationFailuresAreReportedWithTheirRoutineNames) {
    db::Database database;
    DAO_CreateDB(database, PathOf(QStringLiteral("t.mdb")), true);
    services_.ClearRecord();
    // 99 is no field type the engine knows. The failure is shown with error 3259, the
    // module-qualified routine name as the title, and the table and field in the text, and no
    // table is left behind.
    EXPECT_FALSE(DAO_CreatedNewTable(database, QStringLiteral("T"), QStringLiteral("F"), 99));
    ASSERT_EQ(services_.messages.size(), 1u);
    const auto& table = services_.messages[0];
    EXPECT_TRUE(table.prompt.startsWith(QStringLiteral("Fehler 3259: "))) << table.prompt.toStdString();
    EXPECT_TRUE(table.prompt.endsWith(QStringLiteral(", Tabellenname: T, Feldname: F")));
    EXPECT_EQ(table.title, QStringLiteral("modKap02.DAO_CreatedNewTable"));
    EXPECT_EQ(table.Icon(), vbCritical);
    EXPECT_FALSE(DAO_TableExists(database, QStringLiteral("T")));

    EXPECT_TRUE(DAO_CreatedNewTable(database, QStringLiteral("T"), QStringLiteral("F"), dbText));
    EXPECT_TRUE(DAO_CreateIndex(database, QStringLiteral("T"), QStringLiteral("F"), false, false, {}));
    EXPECT_EQ(database.IndexNames(QStringLiteral("T")),
              QStringList{QStringLiteral("F")});  // named after field
    services_.ClearRecord();
    // A second index with the same name fails with 3284, and this message also starts with the
    // routine's name.
    EXPECT_FALSE(DAO_CreateIndex(database, QStringLiteral("T"), QStringLiteral("F"), false, false, {}));
    ASSERT_EQ(services_.messages.size(), 1u);
    EXPECT_TRUE(services_.messages[0].prompt.startsWith(QStringLiteral("DAO_CreateIndex: Fehler 3284: ")));
    EXPECT_EQ(services_.messages[0].title, QStringLiteral("modKap03.DAO_CreateIndex"));
    EXPECT_EQ(services_.messages[0].Icon(), vbCritical);
}

TEST_F(DaoTest, AddFieldFailsSilentlyAndTurnsTheEventLoopOnce) {
    db::Database database;
    DAO_CreateDB(database, PathOf(QStringLiteral("t.mdb")), true);
    DAO_CreatedNewTable(database, QStringLiteral("T"), QStringLiteral("F"), dbText);
    services_.ClearRecord();
    EXPECT_TRUE(DAO_AddField(database, QStringLiteral("T"), QStringLiteral("G"), dbSingle, 0));
    // A duplicate field and a missing table both return false without a message, and each of the
    // three calls turns the event loop once.
    EXPECT_FALSE(DAO_AddField(database, QStringLiteral("T"), QStringLiteral("G"), dbText, 0));
    EXPECT_FALSE(DAO_AddField(database, QStringLiteral("Fehlt"), QStringLiteral("H"), dbText, 0));
    EXPECT_TRUE(services_.messages.empty());
    EXPECT_EQ(services_.doEventsCount, 3);
}

TEST_F(DaoTest, CreateDbClosesEverythingUnlessKeptOpen) {
    db::Database point = MakeMatchingDatabase(QStringLiteral("p.mdb"));
    db::Recordset cursor = point.OpenTable(QStringLiteral("Daten"));
    db::Database cache;
    DAO_CreateDB(cache, PathOf(QStringLiteral("cache.mdb")), true);
    EXPECT_TRUE(point.IsOpen());
    EXPECT_TRUE(cursor.IsOpen());

    // false leaves the open databases alone.
    DAO_CloseAll(false);
    EXPECT_TRUE(point.IsOpen());

    db::Database matching;
    // A creation with false closes every open database and recordset, including the cache that was
    // created with true.
    DAO_CreateDB(matching, PathOf(QStringLiteral("h.mdb")), false);
    EXPECT_FALSE(point.IsOpen());
    EXPECT_FALSE(cursor.IsOpen());
    EXPECT_FALSE(cache.IsOpen());
    EXPECT_TRUE(matching.IsOpen());
}

TEST_F(DaoTest, CreateDbReplacesAnOldFileButNotOneInUse) {
    const QString path = PathOf(QStringLiteral("tmp_dao_vermalto_h_1.mdb"));
    MakeMatchingDatabase(QStringLiteral("tmp_dao_vermalto_h_1.mdb"));
    db::Database database;
    DAO_CreateDB(database, path, false);  // closes the old one, then replaces its file
    // The new file has no tables, so the old content is gone.
    EXPECT_TRUE(database.TableNames().isEmpty());

    // Another program's file of that name stays, and the creation fails.
    database.Close();
    db::DeleteDatabaseFile(path);
    QFile foreign(path);
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    const int fd = ::open(path.toUtf8().constData(), O_RDONLY);
    // An exclusive flock on the file stands for another program holding it.
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    try {
        // The creation must throw error 3045 and leave the foreign file in place.
        DAO_CreateDB(database, path, false);
        ADD_FAILURE() << "created over a file in use";
    } catch (const Error& error) {
        EXPECT_EQ(error.number(), 3045);
    }
    EXPECT_TRUE(QFileInfo::exists(path));
    ::close(fd);
}

TEST_F(DaoTest, SeekValueCases) {
    db::Database database = MakeMatchingDatabase(QStringLiteral("h.mdb"));
    db::Recordset table = database.OpenTable(QStringLiteral("Daten"));
    AddLine(table, QStringLiteral("17"), QStringLiteral("17\tA\t1.50\t2.0\t3.0"), QStringLiteral("  code  "));
    AddLine(table, QStringLiteral("17"), QStringLiteral("zweite Zeile"));
    AddLine(table, QStringLiteral("18"), QStringLiteral(" mit Blanks "));

    struct Case {
        const char* fields;
        const char* key;
        const char* expected;
    };
    // The arguments are the index field id, the fields to read separated by "#", and the key.
    // Blank and empty keys give an empty text, and an unknown key gives "-1". With several fields,
    // each value is trimmed and the items are joined with "#".
    const Case cases[] = {
        {"Zeile", "   ", ""},
        {"Zeile", "", ""},
        {"Zeile", "99", "-1"},
        {"Zeile", "17", "17\tA\t1.50\t2.0\t3.0"},  // the first match of two
        {"Zeile", "18", " mit Blanks "},           // a single field is not trimmed
        {"Zeile # C", "17", "17\tA\t1.50\t2.0\t3.0#code"},
        {"C#Zeile", "18", "#mit Blanks"},        // a field without a value gives an empty item
        {"C", "18", ""},                         // a single field without a value: nothing
        {"Zeile#Fehlt#C", "18", "#mit Blanks"},  // a failure gives what was built so far
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            DAO_SeekValue(table, QStringLiteral("id"), QString::fromUtf8(c.fields), QString::fromUtf8(c.key)),
            QString::fromUtf8(c.expected))
            << c.fields << " / " << c.key;
}

TEST_F(DaoTest, CompactDbReplacesTheFileWithItsCompactedCopy) {
    const QString path = PathOf(QStringLiteral("tmp_dao_vermalto_1.mdb"));
    {
        db::Database database = MakeMatchingDatabase(QStringLiteral("tmp_dao_vermalto_1.mdb"));
        db::Recordset table = database.OpenTable(QStringLiteral("Daten"));
        // 2000 rows of 100 characters, all deleted afterwards, leave free space that compaction
        // can reclaim.
        for (int i = 0; i < 2000; ++i)
            AddLine(table, QString::number(i), QString(100, u'x'));
        database.Execute(QStringLiteral("DELETE FROM Daten"));
    }
    const qint64 before = QFileInfo(path).size();
    QFile stale(PathOf(QStringLiteral("tmp_dao_vermalto_1.$$$")));  // left by an interrupted compaction
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();

    services_.ClearRecord();
    // Compaction removes the stale work file, replaces the database with its smaller copy, keeps
    // both indexes and holds the file again afterwards.
    EXPECT_TRUE(DAO_CompactDB(path));
    EXPECT_TRUE(services_.messages.empty());
    EXPECT_TRUE(services_.waitCursor);  // left for the caller
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files),
              QStringList{QStringLiteral("tmp_dao_vermalto_1.mdb")});
    EXPECT_LT(QFileInfo(path).size(), before);
    EXPECT_TRUE(db::IsFileHeld(path));
    db::Database reopened = db::Database::Open(path);
    EXPECT_EQ(reopened.IndexNames(QStringLiteral("Daten")),
              (QStringList{QStringLiteral("id"), QStringLiteral("Zeile")}));
}

TEST_F(DaoTest, CompactDbFailuresLeaveTheFileAlone) {
    const QString missing = PathOf(QStringLiteral("fehlt.mdb"));
    // A missing file is reported by its path, and nothing is touched.
    EXPECT_FALSE(DAO_CompactDB(missing));
    ASSERT_EQ(services_.messages.size(), 1u);
    EXPECT_EQ(services_.messages[0].prompt,
              QStringLiteral("Datenbank ") + missing + QStringLiteral(" nicht gefunden!"));
    EXPECT_EQ(services_.messages[0].title, QStringLiteral("Fehler"));
    EXPECT_EQ(services_.messages[0].Icon(), vbCritical);

    // Still open in this program: no waiting, a failure; the cursor is restored.
    services_.ClearRecord();
    const QString path = PathOf(QStringLiteral("offen.mdb"));
    db::Database open = MakeMatchingDatabase(QStringLiteral("offen.mdb"));
    EXPECT_FALSE(DAO_CompactDB(path));
    ASSERT_EQ(services_.messages.size(), 1u);
    // The engine's 3045 ends the message, and no work file is left beside the database.
    EXPECT_TRUE(services_.messages[0].prompt.endsWith(QStringLiteral(" (3045)")));
    EXPECT_EQ(services_.messages[0].title, QStringLiteral("Fehler"));
    EXPECT_FALSE(services_.waitCursor);
    EXPECT_TRUE(open.IsOpen());
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{QStringLiteral("offen.mdb")});
}

TEST_F(DaoTest, CompactDbWorkFileLiesBesideTheDatabase) {
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("ordner.mit.punkt")));
    // The only dots in the path lie in the folder's name, and the database has no extension. The
    // work file must still be made beside it and then removed, leaving nothing in the parent
    // folder.
    const QString path = PathOf(QStringLiteral("ordner.mit.punkt/punkte"));
    MakeMatchingDatabase(QStringLiteral("ordner.mit.punkt/punkte"));
    // Closed first so that the compaction is not refused the way a database still open in this
    // program is.
    DAO_CloseAll(true);
    EXPECT_TRUE(DAO_CompactDB(path));
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList());
    EXPECT_EQ(QDir(PathOf(QStringLiteral("ordner.mit.punkt"))).entryList(QDir::Files),
              QStringList{QStringLiteral("punkte")});
}

TEST_F(DaoTest, CountDigitTables) {
    db::Database database;
    DAO_CreateDB(database, PathOf(QStringLiteral("cache.mdb")), true);
    for (int i = 1; i <= 12; ++i)
        DAO_CreatedNewTable(database, QString::number(i), QStringLiteral("Kopfdaten"), dbText);
    // Names with letters, a leading blank, or digits followed by letters are not counted; only the
    // twelve all-digit names are.
    for (const char* name : {"1a", "Daten", " 1", "01x"})
        DAO_CreatedNewTable(database, QString::fromLatin1(name), QStringLiteral("Kopfdaten"), dbText);
    EXPECT_EQ(DAO_CountDigitTables(database), 12);
}

}  // namespace
}  // namespace vermalto
