/*
 * Checks that a listener stays registered as long as its subscription holds it, also when that is
 * moved, reset during a notification or kept after the event is gone.
 */
#include "panels/ChangeListeners.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace sv {
namespace {

TEST(ChangeListenersTest, ASubscribedListenerGoesWithItsSubscription) {
    ChangeListeners event;
    std::string calls;
    event.Add([&calls] { calls += "a"; });
    std::optional<ChangeListeners::Subscription> b = event.Subscribe([&calls] { calls += "b"; });
    ChangeListeners::Subscription c = event.Subscribe([&calls] { calls += "c"; });
    event.Notify();
    EXPECT_EQ(calls, "abc");

    ChangeListeners::Subscription moved = std::move(*b);
    b.reset();  // the moved-from subscription removes nothing
    calls.clear();
    event.Notify();
    EXPECT_EQ(calls, "abc");
    moved.Reset();
    EXPECT_EQ(event.Count(), 2u);

    // A listener removed by an earlier one during a notification is not called.
    ChangeListeners::Subscription last;
    // The lambda refers to last, which is filled only on the next line; first is called before it
    // and removes it, so no x is added.
    ChangeListeners::Subscription first = event.Subscribe([&last] { last.Reset(); });
    last = event.Subscribe([&calls] { calls += "x"; });
    calls.clear();
    event.Notify();
    EXPECT_EQ(calls, "ac");
    EXPECT_EQ(event.Count(), 3u);
}

TEST(ChangeListenersTest, ASubscriptionMayOutliveItsEvent) {
    ChangeListeners::Subscription kept;
    {
        ChangeListeners event;
        kept = event.Subscribe([] {});
    }
    // The event is already destroyed, so Reset must cope without it.
    kept.Reset();
}

}  // namespace
}  // namespace sv
