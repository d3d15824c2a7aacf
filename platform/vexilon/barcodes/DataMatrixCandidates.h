// Where DataMatrix symbols may lie on a page: the library build we use finds a DataMatrix
// symbol only when the middle row or column of the image it reads crosses it, so the
// reader looks for dark shapes outlined like a symbol's finder (two solid sides meeting
// at a corner, alternating modules along the other two) and reads a window around each.
#pragma once

#include "platform/vexilon/barcodes/DarkComponents.h"
#include "platform/vexilon/barcodes/ReaderGeometry.h"
#include "platform/vexilon/barcodes/ReaderPage.h"

#include <array>
#include <vector>

namespace sv::vx {

// A candidate is outlined like a rectangular symbol when its long side is at least this many
// times its short one (2.17 for the squarest rectangular size, 18 x 8 modules).
inline constexpr double kRectangularSymbolAbove = 1.6;

// A shape of a black-and-white page that looks like a DataMatrix symbol at any angle.
struct DataMatrixCandidate {
    ViewBox window;             // page pixels (inclusive) centred on it, with room for its quiet zone
    std::array<double, 4> x{}, y{};  // the smallest rectangle around it on the page, corners in order
    double module = 0;               // the module size its alternating sides suggest, in pixels
};
// The candidates of the page; shapes is scratch memory the caller keeps from page to page.
std::vector<DataMatrixCandidate> DataMatrixCandidates(const GreyView& page, DarkComponents& shapes);

}  // namespace sv::vx
