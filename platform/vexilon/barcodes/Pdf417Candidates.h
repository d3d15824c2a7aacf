// Where PDF417 symbols may lie on a page. The library build we use can lose a PDF417 symbol
// below another matrix symbol when it reads the whole page, so the reader also looks for
// the columns of start and stop patterns every symbol row repeats (read either way, in the
// page and in its quarter-turned copy) and reads a window around each group of them.
#pragma once

#include "platform/vexilon/barcodes/DarkComponents.h"
#include "platform/vexilon/barcodes/ReaderGeometry.h"
#include "platform/vexilon/barcodes/ReaderPage.h"
#include "platform/vexilon/barcodes/ReadingContext.h"

#include <vector>

namespace sv::vx {

// A window around the start and stop columns of a symbol: across the symbol's rows, with
// its quiet zone and some paper around it, in pixels (inclusive) of the view whose rows run
// along the symbol's rows: the page, or its quarter-turned copy (ReadingContext::QuarterTurned)
// for a symbol whose rows run up or down the page.
struct Pdf417Window {
    ViewBox box;
    bool turned = false;
};

// A column of start or stop patterns that leans off the rows of the view it was seen in: a
// symbol turned off the page's rows and columns, in page pixels, its turn within a few degrees
// (the lean of the patterns' middles from row to row, a pixel's step at their ends apart). Its middle, the direction
// along the symbol's rows (clockwise from the page's x axis, 0 <= degrees < 180), the
// pattern's width along them, the column's length across them, and the module.
struct Pdf417Slant {
    double cx = 0, cy = 0, degrees = 0, width = 0, height = 0, module = 0;
};

// The windows of a black-and-white page; the page's quarter-turned copy comes from the context.
// Where `slanted` is given, the columns that lean further than `slantDegrees` are added to it.
std::vector<Pdf417Window> Pdf417CandidateWindows(const GreyPage& page, ReadingContext& context,
                                                 std::vector<Pdf417Slant>* slanted = nullptr,
                                                 double slantDegrees = 0);

// A column of start or stop patterns on lines `lineStep` pixels apart: the box (inclusive) of
// the patterns, x along the lines and y in pixels (the line's index times lineStep), seen on two
// lines or more, with the module size they give.
struct Pdf417Column {
    ViewBox box;
    double module = 0;
};

// The columns of start and stop patterns on the rows of `lines`, each a line across the bars
// of a possible symbol, `lineStep` pixels apart along them.
std::vector<Pdf417Column> Pdf417Columns(const GreyView& lines, int lineStep);

// Whether the dark runs of a line, in order along it, hold a start or stop pattern, either
// way round (the space after the last run counts as paper).
bool HoldsStartOrStop(const std::vector<DarkRun>& runs);

}  // namespace sv::vx
