#include "foundation/ProcessProgress.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>

namespace sv {

namespace {

// A small file of /proc read whole into `buffer` (empty when it cannot be read).
std::string_view ReadProcFile(const std::string& path, char (&buffer)[512]) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    const ssize_t n = ::read(fd, buffer, sizeof buffer - 1);
    ::close(fd);
    if (n <= 0) return {};
    buffer[n] = '\0';
    return {buffer, static_cast<std::size_t>(n)};
}

}  // namespace

std::chrono::nanoseconds ProcessCpuTime(pid_t pid) {
    clockid_t clock{};
    timespec t{};
    if (pid <= 0 || ::clock_getcpuclockid(pid, &clock) != 0 || ::clock_gettime(clock, &t) != 0)
        return std::chrono::nanoseconds(0);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

ProcessProgress ProgressOfProcess(pid_t pid) {
    ProcessProgress progress;
    progress.ran = ProcessCpuTime(pid);
    if (pid <= 0) return progress;
    const std::string folder = "/proc/" + std::to_string(pid) + "/";
    char buffer[512];
    // "<processor time> <time waited for a processor> <times run>", in nanoseconds.
    if (const std::string_view schedstat = ReadProcFile(folder + "schedstat", buffer); !schedstat.empty()) {
        const char* waited = std::strchr(buffer, ' ');
        if (waited != nullptr) progress.waited = std::chrono::nanoseconds(std::strtoll(waited + 1, nullptr, 10));
    }
    // "<pid> (<name>) <state> ...": the name may hold anything, so the state follows its last ')'.
    if (const std::string_view stat = ReadProcFile(folder + "stat", buffer); !stat.empty()) {
        const std::size_t close = stat.rfind(')');
        const char state = close != std::string_view::npos && close + 2 < stat.size() ? stat[close + 2] : '?';
        progress.runnable = state == 'R';
        progress.stopped = state == 'T' || state == 't';
    }
    return progress;
}

}  // namespace sv
