// Photo-like pages for the barcode readers: a drawn page as a camera or a colour scanner
// gives it, in 24-bit colour with low contrast, uneven light, a colour cast, soft edges,
// sensor noise and JPEG artefacts.
#pragma once

#include "platform/vexilon/Raster.h"
#include "tests/support/BarcodePages.h"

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

// A photo printed in black and white dots, drawn into the canvas over the box at (x, y):
// smooth shading with round shapes of other tones, each pixel black or white by error
// diffusion (the dither of a laser print or of a black-and-white scan of a photo).
void DrawDitheredPhoto(PageCanvas& canvas, int x, int y, int width, int height, unsigned seed);
// A smooth shading without grain (a drawing's fill, a sky) from tone `from` at the box's top
// left corner to `to` at its bottom right (0 black .. 255 white), printed in dots so: its dots
// line up in worms a pixel wide that run on, their spacing changing with the tone.
void DrawDitheredShade(PageCanvas& canvas, int x, int y, int width, int height, int from, int to);

}  // namespace sv::vx::test
