// Screenshots of windows for people to look at: when the environment names a folder in
// SV_SCREENS_DIR (`make screens` does, under a real X server), SaveScreenshot grabs the widget
// into <folder>/<name>.png. A grab that is one colour (nothing drawn) fails the test either way.
#pragma once

#include <string>

class QImage;
class QWidget;

namespace sv::test {

// The folder shots go to; "" when none are asked for.
std::string ScreenshotFolder();

// Lays the widget out and paints it, grabs it, checks that the picture is not of one colour,
// and saves it when shots are asked for. Adds a test failure for an empty or one-colour grab or
// a file that cannot be written; true when all went well.
bool SaveScreenshot(QWidget& widget, const std::string& name);

// True when every pixel has the first one's colour (nothing was drawn).
bool OneColour(const QImage& image);

// The same checks and saving for a picture taken otherwise (a window of another process).
bool SaveScreenshot(const QImage& image, const std::string& name);

}  // namespace sv::test
