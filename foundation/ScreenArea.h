// Where a window goes on its screen: rules over whole pixels, kept apart from the windows so they
// can be tried on any screen. Pure functions; safe from any thread.
#pragma once

namespace sv {

// A rectangle in the screen's pixels: a screen's available area (without the desktop's panels),
// or a window's frame.
struct ScreenRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const ScreenRect&) const = default;
};

struct ScreenPoint {
    int x = 0;
    int y = 0;
    bool operator==(const ScreenPoint&) const = default;
};

// The frame's top-left corner moved up or left only as far as the frame needs to lie within the
// area, never down or right; a frame larger than the area keeps its top-left corner on it (its
// title bar and its left edge stay reachable).
ScreenPoint KeptWithinArea(const ScreenRect& area, const ScreenRect& frame);

// The frame made no wider or higher than the area, but never below the least width and height
// the window can take (its minimum with its frame), then kept within the area (KeptWithinArea).
ScreenRect FittedWithinArea(const ScreenRect& area, const ScreenRect& frame, int leastWidth, int leastHeight);

}  // namespace sv
