// The run-active test of long work. Listing walks, reader loops, script loops and page
// copying ask their stop hook between items and end early once it says stop: the Stop
// button, a service's stop command and a script's time-out all reach the work this way.
// The hook is passed to the object doing the work (a reader context, a script control, a
// lister); nothing here is process-wide. A hook is read from the thread doing the work;
// an implementation whose flag is set from another thread makes that flag atomic.
#pragma once

#include <chrono>
#include <functional>

namespace sv {

class StopHook {
public:
    virtual ~StopHook() = default;
    // True when the work in progress should end now.
    virtual bool StopRequested() const = 0;
};

// A hook that never asks to stop: the default of every worker.
const StopHook& NeverStop();

// Asks to stop once its deadline has passed, or when the outer hook asks. The clock is
// injectable so tests need not wait.
class DeadlineStopHook final : public StopHook {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    DeadlineStopHook(std::chrono::milliseconds timeout, const StopHook& outer = NeverStop(),
                     Clock clock = [] { return std::chrono::steady_clock::now(); });

    bool StopRequested() const override;
    // True once the deadline (not the outer hook) has passed.
    bool TimedOut() const;

private:
    const StopHook& outer_;
    Clock clock_;
    std::chrono::steady_clock::time_point deadline_;
};

}  // namespace sv
