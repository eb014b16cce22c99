/*
 * Exercises the Recordset cursor of the db layer: how values are stored and read back, the order a
 * table cursor walks in, AddNew/Edit/Update/CancelUpdate and Delete, Seek on an index, and query
 * cursors with their windowed ReadTexts and ReadUtf8. Each test builds its own database through
 * the DbTest fixture, mostly with MakePointTable, whose table Daten holds Punkt, id and Wert in
 * that order, and fills it with the fixture's Add helper. Failures are checked through the error
 * number or ErrorKind that ErrorNumber and KindOf capture from the failing call. Several tests
 * check two reading paths against each other (Field, ReadTexts, ReadUtf8, TableScan) rather than
 * against fixed texts alone.
 */
#include "dbtest.h"

namespace vermalto::db {
namespace {

// --- Values ---------------------------------------------------------------------------------------------

TEST_F(DbTest, TextsStayExactlyAsWrittenAndNullDiffersFromEmpty) {
    Database database = MakePointTable();
    Recordset table = database.OpenTable(QStringLiteral("Daten"));
    // These texts look like numbers, padded numbers, an empty string, an angle and accented
    // letters. Each must come back as Text with exactly the same characters, so nothing may be
    // trimmed, normalized or parsed on the way.
    const QString texts[] = {QStringLiteral("1.50"),      QStringLiteral("0017"),
                             QStringLiteral("1e3"),       QStringLiteral("   17"),
                             QStringLiteral(""),          QStringLiteral("52°31'12.34567\""),
                             QStringLiteral("Höhe ÄÖÜß"), QStringLiteral("-0")};
    int id = 0;
    for (const QString& text : texts)
        Add(table, QStringLiteral("p"), ++id, text);
    Add(table, QStringLiteral("ohne"), ++id);  // Wert never written

    table.MoveFirst();
    // Records come back in the order they were added, so each record pairs with its text. After
    // the last text the cursor stands on the record that has no Wert.
    for (const QString& text : texts) {
        const Value value = table.Field(u"Wert");
        EXPECT_EQ(value.kind(), Value::Kind::Text) << text.toStdString();
        EXPECT_EQ(value.text(), text);
        table.MoveNext();
    }
    // A field never written reads as null. textOrEmpty turns that into an empty QString, while
    // toText refuses it with error number 94.
    EXPECT_TRUE(table.Field(u"Wert").isNull());
    EXPECT_EQ(table.Field(u"Wert").textOrEmpty(), QString());
    EXPECT_EQ(ErrorNumber([&] { table.Field(u"Wert").toText(); }), 94);
}

// A U+FEFF at the start of a stored text is part of it, on every way of reading it back.
TEST_F(DbTest, AZeroWidthNoBreakSpaceAtTheStartOfATextIsKept) {
    const QString feff(QChar(0xFEFF));
    // U+FEFF appears alone at the start, doubled, at the end and in the middle. Each text goes
    // into both Punkt and Wert.
    const QStringList texts{feff + QStringLiteral("1001"), feff + feff + u'x', QStringLiteral("a") + feff,
                            QStringLiteral("Ä") + feff + u'b'};
    Database database = MakePointTable();
    Recordset table = database.OpenTable(QStringLiteral("Daten"));
    for (int id = 1; id <= texts.size(); ++id)
        Add(table, texts[id - 1], id, texts[id - 1]);
    EXPECT_EQ(Walk(table, u"Punkt"), texts);
    // The query lists Wert before Punkt, so each row of the window should hold the same text
    // twice.
    Recordset query = database.OpenRecordset(QStringLiteral("SELECT Wert, Punkt FROM Daten ORDER BY id"));
    const std::vector<QStringList> rows = query.ReadTexts(0, 10);
    ASSERT_EQ(rows.size(), static_cast<size_t>(texts.size()));
    // The scan reads Wert in order of addition. This matches the query's ORDER BY id, because ids
    // were added rising from 1.
    TableScan scan = database.ScanTable(QStringLiteral("Daten"), {QStringLiteral("Wert")});
    for (const QString& text : texts) {
        EXPECT_EQ(query.Field(u"Wert").textOrEmpty(), text);
        // AbsolutePosition indexes the rows read up front, which ties the query's current record
        // to its row in the window.
        EXPECT_EQ(rows[static_cast<size_t>(query.AbsolutePosition())], (QStringList{text, text}));
        ASSERT_TRUE(scan.Next());
        // The text is appended after a '<'. This checks that AppendText adds to the string rather
        // than replacing it, and that the leading U+FEFF survives.
        QString scanned = QStringLiteral("<");
        scan.AppendText(0, scanned);
        EXPECT_EQ(scanned, u'<' + text);
        query.MoveNext();
    }
}

TEST_F(DbTest, ValuesAreConvertedToTheFieldType) {
    // A fresh database has one field of each type, so SetField can be checked converting a value
    // of another kind into the field's type.
    Database database = Database::Create(PathOf(QStringLiteral("t.mdb")));
    database.CreateTable(QStringLiteral("T"), {QStringLiteral("Txt"), FieldType::Text});
    database.AddField(QStringLiteral("T"), {QStringLiteral("Lng"), FieldType::Long});
    database.AddField(QStringLiteral("T"), {QStringLiteral("Sng"), FieldType::Single});
    database.AddField(QStringLiteral("T"), {QStringLiteral("Dbl"), FieldType::Double});
    Recordset table = database.OpenTable(QStringLiteral("T"));
    table.AddNew();
    // As a double, 0.1 + 0.2 is 0.30000000000000004, yet the stored text is expected to be 0.3.
    table.SetField(u"Txt", 0.1 + 0.2);
    table.SetField(u"Lng", QStringLiteral(" 2.5 "));  // halves to even
    table.SetField(u"Sng", QStringLiteral("0.1"));
    table.SetField(u"Dbl", QStringLiteral("-12.125"));
    table.Update();
    table.MoveFirst();
    EXPECT_EQ(table.Field(u"Txt").text(), QStringLiteral("0.3"));
    EXPECT_EQ(table.Field(u"Lng").integer(), 2);
    // Single holds a float, so 0.1 comes back as the nearest float widened to double, not as the
    // double 0.1.
    EXPECT_EQ(table.Field(u"Sng").real(), static_cast<double>(0.1f));
    EXPECT_EQ(table.Field(u"Dbl").real(), -12.125);

    // The refused conversions are tried inside an Edit, which CancelUpdate then drops.
    table.Edit();
    // Text that is no number and the empty text are both type mismatches for Long. 3e9 lies beyond
    // the range Long accepts, and 1e39 is larger than any float.
    EXPECT_EQ(KindOf([&] { table.SetField(u"Lng", QStringLiteral("abc")); }), ErrorKind::TypeMismatch);
    EXPECT_EQ(KindOf([&] { table.SetField(u"Lng", QStringLiteral("")); }), ErrorKind::TypeMismatch);
    EXPECT_EQ(KindOf([&] { table.SetField(u"Lng", 3e9); }), ErrorKind::Overflow);
    EXPECT_EQ(KindOf([&] { table.SetField(u"Sng", 1e39); }), ErrorKind::Overflow);
    // An unknown field name yields error number 3265 rather than an ErrorKind.
    EXPECT_EQ(ErrorNumber([&] { table.SetField(u"Fehlt", 1); }), 3265);
    table.CancelUpdate();
}

// --- Order and movement ---------------------------------------------------------------------------------

TEST_F(DbTest, TableCursorWalksInOrderOfAdditionOrInIndexOrder) {
    Database database = MakePointTable();
    Recordset table = database.OpenTable(QStringLiteral("Daten"));
    Add(table, QStringLiteral("b"), 3);
    Add(table, QStringLiteral("C"), 1);
    Add(table, QStringLiteral("a"), 2);
    Add(table, QStringLiteral("B"), 4);
    // Without an index the cursor walks in order of addition, not by id or by Punkt.
    EXPECT_EQ(Walk(table, u"Punkt"), (QStringList{"b", "C", "a", "B"}));

    // A record deleted in the middle and one added later: still the order of addition.
    table.MoveFirst();
    // One MoveNext from the first record lands on C, which Delete removes. d is added afterwards
    // and must come last.
    table.MoveNext();
    table.Delete();
    Add(table, QStringLiteral("d"), 5);
    EXPECT_EQ(Walk(table, u"Punkt"), (QStringList{"b", "a", "B", "d"}));

    // With the id index the walk gives 2, 3, 4, 5, although the remaining records were added as 3,
    // 2, 4, 5.
    table.SetIndex(QStringLiteral("id"));
    EXPECT_EQ(Walk(table, u"id"), (QStringList{"2", "3", "4", "5"}));
    table.SetIndex(QStringLiteral("Punkt"));  // letters compare ignoring case; ties in order of addition
    EXPECT_EQ(Walk(table, u"Punkt"), (QStringList{"a", "b", "B", "d"}));
    // An empty index name returns the cursor to the order of addition.
    table.SetIndex(QString());
    EXPECT_EQ(Walk(table, u"Punkt"), (QStringList{"b", "a", "B", "d"}));
}

TEST_F(DbTest, MovesOnAnEmptyTableAndPastTheEnd) {
    Database database = MakePointTable();
    Recordset table = database.OpenTable(QStringLiteral("Daten"));
    // An empty table starts with both Eof and Bof true, and every move, read or Edit needs a
    // current record.
    EXPECT_TRUE(table.Eof());
    EXPECT_TRUE(table.Bof());
    EXPECT_EQ(KindOf([&] { table.MoveFirst(); }), ErrorKind::NoCurrentRecord);
    EXPECT_EQ(KindOf([&] { table.MoveLast(); }), ErrorKind::NoCurrentRecord);
    EXPECT_EQ(KindOf([&] { table.Field(u"Punkt"); }), ErrorKind::NoCurrentRecord);
    EXPECT_EQ(KindOf([&] { table.Edit(); }), ErrorKind::NoCurrentRecord);

    Add(table, QStringLiteral("1"), 1);
    Add(table, QStringLiteral("2"), 2);
    // MoveLast followed by one MoveNext stands past the end. A further MoveNext is then an error,
    // not a no-op.
    table.MoveLast();
    EXPECT_EQ(table.Field(u"id").integer(), 2);
    table.MoveNext();
    EXPECT_TRUE(table.Eof());
    EXPECT_EQ(KindOf([&] { table.MoveNext(); }), ErrorKind::NoCurrentRecord);
    EXPECT_EQ(KindOf([&] { table.Field(u"id"); }), ErrorKind::NoCurrentRecord);
}

// --- Changes --------------------------------------------------------------------------------------------

TEST_F(DbTest, AddNewEditUpdateAndCancel) {
    Database database = MakePointTable();
    Recordset table = database.OpenTable(QStringLiteral("Daten"));
    // Before AddNew or Edit no change is open, so SetField and Update both give error number 3020.
    EXPECT_EQ(ErrorNumber([&] { table.SetField(u"Wert", QStringLiteral("x")); }), 3020);
    EXPECT_EQ(ErrorNumber([&] { table.Update(); }), 3020);

    table.AddNew();
    // A new record starts with Wert null.
    EXPECT_TRUE(table.Field(u"Wert").isNull());
    table.SetField(u"id", 1);
    table.SetField(u"Wert", QStringLiteral("neu"));
    EXPECT_EQ(table.Field(u"Wert").text(), QStringLiteral("neu"));  // the record being made
    table.Update();
    Add(table, QStringLiteral("2"), 2);

    // An Edit that is cancelled after SetField leaves the stored value "neu".
    table.MoveFirst();
    table.Edit();
    table.SetField(u"Wert", QStringLiteral("geändert"));
    table.CancelUpdate();
    EXPECT_EQ(table.Field(u"Wert").text(), QStringLiteral("neu"));
    table.Edit();
    table.SetField(u"Wert", QString());  // the empty text, not null
    table.Update();
    EXPECT_EQ(table.Field(u"id").integer(), 1);  // still the current record
    EXPECT_EQ(table.Field(u"Wert").kind(), Value::Kind::Text);
    EXPECT_TRUE(table.Field(u"Wert").text().isEmpty());
    // Two records exist: the one added by hand and the one from Add. The edits added none.
    EXPECT_EQ(table.RecordCount(), 2);
}

TEST_F(DbTest, PrimaryIndexRefusesNullAndDuplicates) {
    Database database = MakePointTable();
    Recordset table = database.OpenTable(QStringLiteral("Daten"));
    Add(table, QStringLiteral("17"), 1);
    Add(table, QStringLiteral("17"), 2);  // the same point number twice is fine
    // A second id 2 is refused on Update with 3022. CancelUpdate follows each refused Update
    // before the next change starts.
    EXPECT_EQ(ErrorNumber([&] { Add(table, QStringLiteral("18"), 2); }), 3022);
    table.CancelUpdate();
    table.AddNew();
    // A record without an id and one whose id is set back to a null Value are both refused with
    // 3058.
    table.SetField(u"Punkt", QStringLiteral("ohne id"));
    EXPECT_EQ(ErrorNumber([&] { table.Update(); }), 3058);
    table.CancelUpdate();
    table.MoveFirst();
    table.Edit();
    table.SetField(u"id", Value());
    EXPECT_EQ(ErrorNumber([&] { table.Update(); }), 3058);
    table.CancelUpdate();
    // None of the refused records was stored.
    EXPECT_EQ(table.RecordCount(), 2);
}

TEST_F(DbTest, WalkingAndRewritingVisitsEveryRecordOnce) {
    Database database = MakePointTable();
    Recordset table = database.OpenTable(QStringLiteral("Daten"));
    constexpr int kRecords = 40000;  // the walk crosses several committed batches
    for (int i = 1; i <= kRecords; ++i)
        Add(table, QString::number(i), i);

    // The count is taken before the walk, so the loop runs once per record. Update must keep the
    // cursor on the edited record so that MoveNext reaches the next one.
    const int count = table.RecordCount();
    table.MoveFirst();
    for (int i = 1; i <= count; ++i) {
        table.Edit();
        // Wert, a text field, gets twice the id as an integer. The SQL check below casts it back
        // and expects every record to match, so a skipped record would leave the count short.
        table.SetField(u"Wert", table.Field(u"id").integer() * 2);
        table.Update();
        table.MoveNext();
    }
    // Reaching Eof after exactly count moves shows that no record was visited twice.
    EXPECT_TRUE(table.Eof());
    EXPECT_EQ(
        database.OpenRecordset(QStringLiteral("SELECT * FROM Daten WHERE CAST(Wert AS INTEGER) = id * 2"))
            .RecordCount(),
        kRecords);
}

TEST_F(DbTest, DeleteMovesOnFromTheDeletedPlace) {
    Database database = MakePointTable();
    Recordset table = database.OpenTable(QStringLiteral("Daten"));
    for (int i = 1; i <= 5; ++i)
        Add(table, QString::number(i), i);
    table.MoveFirst();
    // Delete leaves the cursor at the deleted place, so MoveNext goes on to the record after it.
    // With ids 1 to 5 the loop removes 2 and 4.
    while (!table.Eof()) {
        if (table.Field(u"id").integer() % 2 == 0) table.Delete();
        table.MoveNext();
    }
    EXPECT_EQ(Walk(table, u"id"), (QStringList{"1", "3", "5"}));
    table.MoveFirst();
    // Straight after Delete the current record is gone, and reading a field gives 3167.
    table.Delete();
    EXPECT_EQ(ErrorNumber([&] { table.Field(u"id"); }), 3167);
}

TEST_F(DbTest, ACursorSeesChangesMadeThroughAnother) {
    Database database = MakePointTable();
    Recordset writer = database.OpenTable(QStringLiteral("Daten"));
    Add(writer, QStringLiteral("1"), 1, QStringLiteral("alt"));
    // The reader opens after the record exists and stands on it without a MoveFirst.
    Recordset reader = database.OpenTable(QStringLiteral("Daten"));
    EXPECT_EQ(reader.Field(u"Wert").text(), QStringLiteral("alt"));
    writer.MoveFirst();
    writer.Edit();
    writer.SetField(u"Wert", QStringLiteral("neu"));
    writer.Update();
    // The reader sees the writer's Update without moving.
    EXPECT_EQ(reader.Field(u"Wert").text(), QStringLiteral("neu"));
    writer.Delete();
    // Once the writer deletes the record, the reader's current record is gone and gives 3167.
    EXPECT_EQ(ErrorNumber([&] { reader.Field(u"Wert"); }), 3167);
}

// --- Seek -----------------------------------------------------------------------------------------------

TEST_F(DbTest, SeekFindsTheFirstMatchInIndexOrder) {
    Database database = MakePointTable();
    Recordset table = database.OpenTable(QStringLiteral("Daten"));
    // Punkt is added as 20, 10, 10, 30 with ids 5, 9, 3, 4. The ids don't follow Punkt, and the
    // two 10s differ only in order of addition.
    Add(table, QStringLiteral("20"), 5);
    Add(table, QStringLiteral("10"), 9);
    Add(table, QStringLiteral("10"), 3);
    Add(table, QStringLiteral("30"), 4);

    // Seek needs an index and gives 3019 without one. SetIndex on Wert gives 3800. On the Punkt
    // index, the operator > gives 3001 while = is accepted.
    EXPECT_EQ(ErrorNumber([&] { table.Seek(u"=", QStringLiteral("10")); }), 3019);
    EXPECT_EQ(ErrorNumber([&] { table.SetIndex(QStringLiteral("Wert")); }), 3800);
    table.SetIndex(QStringLiteral("Punkt"));
    EXPECT_EQ(ErrorNumber([&] { table.Seek(u">", QStringLiteral("10")); }), 3001);

    ASSERT_TRUE(table.Seek(u"=", QStringLiteral("10")));
    EXPECT_FALSE(table.NoMatch());
    EXPECT_EQ(table.Field(u"id").integer(), 9);  // first of the two in index order (order of addition)
    // After Seek the cursor moves on in index order: first the other 10, then 20.
    table.MoveNext();
    EXPECT_EQ(table.Field(u"id").integer(), 3);
    table.MoveNext();
    EXPECT_EQ(table.Field(u"Punkt").text(), QStringLiteral("20"));

    // A failed Seek sets NoMatch and leaves no current record.
    EXPECT_FALSE(table.Seek(u"=", QStringLiteral("15")));
    EXPECT_TRUE(table.NoMatch());
    EXPECT_EQ(KindOf([&] { table.Field(u"id"); }), ErrorKind::NoCurrentRecord);

    table.SetIndex(QStringLiteral("id"));
    EXPECT_TRUE(table.Seek(u"=", QStringLiteral("4")));  // a text key on a whole-number index
    EXPECT_EQ(table.Field(u"Punkt").text(), QStringLiteral("30"));
    // A null key matches nothing.
    EXPECT_FALSE(table.Seek(u"=", Value()));
}

// --- Query cursors --------------------------------------------------------------------------------------

TEST_F(DbTest, SortedQueryReadsAnyPositionAndShowsLaterChanges) {
    Database database = MakePointTable();
    Recordset table = database.OpenTable(QStringLiteral("Daten"));
    // The numbers are padded with spaces to one width, so text order matches numeric order: 7, 25,
    // 100, which are ids 2, 3, 1.
    const QString numbers[] = {QStringLiteral("                 100"), QStringLiteral("                   7"),
                               QStringLiteral("                  25")};
    int id = 0;
    for (const QString& punkt : numbers)
        Add(table, punkt, ++id);

    Recordset sorted = database.OpenRecordset(QStringLiteral("SELECT * FROM Daten ORDER BY Punkt"));
    EXPECT_EQ(sorted.RecordCount(), 3);
    // SELECT * gives all three fields, with Punkt first.
    EXPECT_EQ(sorted.FieldCount(), 3);
    EXPECT_EQ(sorted.FieldName(0), QStringLiteral("Punkt"));
    EXPECT_EQ(Walk(sorted, u"id"), (QStringList{"2", "3", "1"}));
    // Positions count from 0, so 2 is the third record and 3 is out of range with 3001.
    sorted.SetAbsolutePosition(2);
    EXPECT_EQ(sorted.Field(u"id").integer(), 1);
    EXPECT_EQ(sorted.AbsolutePosition(), 2);
    EXPECT_EQ(ErrorNumber([&] { sorted.SetAbsolutePosition(3); }), 3001);

    table.MoveFirst();  // id 1
    table.Edit();
    table.SetField(u"Wert", QStringLiteral("gerechnet"));
    table.Update();
    // Repositioning the query after the table edit shows the new Wert, because the query reads the
    // record as it is now.
    sorted.SetAbsolutePosition(2);
    EXPECT_EQ(sorted.Field(u"Wert").text(), QStringLiteral("gerechnet"));

    // The sorted query refuses Edit and AddNew with 3027. Seek on a query and AbsolutePosition on
    // a table cursor both give 3251.
    EXPECT_EQ(ErrorNumber([&] { sorted.Edit(); }), 3027);
    EXPECT_EQ(ErrorNumber([&] { sorted.AddNew(); }), 3027);
    EXPECT_EQ(ErrorNumber([&] { sorted.Seek(u"=", 1); }), 3251);
    EXPECT_EQ(ErrorNumber([&] { table.AbsolutePosition(); }), 3251);
}

TEST_F(DbTest, ReadTextsGivesAWindowOfRecordsAndLeavesNothingOpen) {
    Database database = MakePointTable();
    // The path is used later to write to the same file through a separate SQLite connection.
    const QString path = PathOf(QStringLiteral("p.mdb"));
    Recordset table = database.OpenTable(QStringLiteral("Daten"));
    // Point numbers fall as ids rise; even ids have a value.
    for (int id = 1; id <= 300; ++id)
        Add(table, QString::number(1000 - id), id, id % 2 ? Value() : Value(QStringLiteral("w%1").arg(id)));
    table.Close();

    Recordset sorted = database.OpenRecordset(QStringLiteral("SELECT * FROM Daten ORDER BY Punkt"));
    // The position is set first to show that ReadTexts leaves it where it was.
    sorted.SetAbsolutePosition(5);
    // From position 290 only ten records remain (290 to 299), so asking for 20 gives ten: ids 10
    // down to 1.
    std::vector<QStringList> rows = sorted.ReadTexts(290, 20);
    ASSERT_EQ(rows.size(), 10u);  // fewer at the end
    EXPECT_EQ(rows[0], (QStringList{"990", "10", "w10"}));
    EXPECT_EQ(rows[9], (QStringList{"999", "1", ""}));  // null reads empty
    rows = sorted.ReadTexts(0, 300);                    // more than one step
    ASSERT_EQ(rows.size(), 300u);
    EXPECT_EQ(rows[128], (QStringList{"828", "172", "w172"}));
    // A window that starts at the record count is empty, not an error.
    EXPECT_TRUE(sorted.ReadTexts(300, 5).empty());
    EXPECT_EQ(sorted.AbsolutePosition(), 5);  // the current record stays

    // Writes show before they are committed; a deleted record reads empty.
    database.Execute(QStringLiteral("UPDATE Daten SET Wert = ? WHERE id = 10"), {QStringLiteral("neu")});
    // id 9 sits at position 291, right after id 10, so the next window reads the update and the
    // deletion side by side.
    database.Execute(QStringLiteral("DELETE FROM Daten WHERE id = 9"));
    rows = sorted.ReadTexts(290, 2);
    EXPECT_EQ(rows[0], (QStringList{"990", "10", "neu"}));
    // The deleted record keeps its place in the window, but every field reads empty.
    EXPECT_EQ(rows[1], (QStringList{"", "", ""}));

    // Nothing stays open: once committed, another connection can write.
    database.Flush();
    EXPECT_EQ(WriteOutside(path, "UPDATE Daten SET Wert = 'aussen' WHERE id = 10"), SQLITE_OK);
    EXPECT_EQ(sorted.ReadTexts(290, 1)[0], (QStringList{"990", "10", "aussen"}));

    // Numbers read as a field reads them.
    database.CreateTable(QStringLiteral("Zahlen"), {QStringLiteral("X"), FieldType::Double});
    // A Double holding 0.1 + 0.2 reads as 0.3, the same text Field gives. The loop checks this for
    // each of the three values.
    for (const double x : {0.1 + 0.2, 1e20, -2.5})
        database.Execute(QStringLiteral("INSERT INTO Zahlen VALUES (?)"), {x});
    Recordset numbers = database.OpenRecordset(QStringLiteral("SELECT * FROM Zahlen"));
    rows = numbers.ReadTexts(0, 3);
    for (int i = 0; i < 3; ++i) {
        numbers.SetAbsolutePosition(i);
        EXPECT_EQ(rows[static_cast<size_t>(i)], QStringList{numbers.Field(0).textOrEmpty()}) << i;
    }
    EXPECT_EQ(rows[0], QStringList{"0.3"});

    // DISTINCT with a bound parameter gives ids 1 and 2 in id order, with only Punkt and id.
    Recordset copy = database.OpenRecordset(
        QStringLiteral("SELECT DISTINCT Punkt, id FROM Daten WHERE id <= ? ORDER BY id"), {2});
    EXPECT_EQ(copy.ReadTexts(0, 5), (std::vector<QStringList>{{"999", "1"}, {"998", "2"}}));
    // ReadTexts is only for query cursors; on a table cursor it gives 3251.
    EXPECT_EQ(ErrorNumber([&] { database.OpenTable(QStringLiteral("Daten")).ReadTexts(0, 1); }), 3251);
}

// Chosen fields of a window read what the whole records read, field by field, in the cursor's order (also
// after a sort), across more than one statement's worth of records, for a deleted record and for a copy.
TEST_F(DbTest, ReadTextsOfChosenFieldsAgreesWithWholeRecords) {
    Database database = MakePointTable();
    Recordset table = database.OpenTable(QStringLiteral("Daten"));
    // 600 records are added, with Punkt id % 7 and Wert w(id % 5), null on every third id. The
    // many duplicate keys exercise ties in the sort.
    for (int id = 1; id <= 600; ++id)
        Add(table, QString::number(id % 7), id, id % 3 ? Value(QStringLiteral("w%1").arg(id % 5)) : Value());
    table.Close();
    database.Execute(QStringLiteral("DELETE FROM Daten WHERE id = 300"));

    const std::vector<int> chosen = {2, 0, 2};  // Wert, Punkt, Wert again
    // project builds from whole rows what the chosen fields should give. For example, the row {3,
    // 17, w2} becomes {w2, 3, w2}.
    const auto project = [&chosen](const std::vector<QStringList>& rows) {
        std::vector<QStringList> projected;
        for (const QStringList& row : rows) {
            QStringList cells;
            for (const int field : chosen)
                cells << row[field];
            projected.push_back(cells);
        }
        return projected;
    };
    Recordset sorted = database.OpenRecordset(QStringLiteral("SELECT * FROM Daten ORDER BY Punkt"));
    for (const bool resorted : {false, true}) {
        // SortBy(2, true) re-sorts the cursor by Wert, and the chosen-field read must follow the
        // new order as well.
        if (resorted) sorted.SortBy(2, true);
        // The windows cover the whole cursor, a middle stretch, and a window running past the 599
        // remaining records.
        for (const auto& [first, count] : {std::pair{0, 600}, std::pair{250, 20}, std::pair{590, 50}})
            EXPECT_EQ(sorted.ReadTexts(first, count, chosen), project(sorted.ReadTexts(first, count)))
                << resorted << " " << first;
    }
    // Field 3 lies beyond the three fields and gives 3265. An empty choice gives one empty row per
    // record.
    EXPECT_EQ(ErrorNumber([&] { sorted.ReadTexts(0, 1, {3}); }), 3265);
    EXPECT_EQ(sorted.ReadTexts(0, 2, {}), (std::vector<QStringList>{{}, {}}));

    Recordset copy =
        database.OpenRecordset(QStringLiteral("SELECT DISTINCT Punkt, id FROM Daten WHERE id <= 2"));
    // The copy has two fields, so choosing index 1 twice gives id twice, and index 2 is out of
    // range.
    EXPECT_EQ(copy.ReadTexts(0, 5, {1, 1}), (std::vector<QStringList>{{"1", "1"}, {"2", "2"}}));
    EXPECT_EQ(ErrorNumber([&] { copy.ReadTexts(0, 1, {2}); }), 3265);
}

// The bytes of chosen fields are the UTF-8 of the texts ReadTexts gives: texts of any characters, numbers,
// null, a deleted record, in the cursor's order also after a sort, and for a copy.
TEST_F(DbTest, ReadUtf8GivesTheBytesOfTheTextsReadTextsGives) {
    Database database = MakePointTable();
    Recordset table = database.OpenTable(QStringLiteral("Daten"));
    // The texts include umlauts, CJK, a character outside the BMP, surrounding spaces and an empty
    // QString, mixed into Punkt and Wert.
    const QStringList values = {QStringLiteral("Höhe"), QStringLiteral("測量 𝄞"), QStringLiteral("  7 "),
                                QString()};
    for (int id = 1; id <= 600; ++id)
        Add(table, QString::number(id % 7) + values[id % 4], id, id % 5 ? Value(values[id % 3]) : Value());
    table.Close();
    database.Execute(QStringLiteral("DELETE FROM Daten WHERE id = 300"));
    database.CreateTable(QStringLiteral("Zahlen"), {QStringLiteral("X"), FieldType::Double});
    for (const double x : {0.1 + 0.2, 1e20, -2.5})
        database.Execute(QStringLiteral("INSERT INTO Zahlen VALUES (?)"), {x});

    // expectSame reads one window both ways. It checks that row and field counts agree before
    // comparing each cell with the UTF-8 of its QString.
    const auto expectSame = [](Recordset& records, int first, int count, const std::vector<int>& fields) {
        const std::vector<QStringList> texts = records.ReadTexts(first, count, fields);
        db::Utf8Rows bytes;
        records.ReadUtf8(first, count, fields, bytes);
        ASSERT_EQ(bytes.RowCount(), static_cast<int>(texts.size()));
        ASSERT_EQ(bytes.FieldCount(), static_cast<int>(fields.size()));
        for (int r = 0; r < bytes.RowCount(); ++r)
            for (int f = 0; f < bytes.FieldCount(); ++f)
                EXPECT_EQ(bytes.Cell(r, f), texts[static_cast<size_t>(r)][f].toStdString())
                    << first << " " << r;
    };
    Recordset sorted = database.OpenRecordset(QStringLiteral("SELECT * FROM Daten ORDER BY Punkt"));
    for (const bool resorted : {false, true}) {
        if (resorted) sorted.SortBy(2, true);
        // Wert is chosen twice, so a field may appear more than once in the list.
        for (const auto& [first, count] : {std::pair{0, 600}, std::pair{250, 100}, std::pair{590, 50}})
            expectSame(sorted, first, count, {2, 0, 1, 2});
    }
    Recordset numbers = database.OpenRecordset(QStringLiteral("SELECT * FROM Zahlen"));
    // Numbers come out as the bytes of the text ReadTexts gives, e.g. 0.3 for 0.1 + 0.2.
    expectSame(numbers, 0, 3, {0});
    Recordset copy =
        database.OpenRecordset(QStringLiteral("SELECT DISTINCT Punkt, id FROM Daten WHERE id <= 9"));
    expectSame(copy, 0, 10, {1, 0});
    db::Utf8Rows rows;
    EXPECT_EQ(ErrorNumber([&] { sorted.ReadUtf8(0, 1, {3}, rows); }), 3265);
}

TEST_F(DbTest, OtherQueriesKeepACopyAndTakeParameters) {
    Database database = Database::Create(PathOf(QStringLiteral("DGM200.mdb")));
    database.CreateTable(QStringLiteral("SchwerpktH"), {QStringLiteral("X"), FieldType::Double});
    database.AddField(QStringLiteral("SchwerpktH"), {QStringLiteral("Y"), FieldType::Double});
    database.AddField(QStringLiteral("SchwerpktH"), {QStringLiteral("Z"), FieldType::Double});
    Recordset table = database.OpenTable(QStringLiteral("SchwerpktH"));
    const double rows[][3] = {
        {100, 200, 10}, {100, 200, 10}, {300, 400, 11}, {500, 600, 12.5}, {900, 900, 99}};
    for (const auto& row : rows) {
        table.AddNew();
        table.SetField(u"X", row[0]);
        table.SetField(u"Y", row[1]);
        table.SetField(u"Z", row[2]);
        table.Update();
    }
    // Parameters bind to the ? marks in order: Y from 200 to 600, then X from 100 to 500.
    Recordset window = database.OpenRecordset(
        QStringLiteral("SELECT DISTINCT * FROM SchwerpktH WHERE Y >= ? And Y <= ? And X >= ? And X <= ?"),
        {200.0, 600.0, 100.0, 500.0});
    EXPECT_EQ(window.RecordCount(), 3);  // identical rows count once; bounds inclusive
    // The copy can go to either end before the walk starts again from the first record.
    window.MoveLast();
    window.MoveFirst();
    double sum = 0;
    for (; !window.Eof(); window.MoveNext())
        sum += window.Field(u"Z").toDouble();
    EXPECT_DOUBLE_EQ(sum, 33.5);

    // No row has X above 1e9, so the cursor starts at Eof and MoveFirst fails.
    Recordset none =
        database.OpenRecordset(QStringLiteral("SELECT DISTINCT * FROM SchwerpktH WHERE X > ?"), {1e9});
    EXPECT_TRUE(none.Eof());
    EXPECT_EQ(KindOf([&] { none.MoveFirst(); }), ErrorKind::NoCurrentRecord);
}

}  // namespace
}  // namespace vermalto::db
