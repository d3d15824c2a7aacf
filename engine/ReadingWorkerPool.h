// Reading pages in worker processes: the program itself started in its reading-worker mode, each
// over a socket pair. The pool hands out one page at a time to each worker and gives back the
// answers in page order; a worker that ends, fails or overruns the page time limit is replaced
// and its page answered by a failure text ("page reading ended: ..."). Once the caller's stop hook
// asks, each busy worker is told to stop its page, which it then answers with what it read so far;
// one that has not answered a second after is ended, its page left unread. The pool's wait lets
// the program's pending events run (DoEvents.h), so that a stop reaches it while pages are read.
// Messages are length-prefixed texts. A worker ignores SIGTERM and SIGINT from its start (the
// program ends it). Threads: the pool belongs to the thread that made it.
#pragma once

#include "foundation/ProcessProgress.h"
#include "foundation/SocketMessages.h"
#include "foundation/StopHook.h"

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace sv {

// The argument that starts the program as a reading worker on file descriptor 3.
inline constexpr const char* kReadingWorkerArgument = "--reading-worker";
inline constexpr int kReadingWorkerFd = 3;
// The message that asks a worker to stop the page under way (requests are XML texts).
inline constexpr const char* kReadingWorkerStop = "stop";


// The cores this process may run on (its affinity mask, as taskset or a container sets it).
int UsableCores();
// The number of workers for this process: SORTIVO_WORKERS when it is a whole number from 1 on,
// else the usable cores; never more than 64.
int ReadingWorkerCount();

// The pages a worker must have to repay its start. Starting one (loading the program and its
// libraries, the memory of its first page) costs about as much processor time as reading 20 to 30
// pages in the program, so a pass with a worker for every 100 pages spends at most about a third
// more on its pages, and the larger passes whose pages the workers share far less.
inline constexpr std::size_t kPagesPerWorker = 100;
// How many workers read a pass of `pages` pages when up to `cap` may: one for every
// `pagesPerWorker` pages, none for fewer (the program reads them itself). `running` workers
// already started for this pass (a monitoring run's, with the same set-up) read any pass, the
// smallest too; more are started only as the pages call for them.
int WorkersForPass(std::size_t pages, int cap, int running, std::size_t pagesPerWorker = kPagesPerWorker);

// A page's answer: the worker's reply, or why there is none.
struct WorkerAnswer {
    bool ok = false;
    std::string reply;     // the worker's message when ok
    std::string failure;   // "page reading ended: ..." when not
    bool stopped = false;  // not ok: a stop ended the page's reading (the page counts as unread)
};

// How long a worker told to stop its page may take to answer before it is ended.
inline constexpr int kWorkerStopGraceMs = 1000;

class ReadingWorkerPool {
public:
    // program: the executable started with kReadingWorkerArgument; setup: the message every worker
    // receives first; pageTimeLimitMs: how long one page may take (0: no limit); progress: what a
    // worker has done, as the system counts it.
    ReadingWorkerPool(std::string program, int workers, std::string setup, int pageTimeLimitMs,
                      ProgressClock progress = ProgressOfProcess);
    ~ReadingWorkerPool();
    ReadingWorkerPool(const ReadingWorkerPool&) = delete;
    ReadingWorkerPool& operator=(const ReadingWorkerPool&) = delete;

    // Sends every request to a worker and calls answer(index, ...) in the order of the requests.
    // Once stop asks, no further request is sent and the workers are told to stop the pages
    // under way; those pages are answered as their workers stopped them.
    void Run(const std::vector<std::string>& requests, const StopHook& stop,
             const std::function<void(std::size_t, const WorkerAnswer&)>& answer);

    // Starts workers until there are at least count; a pool keeps its workers between runs.
    void AddWorkers(int count);
    // The program, the set-up every worker received, and the page time limit of the next run.
    const std::string& Program() const { return program_; }
    const std::string& Setup() const { return setup_; }
    void SetPageTimeLimit(int pageTimeLimitMs) { pageTimeLimitMs_ = pageTimeLimitMs; }

    // The process ids of the running workers (for tests).
    std::vector<pid_t> Pids() const;

private:
    struct Worker {
        pid_t pid = -1;
        int fd = -1;
        std::ptrdiff_t page = -1;  // the request under way; -1: idle
        long long startedMs = 0;  // steady-clock milliseconds when it was given its page
        std::chrono::nanoseconds waitedAtStart{0};  // time it had waited for a processor by then
        bool stopSent = false;    // told to stop its page
        long long stopDeadline = -1;  // steady-clock milliseconds by which a stopped page is answered
    };

    void Start(Worker& worker);
    // Ends the worker's process at once and says how it ended (by SIGKILL when it was running).
    std::string Kill(Worker& worker);
    // Milliseconds its page may still take before the worker is taken for hanging (0: none; -1:
    // no limit). A page's time is what the worker spent on it but for the time it waited for a
    // processor: however busy the machine, a page read within its own processor time never
    // comes near the limit, while a worker that hangs, runs on or is blocked in the system does.
    long long TimeLeftMs(const Worker& worker) const;

    std::string program_;
    std::string setup_;
    int pageTimeLimitMs_;
    ProgressClock progress_;
    std::vector<Worker> workers_;
};

// The worker's side: reads the set-up and gives it to configure, then answers each request with
// handle(request) until the parent closes the socket or dies. Before each request it calls
// stopped(false); a stop message while handle runs calls stopped(true). Both calls come from the
// thread that reads the socket, not the one that runs handle (so stopped must be safe to call
// from it). The return value is the process's exit code (0 after the parent closed the socket).
int ServeReadingWorker(int fd, const std::function<void(const std::string& setup)>& configure,
                       const std::function<std::string(const std::string& request)>& handle,
                       const std::function<void(bool stopped)>& stopped);

}  // namespace sv
