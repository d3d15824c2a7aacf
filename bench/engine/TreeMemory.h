// The memory and processor time of this process and its descendants (the reading workers): a
// sampling thread sums VmRSS over the process tree every 20 ms and keeps the maximum, from
// construction until Stop or destruction; the processor time of the process and its ended
// children.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace sv::bench {

// A value of /proc/<pid>/status in kB ("VmRSS: 1234 kB"); 0 when the process is gone.
inline long long ProcessStatusKb(pid_t pid, const char* key) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(in, line))
        if (line.rfind(prefix, 0) == 0) return std::stoll(line.substr(prefix.size()));
    return 0;
}

// The children of a process, from every one of its threads (a child belongs to the thread that
// forked it).
inline std::vector<pid_t> ChildrenOf(pid_t pid) {
    std::vector<pid_t> children;
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream in(task.path() / "children");
        pid_t child = 0;
        while (in >> child) children.push_back(child);
    }
    return children;
}

// The resident size of the process and its descendants, in kB.
inline long long TreeRssKb(pid_t root) {
    long long total = 0;
    std::vector<pid_t> pending{root};
    while (!pending.empty()) {
        const pid_t pid = pending.back();
        pending.pop_back();
        total += ProcessStatusKb(pid, "VmRSS");
        for (pid_t child : ChildrenOf(pid)) pending.push_back(child);
    }
    return total;
}

// User and system time of this process and of its children that have ended and been waited
// for, in seconds.
inline double TreeCpuSeconds() {
    double total = 0;
    for (const int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage usage{};
        ::getrusage(who, &usage);
        for (const timeval& t : {usage.ru_utime, usage.ru_stime})
            total += static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    }
    return total;
}

class TreePeakSampler {
public:
    TreePeakSampler() : thread_([this] { Sample(); }) {}
    ~TreePeakSampler() { Stop(); }
    TreePeakSampler(const TreePeakSampler&) = delete;
    TreePeakSampler& operator=(const TreePeakSampler&) = delete;

    void Stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    // The largest sum seen, in MB.
    double PeakMb() const { return static_cast<double>(peakKb_.load()) / 1024.0; }

private:
    void Sample() {
        const pid_t self = ::getpid();
        while (!stop_) {
            const long long kb = TreeRssKb(self);
            peakKb_ = std::max(peakKb_.load(), kb);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    std::atomic<bool> stop_{false};
    std::atomic<long long> peakKb_{0};
    std::thread thread_;
};

}  // namespace sv::bench
