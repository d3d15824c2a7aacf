// The memory figures of the engine benchmarks: the process's resident and peak sizes.
#pragma once

#include <malloc.h>

#include <fstream>
#include <string>

namespace sv::bench {

// A size of /proc/self/status ("VmRSS" resident, "VmHWM" peak resident), in MB; 0 when absent.
inline double StatusMb(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(in, line))
        if (line.rfind(prefix, 0) == 0) return std::stod(line.substr(prefix.size())) / 1024.0;
    return 0;
}

// The heap the program holds (allocated and not freed), in MB.
inline double HeapInUseMb() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

}  // namespace sv::bench
