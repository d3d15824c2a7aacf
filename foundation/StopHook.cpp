/*
 * Answers whether work should stop: never, or as soon as an outer hook asks for it or a time limit
 * has passed.
 */
#include "foundation/StopHook.h"

namespace sv {

namespace {
class NeverStopHook final : public StopHook {
public:
    bool StopRequested() const override { return false; }
};
}  // namespace

const StopHook& NeverStop() {
    static const NeverStopHook never;
    return never;
}

// The deadline is computed by calling clock_, so clock_ has to be initialized before it.
DeadlineStopHook::DeadlineStopHook(std::chrono::milliseconds timeout, const StopHook& outer, Clock clock)
    : outer_(outer), clock_(std::move(clock)), deadline_(clock_() + timeout) {}

bool DeadlineStopHook::TimedOut() const { return clock_() >= deadline_; }

bool DeadlineStopHook::StopRequested() const { return outer_.StopRequested() || TimedOut(); }

}  // namespace sv
