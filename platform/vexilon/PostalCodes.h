// Height-modulated postal codes: Postnet and Planet (tall and short bars, five bars a
// digit, a check digit making the digit sum a multiple of 10) and the Royal Mail
// four-state code (four bars a character from ascenders and descenders, a check
// character). Bars are found on a row that crosses them all, then measured up and down.
#pragma once

#include "platform/vexilon/SymbologyScan.h"

namespace sv::vx {

struct PostalWanted {
    bool postnet = false;
    bool planet = false;
    bool royalMail = false;
    bool keepCheck = false;  // values keep their check digit or character
};

// Postal codes on row y of the view.
void DecodePostalRow(const StridedView& v, const std::vector<Run>& runs, int y, const PostalWanted& wanted,
                     std::vector<RowHit>& out);

}  // namespace sv::vx
