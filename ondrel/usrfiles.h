#pragma once
// The two exchange files. INPUT.USR: one position per line, latitude then longitude in radians, free-form
// numbers separated by blanks, "." as decimal separator; lines end at CR LF, CR or LF. OUTPUT.USR: one line
// per INPUT.USR line, exactly 30 characters and CR LF: undulation in metres (10 characters, 3 decimals),
// latitude and longitude in decimal degrees (10 characters, 6 decimals each), right-aligned.

#include <cstddef>
#include <istream>
#include <optional>
#include <string>
#include <string_view>

namespace ondrel {

// Reads lines from a stream in large chunks; a line ends at CR LF, at a lone CR or at a lone LF. A last line
// without an ending counts when it is not empty. The returned view stays valid until the next call.
class LineReader {
  public:
    explicit LineReader(std::istream& in, std::size_t chunkSize = 1 << 20);
    // False at the end of the stream.
    bool next(std::string_view& line);
    // True when the stream failed for another reason than its end.
    bool failed() const { return failed_; }

  private:
    bool fill();

    std::istream& in_;
    std::size_t chunkSize_;
    std::string buffer_;
    std::size_t begin_ = 0;  // first unread byte in buffer_
    bool atEnd_ = false;
    bool failed_ = false;
    bool skipLineFeed_ = false;  // the previous line ended in CR: an LF right after it belongs to it
};

// A position as read, in radians.
struct Position {
    double latitude = 0;
    double longitude = 0;
};

// The first two blank- or tab-separated numbers of a line; anything after them is ignored. Empty when the
// line does not start with two finite numbers.
std::optional<Position> parsePosition(std::string_view line);

inline constexpr std::size_t kOutputLineLength = 32;  // 30 characters and CR LF

// One OUTPUT.USR line with CR LF into out. An undulation that does not fit its field (or is not a number)
// is written as "999999.000", no value. A latitude or longitude that does not fit is written as
// "**********". Without a position (nullopt) both position fields are blank.
void formatOutputLine(double undulation, std::optional<Position> degrees, char (&out)[kOutputLineLength]);

}  // namespace ondrel
