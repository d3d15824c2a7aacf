// Height-modulated postal codes: Postnet and Planet (tall and short bars, five bars a
// digit, a check digit making the digit sum a multiple of 10) and the four-state codes of
// Royal Mail, USPS Intelligent Mail and Australia Post (bars with or without ascender and
// descender). Bars are found on a row that crosses them all, then measured up and down.
#pragma once

#include "platform/vexilon/barcodes/SymbologyScan.h"

namespace sv::vx {

struct PostalWanted {
    bool postnet = false;
    bool planet = false;
    bool royalMail = false;
    bool intelligentMail = false;
    bool australiaPost = false;
    bool keepCheck = false;  // values keep their check digit or character
};

// Postal codes on row y of the view.
void DecodePostalRow(const StridedView& v, const std::vector<Run>& runs, int y, const PostalWanted& wanted,
                     std::vector<RowHit>& out);

}  // namespace sv::vx
