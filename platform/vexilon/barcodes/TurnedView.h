// A turned view of a page (a quarter turn, 45 degrees) without turning the whole page: its
// size, its map back to the page, and any of its rows or windows sampled straight from the
// page (nearest pixel, white off the page). The 1-D readers read such views along sampled
// rows and turn only the neighbourhood of what a row finds.
#pragma once

#include "platform/vexilon/barcodes/ReaderPage.h"
#include "platform/vexilon/barcodes/ViewToPage.h"

#include <cstdint>
#include <span>

namespace sv::vx {

struct TurnedView {
    int width = 0, height = 0;
    int sourceWidth = 0, sourceHeight = 0;
    ViewToPage toSource;

    // The page turned clockwise by `degrees` about its centre, large enough to hold all of
    // it (RotateGreyInto makes the same view). Raises when either side exceeds an int.
    static TurnedView Rotated(int sourceWidth, int sourceHeight, double degrees);
    // The page turned a quarter counter-clockwise (as GreyImage::AssignQuarterTurn).
    static TurnedView QuarterTurned(int sourceWidth, int sourceHeight);

    // The columns [first, last) of row y that show the page (first == last when none).
    void PageColumns(int y, int& first, int& last) const;
    // Pixels [x0, x1) of row y of the view of `source` (a page of the view's source size).
    void SampleRow(const GreyView& source, int y, int x0, int x1, std::uint8_t* dst) const;
    // Many rows of the view at once, each as SampleRow gives it. The page is walked in
    // blocks of its rows and each block dealt out to the view's rows that cross it, so every
    // page row is fetched from memory once instead of once per view row crossing it.
    struct RowToSample {
        int y = 0, x0 = 0, x1 = 0;
        std::uint8_t* dst = nullptr;
    };
    void SampleRows(const GreyView& source, std::span<const RowToSample> rows) const;
    // Columns [x0, x1) and rows [y0, y1) of the view into `into` (its memory reused).
    // Raises when the window exceeds kMaxTurnedPixels.
    void SampleWindow(const GreyView& source, int x0, int y0, int x1, int y1, GreyImage& into) const;
    // The map to the page of a window whose top left corner is (x0, y0) of the view.
    ViewToPage WindowToSource(int x0, int y0) const;
};

// Some of the rows of a turned view the 1-D readers read, one after another: lines
// firstLine .. firstLine + lines - 1 of those rows, cut to columns [x0, x1) of the view.
struct LineBand {
    int firstLine = 0, lines = 0;
    int x0 = 0, x1 = 0;
    GreyImage image;
};

}  // namespace sv::vx
