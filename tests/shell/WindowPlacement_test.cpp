#include "shell/WindowPlacement.h"

#include <gtest/gtest.h>

namespace sv {
namespace {

// The window opens where it always did when it fits there; on a low or narrow screen it moves up
// or left just far enough, and a window larger than the screen keeps its top-left corner on it.
TEST(WindowPlacement, TheMainWindowOpensCentredAndWithinTheScreensArea) {
    const struct {
        const char* screen;
        ScreenRect area;
        int width, height;
        ScreenPoint at;
    } cases[] = {
        {"1600x1200", {0, 0, 1600, 1200}, 900, 640, {350, 387}},  // a third of its height above the middle
        {"second screen to the right", {1920, 0, 1280, 1024}, 900, 600, {2110, 312}},
        {"1920x1080 under a top panel", {0, 27, 1920, 1053}, 900, 640, {510, 340}},
        // 384 - 213 = 171 would put the bottom 43 px below the area: up by as much, no further.
        {"1366x768", {0, 0, 1366, 768}, 900, 640, {233, 128}},
        {"1366x768 under a top panel", {0, 27, 1366, 741}, 900, 640, {233, 128}},
        {"1024x768", {0, 0, 1024, 768}, 900, 640, {62, 128}},
        {"1024x768, a window 1031 wide", {0, 0, 1024, 768}, 1031, 640, {0, 128}},
        {"800x600", {0, 0, 800, 600}, 900, 960, {0, 0}},
        {"1024x600 to the right of another", {1366, 0, 1024, 600}, 900, 640, {1428, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(MainWindowPosition(c.area, c.width, c.height), c.at) << c.screen;
}

}  // namespace
}  // namespace sv
