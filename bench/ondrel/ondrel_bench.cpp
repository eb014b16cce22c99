// A whole run of the tool: 1,000,000 positions on a 600 x 500 node grid, reading the grid and INPUT.USR and
// writing OUTPUT.USR included.

#include "ondrel/constants.h"
#include "ondrel/tool.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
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

void BM_OndrelRun(benchmark::State& state) {
    static const RunFolder folder;
    std::ostringstream console;
    for (auto _ : state) {
        if (ondrel::runTool(folder.path(), console) != 0) {
            state.SkipWithError(console.str().c_str());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kPositions);
}
BENCHMARK(BM_OndrelRun)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
