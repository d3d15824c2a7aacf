#include "platform/vexilon/codecs/RenderProcess.h"

#include "foundation/SocketMessages.h"
#include "platform/vexilon/VxError.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstring>
#include <ctime>
#include <filesystem>

extern char** environ;

namespace sv::vx {

namespace {

using std::chrono::nanoseconds;

// How often a wait for the helper asks the stop hook and looks at the helper's time.
constexpr int kWaitStepMs = 10;
// The rows file keeps its memory for the next page up to this size (an A4 page at 300 dpi in colour).
constexpr std::size_t kKeptRowsBytes = 32 << 20;

template <class T>
std::string Bytes(const T& value) {
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

std::string HowItEnded(int status) {
    if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
    return "exit code " + std::to_string(WEXITSTATUS(status));
}

std::string PageText(const RenderJob& job) { return "PDF page " + std::to_string(job.filePage); }

}  // namespace

struct RenderProcess::Answer {
    enum class Outcome { Answered, Ended, OverTime, Stopped } outcome = Outcome::Ended;
    std::string text;
    nanoseconds used{0};
};

std::string RenderProgram() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return (self.parent_path() / kRenderProgramName).string();
}

RenderFileStamp RenderFileStampOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    return {st.st_dev, st.st_ino, st.st_size,
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

nanoseconds RenderProcess::ProcessCpuTime(pid_t pid) {
    clockid_t clock{};
    timespec t{};
    if (pid <= 0 || ::clock_getcpuclockid(pid, &clock) != 0 || ::clock_gettime(clock, &t) != 0) return nanoseconds(0);
    return std::chrono::seconds(t.tv_sec) + nanoseconds(t.tv_nsec);
}

RenderProcess::RenderProcess(std::string program, CpuClock clock) : program_(std::move(program)), clock_(std::move(clock)) {}

RenderProcess::~RenderProcess() {
    End();
    if (rowsData_) ::munmap(rowsData_, rowsMapped_);
    if (rows_ >= 0) ::close(rows_);
}

void RenderProcess::End() {
    if (pid_ > 0) Kill();
}

std::string RenderProcess::Kill() {
    ::close(socket_);
    ::kill(pid_, SIGKILL);  // one that ended already keeps its own status
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = 0;
    socket_ = -1;
    openPath_.clear();
    openStamp_ = {};
    return HowItEnded(status);
}

void RenderProcess::Start(const PageBudget& budget, const StopHook& stop, const RenderJob& job) {
    const auto fail = [&](const std::string& why) {
        RaiseVxError("Cannot render " + PageText(job) + ": the render helper " + program_ + " " + why + ": " + job.path);
    };
    if (rows_ < 0) rows_ = ::memfd_create("sortivo-page-rows", MFD_CLOEXEC);
    int fds[2];
    if (rows_ < 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
        fail(std::string("cannot be started: ") + std::strerror(errno));
    // Spawned, not forked: a fork of a large process copies its page tables, the spawn shares them
    // until the helper's exec. The helper gets its socket and rows file in their places, nothing
    // else, and SIGTERM and SIGINT blocked until it ignores them (render/main.cpp).
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawnattr_init(&attr);
    // Moved from above their places, so that neither is overwritten before it is moved.
    const int childSocket = ::fcntl(fds[1], F_DUPFD_CLOEXEC, kRenderRowsFd + 1);
    const int childRows = ::fcntl(rows_, F_DUPFD_CLOEXEC, kRenderRowsFd + 1);
    ::close(fds[1]);
    ::posix_spawn_file_actions_adddup2(&actions, childSocket, kRenderSocketFd);
    ::posix_spawn_file_actions_adddup2(&actions, childRows, kRenderRowsFd);
    // The renderer's own complaints ("Out of memory") are no concern of the program's output.
    for (int fd = 0; fd <= 2; ++fd) ::posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_RDWR, 0);
    ::posix_spawn_file_actions_addclosefrom_np(&actions, kRenderRowsFd + 1);
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGTERM);
    sigaddset(&blocked, SIGINT);
    ::posix_spawnattr_setsigmask(&attr, &blocked);
    ::posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
    const std::string bytes = std::to_string(budget.Bytes()), parent = std::to_string(::getpid());
    char* const argv[] = {const_cast<char*>(program_.c_str()), const_cast<char*>(bytes.c_str()),
                          const_cast<char*>(parent.c_str()), nullptr};
    pid_t pid = 0;
    const int error = childSocket < 0 || childRows < 0 ? errno
                                                       : ::posix_spawn(&pid, program_.c_str(), &actions, &attr, argv, environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attr);
    for (int fd : {childSocket, childRows})
        if (fd >= 0) ::close(fd);
    if (error != 0) {
        ::close(fds[0]);
        fail(std::string("cannot be started: ") + std::strerror(error));
    }
    pid_ = pid;
    socket_ = fds[0];
    // Its start is no page's work: not counted against the page, nor bounded by its time (the
    // helper's own start runs no page), only stopped.
    const Answer ready = Ask({}, nanoseconds::max(), stop);
    if (ready.outcome == Answer::Outcome::Stopped) {
        Kill();
        RaiseVxError("Rendering stopped");
    }
    if (ready.outcome == Answer::Outcome::Ended) fail("ended as it started (" + Kill() + ")");
    if (ready.text != kRenderGreeting) {
        Kill();
        fail("is not of this program's build");
    }
}

void RenderProcess::Open(const StopHook& stop, const RenderJob& job) {
    // Opening a file is no page's work either (and this process opened it already, as long).
    const Answer opened =
        Ask(Bytes(RenderOpenRequest{RenderRequestKind::Open, job.stamp}) + job.path, nanoseconds::max(), stop);
    if (opened.outcome == Answer::Outcome::Stopped) {
        Kill();
        RaiseVxError("Rendering stopped");
    }
    RenderOpenAnswer answer;
    if (opened.outcome == Answer::Outcome::Ended || opened.text.size() != sizeof answer)
        RaiseVxError("Cannot render " + PageText(job) + ": its process ended (" + Kill() + ") opening the file: " + job.path);
    std::memcpy(&answer, opened.text.data(), sizeof answer);
    if (answer.result == RenderOpenResult::Changed)
        RaiseVxError("Cannot render " + PageText(job) + ": the file changed since it was opened: " + job.path);
    if (answer.result != RenderOpenResult::Opened)
        RaiseVxError("Cannot render " + PageText(job) + ": the file cannot be opened for rendering: " + job.path);
    openPath_ = job.path;
    openStamp_ = job.stamp;
}

RenderProcess::Answer RenderProcess::Ask(const std::string& request, nanoseconds limit, const StopHook& stop) {
    Answer a;
    const nanoseconds before = clock_(pid_);
    if (!request.empty() && !WriteFrame(socket_, request)) return a;
    for (;;) {
        pollfd p{socket_, POLLIN, 0};
        const int ready = ::poll(&p, 1, kWaitStepMs);
        if (ready < 0 && errno != EINTR) return a;
        if (ready > 0) {
            if (ReadFrame(socket_, a.text, -1) == FrameResult::Ok) a.outcome = Answer::Outcome::Answered;
            a.used = clock_(pid_) - before;
            return a;
        }
        a.used = clock_(pid_) - before;
        if (stop.StopRequested()) {
            a.outcome = Answer::Outcome::Stopped;
            return a;
        }
        if (a.used >= limit) {
            a.outcome = Answer::Outcome::OverTime;
            return a;
        }
    }
}

Raster RenderProcess::Render(const RenderJob& job, PageBudget& budget, const StopHook& stop) {
    RaiseIfStopped(stop, "Rendering");
    budget.Check("rendering", job.path);
    // A helper that ended between pages (with the thread that started it) is replaced.
    if (pid_ > 0) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            ::close(socket_);
            pid_ = 0;
            socket_ = -1;
            openPath_.clear();
        }
    }
    if (pid_ <= 0) Start(budget, stop, job);
    if (openPath_ != job.path || !(openStamp_ == job.stamp)) Open(stop, job);

    // Room for the rows whichever way the page turns, with the renderer's rounding.
    const double margin = 34;
    const auto needed = static_cast<std::size_t>((std::ceil(job.width) + margin) * (std::ceil(job.height) + margin) *
                                                 job.bitsPerPixel / 8);
    // The file keeps its size for smaller pages, so that neither process maps it again.
    const std::size_t capacity = needed <= rowsSize_ && rowsSize_ <= kKeptRowsBytes ? rowsSize_ : needed;
    if (capacity != rowsSize_) {
        if (rowsData_) ::munmap(rowsData_, rowsMapped_);
        rowsData_ = nullptr;
        if (::ftruncate(rows_, static_cast<off_t>(capacity)) != 0)
            RaiseVxError("Cannot render " + PageText(job) + ": no memory for its " + std::to_string(capacity >> 20) +
                         " MB: " + job.path);
        rowsSize_ = capacity;
    }
    RenderPageRequest ask;
    ask.filePage = job.filePage;
    ask.xDpi = job.xDpi;
    ask.yDpi = job.yDpi;
    ask.bitsPerPixel = job.bitsPerPixel;
    ask.capacity = capacity;
    const Answer rendered = Ask(Bytes(ask), budget.Time() - budget.Spent(), stop);
    budget.Charge(rendered.used);
    if (rendered.outcome == Answer::Outcome::Stopped) {
        Kill();
        RaiseVxError("Rendering stopped");
    }
    if (rendered.outcome == Answer::Outcome::OverTime) {
        Kill();
        budget.RaiseTimeSpent("rendering", job.path);
    }
    RenderPageAnswer answer;
    if (rendered.outcome == Answer::Outcome::Ended || rendered.text.size() != sizeof answer) {
        const std::string ended = Kill();
        RaiseVxError("Cannot finish rendering: its process ended (" + ended + "), as one ends when the page needs more than its " +
                     std::to_string(budget.Bytes() >> 20) + " MB of memory: " + job.path);
    }
    std::memcpy(&answer, rendered.text.data(), sizeof answer);
    Raster r;
    if (answer.width > 0 && answer.height > 0 &&
        Raster::StrideFor(answer.width, job.bitsPerPixel) * static_cast<std::size_t>(answer.height) <= capacity) {
        if (!rowsData_) {
            void* p = ::mmap(nullptr, capacity, PROT_READ, MAP_SHARED, rows_, 0);
            if (p != MAP_FAILED) {
                rowsData_ = static_cast<std::uint8_t*>(p);
                rowsMapped_ = capacity;
            }
        }
        if (rowsData_) {
            r = Raster::Blank(answer.width, answer.height, job.bitsPerPixel, job.xDpi, job.yDpi);
            std::memcpy(r.data.data(), rowsData_, r.data.size());
        }
    }
    // A large page's memory is not kept for the next.
    if (capacity > kKeptRowsBytes) {
        if (rowsData_) ::munmap(rowsData_, rowsMapped_);
        rowsData_ = nullptr;
        if (::ftruncate(rows_, 0) == 0) rowsSize_ = 0;
    }
    if (r.Empty()) RaiseVxError("Cannot render " + PageText(job) + ": " + job.path);
    return r;
}

}  // namespace sv::vx
