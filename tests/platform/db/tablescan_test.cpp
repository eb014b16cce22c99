// The table pass: the chosen fields in the order of addition (the table cursor's order without an index),
// each value's text as a cursor gives it, writes of the batch not yet committed, and its failures.

#include "dbtest.h"

namespace vermalto::db {
namespace {

// The pass's texts of every record, fields joined by "|", null as "<null>".
QStringList ScanTexts(TableScan& scan) {
    QStringList records;
    while (scan.Next()) {
        QString record;
        for (int f = 0; f < scan.FieldCount(); ++f) {
            if (f > 0) record += u'|';
            if (scan.IsNull(f)) {
                record += QStringLiteral("<null>");
                continue;
            }
            const qsizetype before = record.size();
            const qsizetype appended = scan.AppendText(f, record);
            EXPECT_EQ(appended, record.size() - before);
            EXPECT_EQ(QString::fromUtf8(scan.Utf8(f)), record.mid(before));
        }
        records << record;
    }
    return records;
}

// The same through a table cursor walking in order of addition.
QStringList CursorTexts(Database& database, const QString& table, const QStringList& fields) {
    QStringList records;
    Recordset cursor = database.OpenTable(table);
    for (; !cursor.Eof(); cursor.MoveNext()) {
        QStringList values;
        for (const QString& field : fields) {
            const Value value = cursor.Field(field);
            values << (value.isNull() ? QStringLiteral("<null>") : value.textOrEmpty());
        }
        records << values.join(u'|');
    }
    cursor.Close();
    return records;
}

TEST_F(DbTest, ScanReadsTheChosenFieldsInOrderOfAddition) {
    Database database = MakePointTable();
    Recordset table = database.OpenTable(QStringLiteral("Daten"));
    Add(table, QStringLiteral("b"), 3, QStringLiteral("1.50"));
    Add(table, QStringLiteral("C"), 1);
    Add(table, QStringLiteral("a"), 2, QString());
    Add(table, QStringLiteral("B"), 4, QStringLiteral("Höhe ÄÖÜß €"));
    table.MoveFirst();
    table.MoveNext();
    table.Delete();
    Add(table, QStringLiteral("d"), -5, QStringLiteral("52°31'12.34567\""));
    Add(table, QStringLiteral("e"), 6);
    table.SetIndex(QStringLiteral("Punkt"));  // the cursor's index does not order the pass
    EXPECT_EQ(CountOutside(PathOf(QStringLiteral("p.mdb")), "Daten"), 0);  // nothing committed yet

    // Names ignore case and may repeat.
    const QStringList fields{"wert", "ID", "Punkt", "id"};
    TableScan scan = database.ScanTable(QStringLiteral("Daten"), fields);
    EXPECT_EQ(scan.FieldCount(), 4);
    const QStringList expected{"1.50|3|b|3", "|2|a|2", "Höhe ÄÖÜß €|4|B|4", "52°31'12.34567\"|-5|d|-5",
                               "<null>|6|e|6"};
    EXPECT_EQ(ScanTexts(scan), expected);
    EXPECT_EQ(CursorTexts(database, QStringLiteral("Daten"), fields), expected);
    EXPECT_FALSE(scan.Next());  // and stays at its end

    // Also when an index holds every chosen field.
    TableScan points = database.ScanTable(QStringLiteral("Daten"), {QStringLiteral("Punkt")});
    EXPECT_EQ(ScanTexts(points), (QStringList{"b", "a", "B", "d", "e"}));
}

// Numbers in columns of a table this program did not define come out as a cursor gives them.
TEST_F(DbTest, ScanGivesNumbersAsPlainNumberText) {
    const QString path = PathOf(QStringLiteral("fremd.mdb"));
    Database::Create(path).Close();
    ASSERT_EQ(WriteOutside(path,
                           "CREATE TABLE T (a, b REAL, c INTEGER); "
                           "INSERT INTO T VALUES (0.30000000000000004, 2.5, -9007199254740993); "
                           "INSERT INTO T VALUES (1e300, 7, 12.75); "
                           "INSERT INTO T VALUES (x'41c3a4', NULL, 'text');"),
              SQLITE_OK);
    Database database = Database::Open(path);
    const QStringList fields{"a", "b", "c"};
    TableScan scan = database.ScanTable(QStringLiteral("T"), fields);
    const QStringList texts = ScanTexts(scan);
    EXPECT_EQ(texts, CursorTexts(database, QStringLiteral("T"), fields));
    EXPECT_EQ(texts.value(0), QStringLiteral("0.3|2.5|-9007199254740993"));
    EXPECT_EQ(texts.value(2), QStringLiteral("Aä|<null>|text"));
}

TEST_F(DbTest, ScanWithoutFieldsCountsTheRecords) {
    Database database = MakePointTable();
    Recordset table = database.OpenTable(QStringLiteral("Daten"));
    for (int i = 1; i <= 3; ++i)
        Add(table, QString::number(i), i);
    TableScan scan = database.ScanTable(QStringLiteral("Daten"), {});
    int records = 0;
    while (scan.Next())
        ++records;
    EXPECT_EQ(records, 3);
    EXPECT_EQ(scan.FieldCount(), 0);
}

TEST_F(DbTest, TwoScansOfTheSameFieldsRunSideBySide) {
    Database database = MakePointTable();
    Recordset table = database.OpenTable(QStringLiteral("Daten"));
    for (int i = 1; i <= 3; ++i)
        Add(table, QString::number(i), i);
    TableScan first = database.ScanTable(QStringLiteral("Daten"), {QStringLiteral("id")});
    TableScan second = database.ScanTable(QStringLiteral("Daten"), {QStringLiteral("id")});
    ASSERT_TRUE(first.Next());
    ASSERT_TRUE(second.Next());
    ASSERT_TRUE(second.Next());
    EXPECT_EQ(first.Utf8(0), "1");
    EXPECT_EQ(second.Utf8(0), "2");
    first.Close();
    EXPECT_FALSE(first.Next());
    ASSERT_TRUE(second.Next());
    EXPECT_EQ(second.Utf8(0), "3");
    EXPECT_FALSE(second.Next());
    // Ended passes gave their statements back; a new one starts from the first record.
    TableScan again = database.ScanTable(QStringLiteral("Daten"), {QStringLiteral("id")});
    EXPECT_EQ(ScanTexts(again), (QStringList{"1", "2", "3"}));
}

TEST_F(DbTest, ScanFailures) {
    Database database = MakePointTable();
    Recordset table = database.OpenTable(QStringLiteral("Daten"));
    Add(table, QStringLiteral("1"), 1);
    EXPECT_EQ(ErrorNumber([&] { database.ScanTable(QStringLiteral("Fehlt"), {}); }), 3078);
    EXPECT_EQ(ErrorNumber([&] { database.ScanTable(QStringLiteral("Daten"), {QStringLiteral("Fehlt")}); }),
              3265);

    TableScan scan = database.ScanTable(QStringLiteral("Daten"), {QStringLiteral("Punkt")});
    EXPECT_EQ(KindOf([&] { scan.Utf8(0); }), ErrorKind::NoCurrentRecord);  // before the first record
    ASSERT_TRUE(scan.Next());
    EXPECT_EQ(ErrorNumber([&] { scan.Utf8(1); }), 3265);
    EXPECT_FALSE(scan.Next());
    EXPECT_EQ(KindOf([&] { scan.IsNull(0); }), ErrorKind::NoCurrentRecord);  // after the last

    TableScan empty;
    EXPECT_EQ(ErrorNumber([&] { empty.Next(); }), 91);
    empty.Close();

    // A pass whose database was closed fails cleanly, also while it is on a record.
    TableScan open = database.ScanTable(QStringLiteral("Daten"), {QStringLiteral("Punkt")});
    ASSERT_TRUE(open.Next());
    database.Close();
    EXPECT_EQ(ErrorNumber([&] { open.Utf8(0); }), 3420);
    EXPECT_EQ(ErrorNumber([&] { open.Next(); }), 3420);
    EXPECT_EQ(ErrorNumber([&] { open.Next(); }), 3420);
    EXPECT_EQ(ErrorNumber([&] { database.ScanTable(QStringLiteral("Daten"), {}); }), 3420);
}

}  // namespace
}  // namespace vermalto::db
