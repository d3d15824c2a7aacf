#include "shell/TerminationSignals.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>

namespace sv {

namespace {

constexpr std::array<int, 2> kSignals{SIGTERM, SIGINT};

// The pipe from the handler to the event loop; both ends stay open for the life of the process.
int gPipe[2] = {-1, -1};
volatile std::sig_atomic_t gSignalsSeen = 0;
bool gHeld = false;

void OnSignal(int signal) {
    if (gSignalsSeen != 0) {
        // The second request: the default action ends the process as soon as the handler returns
        // (both signals are blocked while it runs).
        ::signal(signal, SIG_DFL);
        ::raise(signal);
        return;
    }
    gSignalsSeen = 1;
    const int saved = errno;
    const auto number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(gPipe[1], &number, 1);
    errno = saved;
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
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : kSignals) sigaddset(&set, signal);
    ::pthread_sigmask(blocked ? SIG_BLOCK : SIG_UNBLOCK, &set, nullptr);
}

void SetAction(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    for (const int signal : kSignals) sigaddset(&action.sa_mask, signal);
    action.sa_flags = SA_RESTART;
    for (const int signal : kSignals) ::sigaction(signal, &action, nullptr);
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void(int)> closeRequested)
    : closeRequested_(std::move(closeRequested)) {}

TerminationSignals::~TerminationSignals() {
    if (!installed_) return;
    SetAction(SIG_DFL);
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
    gSignalsSeen = 0;
    notifier_ = std::make_unique<QSocketNotifier>(gPipe[0], QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { Deliver(); });
    SetAction(OnSignal);
    gHeld = true;
    installed_ = true;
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
