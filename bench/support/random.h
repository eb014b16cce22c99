#pragma once
// Made-up point data for the benchmarks: the same numbers in every run, and their fixed-point texts.

#include <cstdint>
#include <cstdio>
#include <string>

namespace vermalto {

// A small linear congruential generator: the same sequence on every machine and every run.
class Random {
  public:
    double Unit() {
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(state_ >> 11) / 9007199254740992.0;
    }

  private:
    std::uint64_t state_ = 12345;
};

inline std::string Fixed(double value, int decimals) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

}  // namespace vermalto
