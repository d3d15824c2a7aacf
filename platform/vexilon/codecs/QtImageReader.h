// BMP, PNG and GIF pages through Qt's image readers (GIF: the first frame).
// Gives a 1-bit raster for black-and-white images, 8-bit for grey, else 24-bit.
#pragma once

#include "platform/vexilon/codecs/LoadedPage.h"

#include <string>

namespace sv::vx {

// `format` is "BMP", "PNG" or "GIF"; only page 1 exists.
LoadedPage ReadQtImagePage(const std::string& path, const std::string& format, int page);

}  // namespace sv::vx
