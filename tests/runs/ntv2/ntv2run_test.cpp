// The NTv2 run over points in "Daten": the shipped BETA2007 entry both ways against PROJ's cct, started from
// the window's controls; points outside or on the bounds of the grid; a damaged cache; refusals and the
// failure path; a cache rebuilt when stale; and the sub-grids read into memory against the cache itself.

#include "runs/ntv2/ntv2run.h"

#include "base/files.h"
#include "base/numtext.h"
#include "base/services.h"
#include "geodesy/angles.h"
#include "geodesy/catalogues.h"
#include "geodesy/parameterset.h"
#include "geodesy/systemlookup.h"
#include "geodesy/systems.h"
#include "runs/ntv2/ntv2cache.h"
#include "runs/ntv2/ntv2interpolation.h"
#include "runs/runstart.h"
#include "tests/runs/ntv2/gsafixture.h"
#include "tests/runs/pointtable_fixture.h"
#include "tests/support/tempfolder.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace vermalto {
namespace {

using testing::GsaBytes;
using testing::GsaLines;
using testing::GsaSubGrid;
using testing::TempFolder;

// The agreement with PROJ asked of the computed latitude and longitude [degrees], and of every coordinate
// in metres (1 mm on the ground).
constexpr double kDegrees = 1e-9;
constexpr double kMetres = 1e-3;
// An angle text holds seconds with five decimals: half its last digit, in degrees, on top.
constexpr double kAngleText = kDegrees + 0.000005 / 3600;

const QString kBeta = QStringLiteral(VERMALTO_DATA_DIR "/BETA2007.gsa");
const QString kSystemparameterFehlen = QStringLiteral("Systemparameter fehlen! Abbruch!");

// The sixteen fields a run empties for a point outside the grid.
const QStringList kTargetFields = {"BgDezZiel", "LgDezZiel", "BgDezSekZiel", "LgDezSekZiel",
                                   "radBgZiel", "radLgZiel", "sBgZiel",      "sLgZiel",
                                   "sHgZiel",   "sXzZiel",   "sYzZiel",      "sZzZiel",
                                   "sXeZiel",   "sYeZiel",   "sZeZiel",      "Geoidundulation"};

struct Point {
    double lat = 0;  // degrees
    double lon = 0;  // degrees east
    double h = 0;    // metres
};

std::string Exact(double value) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    return buffer;
}

bool HaveProj() {
    return !QStandardPaths::findExecutable(QStringLiteral("cct")).isEmpty() &&
           QFile::exists(QStringLiteral("/usr/share/proj/BETA2007.gsb"));
}

// cct over the points (longitude, latitude, height); one output triple per point.
std::vector<std::array<double, 3>> Cct(const QStringList& arguments, const std::vector<Point>& points) {
    QProcess cct;
    cct.start(QStringLiteral("cct"), QStringList{"-d", "12"} + arguments);
    EXPECT_TRUE(cct.waitForStarted()) << "cct is part of proj-bin";
    std::string input;
    for (const Point& p : points)
        input += Exact(p.lon) + " " + Exact(p.lat) + " " + Exact(p.h) + " 0\n";
    cct.write(input.c_str());
    cct.closeWriteChannel();
    EXPECT_TRUE(cct.waitForFinished(60000));
    std::vector<std::array<double, 3>> out;
    for (const QString& line :
         QString::fromUtf8(cct.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList cells = line.split(u' ', Qt::SkipEmptyParts);
        if (cells.size() >= 3) out.push_back({cells[0].toDouble(), cells[1].toDouble(), cells[2].toDouble()});
    }
    EXPECT_EQ(out.size(), points.size()) << arguments.join(u' ').toStdString();
    out.resize(points.size());
    return out;
}

// The ellipsoid of the program's coordinate-system table in PROJ's terms.
QStringList ProjEllipsoid(const QString& name) {
    for (const KoordSystem& row : CoordinateSystemTable())
        if (row.Ellipsoidname == name) return {QStringLiteral("+a=") + row.A, QStringLiteral("+f=") + row.F};
    ADD_FAILURE() << name.toStdString();
    return {};
}

// One main window with its point table, the coordinate-system table, the shipped NTv2 catalogue and a data
// folder of its own holding a copy of the shipped grid.
class World {
  public:
    World() {
        BuildCoordinateSystemTable(c);
        for (const CatalogueColumn& column : CatalogueColumns(Catalogue::NTv2))
            c.GridNTv2Sys.AddColumn(column.key, column.caption, column.widthTwips);
        for (const QString& row :
             CatalogueDatRows(ReadFileText(QStringLiteral(VERMALTO_DATA_DIR "/sys_NTv2.dat"))))
            c.GridNTv2Sys.AddRow(row);
        state.DatenVerzeichnis = data.Path() + u'/';
        EXPECT_TRUE(QFile::copy(kBeta, GridPath(QStringLiteral("BETA2007.gsa"))));
        c.cmbGeoidmodell.AddItem(QStringLiteral("ohne"));
        c.cmbGeoidmodell.SetListIndex(0);
        c.AuswahlTrafoTyp.Select(2);
        state.TrafoTypName = QStringLiteral("NTv2");
        state.ImportDateiGewaehlt = true;
        state.ImportDatei = QStringLiteral("punkte.txt");
    }
    ~World() { state.NTv2Datenbank.Close(); }
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    QString GridPath(const QString& name) const { return state.DatenVerzeichnis + name; }

    // A catalogue entry of its own: its grid file in the data folder and the row.
    int AddEntry(const QString& name, const QByteArray& gsa, const QString& ellipsoidA,
                 const QString& ellipsoidB) {
        data.Write(name + QStringLiteral(".gsa"), gsa);
        return c.GridNTv2Sys.AddRow(QStringList{name, name + QStringLiteral(".gsa"), QString(), QString(),
                                                ellipsoidA, ellipsoidB, QString(), QString()}
                                        .join(u'\t')) -
               1;
    }

    // The loaded data: the start-side fields of each point as the import writes them.
    void Load(const QString& startEllipsoid, const QString& startSystem, const std::vector<Point>& points) {
        state.StartEllipsoidImport = startEllipsoid;
        state.StartEllipsoid = startEllipsoid;
        state.StartSystemName = startSystem;
        int number = 100;
        for (const Point& p : points) {
            table.Add(QString::number(++number), {{u"BgDez", NumText(p.lat)},
                                                  {u"LgDez", NumText(p.lon)},
                                                  {u"BgDezSek", NumText(p.lat * 3600)},
                                                  {u"LgDezSek", NumText(p.lon * 3600)},
                                                  {u"radBg", NumText(p.lat * kPi / 180)},
                                                  {u"radLg", NumText(p.lon * kPi / 180)},
                                                  {u"sZe", FormatFixed(p.h, 4)},
                                                  {u"sYe", QStringLiteral("4500000.0000")},
                                                  {u"Zone", QStringLiteral("12")},
                                                  {u"EllipsKO", QStringLiteral("4500000")},
                                                  {u"Geoidundulation", QStringLiteral("41.2")}});
        }
        table.Bind(c.GridKooDb);
    }

    // The user's choice of entry and direction, applied as the list's handler does.
    void Choose(int entry, bool forward) {
        c.AuswahlTrafoRichtung.Select(forward ? 0 : 1);
        c.ComboTrafoPara.Clear();
        for (const QString& name : ParameterSetNames(c.GridNTv2Sys))
            c.ComboTrafoPara.AddItem(name);
        c.ComboTrafoPara.SetListIndex(entry);
        ComboTrafoPara_Click(c, state);
    }

    // The run as the start button starts it.
    void Start() { cmdTrafoStart_Click(c, state, ProgramRunOperations(c, state)); }
    // The run alone, after the start button's preparation.
    void Run() {
        state.ZielEllipsoid.clear();
        c.BtZoneStart.Select();
        TransformationNTv2(c, state);
    }

    QString Text(int id, const QString& field) { return table.Text(id, field); }
    double Number(int id, const QString& field) { return CDbl(Text(id, field)); }
    bool Outside(int id) {
        for (const QString& field : kTargetFields)
            if (Text(id, field) != QString()) return false;
        return true;
    }
    bool Untouched(int id) {
        for (const QString& field : kTargetFields)
            if (field != QStringLiteral("Geoidundulation") && Text(id, field) != QStringLiteral("<null>"))
                return false;
        return Text(id, QStringLiteral("Geoidundulation")) == QStringLiteral("41.2");
    }
    QStringList Messages() const {
        QStringList texts;
        for (const auto& m : services.messages)
            texts << m.title + u'|' + m.prompt;
        return texts;
    }

    ScriptedServices services;
    ServicesScope scope{services};
    MainWindowControls c;
    SharedState state;
    TempFolder data;
    testing::PointTableFixture table{state};
};

// Points strictly inside BETA2007 (47°..55.3° N, 5.5°..15.667° E), the first one fixing the zone of the
// closing zone change (UTM 32 on GRS1980, Gauss-Krüger strip 4 on Bessel).
std::vector<Point> PointsInsideBeta() {
    std::vector<Point> points{{50.5, 10.6, 250.5}, {52.321, 10.123, 0}, {47.1, 5.6, 12.25}, {55.2, 15.6, -3}};
    std::mt19937 random(2007);
    std::uniform_real_distribution<double> latitudes(47.05, 55.25), longitudes(5.55, 15.6), heights(-20, 900);
    while (points.size() < 200)
        points.push_back({latitudes(random), longitudes(random), heights(random)});
    return points;
}

// The shipped entry from the window: NTv2 chosen, "DHDN90 BeTA2007", "Hin" from DHDN90 (Bessel) and "Rück"
// from ETRS89 (GRS1980), started with the start button. Every target value against cct: the shift,
// geocentric coordinates on the target ellipsoid and, within 3.5° of the zone's meridian, the projection of
// the closing zone change in the zone of the first point.
TEST(NTv2Run, ShippedGridBothWaysFromTheWindowAgreesWithProj) {
    if (!HaveProj()) GTEST_SKIP() << "cct or proj-data's BETA2007.gsb missing";
    const struct {
        bool forward;
        const char* start;
        const char* startSystem;
        const char* target;
        int meridian;
        double falseEasting;
        double zoneDigit;  // in front of UTM eastings
        double scale;
    } cases[] = {
        {true, "Bessel", "RD83", "GRS1980", 9, 500000, 2e6, 0.9996},
        {false, "GRS1980", "ETRS89", "Bessel", 12, 4500000, 0, 1},
    };
    const std::vector<Point> points = PointsInsideBeta();
    for (const auto& k : cases) {
        SCOPED_TRACE(k.forward ? "Hin" : "Rück");
        World w;
        w.Load(QString::fromUtf8(k.start), QString::fromUtf8(k.startSystem), points);
        w.Choose(0, k.forward);
        ASSERT_EQ(w.c.ComboTrafoPara.Text(), QStringLiteral("DHDN90 BeTA2007"));
        w.Start();
        EXPECT_EQ(w.Messages(), QStringList());

        const QStringList shift = {"+proj=hgridshift", "+grids=BETA2007.gsb"};
        const auto geo = Cct(k.forward ? shift : QStringList{"-I"} + shift, points);
        std::vector<Point> shifted;
        for (std::size_t i = 0; i < points.size(); ++i)
            shifted.push_back({geo[i][1], geo[i][0], points[i].h});
        const QStringList ellipsoid = ProjEllipsoid(QString::fromUtf8(k.target));
        const auto xyz = Cct(QStringList{"+proj=cart"} + ellipsoid, shifted);
        const auto plane = Cct(QStringList{"+proj=tmerc", "+lon_0=" + QString::number(k.meridian),
                                           "+k=" + NumText(k.scale), "+x_0=" + NumText(k.falseEasting)} +
                                   ellipsoid,
                               shifted);

        for (std::size_t i = 0; i < points.size(); ++i) {
            const int id = static_cast<int>(i) + 1;
            SCOPED_TRACE("point " + std::to_string(id));
            const double lat = shifted[i].lat, lon = shifted[i].lon;
            EXPECT_NEAR(w.Number(id, "BgDezZiel"), lat, kDegrees);
            EXPECT_NEAR(w.Number(id, "LgDezZiel"), lon, kDegrees);
            EXPECT_NEAR(w.Number(id, "BgDezSekZiel") / 3600, lat, kDegrees);
            EXPECT_NEAR(w.Number(id, "LgDezSekZiel") / 3600, lon, kDegrees);
            EXPECT_NEAR(w.Number(id, "radBgZiel") * 180 / kPi, lat, kDegrees);
            EXPECT_NEAR(w.Number(id, "radLgZiel") * 180 / kPi, lon, kDegrees);
            EXPECT_NEAR(GradInRad(w.Text(id, "sBgZiel")) * 180 / kPi, lat, kAngleText);
            EXPECT_NEAR(GradInRad(w.Text(id, "sLgZiel")) * 180 / kPi, lon, kAngleText);
            EXPECT_EQ(w.Text(id, "sHgZiel"), FormatFixed(points[i].h, 4));
            EXPECT_EQ(w.Text(id, "sZeZiel"), FormatFixed(points[i].h, 4));
            EXPECT_NEAR(w.Number(id, "sXzZiel"), xyz[i][0], kMetres);
            EXPECT_NEAR(w.Number(id, "sYzZiel"), xyz[i][1], kMetres);
            EXPECT_NEAR(w.Number(id, "sZzZiel"), xyz[i][2], kMetres);
            EXPECT_EQ(w.Text(id, "Geoidundulation"), QString());
            EXPECT_EQ(w.Text(id, "Zone"), QString::number(k.meridian));
            EXPECT_EQ(w.Number(id, "EllipsKO"), k.falseEasting);
            if (std::abs(lon - k.meridian) <= 3.5) {
                EXPECT_NEAR(w.Number(id, "sYeZiel"), plane[i][0] + k.zoneDigit, kMetres);
                EXPECT_NEAR(w.Number(id, "sXeZiel"), plane[i][1], kMetres);
            }
            EXPECT_EQ(w.Text(id, "sYe"), QStringLiteral("4500000.0000"));  // the start side stays
        }
        EXPECT_EQ(w.state.StartEllipsoid, QString::fromUtf8(k.start));
        EXPECT_EQ(w.state.ZielEllipsoid, QString::fromUtf8(k.target));
        EXPECT_EQ(w.state.ZeilenAnzahl, static_cast<int>(points.size()));
        EXPECT_TRUE(w.state.NTv2Datenbank.IsOpen());  // stays open for the interpolation
        EXPECT_EQ(w.state.NTv2Teilgitter, 1);
        EXPECT_TRUE(QFile::exists(w.GridPath(QStringLiteral("BETA2007.mdb"))));
        EXPECT_FALSE(w.services.waitCursor);
        EXPECT_FALSE(w.c.GridKooDb.RedrawSuspended());
        EXPECT_FALSE(w.state.PunktRecordset.IsOpen());
    }
}

// A small grid (3 x 3 nodes over 50°..50°2' N, 10°..10°2' E) with its own catalogue entry.
GsaSubGrid SmallGrid(double offset = 0.1) {
    GsaSubGrid g;
    g.name = QStringLiteral("SMALL");
    g.sLat = 180000, g.nLat = 180120, g.eLong = -36120, g.wLong = -36000, g.latInc = 60, g.longInc = 60;
    g.offset = offset;
    return g;
}

// The same at 13.5° E, on the meridian-15 side of UTM zone 33.
GsaSubGrid EastGrid() {
    GsaSubGrid g = SmallGrid();
    g.eLong = -48720, g.wLong = -48600;
    return g;
}

// What the walk itself writes, with the closing zone change left out (no point file chosen): inside points
// get every target field, points outside or exactly on a bound get empty texts, the start side, Zone and
// EllipsKO stay; the panels show the first record only when it is inside; a "WGS1984" target's easting
// carries the UTM zone digit; an empty start height gives "0.0000", a start height "Fehler" gives "Fehler".
TEST(NTv2Run, WalkWritesInsidePointsAndEmptiesTheOthers) {
    World w;
    const QByteArray gsa = GsaBytes(GsaLines({EastGrid()}));
    const int entry =
        w.AddEntry(QStringLiteral("east"), gsa, QStringLiteral("Bessel"), QStringLiteral("WGS1984"));
    const struct {
        const char* name;
        double latSeconds, lonSeconds;  // stored BgDezSek, LgDezSek (longitude east)
        bool inside;
    } points[] = {
        {"on the south bound", 180000, 48660, false}, {"inside", 180030, 48630, true},
        {"on the north bound", 180120, 48660, false}, {"on the east bound", 180060, 48600, false},
        {"on the west bound", 180060, 48720, false},  {"south of the grid", 179000, 48660, false},
        {"inside, no height", 180090, 48700, true},   {"inside, height Fehler", 180060, 48660, true},
    };
    std::vector<Point> loaded;
    for (const auto& p : points)
        loaded.push_back({p.latSeconds / 3600, p.lonSeconds / 3600, 100});
    w.Load(QStringLiteral("Bessel"), QStringLiteral("RD83"), loaded);
    w.state.PunktDatenbank.Execute(QStringLiteral("UPDATE Daten SET sZe = '' WHERE id = 7"));
    w.state.PunktDatenbank.Execute(QStringLiteral("UPDATE Daten SET sZe = 'Fehler' WHERE id = 8"));
    w.state.ImportDateiGewaehlt = false;  // no point file: the zone change does nothing
    w.Choose(entry, true);
    w.c.xpStatusBar1.SetPanelText(6, QStringLiteral("vorher"));
    w.Run();
    EXPECT_EQ(w.Messages(), QStringList());

    // A start height "Fehler" gives no target height and no geocentric position, never one of height 0.
    const QStringList needTheHeight = {"sXzZiel", "sYzZiel", "sZzZiel"};
    for (int id = 1; id <= static_cast<int>(std::size(points)); ++id) {
        const auto& p = points[id - 1];
        SCOPED_TRACE(p.name);
        EXPECT_EQ(w.Text(id, "Zone"), QStringLiteral("12"));
        EXPECT_EQ(w.Text(id, "EllipsKO"), QStringLiteral("4500000"));
        EXPECT_EQ(w.Text(id, "sYe"), QStringLiteral("4500000.0000"));
        if (!p.inside) {
            EXPECT_TRUE(w.Outside(id));
            continue;
        }
        const bool heightFailed = id == 8;
        for (const QString& field : kTargetFields)
            EXPECT_EQ(w.Text(id, field).isEmpty(), field == QStringLiteral("Geoidundulation") ||
                                                       (heightFailed && needTheHeight.contains(field)))
                << field.toStdString();
        // Meridian 15, UTM zone 33: the zone digit 3 in front of the easting.
        EXPECT_GT(w.Number(id, "sYeZiel"), 3000000);
        EXPECT_LT(w.Number(id, "sYeZiel"), 3500000);
    }
    EXPECT_EQ(w.Text(2, "sHgZiel"), QStringLiteral("100.0000"));
    EXPECT_EQ(w.Text(7, "sHgZiel"), QStringLiteral("0.0000"));
    EXPECT_EQ(w.Text(7, "sZeZiel"), QStringLiteral("0.0000"));
    EXPECT_EQ(w.Text(8, "sHgZiel"), QStringLiteral("Fehler"));
    EXPECT_EQ(w.Text(8, "sZeZiel"), QStringLiteral("Fehler"));
    EXPECT_EQ(w.c.xpStatusBar1.PanelText(6), QStringLiteral("vorher"));  // the first record is outside
    EXPECT_EQ(w.state.EllipsoidDatenB.Zone, 15);
    EXPECT_EQ(w.state.EllipsoidDatenB.EllipsKO, 500000);

    if (HaveProj()) {
        const double lat = w.Number(2, "BgDezZiel"), lon = w.Number(2, "LgDezZiel");
        const auto utm = Cct(QStringList{"+proj=utm", "+zone=33"} + ProjEllipsoid(QStringLiteral("WGS1984")),
                             {{lat, lon, 0}});
        EXPECT_NEAR(w.Number(2, "sYeZiel"), utm[0][0] + 3e6, kMetres);
        EXPECT_NEAR(w.Number(2, "sXeZiel"), utm[0][1], kMetres);
    }

    // With the first record inside, the walk shows its zone, scale and false easting (the zone change would
    // empty these panels again).
    World first;
    const int east =
        first.AddEntry(QStringLiteral("east"), gsa, QStringLiteral("Bessel"), QStringLiteral("WGS1984"));
    first.Load(QStringLiteral("Bessel"), QStringLiteral("RD83"), {{180030.0 / 3600, 48630.0 / 3600, 1}});
    first.state.ImportDateiGewaehlt = false;
    first.Choose(east, true);
    first.Run();
    EXPECT_EQ(first.Messages(), QStringList());
    EXPECT_EQ(first.c.xpStatusBar1.PanelText(6), QStringLiteral("Ziel-Zone: 15  "));
    EXPECT_EQ(first.c.xpStatusBar1.PanelText(7), QStringLiteral("Ziel-Maßstab: 0.9996  "));
    EXPECT_EQ(first.c.xpStatusBar1.PanelText(8), QStringLiteral("Ziel-K0: 500000m  "));
}

// A cache that lost a node or whose header is damaged: the interpolation fails, and the point counts as
// outside instead of being moved by a shift of 0. Both directions.
TEST(NTv2Run, FailedInterpolationCountsAsOutside) {
    const struct {
        const char* name;
        const char* damage;
        bool southEastInside;
    } cases[] = {
        // the north-west node, used only by the north-west cell
        {"missing node", "DELETE FROM \"1\" WHERE id = 9", true},
        {"unreadable shift", "UPDATE \"1\" SET Zeile2 = NULL WHERE id = 9", true},
        {"header without increment",
         "UPDATE \"1\" SET Kopfdaten = replace(Kopfdaten, 'LAT_INC ', 'LAT_INC 0') "
         "WHERE id = 1",
         false},
    };
    for (const auto& k : cases) {
        for (const bool forward : {true, false}) {
            SCOPED_TRACE(std::string(k.name) + (forward ? " Hin" : " Rück"));
            World w;
            const int entry = w.AddEntry(QStringLiteral("small"), GsaBytes(GsaLines({SmallGrid()})),
                                         QStringLiteral("Bessel"), QStringLiteral("GRS1980"));
            w.Load(forward ? QStringLiteral("Bessel") : QStringLiteral("GRS1980"), QString(),
                   {{180090.0 / 3600, 36030.0 / 3600, 0}, {180030.0 / 3600, 36090.0 / 3600, 0}});
            w.Choose(entry, forward);
            w.Run();  // builds the cache
            ASSERT_FALSE(w.Outside(1));
            {
                db::Database cache = db::Database::Open(w.GridPath(QStringLiteral("small.mdb")));
                cache.Execute(QString::fromUtf8(k.damage));
                cache.Close();
            }
            w.Run();
            EXPECT_EQ(w.Messages(), QStringList());
            EXPECT_TRUE(w.Outside(1));
            EXPECT_EQ(w.Outside(2), !k.southEastInside);
        }
    }
}

// The refusals: their messages, the list text they leave, and no point touched.
TEST(NTv2Run, RefusalsTouchNoPoint) {
    const struct {
        const char* name;
        const char* start;  // the loaded data's ellipsoid
        const char* ellA;   // the entry's systems; empty: the shipped entry
        const char* ellB;
        bool forward;
        bool ohne;   // no entry chosen
        bool empty;  // no points
        const char* message;
        bool listOhne;
    } cases[] = {
        {"no entry", "Bessel", "", "", true, true, false, "NTv2|Systemparameter fehlen! Abbruch!", true},
        {"no points", "Bessel", "", "", true, false, true, "NTv2|Daten fehlen! Abbruch!", true},
        {"Hin from the wrong system", "GRS1980", "", "", true, false, false,
         "NTv2|Die Transformationsrichtung \"Hin\" mit \"RD83\" ist falsch!   ", false},
        {"Rück from the wrong system", "Bessel", "", "", false, false, false,
         "NTv2|Die Transformationsrichtung \"Rück\" mit \"RD83\" ist falsch!   ", false},
        {"names compared as they stand", "GRS1980", "WGS1984", "Bessel", true, false, false,
         "NTv2|Die Transformationsrichtung \"Hin\" mit \"\" ist falsch!   ", false},
        {"system A unknown", "Bessel", "Hayford", "GRS1980", true, false, false,
         "|Koordinatensystem A mit den angegebenen Kriterien nicht gefunden!", true},
        {"system B unknown", "Bessel", "Bessel", "Hayford", true, false, false,
         "|Koordinatensystem B mit den angegebenen Kriterien nicht gefunden!", true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        World w;
        int entry = 0;
        if (*k.ellA != 0) {
            entry = w.AddEntry(QStringLiteral("small"), GsaBytes(GsaLines({SmallGrid()})),
                               QString::fromUtf8(k.ellA), QString::fromUtf8(k.ellB));
        }
        w.Load(QString::fromUtf8(k.start), QString(),
               k.empty ? std::vector<Point>{} : std::vector<Point>{{50.5, 10.5, 0}, {50.01, 10.01, 0}});
        w.Choose(entry, k.forward);
        if (k.ohne) w.c.ComboTrafoPara.SetText(QStringLiteral("ohne "));
        w.Run();
        const QStringList messages = w.Messages();
        ASSERT_FALSE(messages.isEmpty());
        EXPECT_EQ(messages.front(), QString::fromUtf8(k.message));
        if (messages.front().startsWith(QStringLiteral("|")))
            EXPECT_EQ(messages,
                      (QStringList{QString::fromUtf8(k.message), "NTv2|" + kSystemparameterFehlen}));
        else
            EXPECT_EQ(messages.size(), 1);
        EXPECT_EQ(w.c.ComboTrafoPara.Text() == QStringLiteral("ohne"), k.listOhne);
        for (int id = 1; id <= (k.empty ? 0 : 2); ++id)
            EXPECT_TRUE(w.Untouched(id)) << id;
    }
}

// Failures after the checks: "Fehler: <description>! Abbruch!", the window restored, the records saved
// before the failure keep their values, no zone change. A grid that fails the header checks leaves no cache.
TEST(NTv2Run, FailureEndsWithMessageAndRestoresTheWindow) {
    GsaSubGrid wrongCount = SmallGrid();
    wrongCount.countOverride = 8;
    QStringList zeroIncrement = GsaLines({SmallGrid()});
    for (QString& line : zeroIncrement)
        if (line.startsWith(QStringLiteral("LAT_INC"))) line = QStringLiteral("LAT_INC    0.000000");
    const struct {
        const char* name;
        QByteArray gsa;
        bool emptyLatitude;  // the second record's BgDez empty
        const char* description;
    } cases[] = {
        {"start value not a number", GsaBytes(GsaLines({SmallGrid()})), true, ""},
        {"GS_COUNT does not match", GsaBytes(GsaLines({wrongCount})), false, "GS_COUNT passt nicht"},
        {"zero increment", GsaBytes(zeroIncrement), false, "Schrittweite nicht größer 0"},
        {"grid file missing", QByteArray(), false, "small.gsa"},
        {"NUM_FILE far beyond the sub-grids", GsaBytes(GsaLines({SmallGrid()}, 2000000000)), false,
         "Teilgitter statt NUM_FILE"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        World w;
        const int entry =
            w.AddEntry(QStringLiteral("small"), k.gsa, QStringLiteral("Bessel"), QStringLiteral("GRS1980"));
        if (k.gsa.isEmpty()) QFile::remove(w.GridPath(QStringLiteral("small.gsa")));
        // An unusable cache from before: a grid that cannot replace it takes it away.
        if (!k.gsa.isEmpty() && !k.emptyLatitude) w.data.Write(QStringLiteral("small.mdb"), "kein Cache");
        w.Load(QStringLiteral("Bessel"), QStringLiteral("RD83"),
               {{180030.0 / 3600, 36030.0 / 3600, 0},
                {180031.0 / 3600, 36031.0 / 3600, 0},
                {180032.0 / 3600, 36032.0 / 3600, 0}});
        if (k.emptyLatitude)
            w.state.PunktDatenbank.Execute(QStringLiteral("UPDATE Daten SET BgDez = '' WHERE id = 2"));
        w.Choose(entry, true);
        w.Run();
        ASSERT_EQ(w.services.messages.size(), 1u);
        const auto& message = w.services.messages.front();
        EXPECT_EQ(message.title, QStringLiteral("Umrechnung NTv2"));
        EXPECT_EQ(message.Icon(), vbCritical);
        EXPECT_TRUE(message.prompt.startsWith(QStringLiteral("Fehler: "))) << message.prompt.toStdString();
        EXPECT_TRUE(message.prompt.endsWith(QStringLiteral("! Abbruch!"))) << message.prompt.toStdString();
        EXPECT_TRUE(message.prompt.contains(QString::fromUtf8(k.description)))
            << message.prompt.toStdString();
        EXPECT_FALSE(w.services.waitCursor);
        EXPECT_FALSE(w.c.GridKooDb.RedrawSuspended());
        EXPECT_FALSE(w.state.PunktRecordset.IsOpen());
        EXPECT_EQ(w.state.progress.LoadedFormStatus(), nullptr);
        EXPECT_TRUE(w.c.ComboTrafoPara.Enabled());
        if (k.emptyLatitude) {
            EXPECT_FALSE(w.Outside(1));                          // saved before the failure
            EXPECT_EQ(w.Text(1, "Zone"), QStringLiteral("12"));  // no zone change
            EXPECT_TRUE(w.Untouched(2));
            EXPECT_TRUE(w.Untouched(3));
        } else {
            EXPECT_FALSE(QFile::exists(w.GridPath(QStringLiteral("small.mdb"))));
            for (int id = 1; id <= 3; ++id)
                EXPECT_TRUE(w.Untouched(id)) << id;
        }
    }
}

// A stale cache is rebuilt from the grid file, and never read through the connection of the previous run:
// a grid file newer than its cache, and a cache from before 2021.
TEST(NTv2Run, StaleCacheIsRebuilt) {
    for (const bool before2021 : {false, true}) {
        SCOPED_TRACE(before2021 ? "cache before 2021" : "grid newer than its cache");
        World w;
        const int entry = w.AddEntry(QStringLiteral("small"), GsaBytes(GsaLines({SmallGrid(0.1)})),
                                     QStringLiteral("Bessel"), QStringLiteral("GRS1980"));
        w.Load(QStringLiteral("Bessel"), QStringLiteral("RD83"), {{180030.0 / 3600, 36030.0 / 3600, 0}});
        w.Choose(entry, true);
        w.Run();
        const QString first = w.Text(1, "BgDezZiel");
        const db::Database previous = w.state.NTv2Datenbank;
        ASSERT_TRUE(previous.IsOpen());

        // The same grid with other shifts, under the same name.
        const QString grid = w.GridPath(QStringLiteral("small.gsa"));
        const QString cache = w.GridPath(QStringLiteral("small.mdb"));
        w.data.Write(QStringLiteral("small.gsa"), GsaBytes(GsaLines({SmallGrid(0.5)})));
        QFile gridFile(grid), cacheFile(cache);
        ASSERT_TRUE(gridFile.open(QIODevice::ReadWrite) && cacheFile.open(QIODevice::ReadWrite));
        const QDateTime now = QDateTime::currentDateTime();
        const QDateTime cacheTime =
            before2021 ? QDateTime(QDate(2020, 12, 31), QTime(12, 0)) : now.addSecs(-60);
        const QDateTime gridTime = before2021 ? QDateTime(QDate(2019, 1, 1), QTime(12, 0)) : now.addSecs(-30);
        ASSERT_TRUE(gridFile.setFileTime(gridTime, QFileDevice::FileModificationTime));
        ASSERT_TRUE(cacheFile.setFileTime(cacheTime, QFileDevice::FileModificationTime));
        gridFile.close();
        cacheFile.close();

        w.Run();
        EXPECT_EQ(w.Messages(), QStringList());
        EXPECT_FALSE(previous.IsOpen());  // the previous run's cache was closed
        EXPECT_TRUE(w.state.NTv2Datenbank.IsOpen());
        EXPECT_GT(QFileInfo(cache).lastModified(), now.addSecs(-10));
        // 0.4" more latitude shift at the point (single-precision shifts).
        EXPECT_NEAR(w.Number(1, "BgDezZiel") - CDbl(first), 0.4 / 3600, 1e-10);
    }
}

// A grid file replaced by one whose nodes all moved by 1" (same size, same header), dated in the past as an
// unpacked archive dates it: the cache of the old grid is not used.
TEST(NTv2Run, ChangedGridWithAnOlderDateIsRebuilt) {
    World w;
    // Shifts of two digits before the point, before and after the move: the file keeps its size.
    const int entry = w.AddEntry(QStringLiteral("small"), GsaBytes(GsaLines({SmallGrid(20)})),
                                 QStringLiteral("Bessel"), QStringLiteral("GRS1980"));
    w.Load(QStringLiteral("Bessel"), QStringLiteral("RD83"), {{180030.0 / 3600, 36030.0 / 3600, 0}});
    w.Choose(entry, true);
    w.Run();
    const double first = w.Number(1, "BgDezZiel");

    const QString grid = w.GridPath(QStringLiteral("small.gsa"));
    const qint64 size = QFileInfo(grid).size();
    w.data.Write(QStringLiteral("small.gsa"), GsaBytes(GsaLines({SmallGrid(21)})));
    ASSERT_EQ(QFileInfo(grid).size(), size);
    QFile gridFile(grid);
    ASSERT_TRUE(gridFile.open(QIODevice::ReadWrite));
    ASSERT_TRUE(
        gridFile.setFileTime(QDateTime(QDate(2022, 3, 1), QTime(9, 0)), QFileDevice::FileModificationTime));
    gridFile.close();

    w.Run();
    EXPECT_EQ(w.Messages(), QStringList());
    EXPECT_NEAR(w.Number(1, "BgDezZiel") - first, 1.0 / 3600, 1e-10);
}

// A cache damaged on disk (one 4 KiB region overwritten) is a failure, not a grid without points: the run
// says so, touches no record and removes the cache; the next run builds it anew and gives what a run on an
// undamaged cache gives.
TEST(NTv2Run, DamagedCacheFailsAndIsRebuiltByTheNextRun) {
    std::vector<Point> points = PointsInsideBeta();
    points.resize(20);
    const QStringList fields = kTargetFields + QStringList{"Zone", "EllipsKO"};
    std::vector<QStringList> expected;  // the texts of each point, as a run on an undamaged cache gives them
    {
        World reference;
        reference.Load(QStringLiteral("Bessel"), QStringLiteral("RD83"), points);
        reference.Choose(0, true);
        reference.Run();
        ASSERT_EQ(reference.Messages(), QStringList());
        for (int id = 1; id <= static_cast<int>(points.size()); ++id) {
            expected.emplace_back();
            for (const QString& field : fields)
                expected.back() << reference.Text(id, field);
        }
    }

    World w;
    w.Load(QStringLiteral("Bessel"), QStringLiteral("RD83"), points);
    w.Choose(0, true);
    const QString grid = w.GridPath(QStringLiteral("BETA2007.gsa"));
    const QString cache = w.GridPath(QStringLiteral("BETA2007.mdb"));
    NTv2DateiKopf kopf;
    NTv2DatenbankErstellen(w.state, grid, cache, kopf);
    {
        QFile file(cache);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        std::mt19937 random(4096);
        QByteArray garbage(4096, '\0');
        for (char& byte : garbage)
            byte = static_cast<char>(random());
        // The start of a page in the middle of the file: the nodes' table or their index.
        ASSERT_TRUE(file.seek(file.size() / 2 / 16384 * 16384));
        ASSERT_EQ(file.write(garbage), garbage.size());
    }

    w.Run();
    ASSERT_EQ(w.services.messages.size(), 1u);
    const auto& message = w.services.messages.front();
    EXPECT_EQ(message.title, QStringLiteral("Umrechnung NTv2"));
    EXPECT_EQ(message.Icon(), vbCritical);
    EXPECT_TRUE(message.prompt.startsWith(QStringLiteral("Fehler: "))) << message.prompt.toStdString();
    EXPECT_TRUE(message.prompt.contains(cache)) << message.prompt.toStdString();
    EXPECT_TRUE(message.prompt.endsWith(QStringLiteral("! Abbruch!"))) << message.prompt.toStdString();
    for (int id = 1; id <= static_cast<int>(points.size()); ++id)
        EXPECT_TRUE(w.Untouched(id)) << id;
    EXPECT_FALSE(QFile::exists(cache));
    EXPECT_FALSE(w.services.waitCursor);
    EXPECT_FALSE(w.state.PunktRecordset.IsOpen());

    w.services.messages.clear();
    w.Run();
    EXPECT_EQ(w.Messages(), QStringList());
    EXPECT_TRUE(QFile::exists(cache));
    for (int id = 1; id <= static_cast<int>(points.size()); ++id) {
        QStringList texts;
        for (const QString& field : fields)
            texts << w.Text(id, field);
        EXPECT_EQ(texts, expected[static_cast<std::size_t>(id - 1)]) << id;
    }
}

// The sub-grids read into memory give what the cache gives, point for point: results, the header left
// behind and failures, also on damaged caches.
TEST(NTv2Run, GridInMemoryAgreesWithTheCache) {
    GsaSubGrid parent;
    parent.name = QStringLiteral("DE");
    parent.sLat = 180000, parent.nLat = 180240, parent.eLong = -36240, parent.wLong = -36000;
    parent.latInc = 120, parent.longInc = 120;
    GsaSubGrid child = SmallGrid(3);
    child.parent = QStringLiteral("DE");
    child.latInc = 30, child.longInc = 30;
    const struct {
        const char* name;
        std::vector<GsaSubGrid> grids;
        const char* damage;
    } cases[] = {
        {"one sub-grid", {SmallGrid()}, ""},
        {"parent and child", {parent, child}, ""},
        {"missing node", {SmallGrid()}, "DELETE FROM \"1\" WHERE id = 5"},
        {"null shift", {SmallGrid()}, "UPDATE \"1\" SET Zeile1 = NULL WHERE id = 4"},
        {"text shift", {SmallGrid()}, "UPDATE \"1\" SET Zeile1 = 'x' WHERE id = 6"},
        {"duplicate id",
         {SmallGrid()},
         "INSERT INTO \"1\" (Kopfdaten, Zeile1, Zeile2, id) VALUES ('', 9, 9, 5)"},
        {"first row lost", {parent, child}, "DELETE FROM \"2\" WHERE id = 1"},
        {"child's nodes moved", {parent, child}, "UPDATE \"2\" SET id = id + 1000 WHERE id > 1"},
        {"header unreadable", {SmallGrid()}, "UPDATE \"1\" SET Kopfdaten = 'GS_COUNT 1e99;' WHERE id = 1"},
    };
    std::mt19937 random(11);
    std::uniform_real_distribution<double> seconds(-30, 270);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        TempFolder folder;
        SharedState state;
        state.TempVerzeichnis = folder.Path() + u'/';
        const QString grid = folder.Write(QStringLiteral("grid.gsa"), GsaBytes(GsaLines(k.grids)));
        NTv2DateiKopf header;
        NTv2DatenbankErstellen(state, grid, NTv2CachePfad(grid), header);
        state.NTv2Datenbank = db::Database::Open(NTv2CachePfad(grid));
        state.NTv2Teilgitter = static_cast<std::int32_t>(k.grids.size());
        if (*k.damage != 0) state.NTv2Datenbank.Execute(QString::fromUtf8(k.damage));
        NTv2GridInMemory memory(state.NTv2Datenbank, state.NTv2Teilgitter);
        int failures = 0;
        for (int n = 0; n < 400; ++n) {
            // On nodes and cell edges as well as anywhere, inside and outside.
            double lat = 180000 + seconds(random), lon = 36000 + seconds(random);
            if (n % 3 == 0) lat = std::round(lat / 30) * 30, lon = std::round(lon / 30) * 30;
            for (const bool transform : {true, false}) {
                NTv2Kopf fromCache, fromMemory;
                const auto expected = transform ? NTv2Transformieren(state, fromCache, lat / 3600, lon / 3600)
                                                : NTv2Verschiebung(state, fromCache, lat / 3600, lon / 3600);
                const auto actual = transform ? memory.Transformieren(fromMemory, lat / 3600, lon / 3600)
                                              : memory.Verschiebung(fromMemory, lat / 3600, lon / 3600);
                ASSERT_EQ(actual.has_value(), expected.has_value()) << lat << " " << lon << " " << transform;
                failures += expected ? 0 : 1;
                if (!expected) continue;
                EXPECT_EQ(actual->Lg, expected->Lg) << lat << " " << lon;
                EXPECT_EQ(actual->Bg, expected->Bg) << lat << " " << lon;
                EXPECT_EQ(fromMemory.S_LAT, fromCache.S_LAT);
                EXPECT_EQ(fromMemory.W_LONG, fromCache.W_LONG);
                EXPECT_EQ(fromMemory.LONG_INC, fromCache.LONG_INC);
                EXPECT_EQ(fromMemory.GS_COUNT, fromCache.GS_COUNT);
                EXPECT_EQ(fromMemory.CREATED, fromCache.CREATED);
            }
        }
        EXPECT_GT(failures, 0);  // outside points, at least
        state.NTv2Datenbank.Close();
    }
}

}  // namespace
}  // namespace vermalto
