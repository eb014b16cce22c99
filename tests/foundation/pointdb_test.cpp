#include "foundation/pointdb.h"

#include "base/errors.h"
#include "base/numtext.h"
#include "base/services.h"
#include "platform/db/filelocks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace vermalto
