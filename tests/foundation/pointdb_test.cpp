#include "foundation/pointdb.h"

#include "base/errors.h"
#include "base/numtext.h"
#include "base/services.h"
#include "platform/db/filelocks.h"
#include "platform/grid/dbrowsource.h"
#include "tests/support/filesizelimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

#include <sys/file.h>

namespace vermalto {
namespace {

class PointDbTest : public ::testing::Test {
  protected:
    void SetUp() override {
        services_.SetNow(QDateTime(QDate(2024, 3, 7), QTime(9, 5, 1)));
        state_.TempVerzeichnis = dir_.path() + u'/';
        PunktDatenbankErzeugen(state_);
    }
    void TearDown() override {
        PunktRecordset.Close();
        DAO_CloseAll(true);
        PunktDatenbank = db::Database();
        PunktRecordset = db::Recordset();
    }

    // Opens the point database the way the import does and adds records with the given point numbers.
    void Import(const QStringList& punkte) {
        PunktDatenbank = db::Database::Open(PunktDatenbankPfad);
        PunktRecordset = PunktDatenbank.OpenTable(QStringLiteral("Daten"));
        int id = 0;
        for (const QString& punkt : punkte) {
            PunktRecordset.AddNew();
            PunktRecordset.SetField(u"id", ++id);
            PunktRecordset.SetField(u"Punkt", AlignedPointNumber(punkt));
            PunktRecordset.SetField(u"sZe", QStringLiteral("Fehler"));
            PunktRecordset.Update();
        }
    }

    QTemporaryDir dir_;
    ScriptedServices services_;
    ServicesScope scope_{services_};
    SharedState state_;
    QString& PunktDatenbankPfad = state_.PunktDatenbankPfad;
    db::Database& PunktDatenbank = state_.PunktDatenbank;
    db::Recordset& PunktRecordset = state_.PunktRecordset;
};

TEST_F(PointDbTest, ASecondInstanceInTheSameSecondGetsADatabaseOfItsOwn) {
    // The fixture's database stands for the first instance's, which still holds its file.
    const QString first = PunktDatenbankPfad;
    SharedState second;
    second.TempVerzeichnis = state_.TempVerzeichnis;
    PunktDatenbankErzeugen(second);
    EXPECT_EQ(second.PunktDatenbankPfad,
              dir_.path() + QStringLiteral("/tmp_dao_vermalto_07032024090501_2.mdb"));
    EXPECT_TRUE(QFileInfo(first).isFile());
    EXPECT_TRUE(QFileInfo(second.PunktDatenbankPfad).isFile());
    db::Database third;
    EXPECT_EQ(CreatePointDatabaseFile(state_.TempVerzeichnis, QStringLiteral("07032024090501"), third),
              dir_.path() + QStringLiteral("/tmp_dao_vermalto_07032024090501_3.mdb"));
    third.Close();
    // A stamp without files gets the plain name.
    db::Database fourth;
    EXPECT_EQ(CreatePointDatabaseFile(state_.TempVerzeichnis, QStringLiteral("01012020120000"), fourth),
              dir_.path() + QStringLiteral("/tmp_dao_vermalto_01012020120000.mdb"));
    fourth.Close();
    db::DeleteDatabaseFile(second.PunktDatenbankPfad);
}

// Two instances started in the same second: a name whose file another instance has just created, held yet
// or not, is passed over and its file left alone; a file that cannot be created leaves no path behind.
TEST_F(PointDbTest, ANameTakenByAnotherInstanceIsPassedOverAndAFailureKeepsNoPath) {
    const QString stem = dir_.path() + QStringLiteral("/tmp_dao_vermalto_07032024090501");
    // "_2": created by another instance that does not hold it yet; "_3": held by another instance.
    QFile created(stem + QStringLiteral("_2.mdb"));
    ASSERT_TRUE(created.open(QIODevice::WriteOnly));
    created.write("seine Punkte");
    created.close();
    QFile held(stem + QStringLiteral("_3.mdb"));
    ASSERT_TRUE(held.open(QIODevice::WriteOnly));
    held.write("auch seine");
    held.flush();
    ASSERT_EQ(::flock(held.handle(), LOCK_EX | LOCK_NB), 0);

    SharedState second;
    second.TempVerzeichnis = state_.TempVerzeichnis;
    PunktDatenbankErzeugen(second);
    EXPECT_EQ(second.PunktDatenbankPfad, stem + QStringLiteral("_4.mdb"));
    ASSERT_TRUE(created.open(QIODevice::ReadOnly));
    EXPECT_EQ(created.readAll(), QByteArray("seine Punkte"));
    EXPECT_EQ(QFileInfo(held.fileName()).size(), 10);
    db::Database database = db::Database::Open(second.PunktDatenbankPfad);
    EXPECT_EQ(database.OpenTable(QStringLiteral("Daten")).RecordCount(), 0);
    database.Close();
    db::DeleteDatabaseFile(second.PunktDatenbankPfad);

    // A folder where no file can be created: the failure reaches the caller, and the path of an earlier
    // creation is not kept either.
    SharedState third;
    third.TempVerzeichnis = dir_.path() + QStringLiteral("/fehlt/");
    third.PunktDatenbankPfad = PunktDatenbankPfad;
    EXPECT_THROW(PunktDatenbankErzeugen(third), Error);
    EXPECT_TRUE(third.PunktDatenbankPfad.isEmpty());
}

TEST_F(PointDbTest, StartUpLeavesAnEmptyClosedTableWithFortyFieldsAndTwoIndexes) {
    EXPECT_EQ(PunktDatenbankPfad, dir_.path() + QStringLiteral("/tmp_dao_vermalto_07032024090501.mdb"));
    EXPECT_TRUE(QFileInfo(PunktDatenbankPfad).isFile());
    EXPECT_TRUE(db::OpenDatabases().empty());
    EXPECT_FALSE(PunktDatenbank.IsOpen());
    EXPECT_TRUE(services_.messages.empty());
    EXPECT_TRUE(db::IsFileHeld(PunktDatenbankPfad));  // another instance's clean-up leaves it alone

    db::Database database = db::Database::Open(PunktDatenbankPfad);
    const auto fields = database.Fields(QStringLiteral("Daten"));
    ASSERT_EQ(fields.size(), kDatenFields.size());
    for (size_t i = 0; i < fields.size(); ++i) {
        EXPECT_EQ(fields[i].name, kDatenFields[i].name.toString()) << i;
        const auto expected = i == 38   ? db::FieldType::Long
                              : i == 39 ? db::FieldType::Memo
                                        : db::FieldType::Text;
        EXPECT_EQ(fields[i].type, expected) << i;
    }
    EXPECT_EQ(fields[0].name, QStringLiteral("Punkt"));
    EXPECT_EQ(fields[17].name, QStringLiteral("sYeZiel"));
    EXPECT_EQ(fields[32].name, QStringLiteral("Geoidundulation"));
    EXPECT_EQ(database.IndexNames(QStringLiteral("Daten")),
              (QStringList{QStringLiteral("id"), QStringLiteral("Punkt")}));
    EXPECT_EQ(database.OpenTable(QStringLiteral("Daten")).RecordCount(), 0);
}

TEST_F(PointDbTest, PointNumberAlignment) {
    struct Case {
        const char* punkt;
        const char* stored;
    };
    const Case cases[] = {
        {"17", "                  17"},
        {"  17  ", "                  17"},
        {"123456789012345", "     123456789012345"},
        {"1234567890123456", "1234567890123456"},
        {"  1234567890123456789012 ", "1234567890123456789012"},
        {"", "                    "},
        {"A 12", "                A 12"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AlignedPointNumber(QString::fromUtf8(c.punkt)), QString::fromUtf8(c.stored)) << c.punkt;
}

TEST_F(PointDbTest, AlignedPointNumbersSortByValueAndMayRepeat) {
    Import({QStringLiteral("100"), QStringLiteral("7"), QStringLiteral("25"), QStringLiteral("7"),
            QStringLiteral("1000000000000000")});
    db::Recordset sorted = PunktDatenbank.OpenRecordset(QStringLiteral("SELECT * FROM Daten ORDER BY Punkt"));
    QStringList order;
    for (sorted.MoveFirst(); !sorted.Eof(); sorted.MoveNext())
        order << sorted.Field(u"Punkt").text().trimmed();
    EXPECT_EQ(order, (QStringList{"7", "7", "25", "100", "1000000000000000"}));

    // The same id twice cannot be stored.
    PunktRecordset.AddNew();
    PunktRecordset.SetField(u"id", 3);
    try {
        PunktRecordset.Update();
        ADD_FAILURE() << "a second record with id 3 was stored";
    } catch (const Error& error) {
        EXPECT_EQ(error.number(), 3022);
    }
    PunktRecordset.CancelUpdate();
}

TEST_F(PointDbTest, ImportedRecordsHoldNoTargetValuesAndReadAsNumbers) {
    Import({QStringLiteral("1")});
    PunktRecordset.MoveFirst();
    EXPECT_TRUE(PunktRecordset.Field(u"sYeZiel").isNull());
    EXPECT_TRUE(PunktRecordset.Field(u"Geoidundulation").isNull());
    EXPECT_EQ(Val(PunktRecordset.Field(u"sZe").toText()), 0.0);  // "Fehler"

    PunktRecordset.Edit();
    PunktRecordset.SetField(u"sZeZiel", QStringLiteral(" 12.5 m"));
    PunktRecordset.SetField(u"Geoidundulation", QString());
    PunktRecordset.Update();
    EXPECT_EQ(Val(PunktRecordset.Field(u"sZeZiel").toText()), 12.5);
    EXPECT_EQ(PunktRecordset.Field(u"Geoidundulation").kind(), db::Value::Kind::Text);
    EXPECT_EQ(Val(PunktRecordset.Field(u"Geoidundulation").toText()), 0.0);
}

TEST_F(PointDbTest, ImportRoadEmptiesCompactsAndRefills) {
    Import({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    PunktRecordset.Close();
    PunktDatenbank.Close();

    PunktDatenbank = db::Database::Open(PunktDatenbankPfad);
    PunktDatenbank.Execute(QStringLiteral("DELETE FROM Daten"));
    PunktRecordset = PunktDatenbank.OpenTable(QStringLiteral("Daten"));
    PunktRecordset.Close();
    PunktDatenbank.Close();
    EXPECT_TRUE(DAO_CompactDB(PunktDatenbankPfad));
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files).size(), 1);

    Import({QStringLiteral("4")});
    EXPECT_EQ(PunktRecordset.RecordCount(), 1);
    PunktRecordset.SetIndex(QStringLiteral("Punkt"));
    EXPECT_EQ(DAO_SeekValue(PunktRecordset, QStringLiteral("Punkt"), QStringLiteral("id"),
                            AlignedPointNumber(u"4")),
              QStringLiteral("1"));
}

TEST_F(PointDbTest, OperationsBeforeAnyImportFindTheDatabaseClosed) {
    try {
        PunktDatenbank.OpenTable(QStringLiteral("Daten"));
        ADD_FAILURE() << "the point database was open";
    } catch (const Error& error) {
        EXPECT_EQ(error.kind(), ErrorKind::EngineError);
    }
}

// The point table holds the user's work: a write that fails inside the file (a full copy-on-write file
// system, a medium error) takes back what it began, so that once writing works again the table is whole
// and holds exactly what every write that succeeded left.
class PointDbWriteFaultTest : public PointDbTest {
  protected:
    static constexpr int kRecords = 6000;

    void SetUp() override {
        PointDbTest::SetUp();
        // As the import fills it: compacted while empty, then appended to.
        ASSERT_TRUE(DAO_CompactDB(PunktDatenbankPfad));
        PunktDatenbank = db::Database::Open(PunktDatenbankPfad);
        db::TableAppend append = AppendToDaten(PunktDatenbank);
        for (int i = 0; i < kRecords; ++i) {
            // Point numbers in scattered order, as a survey's numbers come.
            append.SetText(0, AlignedPointNumber(QString::number((i * 7919) % kRecords + 1)));
            for (int field = 2; field < 17; ++field)
                append.SetText(field,
                               QStringLiteral("%1.%2").arg(3500000 + i).arg(field, 4, 10, QChar(u'0')));
            append.SetInteger(38, i + 1);
            append.Append();
        }
        append.Close();
        PunktDatenbank.Close();
    }

    // Every record's fields sYe and sXzZiel by id, read through a connection of the engine opened anew.
    std::map<int, QStringList> Stored() {
        db::Database database = db::Database::Open(PunktDatenbankPfad);
        db::Recordset check = database.OpenRecordset(QStringLiteral("PRAGMA integrity_check"));
        EXPECT_EQ(check.Field(0).textOrEmpty(), QStringLiteral("ok"));
        check.Close();
        std::map<int, QStringList> stored;
        db::TableScan scan =
            database.ScanTable(QStringLiteral("Daten"),
                               {QStringLiteral("id"), QStringLiteral("sYe"), QStringLiteral("sXzZiel")});
        while (scan.Next())
            stored[scan.Utf8(0).toString().toInt()] = {scan.Utf8(1).toString(), scan.Utf8(2).toString()};
        scan.Close();
        database.Close();
        return stored;
    }

    // "" when both hold the same records, else how many differ and the first of them.
    static std::string Difference(const std::map<int, QStringList>& found,
                                  const std::map<int, QStringList>& expected) {
        int count = 0;
        QString first;
        for (const auto& [key, fields] : expected) {
            const auto it = found.find(key);
            const QString stored = it == found.end() ? QStringLiteral("(fehlt)") : it->second.join(u'|');
            if (stored == fields.join(u'|')) continue;
            if (++count == 1)
                first = QStringLiteral("id %1: %2 statt %3").arg(key).arg(stored, fields.join(u'|'));
        }
        if (found.size() != expected.size()) first += QStringLiteral(" (%1 Datensätze)").arg(found.size());
        return count == 0 && found.size() == expected.size()
                   ? std::string()
                   : QStringLiteral("%1 abweichend, %2").arg(count).arg(first).toStdString();
    }

    // A text long enough that writing it moves records between pages of the table, as a long cell does.
    static QString Long(const QString& text) { return text + QString(1500, u'x'); }

    // A limit inside the file: writes to its first half work, writes behind it fail.
    qint64 HalfTheFile() const { return QFileInfo(PunktDatenbankPfad).size() / 2; }
};

TEST_F(PointDbWriteFaultTest, FailedEditsInThePointGridLeaveTheTableAsTheSuccessfulEditsLeftIt) {
    std::map<int, QStringList> expected = Stored();
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(kRecords));
    PunktDatenbank = db::Database::Open(PunktDatenbankPfad);
    DbRowSource rows(PunktDatenbank, QStringLiteral("Daten"));
    ASSERT_TRUE(rows.Ok());
    const int sYe = static_cast<int>(rows.ColumnNames().indexOf(QStringLiteral("sYe")));
    const int id = static_cast<int>(rows.ColumnNames().indexOf(QStringLiteral("id")));
    const auto edit = [&](int row, const QString& text) {
        QString error;
        std::vector<QStringList> fetched;
        if (!rows.WriteText(row, sYe, text, error)) return false;
        EXPECT_TRUE(rows.FetchRows(row, 1, fetched));
        expected[fetched.at(0).at(id).toInt()][0] = text;
        return true;
    };
    int failed = 0;
    {
        const testing::FileSizeLimit disk(static_cast<rlim_t>(HalfTheFile()));
        for (int i = 0; i < 40; ++i)
            failed += edit((i * 7919) % kRecords, Long(QStringLiteral("bearbeitet %1").arg(i))) ? 0 : 1;
    }
    EXPECT_GT(failed, 10);
    // Writing works again: so does the next edit, also of a record whose edit failed.
    EXPECT_TRUE(edit(kRecords - 1, QStringLiteral("wieder")));
    rows.Detach();
    PunktDatenbank.Close();
    EXPECT_EQ(Difference(Stored(), expected), "");
}

TEST_F(PointDbWriteFaultTest, ARunThatFailsInsideTheFileLeavesTheTableAsBefore) {
    PunktDatenbank = db::Database::Open(PunktDatenbankPfad);
    db::Recordset records = PunktDatenbank.OpenTable(QStringLiteral("Daten"));
    // In the order of the point numbers each batch of the run writes pages all over the file.
    records.SetIndex(QStringLiteral("Punkt"));
    // Rewrites sYe and sXzZiel of every record in a batched walk, as a run does.
    const auto run = [&](const QString& mark) {
        db::TableWalk walk =
            records.Walk({QStringLiteral("id")}, {QStringLiteral("sYe"), QStringLiteral("sXzZiel")});
        while (walk.Next()) {
            const QString text = mark + QString::fromUtf8(walk.Utf8(0)).rightJustified(8);
            walk.SetText(0, text);
            walk.SetText(1, text);
            walk.Update();
        }
        PunktDatenbank.Flush();
    };
    run(QStringLiteral("vorher "));
    const std::map<int, QStringList> before = Stored();
    // The run is started again and again while the disk stays full: it fails every time. The program ends
    // before writing works again, so the table is mended when it is next opened.
    int failed = 0;
    {
        const testing::FileSizeLimit disk(static_cast<rlim_t>(HalfTheFile()));
        for (int pass = 0; pass < 10; ++pass) {
            try {
                run(QStringLiteral("lauf %1 ").arg(pass));
            } catch (const Error&) {
                ++failed;
            }
        }
        records.Close();
        PunktDatenbank.Close();
    }
    EXPECT_EQ(failed, 10);
    EXPECT_EQ(Difference(Stored(), before), "");
}

}  // namespace
}  // namespace vermalto
