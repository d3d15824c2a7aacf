// Where the main window goes on its screen: a rule over whole pixels, kept apart from the window
// so it can be tried on any screen. Pure functions; safe from any thread.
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

// Where the main window opens: across, in the middle of the area; down, its top at half the
// area's height less a third of its own height; then kept within the area (KeptWithinArea).
ScreenPoint MainWindowPosition(const ScreenRect& area, int width, int height);

}  // namespace sv
