#include "runs/ntv2/ntv2interpolation.h"

#include "base/errors.h"
#include "base/numtext.h"
#include "base/text.h"
#include "runs/ntv2/ntv2cache.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

namespace vermalto {
namespace {

struct Shifts {
    double latitudeSeconds = 0;   // the point, north positive
    double longitudeSeconds = 0;  // the point, west positive
    double dlat = 0;
    double dlon = 0;  // west positive
};

// The two shifts of one node: latitude, longitude positive west.
using NodeShifts = std::pair<double, double>;

// Table i of the cache, on its index "id", and the header text of its first row.
db::Recordset OpenSubGrid(db::Database& database, std::int32_t i, QString& kopfdaten) {
    db::Recordset recordset = database.OpenTable(QString::number(i));
    recordset.SetIndex(QStringLiteral("id"));
    if (!recordset.Seek(u"=", db::Value(1))) throw Error::NoCurrentRecord();
    kopfdaten = recordset.Field(u"Kopfdaten").textOrEmpty();
    return recordset;
}

bool ParentIsNone(const QString& kopfdaten) {
    return GetField(GetField(kopfdaten, 2, u"PARENT"), 1, u";") == u"NONE";
}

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

// The choice of the sub-grid and the bilinear interpolation, over a source of sub-grid tables:
//   Count()                the number of sub-grid tables;
//   Open(i)                table i (its header text read), failing when the table or its row 1 is missing;
//   ParentIsNone(table)    whether its PARENT is "NONE";
//   Parse(table, kopf)     its header into kopf, as ParseSubGridHeader does;
//   Node(table, id)        the shifts of the row with that id, failing when it is missing or unreadable.
template <typename Source>
Shifts Interpolate(Source& source, NTv2Kopf& kopf, double latitude, double longitude, bool zeroBeyondCount) {
    const std::int32_t count = source.Count();
    Shifts result;
    std::int32_t parent = 0;
    bool found = false;
    typename Source::Table* table = nullptr;
    for (std::int32_t i = 1; i <= count; ++i) {
        table = &source.Open(i);
        if (count > 1 && source.ParentIsNone(*table)) {
            parent = i;
            ++i;
            table = &source.Open(i);
        }
        source.Parse(*table, kopf);
        result.latitudeSeconds = Round(latitude * 3600, 8);
        result.longitudeSeconds = Round(longitude * 3600 * -1, 8);
        if (Contains(kopf, result.latitudeSeconds, result.longitudeSeconds)) {
            found = true;
            break;
        }
    }
    if (!found) {
        table = &source.Open(parent);
        source.Parse(*table, kopf);
        result.latitudeSeconds = Round(latitude * 3600, 8);
        result.longitudeSeconds = Round(longitude * 3600 * -1, 8);
    }

    const double x = (result.longitudeSeconds - kopf.E_LONG) / kopf.LONG_INC;
    const double y = (result.latitudeSeconds - kopf.S_LAT) / kopf.LAT_INC;
    const std::int32_t column = IntLng(x);
    const std::int32_t row = IntLng(y);
    const std::int32_t columnCount = NTv2AxisCount(kopf.E_LONG, kopf.W_LONG, kopf.LONG_INC);
    const std::int32_t rowCount = NTv2AxisCount(kopf.S_LAT, kopf.N_LAT, kopf.LAT_INC);
    const std::int32_t a = CheckedNode(std::int64_t{row} * columnCount + column);
    std::int32_t b = CheckedNode(std::int64_t{a} + 1);
    std::int32_t c = CheckedNode(std::int64_t{a} + columnCount);
    std::int32_t d = CheckedNode(std::int64_t{c} + 1);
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

    // Any node that cannot be read fails the whole call, so each node is read once for both shifts.
    const std::array<std::int32_t, 4> nodes{a, b, c, d};
    std::array<NodeShifts, 4> values{};
    for (std::size_t n = 0; n < nodes.size(); ++n) {
        if (zeroBeyondCount && nodes[n] > kopf.GS_COUNT) continue;
        values[n] = source.Node(*table, CheckedNode(std::int64_t{nodes[n]} + 1));
    }
    const auto mix = [&](double NodeShifts::*shift) {
        return (1 - fx) * (1 - fy) * (values[0].*shift) + (1 - fy) * fx * (values[1].*shift) +
               (1 - fx) * fy * (values[2].*shift) + fx * fy * (values[3].*shift);
    };
    result.dlat = mix(&NodeShifts::first);
    result.dlon = mix(&NodeShifts::second);
    return result;
}

// The cache itself: every call opens the tables it examines and seeks every node.
class CacheSource {
  public:
    struct Table {
        db::Recordset recordset;
        QString kopfdaten;
    };

    explicit CacheSource(SharedState& state) : database_(state.NTv2Datenbank), count_(state.NTv2Teilgitter) {}

    std::int32_t Count() const { return count_; }
    Table& Open(std::int32_t i) {
        table_.recordset = OpenSubGrid(database_, i, table_.kopfdaten);
        return table_;
    }
    bool ParentIsNone(const Table& table) const { return vermalto::ParentIsNone(table.kopfdaten); }
    void Parse(const Table& table, NTv2Kopf& kopf) const { ParseSubGridHeader(table.kopfdaten, kopf); }
    NodeShifts Node(Table& table, std::int32_t id) {
        db::Recordset& recordset = table.recordset;
        if (!recordset.Seek(u"=", db::Value(id))) throw Error::NoCurrentRecord();
        return {recordset.Field(u"Zeile1").toDouble(), recordset.Field(u"Zeile2").toDouble()};
    }

  private:
    db::Database& database_;
    std::int32_t count_;
    Table table_;
};

// Runs one interpolation. A failure of the interpolation gives no result; a fault of the engine on the
// cache file is no such failure and goes on as NTv2CacheFault.
template <typename Interpolation>
std::optional<LgBg> Guarded(const db::Database& database, Interpolation interpolation) {
    try {
        return interpolation();
    } catch (const NTv2CacheFault&) {
        throw;
    } catch (const Error& failure) {
        if (!db::IsFileFault(failure)) return std::nullopt;
        QString path;
        Attempt([&] { path = database.Path(); });
        throw NTv2CacheFault(path, failure.description());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

LgBg Shifted(const Shifts& s) {
    return {-(s.longitudeSeconds + s.dlon) / 3600, (s.latitudeSeconds + s.dlat) / 3600};
}

LgBg ShiftsOnly(const Shifts& s) {
    return {-s.dlon, s.dlat};
}

constexpr double kUnreadable = std::numeric_limits<double>::quiet_NaN();

// A field value as the node read takes it; NaN for one it cannot take (a stored value is never NaN).
double NodeValue(const db::Value& value) {
    try {
        return value.toDouble();
    } catch (const Error&) {
        return kUnreadable;
    }
}

}  // namespace

std::optional<LgBg> NTv2Transformieren(SharedState& state, NTv2Kopf& kopf, double latitude,
                                       double longitude) {
    return Guarded(state.NTv2Datenbank, [&] {
        CacheSource source(state);
        return Shifted(Interpolate(source, kopf, latitude, longitude, true));
    });
}

std::optional<LgBg> NTv2Verschiebung(SharedState& state, NTv2Kopf& kopf, double latitude, double longitude) {
    return Guarded(state.NTv2Datenbank, [&] {
        CacheSource source(state);
        return ShiftsOnly(Interpolate(source, kopf, latitude, longitude, false));
    });
}

// --- The cache in memory ---------------------------------------------------------------------------------

// One table of the cache as far as it was read: its header, and its nodes once read.
struct NTv2GridInMemory::SubGrid {
    std::int32_t number = 0;
    QString kopfdaten;
    bool parentIsNone = false;
    bool parsed = false;  // the header parses; otherwise Parse repeats the failing parse
    NTv2Kopf kopf;

    bool nodesRead = false;
    bool nodesUnreadable = false;  // the walk over the table failed
    // The shifts by id: dense from id 0, or, for ids spread too far for that, sorted by id.
    bool dense = true;
    std::vector<NodeShifts> byId;
    std::vector<std::pair<std::int64_t, NodeShifts>> sorted;
};

class NTv2GridInMemory::Source {
  public:
    using Table = SubGrid;

    explicit Source(NTv2GridInMemory& grid) : grid_(grid) {}

    std::int32_t Count() const { return grid_.teilgitter_; }

    Table& Open(std::int32_t i) {
        if (i < 0) throw Error::Engine(3078, QStringLiteral("Tabelle %1 nicht gefunden").arg(i));
        auto& subGrids = grid_.subGrids_;
        const auto index = static_cast<std::size_t>(i);
        if (index >= subGrids.size()) subGrids.resize(index + 1);
        if (!subGrids[index]) {
            // A failing open is not remembered: it fails again in the same way at the next call.
            auto table = std::make_unique<SubGrid>();
            OpenSubGrid(grid_.database_, i, table->kopfdaten);
            table->parentIsNone = vermalto::ParentIsNone(table->kopfdaten);
            try {
                ParseSubGridHeader(table->kopfdaten, table->kopf);
                table->parsed = true;
            } catch (const std::exception&) {
                table->parsed = false;
            }
            table->number = i;
            subGrids[index] = std::move(table);
        }
        return *subGrids[index];
    }

    bool ParentIsNone(const Table& table) const { return table.parentIsNone; }

    void Parse(const Table& table, NTv2Kopf& kopf) const {
        if (!table.parsed) {
            ParseSubGridHeader(table.kopfdaten, kopf);  // fails as it did, leaving kopf as it would
            return;
        }
        kopf.CREATED = table.kopf.CREATED;
        kopf.UPDATED = table.kopf.UPDATED;
        kopf.S_LAT = table.kopf.S_LAT;
        kopf.N_LAT = table.kopf.N_LAT;
        kopf.E_LONG = table.kopf.E_LONG;
        kopf.W_LONG = table.kopf.W_LONG;
        kopf.LAT_INC = table.kopf.LAT_INC;
        kopf.LONG_INC = table.kopf.LONG_INC;
        kopf.GS_COUNT = table.kopf.GS_COUNT;
    }

    NodeShifts Node(Table& table, std::int32_t id) {
        if (!table.nodesRead) ReadNodes(table);
        if (table.nodesUnreadable) throw Error::NoCurrentRecord();
        const NodeShifts* found = nullptr;
        if (table.dense) {
            if (id >= 0 && static_cast<std::size_t>(id) < table.byId.size())
                found = &table.byId[static_cast<std::size_t>(id)];
        } else {
            const auto at =
                std::lower_bound(table.sorted.begin(), table.sorted.end(), std::int64_t{id},
                                 [](const auto& entry, std::int64_t key) { return entry.first < key; });
            if (at != table.sorted.end() && at->first == id) found = &at->second;
        }
        if (!found || std::isnan(found->first) || std::isnan(found->second)) throw Error::NoCurrentRecord();
        return *found;
    }

  private:
    // One walk over the table in stored order; of several rows with the same id the first one counts, as a
    // seek finds it. Only whole-number ids can be found by a seek for a node number.
    void ReadNodes(SubGrid& table) {
        std::vector<std::pair<std::int64_t, NodeShifts>> rows;
        try {
            db::Recordset recordset = grid_.database_.OpenTable(QString::number(table.number));
            const int idField = recordset.FieldIndex(u"id");
            const int latField = recordset.FieldIndex(u"Zeile1");
            const int lonField = recordset.FieldIndex(u"Zeile2");
            const int count = recordset.RecordCount();
            rows.reserve(static_cast<std::size_t>(std::max(count, 0)));
            if (count > 0) recordset.MoveFirst();
            for (; count > 0 && !recordset.Eof(); recordset.MoveNext()) {
                const db::Value id = recordset.Field(idField);
                std::int64_t key = 0;
                if (id.kind() == db::Value::Kind::Integer) {
                    key = id.integer();
                } else if (id.kind() == db::Value::Kind::Real && std::floor(id.real()) == id.real() &&
                           std::abs(id.real()) < 9e18) {
                    key = static_cast<std::int64_t>(id.real());
                } else {
                    continue;
                }
                rows.emplace_back(key, NodeShifts{NodeValue(recordset.Field(latField)),
                                                  NodeValue(recordset.Field(lonField))});
            }
            recordset.Close();
        } catch (const Error& failure) {
            // A fault of the file is not remembered: the table stays unread, and the fault goes on.
            if (db::IsFileFault(failure)) throw;
            table.nodesRead = true;
            table.nodesUnreadable = true;
            return;
        } catch (const std::exception&) {
            table.nodesRead = true;
            table.nodesUnreadable = true;
            return;
        }
        table.nodesRead = true;
        std::stable_sort(rows.begin(), rows.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        rows.erase(std::unique(rows.begin(), rows.end(),
                               [](const auto& a, const auto& b) { return a.first == b.first; }),
                   rows.end());
        const std::int64_t largest = rows.empty() ? 0 : rows.back().first;
        table.dense = rows.empty() ||
                      (rows.front().first >= 0 && largest <= 2 * static_cast<std::int64_t>(rows.size()) + 16);
        if (!table.dense) {
            table.sorted = std::move(rows);
            return;
        }
        table.byId.assign(static_cast<std::size_t>(largest) + 1, NodeShifts{kUnreadable, kUnreadable});
        for (const auto& [key, shifts] : rows)
            table.byId[static_cast<std::size_t>(key)] = shifts;
    }

    NTv2GridInMemory& grid_;
};

NTv2GridInMemory::NTv2GridInMemory(db::Database database, std::int32_t teilgitter)
    : database_(std::move(database)), teilgitter_(teilgitter) {}

NTv2GridInMemory::~NTv2GridInMemory() = default;

std::optional<LgBg> NTv2GridInMemory::Transformieren(NTv2Kopf& kopf, double latitude, double longitude) {
    return Guarded(database_, [&] {
        Source source(*this);
        return Shifted(Interpolate(source, kopf, latitude, longitude, true));
    });
}

std::optional<LgBg> NTv2GridInMemory::Verschiebung(NTv2Kopf& kopf, double latitude, double longitude) {
    return Guarded(database_, [&] {
        Source source(*this);
        return ShiftsOnly(Interpolate(source, kopf, latitude, longitude, false));
    });
}

}  // namespace vermalto
