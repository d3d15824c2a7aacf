// Photo-like pages for the barcode readers: a drawn page as a camera or a colour scanner
// gives it, in 24-bit colour with low contrast, uneven light, a colour cast, soft edges,
// sensor noise and JPEG artefacts.
#pragma once

#include "platform/vexilon/Raster.h"

namespace sv::vx::test {

struct PhotoLook {
    unsigned seed = 1;
    int black = 70;          // level of black ink under full light
    int white = 200;         // level of paper under full light
    double lightFall = 0.4;  // fraction of light lost from the lit corner to the far one
    int noise = 8;           // amplitude of the sensor noise, levels
    int jpegQuality = 45;    // 0 = no JPEG round trip
};

// The 8-bit page as a colour photo; the result has no resolution (as most photos).
Raster PhotoOf(const Raster& greyPage, const PhotoLook& look = {});
// The same photo in grey (the luminance of each pixel), as a grey scan of it would be.
Raster GreyOf(const Raster& colourPage);

// A soft focus of an 8-bit page: a box blur of the given radius, twice.
void SoftFocus(Raster& page, int radius);

}  // namespace sv::vx::test
