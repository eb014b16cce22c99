// A whole run of the tool: 1,000,000 positions on a 600 x 500 node grid, reading the grid and INPUT.USR and
// writing OUTPUT.USR included.
//
// Its floor, in the same iteration on the same files: INPUT.USR read and the same OUTPUT.USR lines written
// with plain C++ file I/O and no interpolation (each line's two numbers parsed, the three fields formatted,
// the undulation field from a constant). `time_vs_floor` = the tool's time over the floor's, from CPU time
// (steadier on a shared machine; `time_vs_floor_wall` from elapsed time).

#include "ondrel/constants.h"
#include "ondrel/tool.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 500;     // 46°00' .. 54°19' N at 1'
constexpr int kColumns = 600;  // 5°00' .. 14°59' E at 1'
constexpr int kPositions = 1000000;

void appendRecord(std::string& bytes, std::int32_t value) {
    const auto u = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<char>(u >> shift));
}

void appendAngle(std::string& bytes, int degrees, int minutes) {
    appendRecord(bytes, degrees);
    appendRecord(bytes, minutes);
    appendRecord(bytes, 0);
}

// A smooth surface between about 36 and 50 m, with a few nodes without value.
std::string gridBytes() {
    std::string bytes;
    appendAngle(bytes, 46, 0);
    appendAngle(bytes, 54, 19);
    appendAngle(bytes, 5, 0);
    appendAngle(bytes, 14, 59);
    appendAngle(bytes, 0, 1);
    appendAngle(bytes, 0, 1);
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            const double metres = 43.0 + 5.0 * std::sin(r * 0.013) * std::cos(c * 0.011) + 0.002 * c;
            appendRecord(bytes,
                         (r * 7 + c * 13) % 9973 == 0 ? 99999999 : static_cast<std::int32_t>(metres * 1e4));
        }
    }
    return bytes;
}

// Positions in radians as the main program writes them: 15 significant digits, blank, CR LF.
std::string inputText() {
    std::mt19937 random(2024);
    std::uniform_real_distribution<double> latitude(45.9, 54.4);  // some outside the grid
    std::uniform_real_distribution<double> longitude(4.9, 15.0);
    std::string text;
    text.reserve(kPositions * 40);
    char number[32];
    for (int i = 0; i < kPositions; ++i) {
        for (const double degrees : {latitude(random), longitude(random)}) {
            const auto end = std::to_chars(number, number + sizeof number, degrees * ondrel::kInvRho,
                                           std::chars_format::fixed, 15)
                                 .ptr;
            text.append(number, end);
            text += ' ';
        }
        text.back() = '\r';
        text += '\n';
    }
    return text;
}

class RunFolder {
  public:
    RunFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "ondrel_bench_XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
        write("ondrel", gridBytes());
        write("INPUT.USR", inputText());
    }
    ~RunFolder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

  private:
    void write(const char* name, const std::string& bytes) const {
        std::ofstream(path_ / name, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    std::filesystem::path path_;
};

// ---------------------------------------------------------------------------------------------------------
// The floor

constexpr std::size_t kLineLength = 32;  // 30 characters and CR LF
constexpr std::size_t kField = 10;

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// The number at p (after blanks), or false.
bool readNumber(const char*& p, const char* end, double& value) {
    while (p < end && isBlank(*p))
        ++p;
    const auto [last, ec] = std::from_chars(p, end, value);
    p = last;
    return ec == std::errc{};
}

// Right-aligned fixed-point field; stars when it does not fit.
void writeField(char* field, double value, int decimals) {
    char text[32];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    const auto length = static_cast<std::size_t>(end - text);
    if (ec != std::errc{} || length > kField) {
        std::fill(field, field + kField, '*');
        return;
    }
    std::fill(field, field + kField - length, ' ');
    std::copy(text, end, field + kField - length);
}

bool readWhole(const std::filesystem::path& path, std::string& bytes) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) return false;
    bytes.resize(static_cast<std::size_t>(file.tellg()));
    file.seekg(0);
    return static_cast<bool>(file.read(bytes.data(), static_cast<std::streamsize>(bytes.size())));
}

// The first CR or LF in [p, end), or end: LF looked for first, in windows, then CR before it.
const char* findLineEnd(const char* p, const char* end) {
    constexpr std::size_t kWindow = 256;
    while (p < end) {
        const std::size_t length = std::min(kWindow, static_cast<std::size_t>(end - p));
        const auto* lineFeed = static_cast<const char*>(std::memchr(p, '\n', length));
        const std::size_t before = lineFeed ? static_cast<std::size_t>(lineFeed - p) : length;
        if (const auto* carriageReturn = static_cast<const char*>(std::memchr(p, '\r', before)))
            return carriageReturn;
        if (lineFeed) return lineFeed;
        p += length;
    }
    return end;
}

// One output line for one input line: the two numbers converted to degrees, the undulation field constant.
void floorLine(const char* p, const char* end, std::string& output) {
    char line[kLineLength];
    double latitude = 0;
    double longitude = 0;
    writeField(line, ondrel::kNoValue, 3);
    if (readNumber(p, end, latitude) && readNumber(p, end, longitude)) {
        writeField(line + kField, latitude * ondrel::kRho, 6);
        writeField(line + 2 * kField, longitude * ondrel::kRho, 6);
    } else {
        std::fill(line + kField, line + 3 * kField, ' ');
    }
    line[30] = '\r';
    line[31] = '\n';
    output.append(line, kLineLength);
}

// Streams INPUT.USR into FLOOR.USR through buffers of 1 MiB that are reused; false when a file fails.
bool floorRun(const std::filesystem::path& folder) {
    constexpr std::size_t kChunk = 1 << 20;
    std::ifstream input(folder / "INPUT.USR", std::ios::binary);
    std::ofstream file(folder / "FLOOR.USR", std::ios::binary | std::ios::trunc);
    if (!input || !file) return false;
    std::string buffer(2 * kChunk, '\0');
    std::string output;
    output.reserve(kChunk + kLineLength);
    std::size_t kept = 0;  // bytes of an unfinished line at the start of the buffer
    bool skipLineFeed = false;
    for (;;) {
        if (buffer.size() < kept + kChunk) buffer.resize(kept + kChunk);
        input.read(buffer.data() + kept, static_cast<std::streamsize>(kChunk));
        const auto got = static_cast<std::size_t>(input.gcount());
        const bool last = got < kChunk;
        const char* p = buffer.data();
        const char* const end = p + kept + got;
        if (skipLineFeed && p < end && *p == '\n') ++p;
        skipLineFeed = false;
        for (;;) {
            const char* const lineEnd = findLineEnd(p, end);
            if (lineEnd == end) {
                if (last && p < end) floorLine(p, end, output);
                break;
            }
            floorLine(p, lineEnd, output);
            p = lineEnd + 1;
            if (*lineEnd == '\r') {
                if (p == end)
                    skipLineFeed = true;
                else if (*p == '\n')
                    ++p;
            }
            if (output.size() >= kChunk) {
                file.write(output.data(), static_cast<std::streamsize>(output.size()));
                output.clear();
            }
        }
        if (last) break;
        kept = static_cast<std::size_t>(end - p);
        std::copy(p, end, buffer.data());
    }
    file.write(output.data(), static_cast<std::streamsize>(output.size()));
    return !input.bad() && static_cast<bool>(file);
}

// The floor wrote the same positions as the tool: columns 11 to 30 of every line agree.
bool samePositions(const std::filesystem::path& folder) {
    std::string tool;
    std::string floor;
    if (!readWhole(folder / "OUTPUT.USR", tool) || !readWhole(folder / "FLOOR.USR", floor)) return false;
    if (tool.size() != floor.size() || tool.size() != kPositions * kLineLength) return false;
    for (std::size_t at = 0; at < tool.size(); at += kLineLength)
        if (tool.compare(at + kField, 2 * kField, floor, at + kField, 2 * kField) != 0) return false;
    return true;
}

using Clock = std::chrono::steady_clock;

double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Elapsed time and this thread's CPU time since construction.
class Stopwatch {
  public:
    double wall() const { return std::chrono::duration<double>(Clock::now() - wall_).count(); }
    double cpu() const { return threadCpuSeconds() - cpu_; }

  private:
    Clock::time_point wall_ = Clock::now();
    double cpu_ = threadCpuSeconds();
};

void BM_OndrelRun(benchmark::State& state) {
    static const RunFolder folder;
    std::ostringstream console;
    double toolWall = 0;
    double toolCpu = 0;
    double floorWall = 0;
    double floorCpu = 0;
    for (auto _ : state) {
        const Stopwatch tool;
        if (ondrel::runTool(folder.path(), console) != 0) {
            state.SkipWithError(console.str().c_str());
            break;
        }
        const double wall = tool.wall();
        toolCpu += tool.cpu();
        const Stopwatch floor;
        if (!floorRun(folder.path())) {
            state.SkipWithError("the floor could not read or write its files");
            break;
        }
        floorWall += floor.wall();
        floorCpu += floor.cpu();
        toolWall += wall;
        state.SetIterationTime(wall);
    }
    if (!samePositions(folder.path())) state.SkipWithError("the floor wrote other positions than the tool");
    const double n = static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * kPositions);
    state.counters["floor_ms"] = floorWall / n * 1000;
    state.counters["time_vs_floor"] = toolCpu / floorCpu;
    state.counters["time_vs_floor_wall"] = toolWall / floorWall;
}
BENCHMARK(BM_OndrelRun)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

}  // namespace
