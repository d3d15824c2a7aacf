#include "shell/TerminationSignals.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdint>

namespace sv {

namespace {

constexpr std::array<int, 2> kSignals{SIGTERM, SIGINT};

// The pipe from the handler to the event loop; both ends stay open for the life of the process.
int gPipe[2] = {-1, -1};
std::atomic<int> gSignalsSeen{0};
std::atomic<std::atomic<bool>*> gStopFlag{nullptr};
bool gHeld = false;

sigset_t SignalSet() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : kSignals) sigaddset(&set, signal);
    return set;
}

// Ends the process by the signal's default action, from whatever thread (async-signal-safe).
[[noreturn]] void EndBySignal(int signal) {
    ::signal(signal, SIG_DFL);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
    ::raise(signal);
    ::_exit(128 + signal);  // should the signal's action have been changed under it
}

// A signal taken, by the handler or the signals' thread (async-signal-safe): the first is the
// close request, the second ends the process.
void Take(int signal) {
    if (gSignalsSeen.exchange(1) != 0) EndBySignal(signal);
    if (std::atomic<bool>* flag = gStopFlag.load()) flag->store(true);
    const int saved = errno;
    const auto number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(gPipe[1], &number, 1);
    errno = saved;
}

void OnSignal(int signal) { Take(signal); }

// The signals' thread: takes the signals that wait for a thread to take them (every thread but
// one blocked in the system holds them back), until `quitFd` is written.
void WatchSignals(int signalFd, int quitFd) {
    for (;;) {
        pollfd fds[2] = {{signalFd, POLLIN, 0}, {quitFd, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 && errno != EINTR) return;
        if (fds[1].revents != 0) return;
        signalfd_siginfo info{};
        while (::read(signalFd, &info, sizeof info) == static_cast<ssize_t>(sizeof info))
            Take(static_cast<int>(info.ssi_signo));
    }
}

bool MakePipe() {
    if (gPipe[0] >= 0) return true;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    gPipe[0] = ends[0];
    gPipe[1] = ends[1];
    return true;
}

void SetBlocked(bool blocked) {
    const sigset_t set = SignalSet();
    ::pthread_sigmask(blocked ? SIG_BLOCK : SIG_UNBLOCK, &set, nullptr);
}

void SetAction(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_mask = SignalSet();
    action.sa_flags = SA_RESTART;
    for (const int signal : kSignals) ::sigaction(signal, &action, nullptr);
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void(int)> closeRequested, std::atomic<bool>* stopFlag)
    : closeRequested_(std::move(closeRequested)), stopFlag_(stopFlag) {}

TerminationSignals::~TerminationSignals() {
    if (!installed_) return;
    SetAction(SIG_DFL);
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(quit_, &one, sizeof one);
    if (watcher_.joinable()) watcher_.join();
    ::close(quit_);
    gStopFlag.store(nullptr);
    notifier_.reset();
    gHeld = false;
}

void TerminationSignals::HoldUntilInstalled() { SetBlocked(true); }

bool TerminationSignals::Install() {
    if (installed_) return true;
    if (gHeld || !MakePipe()) {
        SetBlocked(false);
        return false;
    }
    // Whatever an earlier holder left unread is not this one's request.
    unsigned char stale = 0;
    while (::read(gPipe[0], &stale, 1) == 1) {
    }
    const sigset_t set = SignalSet();
    const int signalFd = ::signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    quit_ = ::eventfd(0, EFD_CLOEXEC);
    if (signalFd < 0 || quit_ < 0) {
        if (signalFd >= 0) ::close(signalFd);
        if (quit_ >= 0) ::close(quit_);
        quit_ = -1;
        SetBlocked(false);
        return false;
    }
    gSignalsSeen = 0;
    gStopFlag.store(stopFlag_);
    notifier_ = std::make_unique<QSocketNotifier>(gPipe[0], QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { Deliver(); });
    SetAction(OnSignal);
    gHeld = true;
    installed_ = true;
    // Started while the signals are held back here: the thread keeps them held back and takes
    // them through its descriptor only, so that the system never interrupts it with one.
    watcher_ = std::thread([signalFd, quitFd = quit_] {
        SetBlocked(true);
        WatchSignals(signalFd, quitFd);
        ::close(signalFd);
    });
    SetBlocked(false);  // one held back meanwhile is handled now
    return true;
}

void TerminationSignals::Deliver() {
    unsigned char number = 0;
    while (::read(gPipe[0], &number, 1) == 1) {
        if (closeRequested_) closeRequested_(number);
    }
}

}  // namespace sv
