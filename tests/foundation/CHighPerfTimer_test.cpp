#include "foundation/CHighPerfTimer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

using sv::CHighPerfTimer;

namespace {

// Long enough that reading a timer straight after starting it stays shorter, even on a
// busy machine.
void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }

TEST(CHighPerfTimer, RunsFromCreationAndFreezesAtTheFirstReading) {
    CHighPerfTimer t;
    EXPECT_TRUE(t.Supported());
    EXPECT_NE(t.m_Start, 0);
    Pause();
    const double running = t.TimeElapsedCont(1000);
    EXPECT_GE(running, 19.0);  // at least most of the 20 ms pause, in milliseconds
    EXPECT_GT(t.TimeElapsedCont(1000), running - 1e-9);  // still running

    const double stopped = t.TimeElapsed(1000);
    EXPECT_GE(stopped, running);
    Pause();
    EXPECT_EQ(t.TimeElapsed(1000), stopped);
    EXPECT_DOUBLE_EQ(t.TimeElapsed(1), stopped / 1000);

    t.StartTimer();
    EXPECT_LT(t.TimeElapsedCont(1000), stopped);
}

TEST(CHighPerfTimer, IntervalsAndTheirAverage) {
    CHighPerfTimer t;
    EXPECT_EQ(t.Intervals(), 0);
    EXPECT_EQ(t.TimeIntervalAverage(1000), 0.0);
    Pause();
    EXPECT_GE(t.TimeElapsed(1000), 1.0) << "the empty average must not have stopped the timer";

    t.StartTimer();
    double last = 0;
    for (int i = 0; i < 3; ++i) {
        Pause();
        last = t.TimeInterval(1000);
        EXPECT_GE(last, 1.0);
    }
    EXPECT_EQ(t.Intervals(), 3);
    t.TimeElapsedCont(1000);
    t.TimeElapsed(1000);
    EXPECT_EQ(t.Intervals(), 3) << "only TimeInterval counts";

    const double average = t.TimeIntervalAverage(1000);
    EXPECT_DOUBLE_EQ(average * 3, t.TimeElapsed(1000));
    EXPECT_GE(average * 3, 3 * 1.0);

    t.StartTimer();
    EXPECT_EQ(t.Intervals(), 0);
}

TEST(CHighPerfTimer, ElapsedAfterIntervalsEndsAtTheLastInterval) {
    CHighPerfTimer t;
    Pause();
    const double interval = t.TimeInterval(1000);
    const double elapsed = t.TimeElapsed(1000);
    Pause();
    EXPECT_GE(elapsed, interval);
    EXPECT_EQ(t.TimeElapsed(1000), elapsed);
    EXPECT_LT(elapsed, t.TimeElapsedCont(1000));
}

TEST(CHighPerfTimer, TimeDifStartComparesStarts) {
    CHighPerfTimer first;
    Pause();
    CHighPerfTimer second;
    EXPECT_GE(second.TimeDifStart(first, 1000), 1.0);
    EXPECT_LT(first.TimeDifStart(second, 1000), 0.0);

    // With itself: minus the overhead, a whole number of nanoseconds.
    const double self = first.TimeDifStart(first, 1'000'000'000);
    EXPECT_LE(self, 0.0);
    EXPECT_EQ(self, std::round(self));
}

TEST(CHighPerfTimer, NotStartedReadsZero) {
    CHighPerfTimer other;
    CHighPerfTimer t;
    t.TimeInterval(1);
    t.m_Start = 0;
    EXPECT_EQ(t.TimeElapsed(1000), 0.0);
    EXPECT_EQ(t.TimeElapsedCont(1000), 0.0);
    EXPECT_EQ(t.TimeDifStart(other, 1000), 0.0);
    EXPECT_EQ(t.TimeIntervalAverage(1000), 0.0);
}

}  // namespace
