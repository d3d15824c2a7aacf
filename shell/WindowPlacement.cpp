#include "shell/WindowPlacement.h"

#include <algorithm>

namespace sv {

ScreenPoint KeptWithinArea(const ScreenRect& area, const ScreenRect& frame) {
    const int left = std::min(frame.x, area.x + area.width - frame.width);
    const int top = std::min(frame.y, area.y + area.height - frame.height);
    return {std::max(left, area.x), std::max(top, area.y)};
}

ScreenPoint MainWindowPosition(const ScreenRect& area, int width, int height) {
    const int left = area.x + area.width / 2 - width / 2;
    const int top = area.y + area.height / 2 - height / 3;
    return KeptWithinArea(area, {left, top, width, height});
}

}  // namespace sv
