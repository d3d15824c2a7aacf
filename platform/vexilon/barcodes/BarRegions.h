// Where the bars of 1-D and PDF417 symbols may stand at any angle: regions of a page whose
// edges run one way, found from the edges of sampled pairs of rows in cells of the page,
// with the direction across their bars measured. The readers read such a region along that
// direction in a window of the page turned to it.
#pragma once

#include "platform/vexilon/barcodes/ReaderPage.h"

#include <cstdint>
#include <vector>

namespace sv::vx {

struct BarRegion {
    double cx = 0, cy = 0;  // the middle, in page pixels
    double degrees = 0;     // across the bars, clockwise from the page's x axis, 0 <= degrees < 180
    double length = 0;      // pixels across the bars
    double height = 0;      // pixels along the bars
    double coherence = 0;   // how much of the edges' strength runs one way, 0 .. 1
    int cells = 0;
};

// Working memory of FindBarRegions, kept from page to page.
struct BarRegionScratch {
    std::vector<std::uint64_t> rows[2];  // a pair of rows, a bit per pixel (set = dark)
    std::vector<std::uint8_t> levels;    // per 32 pixels of a row of cells: the dark level
    struct Cell {
        std::int32_t s11 = 0, s22 = 0, s12 = 0;
    };
    std::vector<Cell> cells;
    std::vector<int> region, stack;
};

// Side of the square cells the page is measured in, in pixels.
inline constexpr int kBarCell = 32;

// The regions of the page (bilevel: its pixels are black or white; else grey levels,
// measured against each cell's own contrast) whose cells' edges run one way, largest first.
std::vector<BarRegion> FindBarRegions(const GreyView& page, bool bilevel, BarRegionScratch& scratch);

// The regions with those of about one direction (within maxTurn degrees) that lie within
// gapAcross pixels of them across their bars and gapAlong along them joined into one, in the
// direction of the largest; largest first. A symbol's cells may make several regions (some
// hold too few edges), a stacked symbol's columns of start, stop and data codewords too.
std::vector<BarRegion> JoinNearRegions(std::vector<BarRegion> regions, double gapAcross, double gapAlong,
                                       double maxTurn);

}  // namespace sv::vx
