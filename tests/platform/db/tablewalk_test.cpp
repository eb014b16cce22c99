// The declared walk and the declared append: the fields read and written in the cursor's order, what a
// write leaves alone, the cursor following the walk, and their failures.

#include "dbtest.h"

#include <string>

namespace vermalto::db {
namespace {

// Every record as "Punkt|id|Wert" in order of addition, null as "<null>".
QStringList Records(Database& database) {
    QStringList records;
    Recordset cursor = database.OpenTable(QStringLiteral("Daten"));
    for (; !cursor.Eof(); cursor.MoveNext()) {
        QStringList values;
        for (const char16_t* field : {u"Punkt", u"id", u"Wert"}) {
            const Value value = cursor.Field(QStringView(field));
            values << (value.isNull() ? QStringLiteral("<null>") : value.textOrEmpty());
        }
        records << values.join(u'|');
    }
    return records;
}

QString Text(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

TEST_F(DbTest, WalkReadsAndRewritesTheDeclaredFieldsInTheCursorsOrder) {
    Database database = MakePointTable();
    Recordset table = database.OpenTable(QStringLiteral("Daten"));
    Add(table, QStringLiteral("c"), 1, QStringLiteral("1.50"));
    Add(table, QStringLiteral("a"), 2);
    Add(table, QStringLiteral("b"), 3, QStringLiteral("Höhe °"));
    Add(table, QStringLiteral("d"), 4, QString());
    table.MoveFirst();

    // Reads in order of addition; a number as its text; each record gets a different kind of write.
    TableWalk walk = table.Walk({QStringLiteral("wert"), QStringLiteral("ID")}, {QStringLiteral("Wert")});
    QStringList read;
    for (int i = 0; walk.Next(); ++i) {
        read << (walk.IsNull(0) ? QStringLiteral("<null>") : Text(walk.Utf8(0))) + u'/' + Text(walk.Utf8(1));
        switch (i) {
            case 0:
                walk.SetText(0, std::string_view("17.0000"));
                break;
            case 1:
                walk.SetText(0, QStringLiteral("52°30'00.00000\" €"));
                break;
            case 2:
                walk.SetNull(0);
                break;
            default:
                break;  // nothing set: the record keeps its value
        }
        walk.Update();
    }
    EXPECT_EQ(read, (QStringList{"1.50/1", "<null>/2", "Höhe °/3", "/4"}));
    EXPECT_FALSE(walk.Next());
    EXPECT_EQ(Records(database),
              (QStringList{"c|1|17.0000", "a|2|52°30'00.00000\" €", "b|3|<null>", "d|4|"}));

    // In the order of the cursor's index; a value set and not saved is dropped by the next step; the empty
    // text stays a text.
    table.SetIndex(QStringLiteral("Punkt"));
    TableWalk sorted =
        table.Walk({QStringLiteral("Punkt")}, {QStringLiteral("Wert"), QStringLiteral("Punkt")});
    QStringList order;
    while (sorted.Next()) {
        const QString punkt = Text(sorted.Utf8(0));
        order << punkt;
        sorted.SetText(0, std::string_view(punkt == u"a" ? "" : "x"));
        if (punkt != u"b") sorted.Update();
    }
    EXPECT_EQ(order, (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(Records(database), (QStringList{"c|1|x", "a|2|", "b|3|<null>", "d|4|x"}));
}

// Text and Number read as Value::toText and Value::toDouble do.
TEST_F(DbTest, WalkReadsTextsAndNumbersAsValuesDo) {
    Database database = MakePointTable();
    Recordset table = database.OpenTable(QStringLiteral("Daten"));
    Add(table, QStringLiteral("1"), 7, QStringLiteral(" 1.50 "));
    Add(table, QStringLiteral("2"), 8, QStringLiteral("Fehler"));
    Add(table, QStringLiteral("3"), 9);
    TableWalk walk = table.Walk({QStringLiteral("Wert"), QStringLiteral("id")}, {});
    ASSERT_TRUE(walk.Next());
    EXPECT_EQ(walk.Text(0), " 1.50 ");
    EXPECT_EQ(walk.Number(0), 1.5);
    EXPECT_EQ(walk.Text(1), "7");
    EXPECT_EQ(walk.Number(1), 7);
    ASSERT_TRUE(walk.Next());
    EXPECT_EQ(KindOf([&] { walk.Number(0); }), ErrorKind::TypeMismatch);
    ASSERT_TRUE(walk.Next());
    EXPECT_EQ(walk.Utf8(0), "");
    EXPECT_EQ(ErrorNumber([&] { walk.Text(0); }), 94);
    EXPECT_EQ(ErrorNumber([&] { walk.Number(0); }), 94);
}

TEST_F(DbTest, TheCursorFollowsTheWalk) {
    Database database = MakePointTable();
    Recordset table = database.OpenTable(QStringLiteral("Daten"));
    for (const int id : {1, 2, 3, 4})
        Add(table, QStringLiteral("p") + QString::number(5 - id), id);
    for (const bool sorted : {false, true}) {
        SCOPED_TRACE(sorted);
        table.SetIndex(sorted ? QStringLiteral("Punkt") : QString());
        TableWalk walk = table.Walk({QStringLiteral("id")}, {QStringLiteral("Wert")});
        ASSERT_TRUE(walk.Next());
        ASSERT_TRUE(walk.Next());
        // The cursor reads any field of the walk's record, also one the walk does not read, and edits it.
        const QString punkt = table.Field(u"Punkt").text();
        EXPECT_EQ(punkt, sorted ? QStringLiteral("p2") : QStringLiteral("p3"));
        EXPECT_EQ(table.Field(u"id").textOrEmpty(), Text(walk.Utf8(0)));
        table.Edit();
        table.SetField(u"Wert", QStringLiteral("vom Cursor"));
        table.Update();
        EXPECT_EQ(table.Field(u"Wert").text(), QStringLiteral("vom Cursor"));
        // A move of the cursor goes on after the walk's record, in the cursor's order.
        table.MoveNext();
        EXPECT_EQ(table.Field(u"Punkt").text(), sorted ? QStringLiteral("p3") : QStringLiteral("p2"));
        table.MoveNext();
        EXPECT_EQ(table.Field(u"Punkt").text(), sorted ? QStringLiteral("p4") : QStringLiteral("p1"));
        table.MoveNext();
        EXPECT_TRUE(table.Eof());
    }
}

TEST_F(DbTest, WalkWritesJoinTheBatchAndReachTheFileOnClose) {
    Database database = MakePointTable();
    Recordset table = database.OpenTable(QStringLiteral("Daten"));
    constexpr int kRecords = 3000;  // several committed batches of rewrites
    for (int i = 1; i <= kRecords; ++i)
        Add(table, QString::number(i), i);
    database.Flush();
    TableWalk walk = table.Walk({QStringLiteral("id")}, {QStringLiteral("Wert")});
    while (walk.Next()) {
        walk.SetText(0, std::to_string(2 * std::stoi(std::string(walk.Utf8(0)))));
        walk.Update();
    }
    database.Close();
    Database reopened = Database::Open(PathOf(QStringLiteral("p.mdb")));
    EXPECT_EQ(
        reopened.OpenRecordset(QStringLiteral("SELECT * FROM Daten WHERE CAST(Wert AS INTEGER) = 2 * id"))
            .RecordCount(),
        kRecords);
}

TEST_F(DbTest, WalkFailures) {
    Database database = MakePointTable();
    Recordset table = database.OpenTable(QStringLiteral("Daten"));
    Add(table, QStringLiteral("1"), 1);
    Add(table, QStringLiteral("2"), 2);
    const QStringList wert{QStringLiteral("Wert")};
    EXPECT_EQ(ErrorNumber([&] { table.Walk({QStringLiteral("Fehlt")}, {}); }), 3265);
    EXPECT_EQ(KindOf([&] { table.Walk({}, {QStringLiteral("id")}); }), ErrorKind::TypeMismatch);
    EXPECT_EQ(ErrorNumber([&] { table.Walk({}, {QStringLiteral("Wert"), QStringLiteral("wert")}); }), 3001);
    Recordset query = database.OpenRecordset(QStringLiteral("SELECT * FROM Daten"));
    EXPECT_EQ(ErrorNumber([&] { query.Walk(wert, wert); }), 3251);

    TableWalk walk = table.Walk(wert, wert);
    EXPECT_EQ(KindOf([&] { walk.Utf8(0); }), ErrorKind::NoCurrentRecord);  // before the first record
    EXPECT_EQ(KindOf([&] { walk.SetText(0, std::string_view("x")); }), ErrorKind::NoCurrentRecord);
    ASSERT_TRUE(walk.Next());
    EXPECT_EQ(ErrorNumber([&] { walk.Utf8(1); }), 3265);
    EXPECT_EQ(ErrorNumber([&] { walk.SetNull(1); }), 3265);
    // A record deleted under the walk is not written again.
    table.Delete();
    walk.SetText(0, std::string_view("x"));
    EXPECT_EQ(ErrorNumber([&] { walk.Update(); }), 3167);
    ASSERT_TRUE(walk.Next());
    EXPECT_FALSE(walk.Next());
    EXPECT_EQ(KindOf([&] { walk.IsNull(0); }), ErrorKind::NoCurrentRecord);  // after the last

    TableWalk empty;
    EXPECT_EQ(ErrorNumber([&] { empty.Next(); }), 91);
    empty.Close();

    // Closing the cursor or the database ends the walk cleanly, also while it is on a record.
    TableWalk closedCursor = table.Walk(wert, wert);
    ASSERT_TRUE(closedCursor.Next());
    table.Close();
    EXPECT_EQ(ErrorNumber([&] { closedCursor.Utf8(0); }), 3420);
    EXPECT_EQ(ErrorNumber([&] { closedCursor.Next(); }), 3420);
    Recordset again = database.OpenTable(QStringLiteral("Daten"));
    TableWalk closedDatabase = again.Walk(wert, wert);
    ASSERT_TRUE(closedDatabase.Next());
    closedDatabase.SetText(0, std::string_view("y"));
    database.Close();
    EXPECT_EQ(ErrorNumber([&] { closedDatabase.Update(); }), 3420);
    EXPECT_EQ(ErrorNumber([&] { closedDatabase.Next(); }), 3420);
}

TEST_F(DbTest, AppendAddsRecordsOfTheDeclaredFields) {
    Database database = MakePointTable();
    TableAppend append = database.AppendTo(
        QStringLiteral("daten"), {QStringLiteral("id"), QStringLiteral("WERT"), QStringLiteral("Punkt")});
    EXPECT_EQ(append.FieldCount(), 3);
    append.SetInteger(0, 1);
    append.SetText(1, std::string_view("1.50"));
    append.SetText(2, QStringLiteral("Höhe € °"));
    append.Append();
    // The next record starts with nothing set: unset fields hold no value, the empty text stays a text.
    append.SetInteger(0, 2);
    append.SetText(1, QStringView());
    append.Append();
    append.SetInteger(0, 3);
    append.SetText(2, std::string_view("0017"));
    append.SetNull(2);
    append.Append();
    EXPECT_EQ(Records(database), (QStringList{"Höhe € °|1|1.50", "<null>|2|", "<null>|3|<null>"}));

    // The primary index needs its value; values must suit their fields.
    EXPECT_EQ(ErrorNumber([&] { append.Append(); }), 3058);
    append.SetNull(0);
    EXPECT_EQ(ErrorNumber([&] { append.Append(); }), 3058);
    EXPECT_EQ(KindOf([&] { append.SetText(0, std::string_view("4")); }), ErrorKind::TypeMismatch);
    EXPECT_EQ(KindOf([&] { append.SetInteger(1, 4); }), ErrorKind::TypeMismatch);
    EXPECT_EQ(KindOf([&] { append.SetInteger(0, 2147483648LL); }), ErrorKind::Overflow);
    append.SetInteger(0, 3);
    EXPECT_EQ(ErrorNumber([&] { append.Append(); }), 3022);  // a duplicate of the unique index
    EXPECT_EQ(ErrorNumber([&] { append.SetNull(3); }), 3265);
    TableAppend withoutId = database.AppendTo(QStringLiteral("Daten"), {QStringLiteral("Punkt")});
    withoutId.SetText(0, std::string_view("x"));
    EXPECT_EQ(ErrorNumber([&] { withoutId.Append(); }), 3058);
    EXPECT_EQ(ErrorNumber([&] { database.AppendTo(QStringLiteral("Fehlt"), {}); }), 3078);
    EXPECT_EQ(ErrorNumber([&] { database.AppendTo(QStringLiteral("Daten"), {QStringLiteral("Fehlt")}); }),
              3265);
    EXPECT_EQ(Records(database).size(), 3);

    // Appends join the batch of writes: an outside reader sees them once the database is closed.
    append.SetInteger(0, 4);
    append.Append();
    database.Close();
    EXPECT_EQ(CountOutside(PathOf(QStringLiteral("p.mdb")), "Daten"), 4);
    EXPECT_EQ(ErrorNumber([&] { append.Append(); }), 3420);
}

}  // namespace
}  // namespace vermalto::db
