// INPUT.USR as ondrel reads it: arbitrary bytes through the line reader, the position parser and the output
// lines against a small plane grid. Every input line gets exactly one 32-byte output line ending in CR LF,
// and the lines read do not depend on the reader's chunk size.

#include "ondrel/constants.h"
#include "ondrel/grid.h"
#include "ondrel/tool.h"
#include "ondrel/usrfiles.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace ondrel;

void PutRecord(std::string& bytes, std::int32_t value) {
    const auto u = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<char>((u >> shift) & 0xFF));
}

// 5 x 5 nodes over 50..51 N, 10..12 E, one node without value.
GeoidGrid PlaneGrid() {
    std::string bytes;
    for (const std::int32_t record : {50, 0, 0, 51, 0, 0, 10, 0, 0, 12, 0, 0, 0, 15, 0, 0, 30, 0})
        PutRecord(bytes, record);
    for (int row = 1; row <= 5; ++row) {
        for (int column = 1; column <= 5; ++column)
            PutRecord(bytes, row == 2 && column == 4 ? 99999999 : 420000 + 10000 * (5 - row) + 5000 * column);
    }
    return GeoidGrid::fromBytes(
        std::span<const unsigned char>(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
}

// The lines as the file format defines them: ends at CR LF, a lone CR or a lone LF; a last line without an
// end counts when it is not empty.
std::vector<std::string> ExpectedLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lines.emplace_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

std::vector<std::string> ReadLines(const std::string& text, std::size_t chunkSize) {
    std::istringstream in(text);
    LineReader reader(in, chunkSize);
    std::vector<std::string> lines;
    std::string_view line;
    while (reader.next(line))
        lines.emplace_back(line);
    if (reader.failed()) std::abort();
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const GeoidGrid grid = PlaneGrid();
    if (size == 0) return 0;
    // The first byte picks a small chunk size, so lines and CR LF pairs straddle chunk ends.
    const std::size_t chunk = 1 + data[0] % 16;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);

    const std::vector<std::string> expected = ExpectedLines(text);
    if (ReadLines(text, chunk) != expected) std::abort();
    if (ReadLines(text, 4096) != expected) std::abort();

    // The whole run reserves a megabyte for its output block, which the sanitizer makes slow: on every 16th
    // input; the others take the same steps line by line.
    std::string output;
    if (data[0] % 16 == 0) {
        std::istringstream in(text);
        std::ostringstream out;
        if (!processPositions(in, grid, out)) std::abort();
        output = out.str();
    } else {
        for (const std::string& line : expected) {
            char out[kOutputLineLength];
            const std::optional<Position> position = parsePosition(line);
            if (position) {
                const double n = undulationAt(grid, position->latitude, position->longitude);
                formatOutputLine(n, Position{position->latitude * kRho, position->longitude * kRho}, out);
            } else {
                formatOutputLine(kNoValue, std::nullopt, out);
            }
            output.append(out, kOutputLineLength);
        }
    }
    if (output.size() != expected.size() * kOutputLineLength) std::abort();
    for (std::size_t at = 0; at < output.size(); at += kOutputLineLength) {
        if (output.compare(at + 30, 2, "\r\n") != 0) std::abort();
        if (output.find_first_of("\r\n", at) != at + 30) std::abort();
    }
    return 0;
}
