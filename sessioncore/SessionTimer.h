// gSessionTimer: the session's stopwatch, started by the session run at every session start.
// Its clock (seconds on any fixed origin) can be replaced, so tests need not wait.
//
// Threads: one thread at a time.
#pragma once

#include <functional>

namespace sv {

class SessionTimer {
public:
    using Clock = std::function<double()>;
    SessionTimer();
    // Starts timing now.
    void Start();
    // Seconds since Start (0 before it), read without stopping.
    double ElapsedSeconds() const;
    // Replaces the clock (an empty function restores the steady clock); Start again after it.
    void SetClock(Clock clock);

private:
    Clock clock_;
    double start_ = 0;
    bool started_ = false;
};

}  // namespace sv
