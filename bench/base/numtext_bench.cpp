// The number and angle texts on the values the program writes most (Gauss-Krüger coordinates, geocentric
// coordinates, heights, radians, decimal degrees) and reading such texts back. The floor is the C++
// library's shortest text of the same doubles (std::to_chars) and its reading (std::from_chars), without
// the number rules and without QString; `rate_vs_floor` = floor time / time of the rule.

#include "base/numtext.h"
#include "geodesy/angles.h"

#include <benchmark/benchmark.h>

#include <array>
#include <charconv>
#include <chrono>
#include <cstddef>
#include <random>
#include <string>
#include <vector>

namespace vermalto {
namespace {

// Each benchmark cycles through this many values, its index wrapping by modulo.
constexpr std::size_t kValues = 4096;

// Values as they come out of the runs: random within the working area, full binary precision.
std::vector<double> Values(double low, double high) {
    // A fixed seed gives every run the same values.
    std::mt19937_64 random(42);
    std::uniform_real_distribution<double> unit(low, high);
    std::vector<double> values(kValues);
    for (double& v : values)
        v = unit(random);
    return values;
}

// Values as the import reads them: few decimals.
std::vector<double> ShortValues() {
    std::mt19937_64 random(7);
    // Integers from 58190000000 to 58290000000 divided by 10000 give values between 5819000 and
    // 5829000 with at most four decimals.
    std::uniform_int_distribution<long long> tenthousandths(58190000000LL, 58290000000LL);
    std::vector<double> values(kValues);
    for (double& v : values)
        v = static_cast<double>(tenthousandths(random)) / 10000.0;
    return values;
}

double FloorNanoseconds(const std::vector<double>& values) {
    std::array<char, 64> buf{};
    std::size_t sum = 0;
    // 200 rounds over all values; the summed text lengths go to DoNotOptimize so the calls cannot
    // be dropped.
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < 200; ++round)
        for (const double v : values)
            sum += static_cast<std::size_t>(std::to_chars(buf.data(), buf.data() + buf.size(), v).ptr -
                                            buf.data());
    const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
    benchmark::DoNotOptimize(sum);
    // Nanoseconds per value, e.g. 81.92 ms over 200 × 4096 calls gives 100 ns.
    return took.count() / (200.0 * static_cast<double>(values.size()));
}

template <typename Call>
void Run(benchmark::State& state, const std::vector<double>& values, const Call& call) {
    std::size_t i = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(call(values[i]));
        // Each iteration converts the next value, wrapping at the end of the list.
        i = (i + 1) % values.size();
    }
    const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
    // The floor is measured after the timed loop has ended, so its time stays out of the
    // benchmark's own figure.
    const double floor = FloorNanoseconds(values);
    state.counters["floor_ns"] = floor;
    // Floor nanoseconds over the rule's mean nanoseconds per call: a floor of 50 ns against 200 ns
    // gives 0.25.
    state.counters["rate_vs_floor"] = floor / (took.count() / static_cast<double>(state.iterations()));
}

void BM_NumTextNorthing(benchmark::State& state) {
    Run(state, Values(5200000.0, 6100000.0), [](double v) { return NumText(v); });
}
void BM_NumTextShort(benchmark::State& state) {
    Run(state, ShortValues(), [](double v) { return NumText(v); });
}
void BM_NumTextRadians(benchmark::State& state) {
    Run(state, Values(0.82, 0.96), [](double v) { return NumText(v); });
}
void BM_NumTextHeight(benchmark::State& state) {
    Run(state, Values(0.0, 600.0), [](double v) { return NumText(v); });
}
void BM_FormatFixed4(benchmark::State& state) {
    Run(state, Values(3200000.0, 3900000.0), [](double v) { return FormatFixed(v, 4); });
}
void BM_FormatMask5(benchmark::State& state) {
    Run(state, Values(6.0, 15.0), [](double v) { return FormatMask(v, u"0.00000"); });
}
void BM_Round5(benchmark::State& state) {
    Run(state, Values(0.0, 60.0), [](double v) { return Round(v, 5); });
}
void BM_RadInGrad(benchmark::State& state) {
    Run(state, Values(0.82, 0.96), [](double v) { return RadInGrad(v); });
}

// Reading texts back; the floor is std::from_chars on the same texts as Latin-1.
template <typename Read>
void RunRead(benchmark::State& state, const Read& read) {
    std::vector<QString> texts;
    std::vector<std::string> plain;
    for (const double v : Values(5200000.0, 6100000.0)) {
        // NumText of northing values, so both readers see texts the program writes; the
        // std::string copies feed from_chars.
        texts.push_back(NumText(v));
        plain.push_back(texts.back().toStdString());
    }
    std::size_t i = 0;
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(read(QStringView(texts[i])));
        i = (i + 1) % texts.size();
    }
    const std::chrono::duration<double, std::nano> ran = std::chrono::steady_clock::now() - begin;
    double sum = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < 200; ++round)
        for (const std::string& t : plain) {
            double v = 0;
            // The result of from_chars is not checked; v stays 0 when nothing is read.
            std::from_chars(t.data(), t.data() + t.size(), v);
            sum += v;
        }
    const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
    benchmark::DoNotOptimize(sum);
    const double floor = took.count() / (200.0 * static_cast<double>(plain.size()));
    state.counters["floor_ns"] = floor;
    state.counters["rate_vs_floor"] = floor / (ran.count() / static_cast<double>(state.iterations()));
}
void BM_Val(benchmark::State& state) {
    RunRead(state, [](QStringView t) { return Val(t); });
}
void BM_CDbl(benchmark::State& state) {
    RunRead(state, [](QStringView t) { return CDbl(t); });
}
// GradInRad reads back texts made by RadInGrad; no floor is measured, so only its time is
// reported.
void BM_GradInRad(benchmark::State& state) {
    std::vector<QString> texts;
    for (const double v : Values(0.82, 0.96))
        texts.push_back(RadInGrad(v));
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(GradInRad(texts[i]));
        i = (i + 1) % texts.size();
    }
}

// Registered in the order the benchmarks are listed above.
BENCHMARK(BM_NumTextNorthing);
BENCHMARK(BM_NumTextShort);
BENCHMARK(BM_NumTextRadians);
BENCHMARK(BM_NumTextHeight);
BENCHMARK(BM_FormatFixed4);
BENCHMARK(BM_FormatMask5);
BENCHMARK(BM_Round5);
BENCHMARK(BM_RadInGrad);
BENCHMARK(BM_Val);
BENCHMARK(BM_CDbl);
BENCHMARK(BM_GradInRad);

}  // namespace
}  // namespace vermalto
