/*
 * Turns a screen area and a window's size into the corner where the window opens.
 */
#include "shell/WindowPlacement.h"

namespace sv {

ScreenPoint MainWindowPosition(const ScreenRect& area, int width, int height) {
    // On a 1920 by 1080 area at 0,0 a 900 by 640 window gets left 510 and top 327.
    const int left = area.x + area.width / 2 - width / 2;
    const int top = area.y + area.height / 2 - height / 3;
    return KeptWithinArea(area, {left, top, width, height});
}

}  // namespace sv
