// A page as a reader hands it back: the decoded bitmap and where it came from.
#pragma once

#include "platform/vexilon/codecs/PageSource.h"
#include "platform/vexilon/Raster.h"

#include <string>

namespace sv::vx {

struct LoadedPage {
    Raster raster;
    PageSource source;
    // Damage the decoder read past (libjpeg's corrupt-data warnings), for the page's
    // results; empty when there was none.
    std::string warning;
};

}  // namespace sv::vx
