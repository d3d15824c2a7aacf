// Where a window goes on its screen: moved only as far as it must be, made smaller only as far as
// the screen's area asks and its least size allows.
#include "foundation/ScreenArea.h"

#include <gtest/gtest.h>

namespace sv {
namespace {

TEST(ScreenArea, AFrameIsMovedUpOrLeftOnlyAsFarAsItMustBe) {
    const ScreenRect area{0, 0, 1024, 768};
    const struct {
        ScreenRect frame;
        ScreenPoint at;
    } cases[] = {
        {{100, 100, 900, 640}, {100, 100}},  // within: stays
        {{300, 100, 900, 640}, {124, 100}},  // past the right edge: left
        {{100, 300, 900, 640}, {100, 128}},  // past the bottom: up
        {{0, 0, 1100, 800}, {0, 0}},         // larger: the corner on the area
        {{-50, -20, 900, 640}, {0, 0}},      // above and left of the area: onto it
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KeptWithinArea(area, c.frame), c.at) << c.frame.x << "," << c.frame.y;
    }
}

// A window larger than the area shrinks to it, as far as its least size allows, and is then moved
// onto it; one that fits is left as it is.
TEST(ScreenArea, AFrameIsFittedToTheAreaDownToItsLeastSize) {
    const ScreenRect area{0, 27, 1024, 573};  // 1024x600 under a top panel
    const struct {
        const char* what;
        ScreenRect frame;
        int leastWidth, leastHeight;
        ScreenRect fitted;
    } cases[] = {
        {"fits", {62, 40, 900, 500}, 300, 200, {62, 40, 900, 500}},
        {"too high: as high as the area, moved up onto it", {62, 100, 900, 640}, 300, 200, {62, 27, 900, 573}},
        {"too wide and too high", {0, 0, 1122, 700}, 400, 150, {0, 27, 1024, 573}},
        {"its least size is higher than the area: that high, its top on the area", {62, 60, 900, 640}, 300, 600,
         {62, 27, 900, 600}},
        {"past the right edge and too high: lower, moved left onto it", {1100, 27, 1000, 700}, 300, 200, {24, 27, 1000, 573}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FittedWithinArea(area, c.frame, c.leastWidth, c.leastHeight), c.fitted) << c.what;
    }
}

}  // namespace
}  // namespace sv
