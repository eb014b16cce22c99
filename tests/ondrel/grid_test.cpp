/*
 * Checks how a geoid grid file is read: a 72-byte header of 32-bit records, three per angle, then
 * the node integers row by row. The helpers for angles, node counts and stored values are tested
 * alone. Grids built by TestGrid are then turned into bytes and read back through
 * GeoidGrid::fromBytes. Damaged streams must fail with a GridError naming "ondrel", and the
 * shipped window over Germany is checked against its raw bytes.
 */
#include "ondrel/grid.h"

#include "ondrel/constants.h"
#include "test_grid.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

namespace ondrel {
namespace {

using test::GridSpec;
using test::TestGrid;

// Degrees count by magnitude only, while minutes and microseconds keep their sign, so {0, 0,
// -1800000000} gives -1800000000 / 3600000000 = -0.5 degrees.
TEST(OndrelGridHeader, AngleFromItsThreeRecords) {
    struct Case {
        std::int32_t degrees, minutes, microseconds;
        double expected;
    };
    constexpr Case cases[] = {
        {47, 0, 0, 47.0},          {0, 15, 0, 0.25},
        {0, 0, 900000000, 0.25},   {-47, 30, 0, 47.5},  // the degrees' sign is dropped
        {5, -30, 0, 4.5},                               // minutes keep theirs
        {0, 0, -1800000000, -0.5}, {12, 34, 56789012, 12.0 + 34.0 / 60.0 + 56.789012 / 3600.0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(angleFromRecords(c.degrees, c.minutes, c.microseconds), c.expected, 1e-12)
            << c.degrees << " " << c.minutes << " " << c.microseconds;
    }
}

TEST(OndrelGridHeader, NodeCountAllowsAThousandthOfADegree) {
    struct Case {
        double min, max, step, expected;
    };
    constexpr Case cases[] = {
        {50.0, 51.0, 0.25, 5}, {47.0, 56.0, 0.25, 37},
        {5.0, 16.0, 0.25, 45}, {0.0, 0.9995, 0.25, 5},  // 0.0005 short of the last node: it still counts
        {0.0, 0.998, 0.25, 4},                          // 0.002 short: it does not
        {0.0, 1.0, 0.3, 4},                             // the rest beyond the last whole step is cut
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nodeCountAlong(c.min, c.max, c.step), c.expected)
            << c.min << ".." << c.max << " / " << c.step;
    }
}

// Values are tenths of a millimetre; 99999999 and the largest int32 both read as kNoValue.
TEST(OndrelGridNodes, StoredIntegersInTenthsOfMillimetres) {
    struct Case {
        std::int32_t stored;
        double expected;
    };
    const Case cases[] = {
        {99999999, kNoValue},          {2147483647, kNoValue},
        {99999998, 99999998 * 0.0001},  // the largest value that is a value
        {-123456, -123456 * 0.0001},   {0, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nodeValueFromStored(c.stored), c.expected) << c.stored;
}

TEST(OndrelGridNodes, RowsRunFromNorthToSouthAndColumnsFromWestToEast) {
    // The default spec spans 50 to 51 by 0.25 and 10 to 12 by 0.5, so 5 x 5 nodes, each holding r
    // * 1000 + c so that a swapped row or column would show; indices start at 1, hence the throws
    // for row 6 and column 0.
    const TestGrid source(GridSpec{}, [](int r, int c) { return r * 1000 + c; });
    const GeoidGrid grid = source.grid();
    ASSERT_EQ(grid.nodeRows(), 5);
    ASSERT_EQ(grid.nodeColumns(), 5);
    EXPECT_EQ(grid.header().latMin, 50.0);
    EXPECT_EQ(grid.header().latMax, 51.0);
    EXPECT_EQ(grid.header().lonMin, 10.0);
    EXPECT_EQ(grid.header().lonMax, 12.0);
    EXPECT_EQ(grid.header().dlat, 0.25);
    EXPECT_EQ(grid.header().dlon, 0.5);
    for (int r = 1; r <= 5; ++r) {
        for (int c = 1; c <= 5; ++c)
            EXPECT_EQ(grid.node(r, c), (r * 1000 + c) * 0.0001) << r << "," << c;
    }
    EXPECT_THROW(grid.node(6, 1), std::out_of_range);
    EXPECT_THROW(grid.node(1, 0), std::out_of_range);
}

// Only as many bytes as the header's node count asks for are read, so node (5, 1) still holds 5 -
// 1 = 4 tenths of a millimetre.
TEST(OndrelGridNodes, BytesAfterTheLastNodeAreIgnored) {
    const TestGrid source(GridSpec{}, [](int r, int c) { return r - c; });
    std::vector<unsigned char> bytes = source.bytes();
    bytes.push_back('\r');
    bytes.push_back('\n');
    const GeoidGrid grid = GeoidGrid::fromBytes(bytes);
    EXPECT_EQ(grid.nodeRows(), 5);
    EXPECT_EQ(grid.node(5, 1), 4 * 0.0001);
}

// Header record indices (from 0) of the angles.
constexpr std::size_t kLatMin = 0, kLatMax = 3, kDlat = 12;

TEST(OndrelGridErrors, DamagedGridsAreRefusedWithAClearMessage) {
    const TestGrid source(GridSpec{}, [](int, int) { return 420000; });
    using Records = std::vector<std::int32_t>;
    using Bytes = std::vector<unsigned char>;
    struct Case {
        const char* name;
        std::function<void(Records&)> damageRecords;
        std::function<void(Bytes&)> damageBytes;
        const char* message;
    };
    const auto keep = [](auto&) {};
    // The last two cases make the latitude step 1000 microseconds and then 1; over one degree that
    // is 3.6 million and 3.6 billion rows, the first outrunning the bytes, the second beyond a
    // count.
    const std::vector<Case> cases = {
        {"empty", keep, [](Bytes& b) { b.clear(); }, "zu kurz"},
        {"shorter than the header", keep, [](Bytes& b) { b.resize(71); }, "zu kurz"},
        {"last node cut", keep, [](Bytes& b) { b.pop_back(); }, "zu kurz"},
        {"zero latitude step", [](Records& r) { r[kDlat] = r[kDlat + 1] = r[kDlat + 2] = 0; }, keep,
         "Schrittweite"},
        {"negative latitude step", [](Records& r) { r[kDlat + 1] = -15; }, keep, "Schrittweite"},
        {"bounds swapped", [](Records& r) { std::swap(r[kLatMin], r[kLatMax]); }, keep, "weniger als zwei"},
        {"a single row", [](Records& r) { r[kLatMax] = r[kLatMin]; }, keep, "weniger als zwei"},
        {"far more nodes than bytes", [](Records& r) { r[kDlat + 1] = 0, r[kDlat + 2] = 1000; }, keep,
         "zu kurz"},
        {"more rows than a count holds", [](Records& r) { r[kDlat + 1] = 0, r[kDlat + 2] = 1; }, keep,
         "zu viele Knoten"},
    };
    // Each case damages fresh records, encodes them, then damages the bytes; only GridError is
    // caught, so any other exception also fails the test.
    for (const Case& c : cases) {
        Records records = source.records();
        c.damageRecords(records);
        Bytes bytes = test::recordBytes(records);
        c.damageBytes(bytes);
        try {
            GeoidGrid::fromBytes(bytes);
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const GridError& error) {
            EXPECT_THAT(error.what(), testing::HasSubstr(c.message)) << c.name;
            EXPECT_THAT(error.what(), testing::HasSubstr("\"ondrel\"")) << c.name;
        }
    }
}

TEST(OndrelGridErrors, MissingFile) {
    const test::TempFolder folder;
    EXPECT_THROW(GeoidGrid::load(folder.path() / "ondrel"), GridError);
}

TEST(OndrelGridShipped, EgmWindowOverGermany) {
    const std::filesystem::path path =
        std::filesystem::path(VERMALTO_SOURCE_DIR) / "data/Vermalto-Datenbanken/EGM96_Deutschland.ogr";
    const GeoidGrid grid = GeoidGrid::load(path);
    // 47 to 56 and 5 to 16 degrees at 0.25 give 36 + 1 = 37 rows and 44 + 1 = 45 columns.
    EXPECT_EQ(grid.nodeRows(), 37);
    EXPECT_EQ(grid.nodeColumns(), 45);
    EXPECT_EQ(grid.header().latMin, 47.0);
    EXPECT_EQ(grid.header().latMax, 56.0);
    EXPECT_EQ(grid.header().lonMin, 5.0);
    EXPECT_EQ(grid.header().lonMax, 16.0);
    EXPECT_EQ(grid.header().dlat, 0.25);
    EXPECT_EQ(grid.header().dlon, 0.25);
    // Record 19 is the north-western node.
    const std::string bytes = test::readFile(path);
    // The first node follows the 18 header records of 4 bytes, at byte 18 * 4 = 72.
    std::int32_t first = 0;
    std::memcpy(&first, bytes.data() + 72, 4);  // little-endian host
    EXPECT_EQ(grid.node(1, 1), first * 0.0001);
}

}  // namespace
}  // namespace ondrel
