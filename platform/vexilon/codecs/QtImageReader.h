// BMP, PNG and GIF pages through Qt's image readers (GIF: the first frame).
// Gives a 1-bit raster for black-and-white images, 8-bit for grey, else 24-bit.
#pragma once

#include "platform/vexilon/PageBudget.h"
#include "platform/vexilon/codecs/LoadedPage.h"

#include <optional>
#include <string>

namespace sv::vx {

// `format` is "BMP", "PNG" or "GIF"; only page 1 exists. Qt's decoding cannot be stopped part
// way: a page whose decoding would take more than the budget's memory, or (a GIF's whole screen)
// more than a page's time, is refused before it is decoded.
LoadedPage ReadQtImagePage(const std::string& path, const std::string& format, int page, const PageBudget& budget);

// What the header of a BMP, PNG or GIF file says of its image, read without decoding it:
// the size, the depth it is stored in (0 when the header does not tell) and the resolution
// the decoded page would have. nullopt when the header is unreadable.
struct QtImageFacts {
    int width = 0;
    int height = 0;
    int storedBitsPerPixel = 0;
    double xDpi = 0;
    double yDpi = 0;
};
std::optional<QtImageFacts> ReadQtImageFacts(const std::string& path, const std::string& format);

// The depth the file stores its image in (a palette image 8, 16-bit grey 16, colour with
// alpha 32), read from its header alone; 0 when the header does not tell.
int QtImageStoredDepth(const std::string& path, const std::string& format);

}  // namespace sv::vx
