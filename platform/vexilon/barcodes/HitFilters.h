// The last step of every reader: what ZXing-cpp and our decoders found, made into the
// barcodes of the page. Rectangles are clipped to the page, several readings of one symbol
// become one result, and a shorter reading inside a longer symbol is no barcode of its own.
#pragma once

#include "platform/vexilon/barcodes/BarcodeHit.h"

#include <vector>

namespace sv::vx {

// The rectangles meet when each is grown by gap pixels.
bool RectsMeet(const BarcodeRect& a, const BarcodeRect& b, int gap = 0);

// Clips every rectangle to the page of width x height pixels; a result left with no pixel
// on the page is dropped.
void ClipHitsToPage(std::vector<BarcodeHit>& hits, int width, int height);

// Readings of one symbol (same type and value, rectangles overlapping or a few pixels
// apart, as the slices of a symbol read row by row) become one result covering them all,
// with the measures of its largest reading.
void MergeRepeatedHits(std::vector<BarcodeHit>& hits);

// A reading whose rectangle lies mostly inside that of a longer value (part of an
// Interleaved 2 of 5 read as Airline 2 of 5, the right half of a UPC-A read as UPC-E, a
// fragment read across a symbol's bars) is dropped.
void DropReadingsInsideLongerSymbols(std::vector<BarcodeHit>& hits);

}  // namespace sv::vx
