// What another process has done so far, as the system counts it: the processor time it used, and
// the time it was ready to run but waited for a processor (which a busy machine decides, and
// which no limit on its work counts).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>

namespace sv {

struct ProcessProgress {
    std::chrono::nanoseconds ran{0};     // processor time used
    std::chrono::nanoseconds waited{0};  // time it was ready to run and waited for a processor
    bool runnable = false;               // running or waiting for a processor now
    bool stopped = false;                // stopped by a signal or a debugger
};

// The processor time a process has used (0 when it cannot be read).
std::chrono::nanoseconds ProcessCpuTime(pid_t pid);

// Its processor time, and from the system's scheduler what its first thread waited for a
// processor and whether it is ready to run; what cannot be read stays 0 or false.
ProcessProgress ProgressOfProcess(pid_t pid);

// Where a watch over another process learns its progress: ProgressOfProcess, or a stand-in in
// tests, which need not load the machine.
using ProgressClock = std::function<ProcessProgress(pid_t pid)>;

}  // namespace sv
