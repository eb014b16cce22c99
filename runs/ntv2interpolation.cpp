/*
 * Reads NTv2 shifts from the cache at one point. Interpolate chooses a sub-grid, converts the
 * point to seconds with longitude positive west, finds the four nodes around it and combines their
 * Zeile1 and Zeile2 values bilinearly. The two public functions turn any std::exception into an
 * empty result.
 */
#include "runs/ntv2interpolation.h"

#include "foundation/errors.h"
#include "foundation/numtext.h"
#include "foundation/text.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace vermalto {
namespace {

// All values in seconds of arc; dlat and dlon are the interpolated shifts.
struct Shifts {
    double latitudeSeconds = 0;   // the point, north positive
    double longitudeSeconds = 0;  // the point, west positive
    double dlat = 0;
    double dlon = 0;  // west positive
};

// Table i of the cache, on its index "id", and the header text of its first row.
db::Recordset OpenSubGrid(db::Database& database, std::int32_t i, QString& kopfdaten) {
    db::Recordset recordset = database.OpenTable(QString::number(i));
    recordset.SetIndex(QStringLiteral("id"));
    if (!recordset.Seek(u"=", db::Value(1))) throw Error::NoCurrentRecord();
    kopfdaten = recordset.Field(u"Kopfdaten").textOrEmpty();
    return recordset;
}

// Longitudes are west positive, so E_LONG is the lower bound.
bool Contains(const NTv2Kopf& kopf, double latitudeSeconds, double longitudeSeconds) {
    return kopf.E_LONG <= longitudeSeconds && longitudeSeconds <= kopf.W_LONG &&
           kopf.S_LAT <= latitudeSeconds && latitudeSeconds <= kopf.N_LAT;
}

std::int32_t CheckedNode(std::int64_t node) {
    if (node < std::numeric_limits<std::int32_t>::min() || node > std::numeric_limits<std::int32_t>::max()) {
        throw Error::Overflow();
    }
    return static_cast<std::int32_t>(node);
}

Shifts Interpolate(SharedState& state, NTv2Kopf& kopf, double latitude, double longitude,
                   bool zeroBeyondCount) {
    db::Database& database = state.NTv2Datenbank;
    const std::int32_t count = state.NTv2Teilgitter;
    Shifts result;
    std::int32_t parent = 0;
    bool found = false;
    db::Recordset recordset;
    QString kopfdaten;
    for (std::int32_t i = 1; i <= count; ++i) {
        recordset = OpenSubGrid(database, i, kopfdaten);
        // The text after "PARENT" up to the next ';' is compared with "NONE".
        if (count > 1 && GetField(GetField(kopfdaten, 2, u"PARENT"), 1, u";") == u"NONE") {
            parent = i;
            ++i;
            recordset = OpenSubGrid(database, i, kopfdaten);
        }
        ParseSubGridHeader(kopfdaten, kopf);
        // Example: latitude 50.25 gives 180900 and longitude 7.5 gives -27000, rounded to 8
        // decimals.
        result.latitudeSeconds = Round(latitude * 3600, 8);
        result.longitudeSeconds = Round(longitude * 3600 * -1, 8);
        if (Contains(kopf, result.latitudeSeconds, result.longitudeSeconds)) {
            found = true;
            break;
        }
    }
    if (!found) {
        recordset = OpenSubGrid(database, parent, kopfdaten);
        ParseSubGridHeader(kopfdaten, kopf);
        result.latitudeSeconds = Round(latitude * 3600, 8);
        result.longitudeSeconds = Round(longitude * 3600 * -1, 8);
    }

    // Fractional node coordinates from the south-east corner. With E_LONG -36000, LONG_INC 300 and
    // a point at -35250, x is 2.5.
    const double x = (result.longitudeSeconds - kopf.E_LONG) / kopf.LONG_INC;
    const double y = (result.latitudeSeconds - kopf.S_LAT) / kopf.LAT_INC;
    const std::int32_t column = IntLng(x);
    const std::int32_t row = IntLng(y);
    const std::int32_t columnCount = NTv2AxisCount(kopf.E_LONG, kopf.W_LONG, kopf.LONG_INC);
    const std::int32_t rowCount = NTv2AxisCount(kopf.S_LAT, kopf.N_LAT, kopf.LAT_INC);
    // Nodes are numbered 0-based, row by row from the south and east to west within a row. With 5
    // columns, row 3 and column 2, a is 17, b is 18, c is 22 and d is 23.
    const std::int32_t a = CheckedNode(std::int64_t{row} * columnCount + column);
    std::int32_t b = CheckedNode(std::int64_t{a} + 1);
    std::int32_t c = CheckedNode(std::int64_t{a} + columnCount);
    std::int32_t d = CheckedNode(std::int64_t{c} + 1);
    // On the last column or row the neighbours fall back onto a or b, so no node beyond the edge
    // is read.
    if (column >= columnCount - 1) {
        b = a;
        d = b;
    }
    if (row >= rowCount - 1) {
        c = a;
        d = b;
    }
    const double fx = x - column;
    const double fy = y - row;

    const std::array<std::int32_t, 4> nodes{a, b, c, d};
    const auto read = [&](QStringView field) {
        std::array<double, 4> values{};
        for (std::size_t n = 0; n < nodes.size(); ++n) {
            if (zeroBeyondCount && nodes[n] > kopf.GS_COUNT) continue;
            // The ids start at 1, so node n is stored at id n+1.
            if (!recordset.Seek(u"=", db::Value(CheckedNode(std::int64_t{nodes[n]} + 1)))) {
                throw Error::NoCurrentRecord();
            }
            values[n] = recordset.Field(field).toDouble();
        }
        // Example: fx 0.5 and fy 0.25 weight a, b, c and d with 0.375, 0.375, 0.125 and 0.125.
        return (1 - fx) * (1 - fy) * values[0] + (1 - fy) * fx * values[1] + (1 - fx) * fy * values[2] +
               fx * fy * values[3];
    };
    result.dlat = read(u"Zeile1");
    result.dlon = read(u"Zeile2");
    return result;
}

}  // namespace

std::optional<LgBg> NTv2Transformieren(SharedState& state, NTv2Kopf& kopf, double latitude,
                                       double longitude) {
    try {
        const Shifts s = Interpolate(state, kopf, latitude, longitude, true);
        // Example: longitudeSeconds -27000 and dlon 1.5 give -(-26998.5)/3600, which is 7.4995833
        // degrees east.
        return LgBg{-(s.longitudeSeconds + s.dlon) / 3600, (s.latitudeSeconds + s.dlat) / 3600};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<LgBg> NTv2Verschiebung(SharedState& state, NTv2Kopf& kopf, double latitude, double longitude) {
    try {
        const Shifts s = Interpolate(state, kopf, latitude, longitude, false);
        // Negating dlon turns the west-positive shift into east positive; both values stay in
        // seconds.
        return LgBg{-s.dlon, s.dlat};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace vermalto
