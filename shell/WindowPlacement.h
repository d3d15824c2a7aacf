// Where the main window goes on its screen: a rule over whole pixels, kept apart from the window
// so it can be tried on any screen (the rules for every window are in foundation/ScreenArea.h).
// Pure functions; safe from any thread.
#pragma once

#include "foundation/ScreenArea.h"

namespace sv {

// Where the main window opens: across, in the middle of the area; down, its top at half the
// area's height less a third of its own height; then kept within the area (KeptWithinArea).
ScreenPoint MainWindowPosition(const ScreenRect& area, int width, int height);

}  // namespace sv
