/*
 * Works out a window's size first and its corner from that size, each axis on its own.
 */
#include "foundation/ScreenArea.h"

#include <algorithm>

namespace sv {

ScreenPoint KeptWithinArea(const ScreenRect& area, const ScreenRect& frame) {
    // With an area from 0 to 1920, a frame 400 wide at 1800 moves to 1520; one 2000 wide gives
    // -80, raised to 0 below.
    const int left = std::min(frame.x, area.x + area.width - frame.width);
    const int top = std::min(frame.y, area.y + area.height - frame.height);
    return {std::max(left, area.x), std::max(top, area.y)};
}

ScreenRect FittedWithinArea(const ScreenRect& area, const ScreenRect& frame, int leastWidth, int leastHeight) {
    ScreenRect fitted = frame;
    fitted.width = std::max(std::min(frame.width, area.width), leastWidth);
    fitted.height = std::max(std::min(frame.height, area.height), leastHeight);
    const ScreenPoint at = KeptWithinArea(area, fitted);
    fitted.x = at.x;
    fitted.y = at.y;
    return fitted;
}

}  // namespace sv
