// Processor time of a benchmark that renders PDF pages.
#pragma once

#include <sys/resource.h>

#include <ctime>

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

}  // namespace sv::vx::bench
