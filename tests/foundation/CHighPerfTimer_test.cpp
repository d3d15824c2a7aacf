/*
 * Checks what CHighPerfTimer reads and when it stops, mostly on a hand-moved counter so that the
 * expected values are exact. A reading is the counts since the start, less a fixed overhead,
 * scaled to the units per second passed in: 1000 gives milliseconds. TimeElapsedCont leaves the
 * timer running, TimeElapsed freezes it, and StartTimer begins afresh. The last test uses the real
 * clock and checks only what holds on any machine.
 */
#include "foundation/CHighPerfTimer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

using sv::CHighPerfTimer;

namespace {

constexpr std::int64_t kMs = 1'000'000;  // counts (nanoseconds) per millisecond

// A clock that moves only when the test says so.
struct FakeCounter {
    // Not zero, because a start of 0 means a timer that was not started.
    std::int64_t now = 5 * kMs;
    CHighPerfTimer::Counter Read() {
        // The function points back at this object, so the counter must outlive its timers. Each
        // test declares it first.
        return [this] { return now; };
    }
};

TEST(CHighPerfTimer, RunsFromCreationAndFreezesAtTheFirstReading) {
    FakeCounter clock;
    CHighPerfTimer t(clock.Read(), 0);
    EXPECT_EQ(t.m_Start, 5 * kMs);
    clock.now += 20 * kMs;
    EXPECT_EQ(t.TimeElapsedCont(1000), 20.0);
    clock.now += 1 * kMs;
    EXPECT_EQ(t.TimeElapsedCont(1000), 21.0) << "still running";

    EXPECT_EQ(t.TimeElapsed(1000), 21.0);
    clock.now += 20 * kMs;
    EXPECT_EQ(t.TimeElapsed(1000), 21.0) << "stopped at the first reading";
    EXPECT_DOUBLE_EQ(t.TimeElapsed(1), 0.021);

    t.StartTimer();
    clock.now += 2 * kMs;
    EXPECT_EQ(t.TimeElapsedCont(1000), 2.0);
}

// 1000 counts less the overhead of 250 leave 750. Against itself the starts cancel and only -250
// is left.
TEST(CHighPerfTimer, ReadingsLeaveOutTheCostOfReadingTheClock) {
    FakeCounter clock;
    CHighPerfTimer t(clock.Read(), 250);
    clock.now += 1000;
    EXPECT_EQ(t.TimeElapsedCont(1'000'000'000), 750.0);
    EXPECT_EQ(t.TimeDifStart(t, 1'000'000'000), -250.0);
}

TEST(CHighPerfTimer, IntervalsAndTheirAverage) {
    FakeCounter clock;
    CHighPerfTimer t(clock.Read(), 0);
    EXPECT_EQ(t.Intervals(), 0);
    EXPECT_EQ(t.TimeIntervalAverage(1000), 0.0);
    clock.now += 4 * kMs;
    EXPECT_EQ(t.TimeElapsed(1000), 4.0) << "the empty average must not have stopped the timer";

    t.StartTimer();
    const double steps[] = {3, 5, 7};
    for (double ms : steps) {
        clock.now += static_cast<std::int64_t>(ms) * kMs;
        EXPECT_EQ(t.TimeInterval(1000), ms);
    }
    EXPECT_EQ(t.Intervals(), 3);
    t.TimeElapsedCont(1000);
    t.TimeElapsed(1000);
    EXPECT_EQ(t.Intervals(), 3) << "only TimeInterval counts";

    clock.now += 1 * kMs;  // the average stops the timer now: 16 ms over three intervals
    // The intervals make 15 ms and the extra one 16. The TimeElapsed call above does not hold the
    // end at 15.
    EXPECT_DOUBLE_EQ(t.TimeIntervalAverage(1000), 16.0 / 3);
    EXPECT_EQ(t.TimeElapsed(1000), 16.0);

    t.StartTimer();
    EXPECT_EQ(t.Intervals(), 0);
}

// TimeInterval marks an end, which TimeElapsed then keeps at 4 ms, while TimeElapsedCont reads the
// clock again: 4 + 3 = 7.
TEST(CHighPerfTimer, ElapsedAfterIntervalsEndsAtTheLastInterval) {
    FakeCounter clock;
    CHighPerfTimer t(clock.Read(), 0);
    clock.now += 4 * kMs;
    EXPECT_EQ(t.TimeInterval(1000), 4.0);
    clock.now += 3 * kMs;
    EXPECT_EQ(t.TimeElapsed(1000), 4.0);
    EXPECT_EQ(t.TimeElapsedCont(1000), 7.0);
}

TEST(CHighPerfTimer, TimeDifStartComparesStarts) {
    FakeCounter clock;
    CHighPerfTimer first(clock.Read(), 0);
    clock.now += 5 * kMs;
    CHighPerfTimer second(clock.Read(), 0);
    EXPECT_EQ(second.TimeDifStart(first, 1000), 5.0);
    EXPECT_EQ(first.TimeDifStart(second, 1000), -5.0);
}

TEST(CHighPerfTimer, NotStartedReadsZero) {
    FakeCounter clock;
    CHighPerfTimer other(clock.Read(), 0);
    CHighPerfTimer t(clock.Read(), 0);
    clock.now += kMs;
    // Counts one interval first, so the zero average below comes from the missing start and not
    // from an empty count.
    t.TimeInterval(1);
    t.m_Start = 0;
    EXPECT_EQ(t.TimeElapsed(1000), 0.0);
    EXPECT_EQ(t.TimeElapsedCont(1000), 0.0);
    EXPECT_EQ(t.TimeDifStart(other, 1000), 0.0);
    EXPECT_EQ(t.TimeIntervalAverage(1000), 0.0);
}

TEST(CHighPerfTimer, OnTheSteadyClock) {
    CHighPerfTimer t;
    EXPECT_TRUE(t.Supported());
    EXPECT_NE(t.m_Start, 0);
    // With itself: the measured overhead alone, a whole number of nanoseconds.
    const double self = t.TimeDifStart(t, 1'000'000'000);
    EXPECT_LE(self, 0.0);
    EXPECT_EQ(self, std::round(self));
}

}  // namespace
