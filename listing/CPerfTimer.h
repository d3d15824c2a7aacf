// The stopwatch of the build log: start, pause, resume and stop, read in seconds or milliseconds
// as short "#.###" texts. It runs on the monotonic clock, so a step never reads negative (across
// midnight) and keeps sub-millisecond resolution at any time of day.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <utility>

namespace sv {

// A number in the pattern "#" "." followed by `decimals` "#": rounded to at most that many
// decimals, trailing zeros of the decimals dropped, no digit before the separator when the whole
// part is 0, the separator (the locale's decimal sign) always written: 1500 -> "1500.",
// 0.25 -> ".25", 0 -> ".".
std::string FormatHashPattern(double value, int decimals);

class CPerfTimer {
public:
    using Clock = std::chrono::steady_clock;

    CPerfTimer() = default;
    // A stopwatch on another clock (a test's).
    explicit CPerfTimer(std::function<Clock::time_point()> clock) : clock_(std::move(clock)) {}

    // Start, or resume after a pause; nothing while running.
    void DoStart();
    // Adds the running stretch and pauses; returns PrintSec.
    std::string DoPause();
    // Pauses, then stops; the reading stays until the next DoStart, which sets it back to 0.
    std::string DoStop();
    std::string PrintSec() const;
    std::string PrintMsSec() const;

    double ElapsedSeconds() const { return elapsed_; }

private:
    enum class State { Stopped = 1, Paused = 2, Running = 3 };

    Clock::time_point Now() const { return clock_ ? clock_() : Clock::now(); }

    std::function<Clock::time_point()> clock_;  // empty: the steady clock
    State state_ = State::Stopped;
    Clock::time_point start_{};
    double elapsed_ = 0;
};

}  // namespace sv
