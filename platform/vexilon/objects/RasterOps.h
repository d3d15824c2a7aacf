// Pixel operations on rasters that the repair, tools and colour objects are made
// of: grey and black-and-white conversion, rotation, deskew, crop, scale,
// despeckle, inversion and brightness. Each returns a new raster or changes one in place.
#pragma once

#include "platform/vexilon/Raster.h"

#include <cstdint>

namespace sv::vx {

// Luminance 0 (black) .. 255 (white) of one pixel at any depth.
inline std::uint8_t GreyAt(const Raster& r, int x, int y) {
    if (r.bitsPerPixel == 1) return r.Black1(x, y) ? 0 : 255;
    const std::uint8_t* row = r.Row(y);
    if (r.bitsPerPixel == 8) return row[x];
    const std::uint8_t* p = row + 3 * x;
    return static_cast<std::uint8_t>((p[0] * 299 + p[1] * 587 + p[2] * 114 + 500) / 1000);
}

Raster ToGrey(const Raster& r);
// Black where luminance < level (1..255); level 0 picks one from the histogram (Otsu).
Raster ToBlackWhite(const Raster& r, int level);
int OtsuLevel(const Raster& r);
void Invert(Raster& r);

// Quarter turns clockwise (1, 2 or 3).
Raster RotateQuarter(const Raster& r, int quarters);
// Any angle in degrees, clockwise positive, about the centre; the size stays and
// uncovered corners are white.
Raster RotateAngle(const Raster& r, double degrees);
// Skew of the text lines in degrees (clockwise positive) within +-maxDegrees.
double EstimateSkew(const Raster& r, double maxDegrees);

// The rectangle clipped to the page; raises when nothing of it is on the page.
Raster Crop(const Raster& r, int left, int top, int width, int height);
// Resized to width x height pixels (resolution scaled along).
Raster Resize(const Raster& r, int width, int height);

// Removes black specks of at most maxPixels pixels (8-connected) from a 1-bit raster.
void Despeckle(Raster& r, int maxPixels);

// brightness -255..255 is added; contrast -100..100 stretches about mid-grey.
void AdjustBrightnessContrast(Raster& r, int brightness, int contrast);

}  // namespace sv::vx
