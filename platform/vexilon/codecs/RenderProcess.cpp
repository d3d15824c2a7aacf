#include "platform/vexilon/codecs/RenderProcess.h"

#include "foundation/DoEvents.h"
#include "foundation/SocketMessages.h"
#include "foundation/ErrorCatalogue.h"
#include "foundation/SvError.h"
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

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string_view>

extern char** environ;

namespace sv::vx {

namespace {

using std::chrono::nanoseconds;

// How often a wait for the helper asks the stop hook and looks at the helper's time.
constexpr int kWaitStepMs = 10;
// How long an answer begun may take to come whole (it is a few bytes, sent at once), and the
// most it may hold (a longer one is none of the helper's).
constexpr int kAnswerRestMs = 1000;
constexpr std::size_t kMaxAnswerBytes = 4096;
// How long a killed helper is waited for before it is left to be reaped later (one blocked in the
// system ends only once the system lets it).
constexpr auto kReapWait = std::chrono::seconds(1);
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

RenderFileStamp StampOf(const struct stat& st) {
    return {st.st_dev, st.st_ino, st.st_size,
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

// Whole seconds, rounded up.
std::string SecondsText(nanoseconds time) {
    return std::to_string((time.count() + 999'999'999) / 1'000'000'000) + " s";
}

// Reaps the process within `wait`; false when it has not ended by then.
bool Reaped(pid_t pid, std::chrono::nanoseconds wait, int& status) {
    const auto end = std::chrono::steady_clock::now() + wait;
    for (;;) {
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid || (r < 0 && errno != EINTR)) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        ::usleep(1000);
    }
}

// The processor time the helper's start and the opening of a file may take: no page's work, so
// never less than an ordinary page's time however little this page is given.
nanoseconds SetUpTime(const PageBudget& budget) { return std::max(budget.Time(), PageBudget::DefaultTime()); }

}  // namespace

struct RenderProcess::Answer {
    enum class Outcome { Answered, Ended, OverTime, Stopped, Silent, Blocked } outcome = Outcome::Ended;
    std::string text;
    nanoseconds used{0};
    nanoseconds silentFor{0};  // Silent: how long the helper did nothing; Blocked: how long it was blocked
    nanoseconds limit{0};      // OverTime: the processor time it ran over
    bool helperStopped = false;  // Silent: the helper was stopped (by a signal, a debugger)
};

std::string RenderProgram() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return (self.parent_path() / kRenderProgramName).string();
}

RenderFileStamp RenderFileStampOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? StampOf(st) : RenderFileStamp{};
}

RenderFileStamp RenderFileStampOf(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 ? StampOf(st) : RenderFileStamp{};
}

RenderProcess::RenderProcess(std::string program, ProgressClock progress, RenderWatch watch)
    : program_(std::move(program)), progress_(std::move(progress)), watch_(std::move(watch)) {}

RenderProcess::~RenderProcess() {
    End();
    Reap();
    if (rowsData_) ::munmap(rowsData_, rowsMapped_);
    if (rows_ >= 0) ::close(rows_);
}

void RenderProcess::End() {
    if (pid_ > 0) Kill();
}

std::string RenderProcess::Kill() {
    if (pid_ <= 0) return "ended";
    ::close(socket_);
    ::kill(pid_, SIGKILL);  // one that ended already keeps its own status
    int status = 0;
    const bool reaped = Reaped(pid_, kReapWait, status);
    if (!reaped) unreaped_.push_back(pid_);
    pid_ = 0;
    socket_ = -1;
    openPath_.clear();
    openStamp_ = {};
    return reaped ? HowItEnded(status) : "signal " + std::to_string(SIGKILL);
}

void RenderProcess::Reap() {
    std::erase_if(unreaped_, [](pid_t pid) {
        int status = 0;
        return Reaped(pid, nanoseconds(0), status);
    });
}

void RenderProcess::RaiseNoAnswer(const Answer& answer, const RenderJob& job, const char* step, bool onFile) {
    const pid_t helper = pid_;
    Kill();
    const std::string cannot = "Cannot render " + PageText(job) + ": ";
    // Doing nothing and not stopped, the helper is blocked in the system on the file: its later
    // pages are refused without a helper for as long as the system holds this one.
    const bool fileBlocked = onFile && (answer.outcome == Answer::Outcome::Blocked ||
                                        (answer.outcome == Answer::Outcome::Silent && !answer.helperStopped));
    if (fileBlocked) {
        if (std::find(unreaped_.begin(), unreaped_.end(), helper) != unreaped_.end())
            unanswered_.push_back({job.path, job.stamp, helper, job.filePage});
        RaiseError(err::kFileNotAnswering, kVxErrorSource,
                   cannot +
                       (answer.outcome == Answer::Outcome::Blocked
                            ? "the render helper was held up in the system for " + SecondsText(answer.silentFor)
                            : "the file gave the render helper no answer for " + SecondsText(answer.silentFor)) +
                       ": " + job.path);
    }
    switch (answer.outcome) {
        case Answer::Outcome::Stopped: RaiseVxError("Rendering stopped");
        case Answer::Outcome::Blocked:
            RaiseVxError(cannot + "the render helper was held up in the system for " + SecondsText(answer.silentFor) + ": " +
                         job.path);
        case Answer::Outcome::OverTime:
            RaiseVxError(cannot + "the render helper took more than " + SecondsText(answer.limit) + " of processor time " +
                         step + ": " + job.path);
        default:
            RaiseVxError(cannot + "the render helper gave no answer for " + SecondsText(answer.silentFor) + ": " + job.path);
    }
}

void RenderProcess::RefuseUnansweredFile(const RenderJob& job) {
    std::erase_if(unanswered_, [this](const Unanswered& u) {
        return std::find(unreaped_.begin(), unreaped_.end(), u.helper) == unreaped_.end();
    });
    for (const Unanswered& u : unanswered_) {
        if (u.path != job.path || !(u.stamp == job.stamp)) continue;
        RaiseError(err::kFileNotAnswering, kVxErrorSource,
                   "Cannot render " + PageText(job) + ": the file has given the render helper no answer since page " +
                       std::to_string(u.page) + ": " + job.path);
    }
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
    // Its start is no page's work: not counted against the page's time (the helper's own start
    // runs no page), only bounded by a page's processor time and as every wait on it is.
    const Answer ready = Ask({}, SetUpTime(budget), budget, stop);
    if (ready.outcome == Answer::Outcome::Ended) fail("ended as it started (" + Kill() + ")");
    if (ready.outcome != Answer::Outcome::Answered) RaiseNoAnswer(ready, job, "to start", false);
    if (ready.text != kRenderGreeting) {
        Kill();
        fail("is not of this program's build");
    }
}

void RenderProcess::Open(const PageBudget& budget, const StopHook& stop, const RenderJob& job) {
    // Opening a file is no page's work either (and this process opened it already, as long).
    const Answer opened =
        Ask(Bytes(RenderOpenRequest{RenderRequestKind::Open, job.stamp}) + job.path, SetUpTime(budget), budget, stop);
    if (opened.outcome != Answer::Outcome::Answered && opened.outcome != Answer::Outcome::Ended)
        RaiseNoAnswer(opened, job, "opening the file", true);
    RenderOpenAnswer answer;
    if (opened.outcome == Answer::Outcome::Ended || opened.text.size() != sizeof answer)
        RaiseVxError("Cannot render " + PageText(job) + ": the render helper ended (" + Kill() + ") opening the file: " + job.path);
    std::memcpy(&answer, opened.text.data(), sizeof answer);
    if (answer.result == RenderOpenResult::Changed)
        RaiseVxError("Cannot render " + PageText(job) + ": the file changed since it was opened: " + job.path);
    if (answer.result == RenderOpenResult::NotRegular)
        RaiseVxError("Cannot render " + PageText(job) + ": not a regular file: " + job.path);
    if (answer.result != RenderOpenResult::Opened)
        RaiseVxError("Cannot render " + PageText(job) + ": the file cannot be opened for rendering: " + job.path);
    openPath_ = job.path;
    openStamp_ = job.stamp;
}

RenderProcess::Answer RenderProcess::Ask(const std::string& request, nanoseconds limit, const PageBudget& budget,
                                         const StopHook& stop) {
    Answer a;
    const ProcessProgress before = progress_(pid_);
    if (!request.empty() && !WriteFrame(socket_, request)) return a;
    // The time the helper may spend blocked in the system on the request: the page's time twice,
    // with the still limit's room besides (the page's time may be a fraction of a second).
    const nanoseconds pageTime = budget.Time();
    const nanoseconds blockedLimit =
        pageTime == kNoPageTimeLimit || watch_.blockedTimesPageTime <= 0 ||
                pageTime > (nanoseconds::max() - watch_.stillLimit) / (2 * watch_.blockedTimesPageTime)
            ? nanoseconds::max()
            : watch_.stillLimit + pageTime * watch_.blockedTimesPageTime;
    // Only a wait that a stop can end lets events run: other owners of a helper (a one-off load)
    // are not entered again from inside their render.
    const bool stoppable = &stop != &NeverStop();
    const auto asked = watch_.clock();
    const auto answerWaits = [this](int waitMs) {
        pollfd p{socket_, POLLIN, 0};
        int ready = 0;
        while ((ready = ::poll(&p, 1, waitMs)) < 0 && errno == EINTR) {
        }
        return ready != 0;  // an error too: the read says what it is
    };
    const auto readAnswer = [&] {
        const FrameResult read = ReadFrame(socket_, a.text, kAnswerRestMs, kMaxAnswerBytes);
        a.outcome = read == FrameResult::Ok ? Answer::Outcome::Answered : Answer::Outcome::Ended;
        a.used = progress_(pid_).ran - before.ran;
        if (read == FrameResult::TimedOut) {
            a.outcome = Answer::Outcome::Silent;
            a.silentFor = nanoseconds(watch_.clock() - asked);
        }
        return a;
    };
    auto lastMoved = asked;
    ProcessProgress last = before;
    for (;;) {
        if (answerWaits(kWaitStepMs)) return readAnswer();
        if (stoppable) {
            DoEvents();
            if (pid_ <= 0) {  // ended by its owner meanwhile
                a.outcome = Answer::Outcome::Stopped;
                return a;
            }
        }
        const ProcessProgress now = progress_(pid_);
        a.used = now.ran - before.ran;
        if (stop.StopRequested()) {
            a.outcome = Answer::Outcome::Stopped;
            return a;
        }
        const auto wall = watch_.clock();
        if (now.runnable || now.ran != last.ran || now.waited != last.waited) lastMoved = wall;
        last = now;
        // What of the wait the helper neither ran nor waited for a processor.
        const nanoseconds blocked = nanoseconds(wall - asked) - (now.ran - before.ran) - (now.waited - before.waited);
        if (a.used >= limit) {
            a.outcome = Answer::Outcome::OverTime;
            a.limit = limit;
        } else if (wall - lastMoved >= watch_.stillLimit) {
            a.outcome = Answer::Outcome::Silent;
            a.silentFor = watch_.stillLimit;
            a.helperStopped = now.stopped;
        } else if (blocked >= blockedLimit) {
            a.outcome = Answer::Outcome::Blocked;
            a.silentFor = blockedLimit;
        } else {
            continue;
        }
        // An answer that came meanwhile (while this thread waited for a processor itself) is read
        // whatever the bounds say: they decide only an answer that has not come.
        return answerWaits(0) ? readAnswer() : a;
    }
}

Raster RenderProcess::Render(const RenderJob& job, PageBudget& budget, const StopHook& stop) {
    RaiseIfStopped(stop, "Rendering");
    budget.Check("rendering", job.path);
    if (busy_) RaiseVxError("Cannot render " + PageText(job) + ": the render helper is busy with another page: " + job.path);
    busy_ = true;
    struct Done {
        bool& busy;
        ~Done() { busy = false; }
    } done{busy_};
    Reap();
    RefuseUnansweredFile(job);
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
    if (openPath_ != job.path || !(openStamp_ == job.stamp)) Open(budget, stop, job);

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
    const Answer rendered = Ask(Bytes(ask), budget.Time() - budget.Spent(), budget, stop);
    budget.Charge(rendered.used);
    if (rendered.outcome == Answer::Outcome::Stopped || rendered.outcome == Answer::Outcome::Silent ||
        rendered.outcome == Answer::Outcome::Blocked)
        RaiseNoAnswer(rendered, job, "", true);
    if (rendered.outcome == Answer::Outcome::OverTime) {
        Kill();
        budget.RaiseTimeSpent("rendering", job.path);
    }
    RenderPageAnswer answer;
    if (rendered.outcome == Answer::Outcome::Ended || rendered.text.size() != sizeof answer) {
        const std::string ended = Kill();
        // A helper out of memory aborts (the renderer's allocation fails); one ended by a signal
        // from outside (SIGKILL: a user, the system out of memory) is said as such.
        if (ended != "signal " + std::to_string(SIGABRT))
            RaiseVxError("Cannot finish rendering: the render helper ended (" + ended + "): " + job.path);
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
