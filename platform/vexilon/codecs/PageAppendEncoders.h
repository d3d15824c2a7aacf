// Single-page file encoders for PNG (libpng) and BMP (JPEG is in JpegCodec.h, GIF in
// GifEncoder.h).
// Each takes a 1, 8 or 24-bit Raster and returns the whole file's bytes; errors
// are SvErrors.
#pragma once

#include "platform/vexilon/Raster.h"

#include <cstdint>
#include <vector>

namespace sv::vx {

// Raises unless the page is non-empty, 1, 8 or 24 bits deep and holds all its rows.
void CheckEncodablePage(const Raster& page);

std::vector<std::uint8_t> EncodePng(const Raster& page);
// 1 bit with a white/black palette, 8 bit with a grey palette, 24 bit BGR.
std::vector<std::uint8_t> EncodeBmp(const Raster& page);

}  // namespace sv::vx
