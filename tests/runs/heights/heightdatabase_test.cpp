// Heights from the height databases: small SQLite height databases written here, points in "Daten" filled
// through the point-table API, every message and panel text, the index in the temporary folder, and a
// brute-force oracle over random data.

#include "runs/heights/heightdatabase.h"
#include "runs/heights/heightdbindex.h"

#include "base/files.h"
#include "base/numtext.h"
#include "base/services.h"
#include "foundation/pointdb.h"
#include "tests/support/currentfolder.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <optional>
#include <random>
#include <set>
#include <tuple>
#include <vector>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace vermalto {
namespace {

using testing::TempFolder;
using Text = std::optional<QString>;  // std::nullopt: the field holds no value

const QString kNull = QStringLiteral("<null>");

// Runs SQL statements on a new or existing SQLite file: the leading PRAGMAs alone, the rest in one
// transaction.
void RunSql(const QString& path, const QStringList& statements) {
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &handle), SQLITE_OK);
    qsizetype pragmas = 0;
    while (pragmas < statements.size() && statements[pragmas].startsWith(QStringLiteral("PRAGMA")))
        ++pragmas;
    const QStringList all = statements.mid(0, pragmas) + QStringList{QStringLiteral("BEGIN")} +
                            statements.mid(pragmas) + QStringList{QStringLiteral("COMMIT")};
    for (const QString& sql : all) {
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(handle, sql.toUtf8().constData(), nullptr, nullptr, &error), SQLITE_OK)
            << sql.toStdString() << ": " << (error ? error : "");
        sqlite3_free(error);
    }
    sqlite3_close(handle);
}

// "INSERT INTO SchwerpktH (X, Y, Z) VALUES (...)" for each row "X, Y, Z".
QStringList Inserts(const QStringList& rows) {
    QStringList statements;
    for (const QString& row : rows)
        statements << QStringLiteral("INSERT INTO SchwerpktH (X, Y, Z) VALUES (%1)").arg(row);
    return statements;
}

struct Point {
    QString punkt;
    Text sYe;
    Text sXe;
    Text sZe;
    Text sZeZiel = std::nullopt;
};

// A data folder, a temporary folder with the point database, and the main window's controls.
class HeightDatabaseRun : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(folder.PathOf(QStringLiteral("data"))));
        ASSERT_TRUE(QDir().mkpath(folder.PathOf(QStringLiteral("tmp"))));
        state.DatenVerzeichnis = folder.PathOf(QStringLiteral("data")) + u'/';
        state.TempVerzeichnis = folder.PathOf(QStringLiteral("tmp")) + u'/';
        NewPointTable();
    }
    void TearDown() override { db::CloseAll(); }

    // An empty point table in a new point database, open as an import leaves it.
    void NewPointTable() {
        db::CloseAll();
        PunktDatenbankErzeugen(state);
        state.PunktDatenbank = db::Database::Open(state.PunktDatenbankPfad);
    }

    QString Dgm() const { return state.DatenVerzeichnis + QStringLiteral("DGM200.mdb"); }
    QString Hoetra() const { return state.DatenVerzeichnis + QStringLiteral("hoetra2016.mdb"); }
    QString DatabaseOf(int mode) const { return mode == 4 ? Dgm() : Hoetra(); }

    // A height database with X, Y and Z of the declared type and the rows "X, Y, Z".
    void WriteHeights(const QString& path, const QStringList& rows,
                      const QString& type = QStringLiteral("REAL")) {
        RunSql(path, QStringList{QStringLiteral("CREATE TABLE SchwerpktH (X %1, Y %1, Z %1)").arg(type)} +
                         Inserts(rows));
    }

    void AddPoints(const std::vector<Point>& points) {
        db::Recordset records = state.PunktDatenbank.OpenTable(QStringLiteral("Daten"));
        for (const Point& p : points) {
            records.AddNew();
            records.SetField(u"id", ++lastId);
            records.SetField(u"Punkt", AlignedPointNumber(p.punkt));
            const auto set = [&](QStringView field, const Text& value) {
                if (value) records.SetField(field, *value);
            };
            set(u"sYe", p.sYe);
            set(u"sXe", p.sXe);
            set(u"sZe", p.sZe);
            set(u"sZeZiel", p.sZeZiel);
            records.Update();
        }
        records.Close();
    }

    // sZeZiel of every record in stored order, kNull for no value.
    QStringList TargetHeights() {
        QStringList heights;
        db::Recordset records = state.PunktDatenbank.OpenTable(QStringLiteral("Daten"));
        for (; !records.Eof(); records.MoveNext()) {
            const db::Value value = records.Field(u"sZeZiel");
            heights << (value.isNull() ? kNull : value.text());
        }
        records.Close();
        return heights;
    }

    QString Panel10() const { return controls.xpStatusBar1.PanelText(10); }

    TempFolder folder;
    ScriptedServices services;
    ServicesScope scope{services};
    MainWindowControls controls;
    SharedState state;
    int lastId = 0;
};

constexpr double kE = 32500000;  // easting of the test points, zone digit included
constexpr double kN = 5700000;

QString Num(double value) {
    return NumText(value);
}

// A point at (kE + de, kN + dn) with the import's four decimals.
Point At(const QString& punkt, double de, double dn, const QString& sZe = QStringLiteral("100.0000")) {
    return {punkt, FormatFixed(kE + de, 4), FormatFixed(kN + dn, 4), sZe};
}

// A row "X, Y, Z" at (kE + de, kN + dn).
QString Row(double de, double dn, const QString& z) {
    return Num(kN + dn) + QStringLiteral(", ") + Num(kE + de) + QStringLiteral(", ") + z;
}

// --- refusals before the run ------------------------------------------------------------------------------

TEST_F(HeightDatabaseRun, MissingOrForeignDatabaseShowsOnlyItsMessage) {
    const struct {
        int mode;
        std::optional<QByteArray> content;  // nullopt: no file
        QString ending;
    } cases[] = {
        {4, std::nullopt, QStringLiteral(" fehlt! Abbruch!   ")},
        {5, std::nullopt, QStringLiteral(" fehlt! Abbruch!   ")},
        // An Access database copied from Windows, an empty file, a text file.
        {4, QByteArray("\x00\x01\x00\x00Standard Jet DB\x00", 20),
         QStringLiteral(" ist keine SQLite-Datenbank! Abbruch!   ")},
        {5, QByteArray(), QStringLiteral(" ist keine SQLite-Datenbank! Abbruch!   ")},
        {4, QByteArray("X;Y;Z\r\n1;2;3\r\n"), QStringLiteral(" ist keine SQLite-Datenbank! Abbruch!   ")},
    };
    AddPoints({At(QStringLiteral("1"), 0, 0)});
    for (const auto& c : cases) {
        const QString path = DatabaseOf(c.mode);
        QFile::remove(path);
        if (c.content) folder.Write(QStringLiteral("data/") + QFileInfo(path).fileName(), *c.content);
        services.ClearRecord();

        Hoehenberechnung(controls, state, c.mode);

        ASSERT_EQ(services.messages.size(), 1u) << c.mode;
        EXPECT_EQ(services.messages[0].prompt, QStringLiteral("Höhendatenbank: \"") + path + u'"' + c.ending);
        EXPECT_EQ(services.messages[0].Icon(), vbCritical);
        EXPECT_EQ(services.messages[0].title, QStringLiteral("Vermalto"));
        EXPECT_TRUE(services.waitCursorHistory.empty());
        EXPECT_EQ(services.doEventsCount, 0);
        EXPECT_TRUE(controls.cmdZoneAendern.Enabled());
        EXPECT_FALSE(state.PunktRecordset.IsOpen());
        EXPECT_EQ(TargetHeights(), QStringList{kNull});
        EXPECT_EQ(Panel10(), QString());
        if (c.content) {
            EXPECT_EQ(TempFolder::Bytes(path), *c.content);
        }
    }
    EXPECT_TRUE(
        QDir(state.TempVerzeichnis).entryList({QStringLiteral("*hoehenindex*")}, QDir::Files).isEmpty());
}

// --- results ----------------------------------------------------------------------------------------------

TEST_F(HeightDatabaseRun, WritesTheMeanOfTheWindow) {
    const struct {
        const char* name;
        int mode;
        QString type;  // declared type of X, Y and Z
        QStringList rows;
        QString sZe;
        QString expected;
    } cases[] = {
        // 10.0, 11.0 and 12.5: mean 11.167 after rounding to three decimals, written with one.
        {"dgm mean",
         4,
         "REAL",
         {Row(0, 0, "10.0"), Row(150, -150, "11.0"), Row(-199, 199, "12.5")},
         "100.0000",
         "11.2"},
        {"hoetra adds the mean",
         5,
         "REAL",
         {Row(0, 0, "0.020"), Row(900, 900, "0.030")},
         "100.0000",
         "100.025"},
        {"hoetra negative height", 5, "REAL", {Row(10, 10, "0.031")}, "-3.5000", "-3.469"},
        // The bounds are closed: exactly w east, west, north, south and at the corner lie inside.
        {"edges inside",
         4,
         "REAL",
         {Row(200, 0, "1"), Row(-200, 0, "2"), Row(0, 200, "3"), Row(0, -200, "4"), Row(200, 200, "5")},
         "0",
         "3.0"},
        {"just outside",
         4,
         "REAL",
         {Row(200.001, 0, "1"), Row(0, -200.001, "2"), Row(10, 10, "7")},
         "0",
         "7.0"},
        // Rows equal in every column count once; rows that differ in Z both count.
        {"distinct rows", 4, "REAL", {Row(5, 5, "10"), Row(5, 5, "10"), Row(5, 5, "13")}, "0", "11.5"},
        // Declared as text, compared as numbers: as texts, "5699800" lies before the bound "5699800.0" and
        // " 32500010" before every easting.
        {"text columns",
         4,
         "TEXT",
         {Row(-0.5, 0, "'12.25'"), Row(199.5, -200, "'13.75'"), "'5700010', ' 32500010', '14.5'"},
         "0",
         "13.5"},
        {"integer columns", 4, "INTEGER", {Row(100, 100, "250"), Row(-100, 0, "251")}, "0", "250.5"},
        // Halves of the third decimal go to even before the mask: 0.0125 -> 0.012.
        {"mean rounds half to even", 5, "REAL", {Row(0, 0, "0.01"), Row(1, 1, "0.015")}, "0", "0.012"},
    };
    for (const auto& c : cases) {
        QFile::remove(DatabaseOf(c.mode));
        WriteHeights(DatabaseOf(c.mode), c.rows, c.type);
        NewPointTable();
        AddPoints({At(QStringLiteral("7"), 0, 0, c.sZe)});
        services.ClearRecord();

        Hoehenberechnung(controls, state, c.mode);

        EXPECT_EQ(TargetHeights(), QStringList{c.expected}) << c.name;
        EXPECT_TRUE(services.messages.empty()) << c.name;
        EXPECT_EQ(Panel10(), QStringLiteral("Punkte ausserhalb Modell: 0")) << c.name;
    }
}

TEST_F(HeightDatabaseRun, BoundsAreTheFifteenDigitNumbersOfTheQueryText) {
    // 33553527.9372 + 1000 is 33554527.937199995 in binary, 8389040.8111 - 1000 is 8388040.8111000005: only
    // the bounds as the query text writes them hold the rows exactly w away.
    WriteHeights(Hoetra(), {QStringLiteral("8389040.8111, 33554527.9372, 0.010"),
                            QStringLiteral("8388040.8111, 33553527.9372, 0.020")});
    AddPoints({{QStringLiteral("1"), QStringLiteral("33553527.9372"), QStringLiteral("8389040.8111"),
                QStringLiteral("100.0000")}});
    Hoehenberechnung(controls, state, 5);
    EXPECT_EQ(TargetHeights(), QStringList{QStringLiteral("100.015")});
}

TEST_F(HeightDatabaseRun, PointsOutsideKeepTheirTargetHeightAndAreCounted) {
    WriteHeights(Dgm(), {Row(0, 0, "42.04")});
    Point outsideWithHeight = At(QStringLiteral("2"), 5000, 0);
    outsideWithHeight.sZeZiel = QStringLiteral("7.5");
    Point insideWithHeight = At(QStringLiteral("4"), 1, 1);
    insideWithHeight.sZeZiel = QStringLiteral("Fehler");
    AddPoints({At(QStringLiteral("1"), 0, 0), outsideWithHeight, At(QStringLiteral("3"), 0, -201),
               insideWithHeight});

    Hoehenberechnung(controls, state, 4);

    EXPECT_EQ(TargetHeights(), (QStringList{"42.0", "7.5", kNull, "42.0"}));
    EXPECT_EQ(Panel10(), QStringLiteral("Punkte ausserhalb Modell: 2"));
    EXPECT_TRUE(services.messages.empty());
    EXPECT_EQ(services.waitCursorHistory, (std::vector<bool>{true, false}));
    EXPECT_TRUE(controls.cmdZoneAendern.Enabled());  // FormVisible(True) at the end
    EXPECT_FALSE(controls.GridKooDb.RedrawSuspended());
    EXPECT_FALSE(state.PunktRecordset.IsOpen());
}

TEST_F(HeightDatabaseRun, EmptyHeightTableLeavesEveryPointOutsideAndShowsProgress) {
    RunSql(Dgm(), {QStringLiteral("CREATE TABLE SchwerpktH (X REAL, Y REAL, Z REAL, Name TEXT)")});
    std::vector<Point> points;
    for (int i = 1; i <= 250; ++i)
        points.push_back(At(QString::number(i), i, i));
    AddPoints(points);
    QStringList panels;  // panel 10 each time the window system gets a turn, repeats left out
    services.onDoEvents = [&] {
        if (panels.isEmpty() || panels.back() != Panel10()) panels << Panel10();
    };

    Hoehenberechnung(controls, state, 4);

    EXPECT_EQ(panels,
              (QStringList{"", "berechnet 40 %  ", "berechnet 80 %  ", "Punkte ausserhalb Modell: 250"}));
    EXPECT_EQ(TargetHeights(), QStringList(250, kNull));
    ASSERT_NE(state.progress.LoadedFormStatus(), nullptr);
    EXPECT_EQ(state.progress.LoadedFormStatus()->Label2.Caption(),
              QStringLiteral("100% von 249 Höhen berechnet..."));
    EXPECT_TRUE(services.messages.empty());
}

// --- stops ------------------------------------------------------------------------------------------------

TEST_F(HeightDatabaseRun, UnreadablePointStopsWithAMessageNamingIt) {
    const struct {
        Point bad;
        QString message;
    } cases[] = {
        {{"17", "", "5700000.0000", "100.0000"}, "Punkt 17: Rechtswert \"\" ist keine Zahl! Abbruch!"},
        {{"17", std::nullopt, "5700000.0000", "100.0000"},
         "Punkt 17: Rechtswert \"\" ist keine Zahl! Abbruch!"},
        {{"A 17", "32500000.0000", "abc", "100.0000"},
         "Punkt A 17: Hochwert \"abc\" ist keine Zahl! Abbruch!"},
        {{"18", "32500000.0000", "5700000.0000", "Fehler"},
         "Punkt 18: Höhe \"Fehler\" ist keine Zahl! Abbruch!"},
        {{"19", "32500000.0000", "5700000.0000", std::nullopt},
         "Punkt 19: Höhe \"\" ist keine Zahl! Abbruch!"},
    };
    WriteHeights(Dgm(), {Row(0, 0, "42.04")});
    for (const auto& c : cases) {
        NewPointTable();
        AddPoints({At(QStringLiteral("1"), 0, 0), c.bad, At(QStringLiteral("3"), 0, 0)});
        services.ClearRecord();
        controls.xpStatusBar1.SetPanelText(10, QStringLiteral("vorher"));

        Hoehenberechnung(controls, state, 4);

        EXPECT_EQ(services.MessageTexts(), QStringList{c.message});
        EXPECT_EQ(services.messages[0].title, QStringLiteral("Höhenberechnung"));
        EXPECT_EQ(services.messages[0].Icon(), vbCritical);
        // The points before keep their new height, the point itself and those after are untouched.
        EXPECT_EQ(TargetHeights(), (QStringList{"42.0", kNull, kNull})) << c.message.toStdString();
        EXPECT_EQ(Panel10(), QStringLiteral("vorher"));
        EXPECT_EQ(services.waitCursorHistory, (std::vector<bool>{true, false}));
        EXPECT_FALSE(controls.cmdZoneAendern.Enabled());  // left to the caller
        EXPECT_FALSE(controls.GridKooDb.RedrawSuspended());
        EXPECT_FALSE(state.PunktRecordset.IsOpen());
    }
}

TEST_F(HeightDatabaseRun, FailuresOfTheHeightDatabase) {
    const struct {
        const char* name;
        QStringList sql;
        QStringList messages;  // empty: the run ends without a word
        QStringList heights;
        bool withoutTempFolder = false;  // start-up could not make one: the index is not made elsewhere
    } cases[] = {
        {"null Z",
         QStringList{"CREATE TABLE SchwerpktH (X REAL, Y REAL, Z REAL)"} +
             Inserts({Row(0, 0, "1.0"), Row(3000, 0, "NULL")}),
         {"err: 94, Ungültige Verwendung von Null, Abbruch!"},
         {"1.0", kNull, kNull}},
        {"Z not a number",
         QStringList{"CREATE TABLE SchwerpktH (X REAL, Y REAL, Z TEXT)"} +
             Inserts({Row(0, 0, "1.0"), Row(3000, 0, "'abc'")}),
         {},
         {"1.0", kNull, kNull}},
        {"Z too large",
         QStringList{"CREATE TABLE SchwerpktH (X REAL, Y REAL, Z TEXT)"} +
             Inserts({Row(0, 0, "1.0"), Row(3000, 0, "'1E999'")}),
         {"err: 6, Überlauf, Abbruch!"},
         {"1.0", kNull, kNull}},
        {"sum too large",
         QStringList{"CREATE TABLE SchwerpktH (X REAL, Y REAL, Z REAL)"} +
             Inserts({Row(0, 0, "1.0"), Row(3000, 0, "1.7E308"), Row(3001, 0, "1.7E308")}),
         {"err: 6, Überlauf, Abbruch!"},
         {"1.0", kNull, kNull}},
        {"no table",
         {"CREATE TABLE Hoehen (X REAL, Y REAL, Z REAL)"},
         {"err: 10001, Datenbankfehler: no such table: SchwerpktH, Abbruch!"},
         {kNull, kNull, kNull}},
        {"no column Z",
         {"CREATE TABLE SchwerpktH (X REAL, Y REAL, H REAL)"},
         {"err: 3265, Element 'Z' in dieser Auflistung nicht gefunden., Abbruch!"},
         {kNull, kNull, kNull}},
        {"no temporary folder",
         QStringList{"CREATE TABLE SchwerpktH (X REAL, Y REAL, Z REAL)"} + Inserts({Row(0, 0, "1.0")}),
         {"err: 76, Der temporäre Ordner /nirgends/vermalto-1 kann nicht angelegt werden: Grund, Abbruch!"},
         {kNull, kNull, kNull},
         true},
    };
    for (const auto& c : cases) {
        QFile::remove(Dgm());
        RunSql(Dgm(), c.sql);
        NewPointTable();
        AddPoints(
            {At(QStringLiteral("1"), 0, 0), At(QStringLiteral("2"), 3000, 0), At(QStringLiteral("3"), 0, 0)});
        services.ClearRecord();
        const QString tempFolder = state.TempVerzeichnis;
        std::optional<testing::CurrentFolder> current;
        if (c.withoutTempFolder) {
            state.TempVerzeichnis.clear();
            state.TempVerzeichnisFehler =
                QStringLiteral("Der temporäre Ordner /nirgends/vermalto-1 kann nicht angelegt werden: Grund");
            current.emplace();
        }

        Hoehenberechnung(controls, state, 4);

        state.TempVerzeichnis = tempFolder;
        if (current) {
            EXPECT_TRUE(current->IsEmpty()) << c.name;
        }

        EXPECT_EQ(services.MessageTexts(), c.messages) << c.name;
        for (const auto& message : services.messages) {
            EXPECT_EQ(message.title, QStringLiteral("Höhenberechnung")) << c.name;
            EXPECT_EQ(message.Icon(), vbCritical) << c.name;
        }
        EXPECT_EQ(TargetHeights(), c.heights) << c.name;
        EXPECT_EQ(services.waitCursorHistory, (std::vector<bool>{true, false})) << c.name;
        EXPECT_FALSE(controls.cmdZoneAendern.Enabled()) << c.name;
        EXPECT_FALSE(controls.GridKooDb.RedrawSuspended()) << c.name;
    }
}

// A disk with room for the journal of every page of the file, not for one page more: the run adds the
// correction to every height, and its last commit, which must grow the file, fails. The run says so and no
// target height is kept.
TEST_F(HeightDatabaseRun, AFullDiskAtTheLastCommitIsTheRunsFailure) {
    WriteHeights(Hoetra(), {Row(0, 0, "0.020")});
    std::vector<Point> points;
    for (int i = 1; i <= 1000; ++i)
        points.push_back(At(QString::number(i), 0, 0, QStringLiteral("1")));
    AddPoints(points);
    {
        const testing::FileSizeLimit disk(
            static_cast<rlim_t>(QFileInfo(state.PunktDatenbankPfad).size() + 4096));
        Hoehenberechnung(controls, state, 5);
    }
    ASSERT_EQ(services.messages.size(), 1u);
    const QString& prompt = services.messages[0].prompt;
    EXPECT_TRUE(prompt.endsWith(QStringLiteral(", Datenbankfehler: disk I/O error, Abbruch!")) ||
                prompt ==
                    QStringLiteral("err: 3183, Nicht genügend Speicherplatz auf dem Datenträger., Abbruch!"))
        << prompt.toStdString();
    EXPECT_EQ(services.messages[0].title, QStringLiteral("Höhenberechnung"));
    EXPECT_EQ(TargetHeights(), QStringList(1000, kNull));
    EXPECT_FALSE(controls.GridKooDb.RedrawSuspended());
}

TEST_F(HeightDatabaseRun, EmptyPointTableEndsWithoutAWord) {
    WriteHeights(Dgm(), {Row(0, 0, "1.0")});
    Hoehenberechnung(controls, state, 4);
    EXPECT_TRUE(services.messages.empty());
    EXPECT_EQ(services.waitCursorHistory, (std::vector<bool>{true, false}));
    EXPECT_FALSE(controls.GridKooDb.RedrawSuspended());
    EXPECT_FALSE(state.PunktRecordset.IsOpen());
    EXPECT_EQ(Panel10(), QString());
}

TEST_F(HeightDatabaseRun, AnyOtherModeDoesNothing) {
    AddPoints({At(QStringLiteral("1"), 0, 0)});
    Hoehenberechnung(controls, state, 3);
    EXPECT_TRUE(services.messages.empty());
    EXPECT_TRUE(services.waitCursorHistory.empty());
}

// --- the user's file and the index ------------------------------------------------------------------------

TEST_F(HeightDatabaseRun, LeavesTheUsersFolderAsItWas) {
    for (const QString& journal : {QStringLiteral("DELETE"), QStringLiteral("WAL")}) {
        QDir(state.DatenVerzeichnis).removeRecursively();
        QDir().mkpath(state.DatenVerzeichnis);
        RunSql(Dgm(), QStringList{"PRAGMA journal_mode=" + journal,
                                  "CREATE TABLE SchwerpktH (X REAL, Y REAL, Z REAL)"} +
                          Inserts({Row(0, 0, "5.5")}));
        const QByteArray before = TempFolder::Bytes(Dgm());
        const QStringList files = QDir(state.DatenVerzeichnis).entryList(QDir::Files | QDir::Hidden);
        ASSERT_EQ(files, QStringList{"DGM200.mdb"}) << journal.toStdString();
        QFile(Dgm()).setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup);
        NewPointTable();
        AddPoints({At(QStringLiteral("1"), 0, 0)});

        Hoehenberechnung(controls, state, 4);

        EXPECT_EQ(TargetHeights(), QStringList{"5.5"}) << journal.toStdString();
        EXPECT_EQ(TempFolder::Bytes(Dgm()), before) << journal.toStdString();
        EXPECT_EQ(QDir(state.DatenVerzeichnis).entryList(QDir::Files | QDir::Hidden), files)
            << journal.toStdString();
    }
}

TEST_F(HeightDatabaseRun, IndexIsRebuiltWhenTheDatabaseChanges) {
    WriteHeights(Dgm(), {Row(0, 0, "10.0"), Row(1, 1, "12.0")});
    AddPoints({At(QStringLiteral("1"), 0, 0)});
    Hoehenberechnung(controls, state, 4);
    EXPECT_EQ(TargetHeights(), QStringList{"11.0"});

    // Same size, new value: the index follows.
    const qint64 size = QFileInfo(Dgm()).size();
    RunSql(Dgm(), {QStringLiteral("UPDATE SchwerpktH SET Z = 20.0 WHERE Z = 12.0")});
    ASSERT_EQ(QFileInfo(Dgm()).size(), size);
    Hoehenberechnung(controls, state, 4);
    EXPECT_EQ(TargetHeights(), QStringList{"15.0"});

    // A database replaced by another file.
    QFile::remove(Dgm());
    WriteHeights(Dgm(), {Row(0, 0, "30.0")});
    Hoehenberechnung(controls, state, 4);
    EXPECT_EQ(TargetHeights(), QStringList{"30.0"});

    // One index, named so that the start-up clean-up keeps it; no work file left behind.
    const QStringList indexes =
        QDir(state.TempVerzeichnis).entryList({QStringLiteral("*hoehenindex*")}, QDir::Files);
    ASSERT_EQ(indexes.size(), 1);
    EXPECT_EQ(state.TempVerzeichnis + indexes[0], HeightIndexPath(Dgm(), state.TempVerzeichnis));
    EXPECT_TRUE(indexes[0].startsWith(QStringLiteral("vermalto_hoehenindex_")));
}

TEST(HeightIndex, BuiltOnceAndAgainWhenItNoLongerFits) {
    TempFolder folder;
    const QString database = folder.PathOf(QStringLiteral("DGM200.mdb"));
    const QString temp = folder.Path() + u'/';
    // Rows equal in every column count once, rows that differ only in a further column count twice; rows
    // without a numeric position are left out.
    RunSql(database,
           {QStringLiteral("CREATE TABLE SchwerpktH (Name TEXT, X, Y, Z)"),
            QStringLiteral("INSERT INTO SchwerpktH VALUES ('a', 100, 200, 1.5), ('a', 100, 200, 1.5), "
                           "('b', 100.0, 200, 1.5), (NULL, ' 150.5 ', 250, '2.5'), "
                           "(NULL, NULL, 1, 1), (NULL, 'abc', 1, 1), (NULL, 1, '', 1)")});
    const auto open = [&](double cellSize) { return HeightIndex::Open(database, temp, cellSize); };

    HeightIndex first = open(400);
    EXPECT_TRUE(first.Rebuilt());
    EXPECT_EQ(first.PointCount(), 3);
    const HeightWindowSum sum = first.Sum(0, 1000, 0, 1000);
    EXPECT_EQ(sum.count, 3);
    EXPECT_DOUBLE_EQ(sum.sum, 5.5);
    first.Close();
    EXPECT_FALSE(open(400).Rebuilt());
    EXPECT_TRUE(open(2000).Rebuilt());  // another cell size
    EXPECT_FALSE(open(2000).Rebuilt());

    // A damaged index file is built again.
    const QString index = HeightIndexPath(database, temp);
    QFile damaged(index);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write("not an index");
    damaged.close();
    HeightIndex rebuilt = open(2000);
    EXPECT_TRUE(rebuilt.Rebuilt());
    EXPECT_EQ(rebuilt.Sum(250, 250, 150.5, 150.5).count, 1);  // easting Y, northing X
    EXPECT_EQ(QDir(folder.Path()).entryList({QStringLiteral("tmp_dao_vermalto*")}, QDir::Files),
              QStringList());
}

// The index lives in the user's own temporary folder, which the user's next start finds again: it is not
// built anew.
TEST(HeightIndex, ServesTheSameUsersNextStart) {
    TempFolder folder;
    const QString database = folder.PathOf(QStringLiteral("DGM200.mdb"));
    RunSql(database, {QStringLiteral("CREATE TABLE SchwerpktH (X, Y, Z)"),
                      QStringLiteral("INSERT INTO SchwerpktH VALUES (100, 200, 1.5)")});
    const QString parent = folder.Path() + u'/';
    const QString first = UserTempFolder(parent);
    EXPECT_TRUE(HeightIndex::Open(database, first, 400).Rebuilt());
    const QString next = UserTempFolder(parent);
    EXPECT_EQ(next, first);
    EXPECT_TRUE(QFile::exists(HeightIndexPath(database, next)));
    EXPECT_FALSE(HeightIndex::Open(database, next, 400).Rebuilt());
}

// An index read whole (laid out over its bounding box, or kept by cell where points lie far apart) and one
// read cell by cell as windows ask give the same sums and the same failures, on both sides of zero.
TEST(HeightIndex, ReadWholeOrCellByCellSumsTheSame) {
    for (const bool farPoint : {false, true}) {
        SCOPED_TRACE(farPoint);
        TempFolder folder;
        const QString database = folder.PathOf(QStringLiteral("DGM200.mdb"));
        const QString temp = folder.Path() + u'/';
        std::mt19937_64 random(7);
        std::uniform_real_distribution<double> position(-2500, 2500);
        QStringList rows;
        for (int i = 0; i < 3000; ++i)
            rows << QStringLiteral("(%1, %2, %3)").arg(position(random)).arg(position(random)).arg(i % 97);
        rows << QStringLiteral("(2000, 2000, NULL)");
        if (farPoint) rows << QStringLiteral("(9000000, -9000000, 5)");
        RunSql(database, {QStringLiteral("CREATE TABLE SchwerpktH (X, Y, Z)"),
                          QStringLiteral("INSERT INTO SchwerpktH VALUES ") + rows.join(u',')});
        HeightIndex whole = HeightIndex::Open(database, temp, 200);
        HeightIndex byCell = HeightIndex::Open(database, temp, 200);
        byCell.SetWholeReadLimit(0);
        const auto sum = [](HeightIndex& index, double e, double n,
                            double half) -> std::pair<qint64, double> {
            try {
                const HeightWindowSum s = index.Sum(e - half, e + half, n - half, n + half);
                return {s.count, s.sum};
            } catch (const Error& error) {
                return {-error.number(), 0};
            }
        };
        // The first window, which reads the index, already counts its points.
        const auto first = sum(whole, 0, 0, 350);
        EXPECT_GT(first.first, 0);
        EXPECT_EQ(first, sum(byCell, 0, 0, 350));
        for (int i = 0; i < 500; ++i) {
            const double e = position(random) * 1.2;
            const double n = position(random) * 1.2;
            const double half = i % 2 ? 100 : 350;
            EXPECT_EQ(sum(whole, e, n, half), sum(byCell, e, n, half)) << e << ' ' << n;
        }
        EXPECT_EQ(sum(whole, 2000, 2000, 1).first, -94);  // the row without Z
        EXPECT_EQ(sum(byCell, 2000, 2000, 1).first, -94);
        EXPECT_EQ(sum(whole, -9000000, 9000000, 1).first, farPoint ? 1 : 0);  // easting Y, northing X
        EXPECT_EQ(sum(byCell, -9000000, 9000000, 1).first, farPoint ? 1 : 0);
    }
}

// --- oracle -----------------------------------------------------------------------------------------------

// Random rows and points, against a brute-force window over the distinct rows.
TEST_F(HeightDatabaseRun, AgreesWithABruteForceWindow) {
    std::mt19937_64 random(20240611);
    std::uniform_real_distribution<double> position(0, 6000);
    std::uniform_int_distribution<int> value(-5000, 5000);
    using Row3 = std::tuple<double, double, double>;  // easting, northing, Z as the texts read
    QStringList values;                               // "X, Y, Z"
    std::vector<Row3> rows;
    for (int i = 0; i < 2000; ++i) {
        const QString e = FormatFixed(kE + position(random), 4);
        const QString n = FormatFixed(kN + position(random), 4);
        const QString z = Num(value(random) / 100.0);
        for (int copies = i % 50 == 0 ? 2 : 1; copies > 0; --copies) {  // equal rows count once
            values << n + ", " + e + ", " + z;
            rows.emplace_back(CDbl(e), CDbl(n), CDbl(z));
        }
    }
    const std::set<Row3> distinct(rows.begin(), rows.end());
    for (const QString& type : {QStringLiteral("REAL"), QStringLiteral("TEXT")}) {
        QFile::remove(Dgm());
        WriteHeights(Dgm(), values, type);
        NewPointTable();
        std::vector<Point> points;
        QStringList expected;
        for (int i = 0; i < 400; ++i) {
            const QString sYe = FormatFixed(kE - 300 + position(random) * 1.1, 4);
            const QString sXe = FormatFixed(kN - 300 + position(random) * 1.1, 4);
            points.push_back({QString::number(i), sYe, sXe, QStringLiteral("0.0000")});
            const double e = CDbl(sYe);
            const double n = CDbl(sXe);
            double sum = 0;
            int count = 0;
            for (const auto& [re, rn, z] : distinct) {
                if (re >= e - 200 && re <= e + 200 && rn >= n - 200 && rn <= n + 200) {
                    sum += z;
                    ++count;
                }
            }
            expected << (count ? FormatFixed(Round(sum / count, 3), 1) : kNull);
        }
        AddPoints(points);

        Hoehenberechnung(controls, state, 4);

        EXPECT_EQ(TargetHeights(), expected) << type.toStdString();
        EXPECT_EQ(Panel10(), QStringLiteral("Punkte ausserhalb Modell: ") + Num(expected.count(kNull)));
    }
}

}  // namespace
}  // namespace vermalto
