// NTv2 interpolation: the shipped BETA2007 grid against PROJ's cct (proj-data's BETA2007.gsb holds the same
// grid), hand-computed bilinear values on a small grid, the choice among two sub-grids, and failures.

#include "runs/ntv2/ntv2interpolation.h"
#include "runs/ntv2/ntv2cache.h"

#include "base/numtext.h"
#include "platform/db/database.h"
#include "tests/runs/ntv2/gsafixture.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <cmath>
#include <random>

namespace vermalto {
namespace {

using testing::GsaBytes;
using testing::GsaLines;
using testing::GsaSubGrid;
using testing::TempFolder;

// A cache built from grid lines and opened as the run opens it.
class OpenCache {
  public:
    explicit OpenCache(const QByteArray& gsa) {
        state.TempVerzeichnis = folder_.Path() + u'/';
        const QString grid = folder_.Write(QStringLiteral("grid.gsa"), gsa);
        NTv2DateiKopf kopf;
        NTv2DatenbankErstellen(state, grid, NTv2CachePfad(grid), kopf);
        state.NTv2Datenbank = db::Database::Open(NTv2CachePfad(grid));
        state.NTv2Teilgitter = kopf.NUM_FILE;
    }
    explicit OpenCache(const std::vector<GsaSubGrid>& grids) : OpenCache(GsaBytes(GsaLines(grids))) {}
    ~OpenCache() { state.NTv2Datenbank.Close(); }

    SharedState state;

  private:
    TempFolder folder_;
};

double Single(double value) {
    return static_cast<float>(value);
}

// 3 x 3 nodes, 60" apart, over 50°..50°2' N and 10°..10°2' E.
GsaSubGrid SmallGrid() {
    GsaSubGrid g;
    g.name = QStringLiteral("SMALL");
    g.sLat = 180000, g.nLat = 180120, g.eLong = -36120, g.wLong = -36000, g.latInc = 60, g.longInc = 60;
    g.offset = 0.1;
    return g;
}

// Bilinear shifts (latitude, longitude positive west) of the grid at a point given in seconds.
std::pair<double, double> HandShifts(const GsaSubGrid& g, double latSeconds, double westSeconds) {
    const double x = (westSeconds - g.eLong) / g.longInc;
    const double y = (latSeconds - g.sLat) / g.latInc;
    const int c = std::min(static_cast<int>(std::floor(x)), g.Columns() - 1);
    const int r = std::min(static_cast<int>(std::floor(y)), g.Rows() - 1);
    const int c1 = std::min(c + 1, g.Columns() - 1);
    const int r1 = std::min(r + 1, g.Rows() - 1);
    const double fx = x - c, fy = y - r;
    auto mix = [&](auto shift) {
        return (1 - fx) * (1 - fy) * Single(shift(r, c)) + fx * (1 - fy) * Single(shift(r, c1)) +
               (1 - fx) * fy * Single(shift(r1, c)) + fx * fy * Single(shift(r1, c1));
    };
    return {mix([&](int row, int col) { return g.LatShift(row, col); }),
            mix([&](int row, int col) { return g.LonShift(row, col); })};
}

TEST(NTv2Interpolation, BilinearOnASmallGrid) {
    const GsaSubGrid g = SmallGrid();
    OpenCache cache({g});
    // latitude and longitude in seconds (longitude positive east)
    const std::vector<std::pair<double, double>> points{
        {180030, 36030},  // inside the first cell
        {180060, 36060},  // exactly on the middle node
        {180120, 36050},  // on the north bound
        {180070, 36120},  // on the west bound
        {180120, 36120},  // the north-west corner
        {180000, 36000},  // the south-east corner
        {180101.3, 36007.7},
    };
    for (const auto& [lat, lon] : points) {
        NTv2Kopf kopf;
        const auto shifted = NTv2Transformieren(cache.state, kopf, lat / 3600, lon / 3600);
        const auto shifts = NTv2Verschiebung(cache.state, kopf, lat / 3600, lon / 3600);
        ASSERT_TRUE(shifted && shifts) << lat << " " << lon;
        const auto [dlat, dlon] = HandShifts(g, lat, -lon);
        EXPECT_NEAR(shifts->Bg, dlat, 1e-12) << lat << " " << lon;
        EXPECT_NEAR(shifts->Lg, -dlon, 1e-12) << lat << " " << lon;
        EXPECT_NEAR(shifted->Bg, (lat + dlat) / 3600, 1e-13);
        EXPECT_NEAR(shifted->Lg, (lon - dlon) / 3600, 1e-13);
        EXPECT_EQ(kopf.S_LAT, 180000);
        EXPECT_EQ(kopf.W_LONG, -36000);
        EXPECT_EQ(kopf.GS_COUNT, 9);
        EXPECT_EQ(kopf.CREATED, u"06-11-09");
    }
    NTv2Kopf kopf;
    const auto node = NTv2Verschiebung(cache.state, kopf, 180060.0 / 3600, 36060.0 / 3600);
    EXPECT_EQ(node->Bg, Single(g.LatShift(1, 1)));  // a node's own shifts, unchanged
}

TEST(NTv2Interpolation, PointOutsideTheOnlySubGridFails) {
    OpenCache cache({SmallGrid()});
    NTv2Kopf kopf;
    EXPECT_FALSE(NTv2Transformieren(cache.state, kopf, 49.0, 10.01));
    EXPECT_FALSE(NTv2Verschiebung(cache.state, kopf, 50.01, 9.9));
    EXPECT_EQ(kopf.S_LAT, 180000);  // the header parsed last, for the run's inside test
    EXPECT_EQ(kopf.E_LONG, -36120);
}

TEST(NTv2Interpolation, FailsWithoutACacheOrNode) {
    NTv2Kopf kopf;
    SharedState closed;
    closed.NTv2Teilgitter = 1;
    EXPECT_FALSE(NTv2Transformieren(closed, kopf, 50.01, 10.01));

    OpenCache cache({SmallGrid()});
    // the north-west node, used only by the north-west cell
    cache.state.NTv2Datenbank.Execute(QStringLiteral("DELETE FROM \"1\" WHERE id = 9"));
    EXPECT_FALSE(NTv2Verschiebung(cache.state, kopf, 180090.0 / 3600, 36030.0 / 3600));
    EXPECT_FALSE(NTv2Transformieren(cache.state, kopf, 180090.0 / 3600, 36030.0 / 3600));
    EXPECT_TRUE(NTv2Verschiebung(cache.state, kopf, 180030.0 / 3600, 36090.0 / 3600));  // other cell
}

// A cache file damaged on disk is no grid without the point: the engine's fault on the file goes on as
// NTv2CacheFault, from the sub-grids read into memory and from the seeks alike, and is never taken for a
// failed interpolation.
TEST(NTv2Interpolation, DamagedCacheFileIsAFaultNotAFailure) {
    QFile beta(QStringLiteral(VERMALTO_DATA_DIR "/BETA2007.gsa"));
    ASSERT_TRUE(beta.open(QIODevice::ReadOnly));
    OpenCache cache(beta.readAll());
    const QString path = cache.state.NTv2Datenbank.Path();
    cache.state.NTv2Datenbank.Close();
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(file.size() / 2 / 16384 * 16384));  // a page of the nodes' table
        file.write(QByteArray(4096, '\x5a'));
    }
    cache.state.NTv2Datenbank = db::Database::Open(path);

    NTv2GridInMemory memory(cache.state.NTv2Datenbank, cache.state.NTv2Teilgitter);
    NTv2Kopf kopf;
    EXPECT_THROW(memory.Transformieren(kopf, 50.5, 10.6), NTv2CacheFault);
    EXPECT_THROW(memory.Verschiebung(kopf, 50.5, 10.6), NTv2CacheFault);
    // Seeks read the pages of their nodes only: points all over the grid, each with a result or the fault.
    int faults = 0;
    for (double lat = 47.05; lat < 55.3; lat += 0.25) {
        for (double lon = 5.55; lon < 15.6; lon += 0.25) {
            for (const bool transform : {true, false}) {
                try {
                    const auto result = transform ? NTv2Transformieren(cache.state, kopf, lat, lon)
                                                  : NTv2Verschiebung(cache.state, kopf, lat, lon);
                    EXPECT_TRUE(result) << lat << " " << lon;
                } catch (const NTv2CacheFault& fault) {
                    EXPECT_EQ(fault.CachePath(), path);
                    ++faults;
                }
            }
        }
    }
    EXPECT_GT(faults, 0);
}

// A parent (PARENT "NONE") over 50°..50°4' N, 10°..10°4' E, and a child over its south-east quarter with
// finer spacing. With several sub-grids the parent is never tested: its successor is, and the parent is the
// fallback for every point the others do not contain.
std::vector<GsaSubGrid> ParentAndChild() {
    GsaSubGrid parent;
    parent.name = QStringLiteral("DE");
    parent.sLat = 180000, parent.nLat = 180240, parent.eLong = -36240, parent.wLong = -36000;
    parent.latInc = 120, parent.longInc = 120;
    GsaSubGrid child;
    child.name = QStringLiteral("DE_SOUTH");
    child.parent = QStringLiteral("DE");
    child.sLat = 180000, child.nLat = 180120, child.eLong = -36120, child.wLong = -36000;
    child.latInc = 30, child.longInc = 30;
    child.offset = 3;
    return {parent, child};
}

TEST(NTv2Interpolation, SubGridChoiceOnTwoSubGrids) {
    struct Case {
        const char* name;
        std::vector<GsaSubGrid> grids;
        double lat, lon;     // seconds, longitude positive east
        int used;            // index into grids, -1: the call fails
        bool inside = true;  // the point lies inside the sub-grid used
    };
    std::vector<GsaSubGrid> lowerNone = ParentAndChild();
    lowerNone[0].parent = QStringLiteral("none");
    std::vector<GsaSubGrid> lastNone = ParentAndChild();
    std::swap(lastNone[0], lastNone[1]);
    lastNone[0].parent = QStringLiteral("X");
    const std::vector<Case> cases{
        {"inside the child", ParentAndChild(), 180050, 36070, 1},
        {"on the child's north-west corner", ParentAndChild(), 180120, 36120, 1},
        {"inside the parent only", ParentAndChild(), 180200, 36200, 0},
        {"outside both: parent, untested", ParentAndChild(), 180150, 36300, 0, false},
        {"lower-case none is no parent", lowerNone, 180050, 36070, 0},
        {"lower-case none, outside both", lowerNone, 190000, 36200, -1},
        {"last sub-grid NONE, inside the first", lastNone, 180050, 36070, 0},
        {"last sub-grid NONE, reached", lastNone, 180200, 36200, -1},
    };
    for (const Case& c : cases) {
        OpenCache cache(c.grids);
        NTv2Kopf kopf;
        const auto shifts = NTv2Verschiebung(cache.state, kopf, c.lat / 3600, c.lon / 3600);
        if (c.used < 0) {
            EXPECT_FALSE(shifts) << c.name;
            continue;
        }
        ASSERT_TRUE(shifts) << c.name;
        const GsaSubGrid& g = c.grids[c.used];
        EXPECT_EQ(kopf.S_LAT, g.sLat) << c.name;
        EXPECT_EQ(kopf.LAT_INC, g.latInc) << c.name;
        if (c.inside) {
            const auto [dlat, dlon] = HandShifts(g, c.lat, -c.lon);
            EXPECT_NEAR(shifts->Bg, dlat, 1e-12) << c.name;
            EXPECT_NEAR(shifts->Lg, -dlon, 1e-12) << c.name;
        }
    }
}

TEST(NTv2Interpolation, TransformierenCountsNodesBeyondTheGridAsZero) {
    // At the fallback parent a point north of it reaches node numbers beyond GS_COUNT.
    OpenCache cache(ParentAndChild());
    NTv2Kopf kopf;
    const double lat = 180500, lon = 36200;  // row 4 of a 3-row grid: nodes 12 and 13 of 9
    const auto shifted = NTv2Transformieren(cache.state, kopf, lat / 3600, lon / 3600);
    ASSERT_TRUE(shifted);
    EXPECT_EQ(kopf.GS_COUNT, 9);
    EXPECT_NEAR(shifted->Bg, lat / 3600, 1e-12);
    EXPECT_NEAR(shifted->Lg, lon / 3600, 1e-12);
    EXPECT_FALSE(NTv2Verschiebung(cache.state, kopf, lat / 3600, lon / 3600));
}

// PROJ's reading of the same grid: cct with hgridshift on proj-data's BETA2007.gsb.
QStringList Cct(const QStringList& extra, const QByteArray& input) {
    QProcess cct;
    cct.start(QStringLiteral("cct"),
              QStringList{"-d", "12"} + extra + QStringList{"+proj=hgridshift", "+grids=BETA2007.gsb"});
    if (!cct.waitForStarted()) return {};
    cct.write(input);
    cct.closeWriteChannel();
    cct.waitForFinished(60000);
    return QString::fromLatin1(cct.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

TEST(NTv2Interpolation, ShippedGridAgreesWithProj) {
    if (QStandardPaths::findExecutable(QStringLiteral("cct")).isEmpty() ||
        !QFile::exists(QStringLiteral("/usr/share/proj/BETA2007.gsb"))) {
        GTEST_SKIP() << "cct or proj-data's BETA2007.gsb missing";
    }
    QFile beta(QStringLiteral(VERMALTO_DATA_DIR "/BETA2007.gsa"));
    ASSERT_TRUE(beta.open(QIODevice::ReadOnly));
    OpenCache cache(beta.readAll());

    // Strictly inside the grid: 47°..55.3° N, 5.5°..15.667° E.
    std::mt19937 random(2007);
    std::uniform_real_distribution<double> latitudes(47.05, 55.25), longitudes(5.55, 15.6);
    std::vector<std::pair<double, double>> points{{50.5, 8.5}, {52.321, 10.123}, {47.1, 5.6}, {55.2, 15.6}};
    while (points.size() < 300)
        points.emplace_back(latitudes(random), longitudes(random));
    QByteArray input;
    for (const auto& [lat, lon] : points)
        input += (NumText(lon) + u' ' + NumText(lat) + QStringLiteral(" 0 0\n")).toLatin1();
    const QStringList forward = Cct({}, input);
    ASSERT_EQ(forward.size(), static_cast<qsizetype>(points.size()));

    for (std::size_t i = 0; i < points.size(); ++i) {
        const auto [lat, lon] = points[i];
        const QStringList proj = forward[i].split(u' ', Qt::SkipEmptyParts);
        NTv2Kopf kopf;
        const auto shifted = NTv2Transformieren(cache.state, kopf, lat, lon);
        const auto shifts = NTv2Verschiebung(cache.state, kopf, lat, lon);
        ASSERT_TRUE(shifted && shifts) << lat << " " << lon;
        EXPECT_NEAR(shifted->Lg, proj[0].toDouble(), 1e-9) << lat << " " << lon;
        EXPECT_NEAR(shifted->Bg, proj[1].toDouble(), 1e-9) << lat << " " << lon;
        EXPECT_NEAR(shifts->Lg, (proj[0].toDouble() - lon) * 3600, 3.6e-6) << lat << " " << lon;
        EXPECT_NEAR(shifts->Bg, (proj[1].toDouble() - lat) * 3600, 3.6e-6) << lat << " " << lon;
    }
}

}  // namespace
}  // namespace vermalto
