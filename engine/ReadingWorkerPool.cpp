#include "engine/ReadingWorkerPool.h"

#include "foundation/ChildProcess.h"
#include "foundation/DoEvents.h"
#include "foundation/SocketMessages.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <thread>

namespace sv {

namespace {

long long NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string OverrunText(int limitMs) {
    const int tenths = (limitMs + 99) / 100;
    return "the page took longer than " + std::to_string(tenths / 10) + (tenths % 10 != 0 ? "." + std::to_string(tenths % 10) : "") +
           " s";
}

// Ends the worker's process group (the worker alone should it have no group of its own).
void KillGroup(pid_t pid) {
    if (::kill(-pid, SIGKILL) != 0) ::kill(pid, SIGKILL);
}

// The environment a worker starts with: the program's, where glibc's allocator also backs the
// worker's heap with transparent huge pages as far as the system gives them on request. A
// worker's first page touches some 17 MB of fresh memory (an A4 page at 8 bits and the copy it
// reads again), and a fault for every 4 KiB of it costs a worker as much processor time as its
// loading does; huge pages fault once for every 2 MiB. A setting of the user's own is kept.
std::vector<std::string> WorkerEnvironment() {
    constexpr std::string_view kTunables = "GLIBC_TUNABLES=";
    constexpr std::string_view kHugePages = "glibc.malloc.hugetlb=";
    std::vector<std::string> environment;
    bool tunables = false;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        std::string text = *entry;
        if (text.starts_with(kTunables)) {
            tunables = true;
            if (text.find(kHugePages) == std::string::npos)
                text += (text.size() > kTunables.size() ? ":" : "") + std::string(kHugePages) + "1";
        }
        environment.push_back(std::move(text));
    }
    if (!tunables) environment.push_back(std::string(kTunables) + std::string(kHugePages) + "1");
    return environment;
}

std::string HowItEnded(int status) {
    if (WIFSIGNALED(status)) {
        const char* name = ::sigabbrev_np(WTERMSIG(status));
        return std::string("the reading process was ended by signal ") + (name != nullptr ? "SIG" + std::string(name) : std::to_string(WTERMSIG(status)));
    }
    if (WIFEXITED(status)) return "the reading process ended with exit code " + std::to_string(WEXITSTATUS(status));
    return "the reading process ended";
}

}  // namespace

int UsableCores() {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (::sched_getaffinity(0, sizeof cores, &cores) == 0) return std::max(CPU_COUNT(&cores), 1);
    return std::max(static_cast<int>(std::thread::hardware_concurrency()), 1);
}

int ReadingWorkerCount() {
    int count = UsableCores();
    if (const char* env = std::getenv("SORTIVO_WORKERS")) {
        char* end = nullptr;
        const long value = std::strtol(env, &end, 10);
        if (end != env && *end == '\0' && value >= 1) count = static_cast<int>(std::min(value, 64L));
    }
    return std::clamp(count, 1, 64);
}

int WorkersForPass(std::size_t pages, int cap, int running, std::size_t pagesPerWorker) {
    const std::size_t repaid = std::min(pages / std::max<std::size_t>(pagesPerWorker, 1), static_cast<std::size_t>(std::max(cap, 0)));
    return std::max(static_cast<int>(repaid), std::max(running, 0));
}

ReadingWorkerPool::ReadingWorkerPool(std::string program, int workers, std::string setup, int pageTimeLimitMs,
                                     ProgressClock progress)
    : program_(std::move(program)), setup_(std::move(setup)), pageTimeLimitMs_(pageTimeLimitMs),
      progress_(std::move(progress)) {
    workers_.resize(static_cast<std::size_t>(std::max(workers, 1)));
    for (Worker& worker : workers_) Start(worker);
}

ReadingWorkerPool::~ReadingWorkerPool() {
    // Every worker is told at once (its socket closes) and given one grace period in all.
    for (Worker& worker : workers_) {
        if (worker.fd >= 0) ::close(worker.fd);
        worker.fd = -1;
    }
    const long long graceEnd = NowMs() + 1000;
    for (Worker& worker : workers_) {
        if (worker.pid <= 0) continue;
        while (::waitpid(worker.pid, nullptr, WNOHANG) == 0) {
            if (NowMs() >= graceEnd) {
                KillGroup(worker.pid);
                ::waitpid(worker.pid, nullptr, 0);
                break;
            }
            ::usleep(2000);
        }
        ::kill(-worker.pid, SIGKILL);  // anything the worker left behind (its group outlives it)
        worker.pid = -1;
    }
}

void ReadingWorkerPool::AddWorkers(int count) {
    while (static_cast<int>(workers_.size()) < count) {
        workers_.emplace_back();
        Start(workers_.back());
    }
}

void ReadingWorkerPool::Start(Worker& worker) {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
        throw std::runtime_error("page reading: no socket pair for a worker: " + std::string(std::strerror(errno)));
    }
    const std::string argument = std::string(kReadingWorkerArgument);
    char* const argv[] = {const_cast<char*>(program_.c_str()), const_cast<char*>(argument.c_str()), nullptr};
    const std::vector<std::string> environment = WorkerEnvironment();
    std::vector<char*> envp;
    for (const std::string& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    // A worker ignores SIGTERM and SIGINT from its first instruction on (the exec keeps that).
    const pid_t pid = ForkOwnedChild();
    if (pid == 0) {
        // Only what the worker needs: its socket as fd 3, standard error; nothing else. A group
        // of its own, so ending it also ends anything it started.
        ::setpgid(0, 0);
        // dup2 onto itself would keep the close-on-exec flag.
        if (fds[1] == kReadingWorkerFd ? ::fcntl(fds[1], F_SETFD, 0) < 0 : ::dup2(fds[1], kReadingWorkerFd) < 0) ::_exit(127);
        const int devNull = ::open("/dev/null", O_RDWR);
        if (devNull >= 0) {
            ::dup2(devNull, 0);
            ::dup2(devNull, 1);
        }
        ::syscall(SYS_close_range, kReadingWorkerFd + 1, ~0U, 0);
        ::execve(program_.c_str(), argv, envp.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    if (pid > 0) ::setpgid(pid, pid);  // as the child does, whichever comes first
    if (pid < 0) {
        ::close(fds[0]);
        throw std::runtime_error("page reading: no worker process: " + std::string(std::strerror(errno)));
    }
    worker.pid = pid;
    worker.fd = fds[0];
    worker.page = -1;
    WriteFrame(worker.fd, setup_);  // a worker that is gone already is found at its first page
}

std::string ReadingWorkerPool::Kill(Worker& worker) {
    if (worker.pid <= 0) return {};
    if (worker.fd >= 0) ::close(worker.fd);
    worker.fd = -1;
    KillGroup(worker.pid);  // a worker that ended already keeps its own exit status
    int status = 0;
    while (::waitpid(worker.pid, &status, 0) < 0 && errno == EINTR) {
    }
    worker.pid = -1;
    return HowItEnded(status);
}

long long ReadingWorkerPool::TimeLeftMs(const Worker& worker) const {
    if (pageTimeLimitMs_ <= 0) return -1;
    const auto waited = progress_(worker.pid).waited - worker.waitedAtStart;
    const long long spent =
        NowMs() - worker.startedMs - std::chrono::duration_cast<std::chrono::milliseconds>(waited).count();
    return std::max(0LL, pageTimeLimitMs_ - spent);
}

std::vector<pid_t> ReadingWorkerPool::Pids() const {
    std::vector<pid_t> pids;
    for (const Worker& worker : workers_) pids.push_back(worker.pid);
    return pids;
}

void ReadingWorkerPool::Run(const std::vector<std::string>& requests, const StopHook& stop,
                            const std::function<void(std::size_t, const WorkerAnswer&)>& answer) {
    std::vector<WorkerAnswer> answers(requests.size());
    std::vector<bool> answered(requests.size(), false);
    std::size_t next = 0, committed = 0, busy = 0;
    const auto finish = [&](Worker& worker, WorkerAnswer result) {
        answers[static_cast<std::size_t>(worker.page)] = std::move(result);
        answered[static_cast<std::size_t>(worker.page)] = true;
        worker.page = -1;
        --busy;
    };
    const auto replace = [&](Worker& worker, const std::string& why) {
        const std::string ended = Kill(worker);
        finish(worker, {false, {}, "page reading ended: " + (why.empty() ? ended : why)});
        Start(worker);
    };
    // A worker that does not answer its stop in time: ended, its page left for the next run (the
    // next pass starts another worker in its place).
    const auto abandon = [&](Worker& worker) {
        Kill(worker);
        finish(worker, {false, {}, "page reading ended: stopped", true});
    };
    while (committed < requests.size()) {
        const bool stopping = stop.StopRequested();
        for (Worker& worker : workers_) {
            if (stopping || next >= requests.size() || worker.page >= 0) continue;
            worker.page = static_cast<std::ptrdiff_t>(next++);
            worker.stopSent = false;
            const auto begin = [&] {
                worker.startedMs = NowMs();
                worker.waitedAtStart = progress_(worker.pid).waited;
            };
            begin();
            ++busy;
            const std::string& request = requests[static_cast<std::size_t>(worker.page)];
            if (WriteFrame(worker.fd, request)) continue;
            // The worker ended while it had no page (between pages or passes): its replacement
            // takes the page, which is lost only should that one fail to take it too.
            const std::ptrdiff_t page = worker.page;
            Kill(worker);
            Start(worker);
            worker.page = page;
            begin();
            if (!WriteFrame(worker.fd, request)) replace(worker, "");
        }
        for (Worker& worker : workers_) {
            if (!stopping || worker.page < 0 || worker.stopSent) continue;
            worker.stopSent = true;
            worker.stopDeadline = NowMs() + kWorkerStopGraceMs;
            WriteFrame(worker.fd, kReadingWorkerStop);  // a worker that is gone is found below
        }
        // Answered pages are recorded once the idle workers have their next page, so the
        // workers read while this thread records.
        while (committed < requests.size() && answered[committed]) {
            answer(committed, answers[committed]);
            ++committed;
        }
        if (busy == 0 && (stopping || next >= requests.size())) break;
        std::vector<pollfd> polls;
        std::vector<Worker*> polled;
        long long wait = 100;  // also how soon a stop request is seen
        for (Worker& worker : workers_) {
            if (worker.page < 0) continue;
            polls.push_back({worker.fd, POLLIN, 0});
            polled.push_back(&worker);
            if (const long long left = TimeLeftMs(worker); left >= 0) wait = std::min(wait, left);
            if (worker.stopSent) wait = std::min(wait, std::max(0LL, worker.stopDeadline - NowMs()));
        }
        if (::poll(polls.data(), polls.size(), static_cast<int>(wait)) < 0 && errno != EINTR) {
            throw std::runtime_error("page reading: " + std::string(std::strerror(errno)));
        }
        // A termination signal or a stop command comes as an event.
        DoEvents();
        for (std::size_t i = 0; i < polls.size(); ++i) {
            Worker& worker = *polled[i];
            // An answer that came after the poll (while this thread waited for a processor) is
            // read however late: a limit decides only an answer that has not come.
            const long long now = NowMs(), left = TimeLeftMs(worker);
            if (polls[i].revents == 0 && ((worker.stopSent && now >= worker.stopDeadline) || left == 0)) {
                pollfd again{worker.fd, POLLIN, 0};
                if (::poll(&again, 1, 0) > 0) polls[i].revents = again.revents;
            }
            if (polls[i].revents != 0) {
                std::string reply;
                long long within = left;
                if (worker.stopSent) {
                    const long long stopLeft = std::max(0LL, worker.stopDeadline - NowMs());
                    within = within < 0 ? stopLeft : std::min(within, stopLeft);
                }
                const FrameResult r = ReadFrame(worker.fd, reply, static_cast<int>(within));
                if (r == FrameResult::Ok) {
                    finish(worker, {true, std::move(reply), {}});
                } else if (worker.stopSent) {
                    abandon(worker);
                } else if (r == FrameResult::TimedOut) {
                    replace(worker, OverrunText(pageTimeLimitMs_));
                } else {
                    replace(worker, "");
                }
            } else if (worker.stopSent && now >= worker.stopDeadline) {
                abandon(worker);
            } else if (left == 0) {
                replace(worker, OverrunText(pageTimeLimitMs_));
            }
        }
    }
}

namespace {

// The worker's one reader of the socket, on a thread of its own for the worker's life: it hands
// each request to the serving thread and applies a stop to the page under way at once. One
// thread for every page spares a thread's start and end per page.
class RequestReader {
public:
    RequestReader(int fd, const std::function<void(bool)>& stopped) : fd_(fd), stopped_(stopped) {
        thread_ = std::thread([this] { Read(); });
    }
    ~RequestReader() {
        ::shutdown(fd_, SHUT_RD);  // ends a read under way
        thread_.join();
    }
    RequestReader(const RequestReader&) = delete;
    RequestReader& operator=(const RequestReader&) = delete;

    // The next request; Closed once the parent closed the socket (Ok or Closed only).
    FrameResult Next(std::string& request) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return hasRequest_ || end_ != FrameResult::Ok; });
        if (!hasRequest_) return end_;
        request = std::move(request_);
        hasRequest_ = false;
        return FrameResult::Ok;
    }
    // The page handed out last is answered: a stop from now on is meant for no page.
    void PageDone() {
        const std::lock_guard lock(mutex_);
        busy_ = false;
    }

private:
    void Read() {
        std::string message;
        while (true) {
            const FrameResult r = ReadFrame(fd_, message, -1);
            const std::lock_guard lock(mutex_);
            if (r != FrameResult::Ok) {
                // A closed socket (the parent ended) stops the page under way too.
                if (busy_) stopped_(true);
                end_ = FrameResult::Closed;
                changed_.notify_one();
                return;
            }
            if (message == kReadingWorkerStop) {
                if (busy_) stopped_(true);  // else the page it was meant for is answered already
                continue;
            }
            // The parent sends a request only once the page before it is answered.
            stopped_(false);
            busy_ = true;
            request_ = std::move(message);
            hasRequest_ = true;
            changed_.notify_one();
        }
    }

    int fd_;
    const std::function<void(bool)>& stopped_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string request_;
    bool hasRequest_ = false;
    bool busy_ = false;
    FrameResult end_ = FrameResult::Ok;
    std::thread thread_;
};

}  // namespace

int ServeReadingWorker(int fd, const std::function<void(const std::string& setup)>& configure,
                       const std::function<std::string(const std::string& request)>& handle,
                       const std::function<void(bool stopped)>& stopped) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    std::string message;
    if (ReadFrame(fd, message, -1) != FrameResult::Ok) return 1;
    configure(message);
    RequestReader reader(fd, stopped);
    while (reader.Next(message) == FrameResult::Ok) {
        const std::string reply = handle(message);
        reader.PageDone();
        if (!WriteFrame(fd, reply)) return 0;
    }
    return 0;
}

}  // namespace sv
