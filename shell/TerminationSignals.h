// SIGTERM and SIGINT, the ways the system and a terminal ask a program to close (logout,
// `systemctl stop`, Ctrl-C), delivered to the event loop as a close request: the handler only
// writes the signal's number into a pipe, and the loop calls closeRequested with it. A second
// signal of either kind ends the process at once, by the signal's own default action.
//
// One object at a time holds the handlers; its destructor gives the signals their default
// actions back.
//
// Threads: made and used on the user-interface thread; the handler runs in whatever thread the
// signal interrupts.
#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

namespace sv {

class TerminationSignals {
public:
    explicit TerminationSignals(std::function<void(int signal)> closeRequested);
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // Installs the handlers; false when they could not be (another object holds them, or the
    // pipe could not be made): the signals then keep their default actions. Either way it lets
    // through what HoldUntilInstalled held back.
    bool Install();

    // Holds the two signals back in the calling thread (and the threads it starts) until Install:
    // the program calls it first thing, so a signal that comes while it starts becomes the close
    // request once the handlers are there instead of ending the process by its default action.
    static void HoldUntilInstalled();

private:
    void Deliver();

    std::function<void(int)> closeRequested_;
    std::unique_ptr<QSocketNotifier> notifier_;
    bool installed_ = false;
};

}  // namespace sv
