// Work that a library cannot stop part way (poppler's rendering), done in a copy of this process
// that can be ended. The copy is made at the first request and answers one request at a time over
// a socket; it is ended once a request's page has used up its processor time (what the page's
// budget has spent and what the copy spent on the request), and the page refused as any page over
// its budget is; the next request makes a new copy. A copy may grow by a page's memory and no more;
// a request whose copy ends before working on it is asked once more of a new copy.
// A copy that stops making progress (blocked on a lock another thread of this process held when it
// was made) is made again.
//
// Threads: one thread at a time asks; the copy has that one thread only, so what it runs must not
// wait for another thread.
#pragma once

#include "platform/vexilon/PageBudget.h"

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace sv::vx {

struct SeparateProcessOptions {
    // How long a copy may go without using the processor on a request before it is taken for blocked.
    std::chrono::milliseconds stallTime{5000};
    // How many copies are made for a request whose copies block.
    int attempts = 3;
};

class SeparateProcess {
public:
    // Runs in the copy for each request: writes its whole answer to `socket` (WriteAll). An
    // exception ends the copy.
    using Serve = std::function<void(const std::string& request, int socket)>;

    explicit SeparateProcess(Serve serve, SeparateProcessOptions options = {});
    ~SeparateProcess();
    SeparateProcess(const SeparateProcess&) = delete;
    SeparateProcess& operator=(const SeparateProcess&) = delete;

    // Sends `request` and waits, within the page's budget, until the answer begins; `read` then
    // reads all of it from `socket` (ReadExactly) and returns false when it ends short. The copy's
    // processor time on the request counts against the budget. Raises "Page takes too long: <work>
    // not done within the page's N ms of processor time: <what>" once the page's time is used up,
    // and a clear error when the copy ends without a whole answer (as one over the page's memory
    // does), when every copy made for the request blocked, or when none can be made.
    void Ask(PageBudget& budget, const std::string& request, const std::function<bool(int socket)>& read,
             const char* work, std::string_view what);

    // The copy's process id; 0 when there is none.
    pid_t Pid() const { return pid_; }

private:
    void Start(long long memoryBytes);
    // Kills the copy (unless it ended already) and waits for it; returns how it ended.
    std::string End();
    std::chrono::nanoseconds CpuTime() const;

    Serve serve_;
    SeparateProcessOptions options_;
    pid_t pid_ = 0;
    int socket_ = -1;
    int ended_ = -1;  // readable once the copy has ended
};

}  // namespace sv::vx
