// Stopwatch on the monotonic high-resolution clock. It starts when created; every
// reading subtracts the cost of two back-to-back clock reads (measured at creation)
// and is scaled by ReturnAccuracy: 1 gives seconds, 1000 milliseconds.
#pragma once

#include <cstdint>
#include <functional>

namespace sv {

class CHighPerfTimer {
public:
    // What a timer reads: a monotonic count in nanoseconds.
    using Counter = std::function<std::int64_t()>;

    CHighPerfTimer();
    // A timer on another counter (a test's clock), with the cost of two reads given in counts.
    CHighPerfTimer(Counter counter, std::int64_t overhead);

    // Clock count at the last start; 0 means not started. Another timer reads it in TimeDifStart.
    std::int64_t m_Start = 0;

    // True when the clock can be read.
    bool Supported() const;

    // Restarts: fresh start mark, running, no intervals counted.
    void StartTimer();
    // Marks the stop; later TimeElapsed calls measure up to this mark.
    void StopTimer();

    // Time from the start to the stop mark (stopping first when running); 0 when not started.
    double TimeElapsed(std::int32_t ReturnAccuracy);
    // Time from the start to now; the timer keeps running and no mark changes.
    double TimeElapsedCont(std::int32_t ReturnAccuracy) const;
    // Time since the last interval reading (or the start); begins the next interval and
    // moves the stop mark to the end of the one measured.
    double TimeInterval(std::int32_t ReturnAccuracy);
    // How much later this timer was started than oStart (may be negative).
    double TimeDifStart(const CHighPerfTimer& oStart, std::int32_t ReturnAccuracy) const;
    // Elapsed time up to a new stop divided by the interval count; 0 when not started
    // or before any TimeInterval (without stopping the timer then).
    double TimeIntervalAverage(std::int32_t ReturnAccuracy);
    // TimeInterval readings since the last start.
    std::int32_t Intervals() const { return intervals_; }

private:
    std::int64_t ReadCounter() const;
    double Span(std::int64_t later, std::int64_t earlier, std::int32_t ReturnAccuracy) const;

    Counter counter_;                // empty: the steady clock
    std::int64_t frequency_ = 0;     // counts per second
    std::int64_t lastInterval_ = 0;  // start or end of the last interval reading
    std::int64_t stop_ = 0;          // last stop; 0 while running
    std::int64_t overhead_ = 0;      // mean cost of two back-to-back reads, in counts
    std::int32_t intervals_ = 0;
};

}  // namespace sv
