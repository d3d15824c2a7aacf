#include "platform/vexilon/codecs/SeparateProcess.h"

#include "foundation/ChildProcess.h"
#include "foundation/SocketMessages.h"
#include "platform/vexilon/VxError.h"

#include <malloc.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <fstream>

namespace sv::vx {

namespace {

using std::chrono::nanoseconds;

// The largest buffer the copy keeps between requests: an A4 page at 300 dpi in colour, as the
// renderer holds it (four bytes a pixel) and as it hands it over.
constexpr int kKeptBufferBytes = 64 << 20;

// The processor time under which a copy that ended during a request is taken not to have begun it.
constexpr std::chrono::milliseconds kUnstartedTime{5};

// The address space this process has mapped now, in bytes (0 when the system does not tell).
long long MappedBytes() {
    std::ifstream statm("/proc/self/statm");
    long long pages = 0;
    if (!(statm >> pages)) return 0;
    return pages * ::sysconf(_SC_PAGESIZE);
}

// In the copy: what it holds when made and `bytes` more, unless the limit it inherited is lower.
void LimitMemory([[maybe_unused]] long long bytes) {
#ifndef __SANITIZE_ADDRESS__  // the sanitizer's shadow memory lies far beyond any such limit, and its allocator is its own
    const long long mapped = MappedBytes();
    rlimit limit{};
    if (mapped <= 0 || ::getrlimit(RLIMIT_AS, &limit) != 0) return;
    const auto wanted = static_cast<rlim_t>(mapped + bytes);
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < wanted) return;
    limit.rlim_cur = limit.rlim_max = wanted;
    ::setrlimit(RLIMIT_AS, &limit);
#endif
}

std::string HowItEnded(int status) {
    if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
    return "exit code " + std::to_string(WEXITSTATUS(status));
}

// The copy's side: answers requests (a 32-bit length, then the text) until the socket closes.
[[noreturn]] void ServeRequests(const SeparateProcess::Serve& serve, int socket) {
    try {
        for (;;) {
            std::string request;
            if (ReadFrame(socket, request, -1) != FrameResult::Ok) ::_exit(0);
            serve(request, socket);
        }
    } catch (...) {
    }
    ::_exit(127);
}

}  // namespace

SeparateProcess::SeparateProcess(Serve serve, SeparateProcessOptions options)
    : serve_(std::move(serve)), options_(options) {}

SeparateProcess::~SeparateProcess() { End(); }

void SeparateProcess::Start(long long memoryBytes) {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
        RaiseVxError(std::string("Cannot start a process for the page: ") + std::strerror(errno));
    const pid_t pid = ForkOwnedChild();
    if (pid == 0) {
        ::close(fds[0]);
        LimitMemory(memoryBytes);
        // A page's large buffers come from the heap and stay there for the next page, instead of
        // being mapped afresh (and faulted in page by page) each time.
        ::mallopt(M_MMAP_THRESHOLD, kKeptBufferBytes);
        ::mallopt(M_TRIM_THRESHOLD, kKeptBufferBytes * 2);
        ServeRequests(serve_, fds[1]);
    }
    const int error = errno;
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        RaiseVxError(std::string("Cannot start a process for the page: ") + std::strerror(error));
    }
    pid_ = pid;
    socket_ = fds[0];
    ended_ = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

std::string SeparateProcess::End() {
    if (pid_ <= 0) return {};
    ::close(socket_);
    if (ended_ >= 0) ::close(ended_);
    ::kill(pid_, SIGKILL);  // one that ended already keeps its own status
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = 0;
    socket_ = ended_ = -1;
    return HowItEnded(status);
}

nanoseconds SeparateProcess::CpuTime() const {
    clockid_t clock{};
    timespec t{};
    if (pid_ <= 0 || ::clock_getcpuclockid(pid_, &clock) != 0 || ::clock_gettime(clock, &t) != 0) return nanoseconds(0);
    return std::chrono::seconds(t.tv_sec) + nanoseconds(t.tv_nsec);
}

void SeparateProcess::Ask(PageBudget& budget, const std::string& request, const std::function<bool(int)>& read,
                          const char* work, std::string_view what) {
    bool endedOnce = false;
    for (int attempt = 1;; ++attempt) {
        // A copy that ended between requests (with the thread that made it) is made again.
        if (pid_ > 0 && ended_ >= 0) {
            pollfd p{ended_, POLLIN, 0};
            if (::poll(&p, 1, 0) > 0) End();
        }
        if (pid_ <= 0) Start(budget.Bytes());
        const nanoseconds before = CpuTime();
        bool answering = WriteFrame(socket_, request);
        nanoseconds used(0), usedAtProgress(0);
        auto lastProgress = std::chrono::steady_clock::now();
        bool blocked = false;
        while (answering) {
            // The copy runs on one thread: its processor time grows no faster than the wall clock,
            // so waiting for what is left of the page's time cannot overrun it.
            const nanoseconds left = budget.Time() - budget.Spent() - used;
            if (left <= nanoseconds(0)) {
                End();
                budget.Charge(used);
                budget.RaiseTimeSpent(work, what);
            }
            const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(std::min<nanoseconds>(left, options_.stallTime));
            pollfd p{socket_, POLLIN, 0};
            const int ready = ::poll(&p, 1, static_cast<int>(std::clamp<long long>(wait.count(), 1, 1000)));
            used = CpuTime() - before;
            if (ready > 0) break;
            const auto now = std::chrono::steady_clock::now();
            if (used != usedAtProgress) {
                usedAtProgress = used;
                lastProgress = now;
            } else if (now - lastProgress >= options_.stallTime) {
                blocked = true;
                break;
            }
        }
        if (blocked) {
            End();
            budget.Charge(used);
            if (attempt < options_.attempts) continue;
            RaiseVxError(std::string("Cannot finish ") + work + ": its process made no progress in " +
                         std::to_string(options_.attempts) + " tries: " + std::string(what));
        }
        const bool whole = answering && read(socket_);
        const nanoseconds spent = CpuTime() - before;
        budget.Charge(spent);
        if (whole) return;
        const std::string ended = End();
        // A copy may end before it works on the request (with the thread that made it): the
        // request is asked once more of a new copy.
        if (!endedOnce && spent < kUnstartedTime) {
            endedOnce = true;
            --attempt;
            continue;
        }
        RaiseVxError(std::string("Cannot finish ") + work + ": its process ended (" + ended +
                     "), as one ends when the page needs more than its " + std::to_string(budget.Bytes() >> 20) +
                     " MB of memory: " + std::string(what));
    }
}

}  // namespace sv::vx
