#pragma once
// Elapsed time and the CPU time of this thread for the benchmarks: on a machine shared with other work the
// CPU times of the program and its floor compare more steadily than their elapsed times.

#include <algorithm>
#include <chrono>
#include <ctime>

namespace vermalto {

inline double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

struct Span {
    double wall = 0;  // seconds
    double cpu = 0;   // seconds of this thread
    Span& operator+=(const Span& other) {
        wall += other.wall;
        cpu += other.cpu;
        return *this;
    }
};

// The shorter of two measurements, wall and CPU time each.
inline Span Shortest(const Span& a, const Span& b) {
    return {std::min(a.wall, b.wall), std::min(a.cpu, b.cpu)};
}

class Stopwatch {
  public:
    Span Elapsed() const {
        return {std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_).count(),
                ThreadCpuSeconds() - cpu_};
    }

  private:
    std::chrono::steady_clock::time_point wall_ = std::chrono::steady_clock::now();
    double cpu_ = ThreadCpuSeconds();
};

}  // namespace vermalto
