// A page of the imaging component as a QImage in memory, for the windows that show pages:
// 1-bit pages stay 1-bit (black on white), grey pages 8-bit grey, colour pages 24-bit RGB.
// The thread of the windows only.
#pragma once

#include <QImage>

namespace sv::vx {
struct Raster;
}

namespace sv {

// A copy of the raster's pixels; a null image for an empty raster or an unknown depth.
QImage RasterToQImage(const vx::Raster& raster);

}  // namespace sv
