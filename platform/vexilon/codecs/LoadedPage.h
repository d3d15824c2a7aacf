// A page as a reader hands it back: the decoded bitmap and where it came from.
#pragma once

#include "platform/vexilon/codecs/PageSource.h"
#include "platform/vexilon/Raster.h"

namespace sv::vx {

struct LoadedPage {
    Raster raster;
    PageSource source;
};

}  // namespace sv::vx
