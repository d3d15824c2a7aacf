// Where the bars of 1-D and PDF417 symbols may stand at any angle: regions of a page whose
// edges run one way, found from the edges of sampled pairs of rows in cells of the page,
// with the direction across their bars measured, and kept only where a probe finds bars
// there (BarProbes.h): text, tables, forms and pictures give regions too, but not bars. The
// readers read such a region along that direction in a window of the page turned to it.
#pragma once

#include "platform/vexilon/barcodes/BarProbes.h"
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
    BarProbe bars;          // what the best probe of the region found
    // Whether it was probed, or its edges run too many ways to be probed along one (when bars
    // hold none: text, a table, a form, a curve).
    bool probed = false;
};

// What FindBarRegions keeps.
struct BarSearch {
    // Regions within this many degrees of the page's rows or columns are left out, but for
    // those of many cells (BarRegions.cpp).
    double minOffAxis = 0;
    // Regions shorter across their bars (pixels) are not probed; they are kept only as parts
    // of a region with bars (a symbol's cells may make several regions: some hold too few
    // edges, or lie at its ends).
    double minLength = 0;
    // Regions whose probes find fewer elements side by side hold no bars ...
    int minElements = 1;
    // ... unless those elements hold a PDF417 start or stop pattern, where that counts.
    bool startOrStop = false;
    // The regions of about one direction (within joinTurn degrees) that lie within
    // joinAcross pixels of a region with bars across them and joinAlong along them are joined
    // to it, in its direction (the columns of start, stop and data codewords of a PDF417
    // symbol, whose rows line up, lie far apart across); of those probed without bars, only
    // those beside it (BarRegions.cpp).
    double joinAcross = 0, joinAlong = 0, joinTurn = 0;
    // The page is measured in cells of kBarCell times this many pixels a side, and a region
    // probed only where it reaches as many times further along its bars: a page scanned at
    // twice the resolution at 2, so that its cells, its regions and the probes of them are
    // those of the page at the resolution the search is made for, not four times as many.
    int cellScale = 1;
    bool HoldsBars(const BarProbe& p) const { return p.elements >= minElements || (startOrStop && p.startOrStop); }
};

// Working memory of FindBarRegions, kept from page to page.
struct BarRegionScratch {
    std::vector<std::uint64_t> rows[4];  // the sampled rows of a row of cells, a bit per pixel (set = dark)
    struct Cell {
        std::int32_t s11 = 0, s22 = 0, s12 = 0;
    };
    std::vector<Cell> cells;
    std::vector<std::uint8_t> cellLevels;  // each cell's dark level (grey pages)
    // A row of cells measured in parts of kBarCell pixels: each part's edges (where cells are
    // larger), and its darkest and lightest pixel (grey pages).
    std::vector<Cell> parts;
    std::vector<std::uint8_t> partDarkest, partLightest;
    std::vector<std::int32_t> barCells;    // the cells that hold bars, in order
    std::vector<float> cellX, cellY;       // each bar cell's direction, doubled, as a unit vector (with a border)
    std::vector<std::uint8_t> alike;       // each cell's neighbours whose bars run as its own
    std::vector<int> region, stack, members;  // each cell's region; cells to grow from; each region's cells
    // A region of bar cells as it grows: its cells, one after another in `members`, and the
    // sums of their edges (its direction, measured once it is needed: most regions of a page
    // of text are a cell or two, and need none).
    struct CellRegion {
        BarRegion region;
        int first = 0, last = 0;
        double s11 = 0, s22 = 0, s12 = 0;
    };
    std::vector<CellRegion> grown;  // the regions grown on the page
    std::vector<double> cellStrength, cellAcross, cellAlong;  // a region's cells' edges and places, to order its probes
    BarProbeScratch probe;
    // What the last search did: regions of cells off the rows and columns, probes made and the
    // looks along lines they took, the most elements a probe found, and regions with bars
    // (before those near them were joined); and what the readers did with it (ZxAngles.h):
    // windows turned to its regions, and reads of those windows.
    struct Tally {
        int regions = 0, probes = 0, looks = 0, mostElements = 0, withBars = 0;
        int windows = 0, reads = 0;
    } tally;
};

// Side of the square cells the page is measured in, in pixels (BarSearch::cellScale 1).
inline constexpr int kBarCell = 32;

// Most probes of one region, and of a page: one for so many of its cells, so that the work
// of a page is bounded by its size.
inline constexpr int kProbesPerRegion = 4;
inline constexpr int kCellsPerProbe = 16;

// The regions of the page (bilevel: its pixels are black or white; else grey levels,
// measured against each cell's own contrast) whose cells' edges run one way and whose probes
// find bars, with the regions near them joined, largest first.
std::vector<BarRegion> FindBarRegions(const GreyView& page, bool bilevel, const BarSearch& search,
                                      BarRegionScratch& scratch);

}  // namespace sv::vx
