// The symbologies read by decoders of our own rather than ZXing-cpp: patch codes,
// Airline (IATA) 2 of 5, Postnet/Planet and the four-state postal codes. Each decoder
// finds its symbols on a grey page in the directions asked for.
#pragma once

#include "platform/vexilon/barcodes/BarcodeHit.h"
#include "platform/vexilon/barcodes/ReaderPage.h"
#include "platform/vexilon/barcodes/ReadingContext.h"

#include <cstdint>
#include <vector>

namespace sv::vx {

struct OwnReadOptions {
    std::int32_t types = 0;  // sym:: bits of the symbologies wanted
    bool horizontal = true;
    bool vertical = true;
    bool skewed = false;
    bool validateOptional = false;  // optional check digits (Airline 2 of 5)
    bool rawData = false;           // keep check digits in the value
    double dpi = 0;                 // page resolution when known (0 = unknown)
};

// The symbols on the page (from ReadingContext::Prepared). Raises when the context's stop
// hook asks to stop.
std::vector<BarcodeHit> ReadOwnSymbologies(const GreyPage& page, const OwnReadOptions& options,
                                           ReadingContext& context);

}  // namespace sv::vx
