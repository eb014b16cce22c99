#include "ondrel/usrfiles.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace ondrel {

namespace {

constexpr std::size_t kFieldWidth = 10;

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// The next blank-separated token as a finite number; advances pos past it. The number is read straight
// from the line: it fills its token exactly when it ends at a blank or at the end of the line.
std::optional<double> nextNumber(std::string_view line, std::size_t& pos) {
    while (pos < line.size() && isBlank(line[pos]))
        ++pos;
    const char* first = line.data() + pos;
    const char* const end = line.data() + line.size();
    // from_chars takes no plus sign; allow one, but not one before another sign.
    if (first != end && *first == '+') {
        ++first;
        if (first != end && *first == '-') return std::nullopt;
    }
    double value = 0;
    const auto [last, ec] = std::from_chars(first, end, value);
    if (ec != std::errc{} || (last != end && !isBlank(*last)) || !std::isfinite(value)) return std::nullopt;
    pos = static_cast<std::size_t>(last - line.data());
    return value;
}

// The first CR or LF in text from `from` on, or npos. LF is looked for first, window by window, and CR only
// before it: two fast searches per line, and a file of CR-only lines is not searched to its end per line.
std::size_t findLineEnd(std::string_view text, std::size_t from) {
    constexpr std::size_t kWindow = 256;
    while (from < text.size()) {
        const char* const begin = text.data() + from;
        const std::size_t length = std::min(kWindow, text.size() - from);
        const auto* lineFeed = static_cast<const char*>(std::memchr(begin, '\n', length));
        const std::size_t beforeLineFeed = lineFeed ? static_cast<std::size_t>(lineFeed - begin) : length;
        if (const auto* carriageReturn = static_cast<const char*>(std::memchr(begin, '\r', beforeLineFeed)))
            return from + static_cast<std::size_t>(carriageReturn - begin);
        if (lineFeed) return from + beforeLineFeed;
        from += length;
    }
    return std::string_view::npos;
}

// Right-aligned fixed-point field; false when the value does not fit.
bool writeFixed(char* field, double value, int decimals) {
    // Values this large cannot fit ten characters; checking first keeps the conversion buffer small.
    if (!std::isfinite(value) || std::fabs(value) >= 1e10) return false;
    char text[32];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    const auto length = static_cast<std::size_t>(end - text);
    if (ec != std::errc{} || length > kFieldWidth) return false;
    std::memset(field, ' ', kFieldWidth - length);
    std::memcpy(field + (kFieldWidth - length), text, length);
    return true;
}

void writeFixedOr(char* field, double value, int decimals, const char* replacement) {
    if (!writeFixed(field, value, decimals)) std::memcpy(field, replacement, kFieldWidth);
}

}  // namespace

LineReader::LineReader(std::istream& in, std::size_t chunkSize) : in_(in), chunkSize_(chunkSize) {
    buffer_.reserve(chunkSize_ * 2);
}

bool LineReader::fill() {
    if (atEnd_) return false;
    buffer_.erase(0, begin_);
    begin_ = 0;
    const std::size_t old = buffer_.size();
    buffer_.resize(old + chunkSize_);
    in_.read(buffer_.data() + old, static_cast<std::streamsize>(chunkSize_));
    const auto got = static_cast<std::size_t>(in_.gcount());
    buffer_.resize(old + got);
    if (got < chunkSize_) {
        atEnd_ = true;
        failed_ = in_.bad();
    }
    return got > 0;
}

bool LineReader::next(std::string_view& line) {
    if (skipLineFeed_) {
        if (begin_ == buffer_.size()) fill();
        if (begin_ < buffer_.size() && buffer_[begin_] == '\n') ++begin_;
        skipLineFeed_ = false;
    }
    std::size_t searchFrom = begin_;
    for (;;) {
        const std::size_t stop = findLineEnd(buffer_, searchFrom);
        if (stop != std::string::npos) {
            line = std::string_view(buffer_).substr(begin_, stop - begin_);
            skipLineFeed_ = buffer_[stop] == '\r';
            begin_ = stop + 1;
            return true;
        }
        const std::size_t scanned = buffer_.size() - begin_;
        if (!fill()) break;
        searchFrom = begin_ + scanned;
    }
    if (begin_ == buffer_.size()) return false;
    line = std::string_view(buffer_).substr(begin_);
    begin_ = buffer_.size();
    return true;
}

std::optional<Position> parsePosition(std::string_view line) {
    std::size_t pos = 0;
    const std::optional<double> latitude = nextNumber(line, pos);
    if (!latitude) return std::nullopt;
    const std::optional<double> longitude = nextNumber(line, pos);
    if (!longitude) return std::nullopt;
    return Position{*latitude, *longitude};
}

void formatOutputLine(double undulation, std::optional<Position> degrees, char (&out)[kOutputLineLength]) {
    writeFixedOr(out, undulation, 3, "999999.000");
    if (degrees) {
        writeFixedOr(out + kFieldWidth, degrees->latitude, 6, "**********");
        writeFixedOr(out + 2 * kFieldWidth, degrees->longitude, 6, "**********");
    } else {
        std::memset(out + kFieldWidth, ' ', 2 * kFieldWidth);
    }
    out[30] = '\r';
    out[31] = '\n';
}

}  // namespace ondrel
