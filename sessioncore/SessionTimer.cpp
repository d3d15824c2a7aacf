/*
 * Times a session as the difference of two clock readings, the first taken by Start.
 */
#include "sessioncore/SessionTimer.h"

#include <chrono>

namespace sv {

SessionTimer::SessionTimer() { SetClock({}); }

void SessionTimer::Start() {
    start_ = clock_();
    started_ = true;
}

double SessionTimer::ElapsedSeconds() const { return started_ ? clock_() - start_ : 0.0; }

void SessionTimer::SetClock(Clock clock) {
    if (!clock) {
        clock = [] {
            using namespace std::chrono;
            return duration<double>(steady_clock::now().time_since_epoch()).count();
        };
    }
    clock_ = std::move(clock);
    // The stored start value came from the old clock, so ElapsedSeconds gives 0 until Start reads
    // the new one.
    started_ = false;
}

}  // namespace sv
