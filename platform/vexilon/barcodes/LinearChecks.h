// Whether a 1-D symbol the library read stands as read. A scan line that crosses a tilted
// symbol's bars at a slant can leave it through the top or bottom of its bars, and the blank
// paper there passes for a quiet zone: what lies on the line before that is a shorter symbol
// of its own (an Interleaved 2 of 5 without a check digit, Codabar, Code 39); such a piece
// has the rest of the symbol's bars beyond its end, along its own direction (for a value
// without a check digit measured again on the page), where a symbol has its quiet zone. A
// UPC-E or an EAN-8 has paper right beyond the outer bar of each guard, across its bars: the
// left half of an EAN-13 reads as a UPC-E on a line that leaves its bars after the centre
// guard, the middle of a UPC-A as an EAN-8 on one that leaves them on both sides. A check
// digit lets two wrong digits through, on a row or two of a
// photo (the library checks a read on the rows next to it): other lines across the bars,
// parallel to the symbol's own direction, along the length of its bars, must not read
// another value as often as they read the symbol's (the rows it was read on counting for it),
// and one must read it where those rows were averages of the page's.
#pragma once

#include "platform/vexilon/barcodes/ReaderPage.h"
#include "platform/vexilon/barcodes/ZxReading.h"

#include <ZXing/DecodeHints.h>

namespace sv::vx {

enum class LinearCheck {
    Piece,         // part of a longer symbol (bars beyond an end, or a line reads the longer symbol)
    Contradicted,  // other lines read another value as often as the symbol's
    Unconfirmed,   // read on averaged rows, and no line of the page reads it
    Stands,
};

// page: the page the symbol was read on (as the read saw it, nothing blanked); bilevel: its
// pixels are black or white. hints: those of the read. line: scratch memory.
LinearCheck CheckLinear(const GreyView& page, bool bilevel, const ZxFound& found,
                        const ZXing::DecodeHints& hints, GreyImage& line);

// The part of the page CheckLinear looks at for the symbol (its bounds, with room for the
// lines across it and the quiet zones beyond its ends), not clipped to the page.
ViewBox CheckedArea(const ZxFound& found);

}  // namespace sv::vx
