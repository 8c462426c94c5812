// This process's resident memory and its peak, from /proc/self, for the test
// programs that bound the memory a load takes.
#pragma once

#include <fstream>
#include <string>

// A field of /proc/self/status in KiB, e.g. "VmRSS" (resident now) or "VmHWM"
// (the peak); -1 when the field is missing.
inline long long StatusKiB(const char* field) {
    std::ifstream status("/proc/self/status");
    const std::string prefix = std::string(field) + ":";
    for (std::string line; std::getline(status, line);)
        if (line.rfind(prefix, 0) == 0)
            return std::stoll(line.substr(prefix.size()));
    return -1;
}

// Starts the peak resident size (VmHWM) afresh from the present size.
inline void ResetPeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
}
