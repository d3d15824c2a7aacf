// BMP, PNG and GIF pages through Qt's image readers (GIF: the first frame).
// Gives a 1-bit raster for black-and-white images, 8-bit for grey, else 24-bit.
#pragma once

#include "platform/vexilon/codecs/LoadedPage.h"

#include <string>

namespace sv::vx {

// `format` is "BMP", "PNG" or "GIF"; only page 1 exists.
LoadedPage ReadQtImagePage(const std::string& path, const std::string& format, int page);

// The depth the file stores its image in (a palette image 8, 16-bit grey 16, colour with
// alpha 32), read from its header alone; 0 when the header does not tell.
int QtImageStoredDepth(const std::string& path, const std::string& format);

}  // namespace sv::vx
