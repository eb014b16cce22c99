// Ordering a query cursor's records by one field: one pass over the field and the row ids, keys built from
// the bytes SQLite hands out (no text object per record), a collation key per distinct text, and one sort
// of small fixed-size keys.

#include "platform/db/internal.h"

#include "base/numtext.h"

#include <QChar>
#include <QCollator>
#include <QLocale>
#include <QStringDecoder>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numeric>
#include <string_view>

namespace vermalto::db::detail {

namespace {

bool IsAsciiSpace(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The code point of the UTF-8 sequence at text[at] and its length; a malformed sequence counts as one byte
// that is no blank.
char32_t DecodeAt(std::string_view text, std::size_t at, std::size_t& length) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    length = 1;
    std::size_t follow = 0;
    char32_t code = 0;
    if (lead >= 0xF0) {
        follow = 3;
        code = lead & 0x07;
    } else if (lead >= 0xE0) {
        follow = 2;
        code = lead & 0x0F;
    } else if (lead >= 0xC0) {
        follow = 1;
        code = lead & 0x1F;
    } else {
        return 0xFFFD;
    }
    if (at + follow >= text.size()) return 0xFFFD;
    for (std::size_t i = 1; i <= follow; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0xFFFD;
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    length = follow + 1;
    return code;
}

// Length of the blank (as QChar::isSpace counts blanks) at the start of `text`, 0 when there is none.
std::size_t LeadingBlank(std::string_view text) {
    const auto c = static_cast<unsigned char>(text.front());
    if (c < 0x80) return IsAsciiSpace(c) ? 1 : 0;
    std::size_t length = 0;
    const char32_t code = DecodeAt(text, 0, length);
    return QChar::isSpace(code) ? length : 0;
}

// Length of the blank at the end of `text`, 0 when there is none.
std::size_t TrailingBlank(std::string_view text) {
    const auto c = static_cast<unsigned char>(text.back());
    if (c < 0x80) return IsAsciiSpace(c) ? 1 : 0;
    std::size_t start = text.size() - 1;
    while (start > 0 && text.size() - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
        --start;
    std::size_t length = 0;
    const char32_t code = DecodeAt(text, start, length);
    return start + length == text.size() && QChar::isSpace(code) ? length : 0;
}

// The text without the blanks around it. Aligned point numbers lead with many plain blanks: those are
// skipped in one tight loop.
std::string_view Trimmed(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size() && text[start] == ' ')
        ++start;
    text.remove_prefix(start);
    while (!text.empty()) {
        const std::size_t blank = LeadingBlank(text);
        if (blank == 0) break;
        text.remove_prefix(blank);
    }
    while (!text.empty()) {
        const std::size_t blank = TrailingBlank(text);
        if (blank == 0) break;
        text.remove_suffix(blank);
    }
    return text;
}

}  // namespace

bool NumberOfText(std::string_view text, double& value) {
    return ReadWholeNumber(Trimmed(text), value);
}

namespace {

// A number as an unsigned key that orders as the number does; -0 counts as 0.
std::uint64_t OrderedBits(double value) {
    if (value == 0) value = 0;
    const auto bits = std::bit_cast<std::uint64_t>(value);
    return (bits >> 63) != 0 ? ~bits : bits | (std::uint64_t{1} << 63);
}

// A record's place: the number's bits, or the rank of its text among the texts; ties by row id.
struct SortKey {
    std::uint64_t order;
    std::int64_t rowid;
};

// The distinct texts of a pass (blanks around them removed), each stored once: point numbers are mostly
// distinct, codes repeat, and a collation key is built once per distinct text.
class DistinctTexts {
  public:
    // The text's number among the distinct texts, adding it when it is new.
    std::uint32_t Add(std::string_view text) {
        if (2 * (spans_.size() + 1) > slots_.size()) Grow();
        const std::size_t hash = std::hash<std::string_view>{}(text);
        std::size_t slot = hash & (slots_.size() - 1);
        while (slots_[slot] != kEmpty) {
            const Span& span = spans_[slots_[slot]];
            if (span.hash == hash && Text(span) == text) return slots_[slot];
            slot = (slot + 1) & (slots_.size() - 1);
        }
        if (store_.size() + text.size() > std::numeric_limits<std::uint32_t>::max())
            throw Error::Engine(7, QStringLiteral("Nicht genügend Speicher."));
        const auto number = static_cast<std::uint32_t>(spans_.size());
        spans_.push_back(
            {hash, static_cast<std::uint32_t>(store_.size()), static_cast<std::uint32_t>(text.size())});
        store_.append(text);
        slots_[slot] = number;
        return number;
    }

    std::size_t Count() const { return spans_.size(); }
    std::string_view Text(std::uint32_t number) const { return Text(spans_[number]); }

  private:
    struct Span {
        std::size_t hash;
        std::uint32_t offset;
        std::uint32_t size;
    };
    static constexpr std::uint32_t kEmpty = std::numeric_limits<std::uint32_t>::max();

    std::string_view Text(const Span& span) const {
        return std::string_view(store_).substr(span.offset, span.size);
    }

    void Grow() {
        slots_.assign(std::max<std::size_t>(1024, 2 * slots_.size()), kEmpty);
        for (std::uint32_t number = 0; number < spans_.size(); ++number) {
            std::size_t slot = spans_[number].hash & (slots_.size() - 1);
            while (slots_[slot] != kEmpty)
                slot = (slot + 1) & (slots_.size() - 1);
            slots_[slot] = number;
        }
    }

    std::string store_;
    std::vector<Span> spans_;
    std::vector<std::uint32_t> slots_;
};

// The rank of each distinct text in the order a surveyor expects: German letters beside their base letter,
// case ignored, digit runs by value (A2 before A10). Equal texts in that order share a rank. The collation
// is fixed, whatever locale the program or its environment set.
std::vector<std::uint32_t> TextRanks(const DistinctTexts& texts) {
    QCollator collator(QLocale(QLocale::German, QLocale::Germany));
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text;  // reused: the only allocations per text are the collator's key
    std::vector<QCollatorSortKey> keys;
    keys.reserve(texts.Count());
    for (std::uint32_t number = 0; number < texts.Count(); ++number) {
        const std::string_view bytes = texts.Text(number);
        text.resize(static_cast<qsizetype>(bytes.size()));
        const QChar* end = decoder.appendToBuffer(text.data(), QByteArrayView(bytes.data(), bytes.size()));
        text.truncate(end - text.constData());
        keys.push_back(collator.sortKey(text));
    }

    std::vector<std::uint32_t> order(texts.Count());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(),
              [&keys](std::uint32_t a, std::uint32_t b) { return keys[a].compare(keys[b]) < 0; });
    std::vector<std::uint32_t> ranks(texts.Count());
    std::uint32_t rank = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (i > 0 && keys[order[i - 1]].compare(keys[order[i]]) != 0) ++rank;
        ranks[order[i]] = rank;
    }
    return ranks;
}

// The row ids of a keyset: which of them a pass met.
class Members {
  public:
    explicit Members(const std::vector<std::int64_t>& rowids) {
        if (rowids.empty()) return;
        const auto [lo, hi] = std::minmax_element(rowids.begin(), rowids.end());
        low_ = *lo;
        const auto span = static_cast<std::uint64_t>(*hi) - static_cast<std::uint64_t>(*lo);
        if (span < 8 * static_cast<std::uint64_t>(rowids.size()) + 64) {
            dense_ = true;
            state_.assign(static_cast<std::size_t>(span) + 1, kAbsent);
            for (const std::int64_t rowid : rowids)
                state_[static_cast<std::size_t>(rowid - low_)] = kUnseen;
        } else {
            sorted_ = rowids;
            std::sort(sorted_.begin(), sorted_.end());
            state_.assign(sorted_.size(), kUnseen);
        }
    }

    // True, and marked as met, when the row id belongs to the keyset.
    bool Meet(std::int64_t rowid) {
        std::size_t slot = 0;
        if (dense_) {
            if (rowid < low_ || static_cast<std::uint64_t>(rowid - low_) >= state_.size()) return false;
            slot = static_cast<std::size_t>(rowid - low_);
        } else {
            const auto it = std::lower_bound(sorted_.begin(), sorted_.end(), rowid);
            if (it == sorted_.end() || *it != rowid) return false;
            slot = static_cast<std::size_t>(it - sorted_.begin());
        }
        if (state_[slot] != kUnseen) return false;  // absent, or met before
        state_[slot] = kSeen;
        return true;
    }

    bool Met(std::int64_t rowid) const {
        if (dense_) return state_[static_cast<std::size_t>(rowid - low_)] == kSeen;
        const auto it = std::lower_bound(sorted_.begin(), sorted_.end(), rowid);
        return state_[static_cast<std::size_t>(it - sorted_.begin())] == kSeen;
    }

  private:
    static constexpr char kAbsent = 0;
    static constexpr char kUnseen = 1;
    static constexpr char kSeen = 2;
    bool dense_ = false;
    std::int64_t low_ = 0;
    std::vector<std::int64_t> sorted_;
    std::vector<char> state_;
};

}  // namespace

void SortKeyset(Connection& connection, const QString& table, const QString& field,
                std::vector<std::int64_t>& rowids, bool descending) {
    Members members(rowids);
    std::vector<SortKey> numbers;
    std::vector<SortKey> texts;  // order: the number of the distinct text, then its rank
    DistinctTexts distinct;
    numbers.reserve(rowids.size());

    const QString sql =
        QStringLiteral("SELECT rowid, ") + QuoteName(field) + QStringLiteral(" FROM ") + table;
    Statement statement = connection.Acquire(sql);
    sqlite3_stmt* s = statement.get();
    int code;
    try {
        while ((code = sqlite3_step(s)) == SQLITE_ROW) {
            const std::int64_t rowid = sqlite3_column_int64(s, 0);
            if (!members.Meet(rowid)) continue;
            switch (sqlite3_column_type(s, 1)) {
                case SQLITE_INTEGER:
                case SQLITE_FLOAT:
                    numbers.push_back({OrderedBits(sqlite3_column_double(s, 1)), rowid});
                    continue;
                default:
                    break;
            }
            // Text, a blob or no value (which reads as the empty text).
            const auto* bytes = static_cast<const char*>(sqlite3_column_blob(s, 1));
            const std::string_view text =
                Trimmed({bytes, static_cast<std::size_t>(sqlite3_column_bytes(s, 1))});
            double value = 0;
            if (!text.empty() && ReadWholeNumber(text, value)) {
                numbers.push_back({OrderedBits(value), rowid});
                continue;
            }
            texts.push_back({distinct.Add(text), rowid});
        }
    } catch (...) {
        connection.Release(sql, std::move(statement));
        throw;
    }
    if (code != SQLITE_DONE) {
        const Error error = SqliteError(connection.handle(), code);
        connection.Release(sql, std::move(statement));
        throw error;
    }
    connection.Release(sql, std::move(statement));

    if (!texts.empty()) {
        const std::vector<std::uint32_t> ranks = TextRanks(distinct);
        for (SortKey& key : texts)
            key.order = ranks[key.order];
    }

    // Ties keep the order of the table (the row id) in both directions.
    const auto sort = [descending](std::vector<SortKey>& keys) {
        if (descending) {
            std::sort(keys.begin(), keys.end(), [](const SortKey& a, const SortKey& b) {
                return a.order != b.order ? a.order > b.order : a.rowid < b.rowid;
            });
        } else {
            std::sort(keys.begin(), keys.end(), [](const SortKey& a, const SortKey& b) {
                return a.order != b.order ? a.order < b.order : a.rowid < b.rowid;
            });
        }
    };
    sort(numbers);
    sort(texts);

    // Numbers before texts, reversed as a whole when descending; records of the keyset that the pass did
    // not meet (deleted since) keep their order behind them.
    std::vector<std::int64_t> order;
    order.reserve(rowids.size());
    const auto add = [&order](const std::vector<SortKey>& keys) {
        for (const SortKey& key : keys)
            order.push_back(key.rowid);
    };
    if (descending) {
        add(texts);
        add(numbers);
    } else {
        add(numbers);
        add(texts);
    }
    if (order.size() < rowids.size()) {
        for (const std::int64_t rowid : rowids)
            if (!members.Met(rowid)) order.push_back(rowid);
    }
    rowids = std::move(order);
}

}  // namespace vermalto::db::detail
