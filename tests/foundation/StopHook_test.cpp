/*
 * Checks the hooks that tell running work to stop, with a settable outer hook and a clock the test
 * moves by hand.
 */
#include "foundation/StopHook.h"

#include <gtest/gtest.h>

namespace sv {
namespace {

class FlagHook final : public StopHook {
public:
    bool stop = false;
    bool StopRequested() const override { return stop; }
};

TEST(StopHook, NeverStopNeverAsks) { EXPECT_FALSE(NeverStop().StopRequested()); }

TEST(StopHook, DeadlineFollowsTheInjectedClockAndTheOuterHook) {
    auto now = std::chrono::steady_clock::time_point{};
    FlagHook outer;
    // The clock captures now by reference, so adding to now lets time pass without waiting.
    DeadlineStopHook hook(std::chrono::milliseconds(1000), outer, [&] { return now; });
    EXPECT_FALSE(hook.StopRequested());
    now += std::chrono::milliseconds(999);
    EXPECT_FALSE(hook.StopRequested());
    outer.stop = true;
    EXPECT_TRUE(hook.StopRequested());
    // Only 999 ms have passed: the outer hook asked, not the deadline.
    EXPECT_FALSE(hook.TimedOut());
    outer.stop = false;
    // Exactly 1000 ms already counts as timed out.
    now += std::chrono::milliseconds(1);
    EXPECT_TRUE(hook.StopRequested());
    EXPECT_TRUE(hook.TimedOut());
}

}  // namespace
}  // namespace sv
