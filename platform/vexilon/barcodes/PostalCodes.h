// Height-modulated postal codes: Postnet and Planet (tall and short bars, five bars a
// digit, a check digit making the digit sum a multiple of 10) and the four-state codes of
// Royal Mail, USPS Intelligent Mail and Australia Post (bars with or without ascender and
// descender). Bars are the page's small dark shapes; evenly spaced bars in a line form a
// symbol, measured along its own slant, so a page skewed by a few degrees reads as well
// as a straight one.
#pragma once

#include "platform/vexilon/barcodes/BarcodeHit.h"
#include "platform/vexilon/barcodes/ReaderPage.h"
#include "platform/vexilon/barcodes/ReadingContext.h"

#include <vector>

namespace sv::vx {

struct PostalWanted {
    bool postnet = false;
    bool planet = false;
    bool royalMail = false;
    bool intelligentMail = false;
    bool australiaPost = false;
    bool keepCheck = false;  // values keep their check digit or character
};

// The postal codes of the page (from ReadingContext::Prepared): lying along the rows
// (horizontal) and along the columns (vertical), each within a few degrees. Raises when
// the context's stop hook asks to stop.
std::vector<BarcodeHit> ReadPostalCodes(const GreyPage& page, const PostalWanted& wanted, bool horizontal,
                                        bool vertical, ReadingContext& context);

}  // namespace sv::vx
