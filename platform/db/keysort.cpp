// Ordering a query cursor's records by one field: one pass over the field and the row ids, keys built from
// the bytes SQLite hands out (no text object per record), and one sort of small fixed-size keys.

#include "platform/db/internal.h"

#include "base/numtext.h"

#include <QChar>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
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

}  // namespace

bool NumberOfText(std::string_view text, double& value) {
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
    return ReadWholeNumber(text, value);
}

namespace {

// A number as an unsigned key that orders as the number does; -0 counts as 0.
std::uint64_t OrderedBits(double value) {
    if (value == 0) value = 0;
    const auto bits = std::bit_cast<std::uint64_t>(value);
    return (bits >> 63) != 0 ? ~bits : bits | (std::uint64_t{1} << 63);
}

unsigned char Fold(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

struct NumberKey {
    std::uint64_t bits;
    std::int64_t rowid;
};

// A text: its first eight bytes folded to lower case (ASCII only, as the engine's text order), big-endian,
// and where its bytes lie in the store.
struct TextKey {
    std::uint64_t prefix;
    std::uint32_t offset;
    std::uint32_t size;
    std::int64_t rowid;
};

std::uint64_t Prefix(const unsigned char* bytes, std::size_t size) {
    std::uint64_t prefix = 0;
    for (std::size_t i = 0; i < 8; ++i)
        prefix = (prefix << 8) | (i < size ? Fold(bytes[i]) : 0u);
    return prefix;
}

// The texts in the engine's order: byte by byte with ASCII letters folded, a text before its extensions.
int CompareTexts(const TextKey& a, const TextKey& b, const std::string& store) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix ? -1 : 1;
    const std::size_t common = std::min(a.size, b.size);
    const auto* x = reinterpret_cast<const unsigned char*>(store.data()) + a.offset;
    const auto* y = reinterpret_cast<const unsigned char*>(store.data()) + b.offset;
    for (std::size_t i = std::min<std::size_t>(8, common); i < common; ++i) {
        const unsigned char fx = Fold(x[i]);
        const unsigned char fy = Fold(y[i]);
        if (fx != fy) return fx < fy ? -1 : 1;
    }
    return a.size == b.size ? 0 : (a.size < b.size ? -1 : 1);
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
    std::vector<NumberKey> numbers;
    std::vector<TextKey> texts;
    std::string store;
    numbers.reserve(rowids.size());
    texts.reserve(rowids.size());

    const QString sql =
        QStringLiteral("SELECT rowid, ") + QuoteName(field) + QStringLiteral(" FROM ") + table;
    Statement statement = connection.Acquire(sql);
    sqlite3_stmt* s = statement.get();
    int code;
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
        const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(s, 1));
        const auto size = static_cast<std::size_t>(sqlite3_column_bytes(s, 1));
        const std::string_view text(reinterpret_cast<const char*>(bytes), size);
        double value = 0;
        if (size > 0 && NumberOfText(text, value)) {
            numbers.push_back({OrderedBits(value), rowid});
            continue;
        }
        if (store.size() + size > std::numeric_limits<std::uint32_t>::max()) {
            connection.Release(sql, std::move(statement));
            throw Error::Engine(7, QStringLiteral("Nicht genügend Speicher."));
        }
        texts.push_back({Prefix(bytes, size), static_cast<std::uint32_t>(store.size()),
                         static_cast<std::uint32_t>(size), rowid});
        store.append(text);
    }
    if (code != SQLITE_DONE) {
        const Error error = SqliteError(connection.handle(), code);
        connection.Release(sql, std::move(statement));
        throw error;
    }
    connection.Release(sql, std::move(statement));

    // Ties keep the order of the table (the row id) in both directions.
    if (descending) {
        std::sort(numbers.begin(), numbers.end(), [](const NumberKey& a, const NumberKey& b) {
            return a.bits != b.bits ? a.bits > b.bits : a.rowid < b.rowid;
        });
        std::sort(texts.begin(), texts.end(), [&store](const TextKey& a, const TextKey& b) {
            const int order = CompareTexts(a, b, store);
            return order != 0 ? order > 0 : a.rowid < b.rowid;
        });
    } else {
        std::sort(numbers.begin(), numbers.end(), [](const NumberKey& a, const NumberKey& b) {
            return a.bits != b.bits ? a.bits < b.bits : a.rowid < b.rowid;
        });
        std::sort(texts.begin(), texts.end(), [&store](const TextKey& a, const TextKey& b) {
            const int order = CompareTexts(a, b, store);
            return order != 0 ? order < 0 : a.rowid < b.rowid;
        });
    }

    // Numbers before texts, reversed as a whole when descending; records of the keyset that the pass did
    // not meet (deleted since) keep their order behind them.
    std::vector<std::int64_t> order;
    order.reserve(rowids.size());
    const auto addNumbers = [&] {
        for (const NumberKey& key : numbers)
            order.push_back(key.rowid);
    };
    const auto addTexts = [&] {
        for (const TextKey& key : texts)
            order.push_back(key.rowid);
    };
    if (descending) {
        addTexts();
        addNumbers();
    } else {
        addNumbers();
        addTexts();
    }
    if (order.size() < rowids.size()) {
        for (const std::int64_t rowid : rowids)
            if (!members.Met(rowid)) order.push_back(rowid);
    }
    rowids = std::move(order);
}

}  // namespace vermalto::db::detail
