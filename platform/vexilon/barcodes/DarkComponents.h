// Connected dark shapes of a black-and-white page: each row's dark runs joined with the
// runs they touch on the row above (diagonal neighbours included).
#pragma once

#include "platform/vexilon/barcodes/ReaderPage.h"

#include <cstdint>
#include <vector>

namespace sv::vx {

struct DarkRun {
    int y = 0;
    int x0 = 0, x1 = 0;  // pixels x0 .. x1 - 1
};

struct DarkComponent {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // bounding box, inclusive
    std::int64_t pixels = 0;
    std::vector<int> runs;  // indexes into DarkComponents::runs, top row first
};

struct DarkComponents {
    std::vector<DarkRun> runs;
    std::vector<DarkComponent> components;

    // Working memory of FindDarkComponents, kept with the result so that a search page
    // after page reuses it.
    struct Box {
        int x0, y0, x1, y1;
        std::int64_t pixels;
    };
    std::vector<int> parent, slot, kept;
    std::vector<Box> boxes;
};

// Appends the dark runs (pixels below 128) of one row of width pixels, as row y.
void AppendDarkRuns(const std::uint8_t* row, int width, int y, std::vector<DarkRun>& out);

// The components of pixels below 128 whose bounding box is at least minSide and at most
// maxSide pixels both ways (others are dropped before their runs are gathered). Fills out,
// keeping the memory it already holds. A page of more than maxRuns dark runs (noise, fine
// halftone: a page of text has a few hundred thousand) gives up with no components and
// false, so that memory stays bounded.
bool FindDarkComponents(const GreyView& page, int minSide, int maxSide, DarkComponents& out,
                        std::size_t maxRuns = 8'000'000);

}  // namespace sv::vx
