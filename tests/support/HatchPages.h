// Pages of hatching as plans, technical drawings, maps and engravings carry it, drawn from a
// seed: shapes (rectangles, polygons, ellipses, rings) filled with families of parallel lines at
// any angle, alone or crossed by a second family, whose spacing is regular, grouped in pairs and
// threes, jittered or graded, whose lines are drawn with one pen, with pens taken in turn or at
// random, solid or dashed, straight or a little wavy; each shape outlined or not, in black or
// grey ink, the lines' edges soft (each pixel inked by how much of it a line covers). No
// symbol: a barcode reader must find none there, and should spend at any angle about what it
// spends along the page's rows and columns.
#pragma once

#include "platform/vexilon/Raster.h"
#include "tests/support/BarcodePages.h"

namespace sv::vx::test {

// How much of the page the hatched shapes take.
enum class HatchDensity { Sparse, Busy, Covered };

// Draws the hatched shapes of `seed` over the canvas (sizes in proportion to its resolution,
// made for 300 dpi).
void DrawHatching(PageCanvas& canvas, unsigned seed, HatchDensity density);

// An A4 page at `dpi` of hatched shapes drawn from `seed`, at 1 or 8 bits; with lines of text
// under and between the shapes (a plan's notes and title block) when `notes`.
Raster HatchedPage(unsigned seed, HatchDensity density, int bitsPerPixel, int dpi = 300, bool notes = false);

}  // namespace sv::vx::test
