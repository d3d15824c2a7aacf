// Measuring a symbol found in a view of the page: the full extent of a 1-D symbol's bars
// (a decoder reports only the rows it read) as a rectangle that follows the bars' slant,
// the width of its narrowest element, and the quarter turn nearest to a reading direction.
#pragma once

#include "platform/vexilon/barcodes/ViewToPage.h"

#include <ZXing/ImageView.h>

#include <array>
#include <cmath>
#include <cstdint>

namespace sv::vx {

// Any 8-bit view, strides in bytes (negative for turned views).
struct StridedView {
    const std::uint8_t* origin = nullptr;
    int width = 0, height = 0;
    int pixStride = 1, rowStride = 0;
    int darkBelow = 128;  // pixels below this level are dark
    std::uint8_t At(int x, int y) const {
        return origin[static_cast<std::ptrdiff_t>(y) * rowStride + static_cast<std::ptrdiff_t>(x) * pixStride];
    }
    // Nearest pixel; outside counts as light.
    bool Dark(double x, double y) const {
        const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
        return ix >= 0 && iy >= 0 && ix < width && iy < height && At(ix, iy) < darkBelow;
    }
    static StridedView Of(const ZXing::ImageView& iv) {
        return {iv.data(0, 0), iv.width(), iv.height(), iv.pixStride(), iv.rowStride()};
    }
};

// Inclusive pixel box of a view.
struct ViewBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// The view with its dark level set halfway between the darkest and the lightest pixel of
// the middle row of the box: a symbol on grey paper or in dim light is measured against
// its own contrast.
StridedView WithLocalDarkLevel(StridedView v, const ViewBox& box);

// A symbol's outline in view coordinates: corners in order top left, top right, bottom
// right, bottom left as the view shows them.
struct Outline;
// The same, between the darkest and lightest pixel on the line across a 1-D symbol's bars
// through the middle of its outline (as MeasureBars gives it), at any turn.
StridedView WithLocalDarkLevel(StridedView v, const Outline& o);

struct Outline {
    std::array<double, 4> x{}, y{};
    // The pixels the outline covers (a pixel whose square it enters), inclusive.
    ViewBox Bounds() const;
    // The outline in the coordinates the map leads to (a view's outline on the page).
    Outline Mapped(const ViewToPage& map) const;
    // The outline of a box's pixels.
    static Outline Of(const ViewBox& box);
};

// The outline of a 1-D symbol that reads along x and was decoded on the rows of `rows`:
// the slant of its bars is measured, then the outline grows along the bars while lines
// across them still cross enough of them, as far as they cross the bars of its middle line
// (not the dots of a halftone the bars run into).
Outline MeasureBars(const StridedView& v, const ViewBox& rows);

// Whether bars stand in line with a 1-D symbol (outline as MeasureBars gives it) within
// `reach` pixels beyond either end: most lines across its bars, carried on past that end,
// cross two bars or more there. A symbol has a quiet zone there; a piece read out of a
// wider symbol's bars has the rest of them. The lines leave each end around `around` (0 at
// the outline's top, 1 at its bottom; first the end of its first and fourth corners, then
// the other), spread over `spread` of its height each way.
bool BarsBeyondEnds(const StridedView& v, const Outline& o, double reach, std::array<double, 2> around = {0.5, 0.5},
                    double spread = 1.0 / 3);

// The narrowest element of a symbol, in pixels (0 when unknown): measured along lines
// through the outline's middle parallel to its sides, so a skewed symbol is measured along
// its own rows and columns; a linear symbol (reading from the outline's first corner to its
// second) only across its bars.
double EstimateModuleSize(const StridedView& v, const Outline& o, bool linear);

// The corners of a PDF417 symbol as the library gave them, or rebuilt where they cannot be
// its corners: where it missed one side of the symbol it gives that side's two corners as
// one point, or at another symbol's stop pattern, so that its sides across the rows differ
// in length. The longer of those sides stands; the symbol reaches from it as far as lines
// parallel to it still cross modules.
Outline RepairPdf417Corners(const StridedView& v, const Outline& corners);

// 0, 90, 180 or 270: the clockwise quarter turn nearest to the direction (dx, dy) of a page
// whose y axis points down.
int QuarterTurnOf(double dx, double dy);

}  // namespace sv::vx
