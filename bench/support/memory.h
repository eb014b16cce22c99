#pragma once
// Peak resident memory for the benchmarks (Linux: /proc/self).

#include <fstream>
#include <string>

namespace vermalto {

// Peak resident memory (VmHWM) in MiB since the process started or the last ResetPeakMemory.
inline double PeakMemoryMiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// Starts a new peak: a floor that holds more memory than the program must not hide the program's peak.
inline void ResetPeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

}  // namespace vermalto
