// Single-page GIF89a files. 1-bit pages get a white/black palette, 8-bit pages 256
// greys; a 24-bit page keeps its own colours when it has at most 256, else each pixel
// takes the nearest colour of a fixed 6 x 7 x 6 colour cube (no dithering).
#pragma once

#include "platform/vexilon/Raster.h"

#include <cstdint>
#include <vector>

namespace sv::vx {

// The whole file's bytes; SvError for an invalid page or one wider or higher than
// the 65535 pixels a GIF file can hold.
std::vector<std::uint8_t> EncodeGif(const Raster& page);

}  // namespace sv::vx
