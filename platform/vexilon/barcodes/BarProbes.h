// Whether the bars of a 1-D symbol, or the start or stop pattern of a PDF417 symbol, can stand
// at a point of the page across a given direction. A symbol's bars are long, straight and
// parallel, side by side in several widths, bars as wide as spaces on average, between quiet
// zones; the strokes of text end within their line, and hatching repeats one width, or draws
// its lines on paper several times as wide. A probe compares lines across the direction a few
// pixels apart along the bars: the edges of one line must come back, shifted alike, on the
// lines a span further along, one after another, in widths that vary as a symbol's do.
#pragma once

#include "platform/vexilon/barcodes/DarkComponents.h"
#include "platform/vexilon/barcodes/ReaderPage.h"

#include <array>
#include <cstdint>
#include <vector>

namespace sv::vx {

struct BarProbe {
    // The most elements side by side whose edges continue along the bars over the span, in
    // widths that vary as a symbol's do (0: none).
    int elements = 0;
    // The direction across the bars those edges show (degrees, as the direction probed).
    double degrees = 0;
    // Pixels an element of those, on average.
    double width = 0;
    // The point of the page probed.
    double x = 0, y = 0;
    // Whether edges that continue hold a PDF417 start or stop pattern (its elements are
    // mostly of one width, and the codewords beside it end with their row).
    bool startOrStop = false;
};

// Pixels along the bars over which a probe's edges must continue: longer than the strokes of
// text at letter size, shorter than the bars of the smallest symbols read at a turn.
inline constexpr double kProbeSpan = 36;

// A bit for each pixel of a line, set where an edge of one kind stands.
using EdgeBits = std::vector<std::uint64_t>;

// Working memory of ProbeBars, kept from probe to probe.
struct BarProbeScratch {
    std::vector<std::vector<std::int32_t>> edges;  // of each line: position * 2 + 1 where a bar starts
    std::vector<std::array<EdgeBits, 2>> edgeBits;  // of each line: where edges of each kind stand
    std::vector<double> widths;
    std::vector<int> runEdges;  // where a run's edges lie on its line
    std::vector<double> alike;  // a run's bar widths, to tell a hatch's
    std::vector<DarkRun> bars;
    std::vector<std::uint8_t> pixels;  // a line's pixels, in turn
    int looks = 0;                     // looks made along lines, counted for the caller
};

// Probes the page (pixels below darkBelow are dark) at (cx, cy) across `degrees` (clockwise
// from the page's x axis), over lines of a few dozen pixels each way; where that finds fewer
// elements than `enough`, but some, it looks again in the direction they show, over lines
// long enough for their width. Where it finds none, but its lines cross edges wide apart, it
// looks again over lines long enough for them when `linear` (the bars of a 1-D symbol of
// large modules; a PDF417 symbol's start and stop patterns are found by their runs). Bars
// found count only where lines between those looked along find them again.
BarProbe ProbeBars(const GreyView& page, int darkBelow, double cx, double cy, double degrees, int enough,
                   bool linear, BarProbeScratch& scratch);

}  // namespace sv::vx
