// Processor time of a benchmark that renders PDF pages.
#pragma once

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <ctime>
#include <string>
#include <vector>

extern char** environ;

namespace sv::vx::bench {

// This thread's processor time and that of the processes a PDF page was rendered in (counted once
// they have ended, as they have when the page's document is closed), in milliseconds.
inline double ThreadAndHelperMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    rusage children{};
    getrusage(RUSAGE_CHILDREN, &children);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6 +
           static_cast<double>(children.ru_utime.tv_sec + children.ru_stime.tv_sec) * 1e3 +
           static_cast<double>(children.ru_utime.tv_usec + children.ru_stime.tv_usec) / 1e3;
}

// The processor time of a finished `pdftoppm -r 300 -gray` of the file (or at the depth given:
// "-mono"), in milliseconds; 0 when it cannot run.
inline double PdftoppmMs(const std::string& pdf, const std::string& outPrefix, const std::string& depth = "-gray") {
    const std::vector<std::string> args = {"pdftoppm", "-r", "300", depth, pdf, outPrefix};
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawnp(&pid, "pdftoppm", nullptr, nullptr, argv.data(), environ) != 0) return 0;
    int status = 0;
    rusage u{};
    ::wait4(pid, &status, 0, &u);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 0;
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

}  // namespace sv::vx::bench
