// SIGTERM and SIGINT, the ways the system and a terminal ask a program to close (logout,
// `systemctl stop`, Ctrl-C), delivered to the event loop as a close request: the signal's number
// goes into a pipe, and the loop calls closeRequested with it. The first signal also raises the
// stop flag given, at once, so that long work that lets no events run meanwhile (a page read in
// the program) ends as soon as it next asks. A second signal of either kind ends the process at
// once, by the signal's own default action, whatever any thread is blocked in: a thread of its own
// takes the signals when the one that runs the event loop cannot (blocked in the system on a file
// that does not answer). The process ends as a kill would end it: what it writes is made to
// survive that (the session's journal).
//
// One object at a time holds the handlers; its destructor gives the signals their default
// actions back.
//
// Threads: made and used on the user-interface thread; the handler runs in whatever thread the
// signal interrupts, and the signals' own thread takes those no other thread could.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class QSocketNotifier;

namespace sv {

class TerminationSignals {
public:
    // stopFlag (may be null) is set at the first signal, from whatever thread takes it; it must
    // outlive the holder.
    explicit TerminationSignals(std::function<void(int signal)> closeRequested, std::atomic<bool>* stopFlag = nullptr);
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // Installs the handlers and starts the signals' thread; false when they could not be (another
    // object holds them, or the pipe could not be made): the signals then keep their default
    // actions. Either way it lets through what HoldUntilInstalled held back.
    bool Install();

    // Holds the two signals back in the calling thread (and the threads it starts) until Install:
    // the program calls it first thing, so a signal that comes while it starts becomes the close
    // request once the handlers are there instead of ending the process by its default action.
    static void HoldUntilInstalled();

private:
    void Deliver();

    std::function<void(int)> closeRequested_;
    std::atomic<bool>* stopFlag_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::thread watcher_;
    int quit_ = -1;  // tells the signals' thread to end
    bool installed_ = false;
};

}  // namespace sv
