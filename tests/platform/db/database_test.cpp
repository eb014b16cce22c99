/*
 * Tests the database engine's files, handles, table definitions, statements, batched writes,
 * change stamps and compaction, each test in a fresh temporary folder of the DbTest fixture. Most
 * tests build the table Daten with MakePointTable, write records through Add on a table cursor,
 * and check the result either through the engine or through CountOutside and WriteOutside, which
 * use a separate SQLite connection. Failures are compared as engine error numbers via ErrorNumber.
 * It returns 0 when nothing throws, so expecting a number also asserts that the call failed.
 */
#include "dbtest.h"

#include "platform/db/filelocks.h"
#include "tests/support/filesizelimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vermalto::db {
namespace {

// --- Files ----------------------------------------------------------------------------------------------

TEST_F(DbTest, OpeningNeverCreatesAFile) {
    const QString missing = PathOf(QStringLiteral("Fehlt.mdb"));
    // Open must fail on a missing path rather than create an empty database, and the existence
    // check after it confirms no file appeared.
    EXPECT_EQ(ErrorNumber([&] { Database::Open(missing); }), 3024);
    EXPECT_FALSE(QFileInfo::exists(missing));
    // An existing folder gives the same number as a missing path.
    EXPECT_EQ(ErrorNumber([&] { Database::Open(dir_.path()); }), 3024);  // a folder
}

TEST_F(DbTest, OpeningAFileThatIsNoDatabaseFails) {
    struct Case {
        const char* name;
        QByteArray content;
    };
    // The three files are empty, plain text, and one whose first 16 bytes match SQLite's header
    // string followed by filler.
    const Case cases[] = {
        {"leer.mdb", QByteArray()},
        {"text.mdb", QByteArray("Punkt;Rechts;Hoch\r\n1;2;3\r\n")},
        {"kopf.mdb", QByteArray("SQLite format 3").append('\0').append(QByteArray(200, 'x'))},
    };
    for (const Case& c : cases) {
        QFile file(PathOf(QString::fromLatin1(c.name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.content);
        file.close();
        EXPECT_EQ(ErrorNumber([&] { Database::Open(file.fileName()); }), 3343) << c.name;
        // The unchanged size shows the failed open wrote nothing, not even a header into the empty
        // file.
        EXPECT_EQ(QFileInfo(file.fileName()).size(), c.content.size()) << c.name << " must stay untouched";
    }
}

TEST_F(DbTest, CreatedFileKeepsItsNameAndIsADatabaseAtOnce) {
    const QString path = PathOf(QStringLiteral("Tmp_DAO_Mixed.MDB"));
    Database::Create(path).Close();
    // entryList compares exact names, so this fails if Create changed the case of the name or the
    // extension.
    EXPECT_TRUE(QDir(dir_.path()).entryList(QDir::Files).contains(QStringLiteral("Tmp_DAO_Mixed.MDB")));
    Database reopened = Database::Open(path);  // no table yet, still a database
    EXPECT_TRUE(reopened.TableNames().isEmpty());
    // Create refuses an existing file instead of overwriting it. CompactDatabase gives the same
    // 3204 when its target exists.
    EXPECT_EQ(ErrorNumber([&] { Database::Create(path); }), 3204);
}

// --- Handles --------------------------------------------------------------------------------------------

TEST_F(DbTest, HandlesOnOneFileShareTheConnection) {
    Database first = MakePointTable();
    Database second = Database::Open(PathOf(QStringLiteral("p.mdb")));
    Recordset table = first.OpenTable(QStringLiteral("Daten"));
    Add(table, QStringLiteral("1"), 1);  // still in the pending batch
    // The second handle sees the record that is still pending, which requires both handles to
    // share one connection.
    EXPECT_EQ(second.OpenTable(QStringLiteral("Daten")).RecordCount(), 1);
    // Closing one handle leaves the shared connection open for the other.
    first.Close();
    EXPECT_TRUE(second.IsOpen());
    EXPECT_EQ(second.OpenTable(QStringLiteral("Daten")).RecordCount(), 1);
}

TEST_F(DbTest, ClosedAndEmptyHandlesFailClearly) {
    Database database = MakePointTable();
    Recordset table = database.OpenTable(QStringLiteral("Daten"));
    Add(table, QStringLiteral("1"), 1);
    // The copy refers to the same open database, so closing the original makes the copy fail as
    // well.
    Database copy = database;
    database.Close();
    EXPECT_FALSE(table.IsOpen());
    EXPECT_EQ(ErrorNumber([&] { table.MoveFirst(); }), 3420);
    EXPECT_EQ(ErrorNumber([&] { table.Field(u"Punkt"); }), 3420);
    EXPECT_EQ(ErrorNumber([&] { copy.OpenTable(QStringLiteral("Daten")); }), 3420);
    // Closing an already closed cursor or database does not throw.
    EXPECT_NO_THROW(table.Close());
    EXPECT_NO_THROW(database.Close());

    // Handles that were never opened report 91, which is distinct from the 3420 of closed ones.
    Database none;
    Recordset nothing;
    EXPECT_EQ(ErrorNumber([&] { none.TableNames(); }), 91);
    EXPECT_EQ(ErrorNumber([&] { nothing.MoveNext(); }), 91);
    EXPECT_FALSE(none.IsOpen());
}

TEST_F(DbTest, CloseAllClosesEveryDatabaseAndCursor) {
    Database a = MakePointTable(QStringLiteral("a.mdb"));
    Database b = MakePointTable(QStringLiteral("b.mdb"));
    Recordset cursor = b.OpenRecordset(QStringLiteral("SELECT * FROM Daten"));
    // OpenDatabases counts databases, not handles, so two files give two entries.
    EXPECT_EQ(OpenDatabases().size(), 2u);
    EXPECT_EQ(b.Recordsets().size(), 1u);
    // CloseAll also reaches handles it was not given, such as the cursor held in a local variable.
    CloseAll();
    EXPECT_TRUE(OpenDatabases().empty());
    EXPECT_FALSE(a.IsOpen());
    EXPECT_FALSE(cursor.IsOpen());
    EXPECT_EQ(ErrorNumber([&] { cursor.RecordCount(); }), 3420);
}

TEST_F(DbTest, LastHandleGoingAwayClosesTheDatabase) {
    { MakePointTable(); }
    // The temporary is the only handle, so its destruction at the end of the block closes the
    // database.
    EXPECT_TRUE(OpenDatabases().empty());
    // A cursor keeps its database alive while the handle variable is reassigned.
    Database database = Database::Open(PathOf(QStringLiteral("p.mdb")));
    Recordset table = database.OpenTable(QStringLiteral("Daten"));
    database = Database();
    EXPECT_TRUE(table.IsOpen());
    // The count is zero because MakePointTable adds no records. It still succeeding shows the
    // cursor's connection is intact.
    EXPECT_EQ(table.RecordCount(), 0);
}

// --- Table definitions ----------------------------------------------------------------------------------

TEST_F(DbTest, FieldOrderAndTypesAreKept) {
    Database database = Database::Create(PathOf(QStringLiteral("t.mdb")));
    const std::vector<FieldInfo> fields = {
        {QStringLiteral("Kopfdaten"), FieldType::Text}, {QStringLiteral("Zeile1"), FieldType::Single},
        {QStringLiteral("Zeile2"), FieldType::Double},  {QStringLiteral("Wann"), FieldType::Date},
        {QStringLiteral("id"), FieldType::Long},        {QStringLiteral("Zeile"), FieldType::Memo},
    };
    // The table starts with one field and the rest are appended, so the read-back checks that
    // AddField appends at the end.
    database.CreateTable(QStringLiteral("1"), {fields[0].name, fields[0].type});
    for (size_t i = 1; i < fields.size(); ++i)
        database.AddField(QStringLiteral("1"), {fields[i].name, fields[i].type});
    const auto read = database.Fields(QStringLiteral("1"));
    ASSERT_EQ(read.size(), fields.size());
    for (size_t i = 0; i < fields.size(); ++i) {
        EXPECT_EQ(read[i].name, fields[i].name);
        EXPECT_EQ(read[i].type, fields[i].type) << i;
    }
    Recordset table = database.OpenTable(QStringLiteral("1"));
    EXPECT_EQ(table.FieldName(4), QStringLiteral("id"));
    // FieldIndex ignores case: ZEILE finds Zeile at position 5, not Zeile1 or Zeile2.
    EXPECT_EQ(table.FieldIndex(u"ZEILE"), 5);
}

TEST_F(DbTest, DefinitionFailures) {
    Database database = MakePointTable();
    const QString daten = QStringLiteral("Daten");
    // Table names collide regardless of case, so daten clashes with Daten.
    EXPECT_EQ(ErrorNumber([&] { database.CreateTable(QStringLiteral("daten"), {QStringLiteral("x")}); }),
              3010);
    EXPECT_EQ(ErrorNumber([&] { database.CreateTable(QStringLiteral("a.b"), {QStringLiteral("x")}); }), 3125);
    EXPECT_EQ(ErrorNumber([&] { database.AddField(daten, {QStringLiteral(" ")}); }), 3125);
    // Field names also collide regardless of case.
    EXPECT_EQ(ErrorNumber([&] { database.AddField(daten, {QStringLiteral("PUNKT")}); }), 3191);
    EXPECT_EQ(ErrorNumber([&] { database.AddField(daten, {QStringLiteral("x"), FieldType::Other}); }), 3259);
    EXPECT_EQ(ErrorNumber([&] { database.AddField(QStringLiteral("Fehlt"), {QStringLiteral("x")}); }), 3265);
    EXPECT_EQ(ErrorNumber([&] {
                  // The index name Punkt already exists on Daten.
                  database.CreateIndex(daten, {QStringLiteral("Punkt"), QStringLiteral("Wert")});
              }),
              3284);
    EXPECT_EQ(ErrorNumber([&] {
                  // Both flags set, as on the fixture's primary index id, which the table already
                  // has.
                  database.CreateIndex(daten, {QStringLiteral("zwei"), QStringLiteral("Wert"), true, true});
              }),
              3283);
    EXPECT_EQ(ErrorNumber([&] {
                  database.CreateIndex(daten, {QStringLiteral("x"), QStringLiteral("fehlt")});
              }),
              3265);
    // After all these failures the table still has exactly its two indexes, so no failed call left
    // a partial one.
    EXPECT_EQ(database.IndexNames(daten), (QStringList{QStringLiteral("id"), QStringLiteral("Punkt")}));
}

TEST_F(DbTest, IndexNamesBelongToTheirTable) {
    Database database = Database::Create(PathOf(QStringLiteral("cache.mdb")));
    for (const QString& table : {QStringLiteral("1"), QStringLiteral("2")}) {
        database.CreateTable(table, {QStringLiteral("Kopfdaten"), FieldType::Text});
        database.AddField(table, {QStringLiteral("id"), FieldType::Long});
        // The second table's index is also named id, so index names are per table and each table
        // lists only its own.
        database.CreateIndex(table, {QStringLiteral("id"), QStringLiteral("id"), false, false});
        EXPECT_EQ(database.IndexNames(table), QStringList{QStringLiteral("id")});
    }
    EXPECT_EQ(database.TableNames(), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_TRUE(database.TableExists(QStringLiteral("2")));
    EXPECT_FALSE(database.TableExists(QStringLiteral("3")));
}

// --- Statements -----------------------------------------------------------------------------------------

TEST_F(DbTest, ExecuteBindsValuesAndRunsOneStatementOnly) {
    Database database = MakePointTable();
    Recordset table = database.OpenTable(QStringLiteral("Daten"));
    // Quote, semicolon and comment marks that would change the statement if pasted into SQL text.
    const QString hostile = QStringLiteral("x'); DROP TABLE Daten; --");
    Add(table, hostile, 1);
    Add(table, QStringLiteral("2"), 2);
    // Bound as a parameter, the text is compared as a plain value and deletes exactly one record.
    EXPECT_EQ(database.Execute(QStringLiteral("DELETE FROM Daten WHERE Punkt = ?"), {Value(hostile)}), 1);
    // The two-statement call is refused as a whole. The later DELETE still finds the record with
    // Punkt 2, so not even its first statement ran.
    EXPECT_EQ(ErrorNumber([&] { database.Execute(QStringLiteral("DELETE FROM Daten; DROP TABLE Daten")); }),
              3001);
    EXPECT_TRUE(database.TableExists(QStringLiteral("Daten")));
    EXPECT_EQ(database.Execute(QStringLiteral("DELETE FROM Daten")), 1);
    // The open cursor sees the deletion made through Execute.
    EXPECT_EQ(table.RecordCount(), 0);
}

// --- Batched writes -------------------------------------------------------------------------------------

TEST_F(DbTest, BatchedWritesReachTheFileOnFlushCloseAndFailure) {
    Database database = MakePointTable();
    const QString path = PathOf(QStringLiteral("p.mdb"));
    Recordset table = database.OpenTable(QStringLiteral("Daten"));
    for (int i = 1; i <= 100; ++i)
        Add(table, QString::number(i), i);
    // Flush writes the pending batch into the file, where a read-only outside connection counts
    // all 100 records.
    database.Flush();
    EXPECT_EQ(CountOutside(path, "Daten"), 100);

    for (int i = 101; i <= 150; ++i)
        Add(table, QString::number(i), i);
    // A record that cannot be saved: what was written before it is in the file.
    EXPECT_EQ(ErrorNumber([&] { Add(table, QStringLiteral("doppelt"), 7); }), 3022);
    EXPECT_EQ(CountOutside(path, "Daten"), 150);

    Add(table, QStringLiteral("151"), 151);
    // Closing the cursor commits its pending record without a Flush.
    table.Close();
    EXPECT_EQ(CountOutside(path, "Daten"), 151);
}

// A batch whose commit cannot be written (a full disk): Flush says so, the batch is taken back, closing the
// cursor afterwards has nothing left to commit, and writing works again once there is room.
TEST_F(DbTest, AFlushThatCannotWriteFailsAndTakesBackItsBatch) {
    // Each rollback mode uses its own file, so the two runs share no file.
    for (const Rollback rollback : {Rollback::InMemory, Rollback::OnDisk}) {
        const QString name =
            rollback == Rollback::OnDisk ? QStringLiteral("journal.mdb") : QStringLiteral("p.mdb");
        SCOPED_TRACE(name.toStdString());
        Database database = MakePointTable(name, rollback);
        Recordset table = database.OpenTable(QStringLiteral("Daten"));
        for (int i = 1; i <= 10; ++i)
            Add(table, QString::number(i), i);
        database.Flush();
        {
            // Room for a journal of every page the file has, not for the records' new pages.
            const testing::FileSizeLimit disk(static_cast<rlim_t>(2 * QFileInfo(PathOf(name)).size()));
            // Each of the 2990 records carries a 100-character value, so the batch needs new pages
            // beyond the limit set from twice the flushed file's size.
            for (int i = 11; i <= 3000; ++i)
                Add(table, QString::number(i), i, QString(100, u'x'));
            // The failed commit surfaces from Flush as an engine error; KindOf adds a test failure
            // if nothing throws.
            EXPECT_EQ(KindOf([&] { database.Flush(); }), ErrorKind::EngineError);
            EXPECT_NO_THROW(table.Close());
        }
        // With the limit gone, only the 10 flushed records remain.
        EXPECT_EQ(database.OpenTable(QStringLiteral("Daten")).RecordCount(), 10);
        Recordset again = database.OpenTable(QStringLiteral("Daten"));
        Add(again, QStringLiteral("11"), 11);
        EXPECT_NO_THROW(database.Flush());
        database.Close();
        // The count of 11 from outside shows that writing works again after the failure.
        EXPECT_EQ(CountOutside(PathOf(name), "Daten"), 11);
    }
}

TEST_F(DbTest, ChangeStampMovesWithWritesNotWithReadsOrCommits) {
    Database database = MakePointTable();
    const QString path = PathOf(QStringLiteral("p.mdb"));
    Recordset table = database.OpenTable(QStringLiteral("Daten"));
    Add(table, QStringLiteral("1"), 1);
    table.Close();
    // The cursor was closed first, so its write is already part of the start value.
    const std::uint64_t start = database.ChangeStamp();
    database.OpenRecordset(QStringLiteral("SELECT * FROM Daten")).Close();
    database.Flush();
    // Neither a query nor a Flush with nothing pending moves the stamp.
    EXPECT_EQ(database.ChangeStamp(), start);

    database.Execute(QStringLiteral("UPDATE Daten SET Wert = ?"), {QStringLiteral("x")});
    const std::uint64_t written = database.ChangeStamp();
    EXPECT_NE(written, start);  // not committed yet
    database.Flush();
    // Committing the UPDATE does not move the stamp a second time.
    EXPECT_EQ(database.ChangeStamp(), written);

    // A write by another connection must also move the stamp, so the stamp follows the file and
    // not only this handle.
    ASSERT_EQ(WriteOutside(path, "UPDATE Daten SET Wert = 'y'"), SQLITE_OK);
    const std::uint64_t foreign = database.ChangeStamp();
    EXPECT_NE(foreign, written);
    // Reading twice with no write between gives the same value.
    EXPECT_EQ(database.ChangeStamp(), foreign);

    database.AddField(QStringLiteral("Daten"), {QStringLiteral("Neu"), FieldType::Text});
    // A schema change through AddField moves the stamp too.
    EXPECT_NE(database.ChangeStamp(), foreign);
}

TEST_F(DbTest, ManyRecordsOverSeveralBatches) {
    Database database = MakePointTable();
    Recordset table = database.OpenTable(QStringLiteral("Daten"));
    constexpr int kRecords = 40000;  // more than two batches
    for (int i = 1; i <= kRecords; ++i)
        Add(table, QString::number(i), i);
    // Close commits the final partial batch, so the outside count reaches all 40000.
    database.Close();
    EXPECT_EQ(CountOutside(PathOf(QStringLiteral("p.mdb")), "Daten"), kRecords);
}

// --- Compaction -----------------------------------------------------------------------------------------

TEST_F(DbTest, CompactionWritesAReadableCopyOfAClosedFile) {
    const QString source = PathOf(QStringLiteral("p.mdb"));
    const QString target = PathOf(QStringLiteral("p.$$$"));
    {
        Database database = MakePointTable();
        Recordset table = database.OpenTable(QStringLiteral("Daten"));
        for (int i = 1; i <= 5000; ++i)
            Add(table, QString::number(i), i, QStringLiteral("0017"));
        // Deleting all but ids 1 to 10 leaves the space of 4990 records free in the source.
        database.Execute(QStringLiteral("DELETE FROM Daten WHERE id > 10"));
        EXPECT_EQ(ErrorNumber([&] { CompactDatabase(source, target); }), 3045);  // still open
    }
    // The block has ended and its handles are gone, so the source is closed and compaction
    // proceeds.
    CompactDatabase(source, target);
    // The copy is smaller than the source, which keeps the freed space.
    EXPECT_LT(QFileInfo(target).size(), QFileInfo(source).size());
    EXPECT_TRUE(IsFileHeld(target));
    Database copy = Database::Open(target);
    Recordset table = copy.OpenTable(QStringLiteral("Daten"));
    EXPECT_EQ(table.RecordCount(), 10);
    // The leading zeros of 0017 show Wert stayed text in the copy.
    EXPECT_EQ(table.Field(u"Wert").toText(), QStringLiteral("0017"));
    table.SetIndex(QStringLiteral("id"));
    // A Seek on the id index shows indexes were carried into the copy.
    EXPECT_TRUE(table.Seek(u"=", 7));
    EXPECT_EQ(ErrorNumber([&] { CompactDatabase(source, target); }), 3204);  // target exists
    // A missing source gives the same number as opening a missing file.
    EXPECT_EQ(ErrorNumber([&] { CompactDatabase(PathOf(QStringLiteral("fehlt.mdb")), target); }), 3024);
}

}  // namespace
}  // namespace vermalto::db
