// Patch codes, the separator marks of document scanning: four bars, two wide (0.2 inch)
// and two narrow (0.08 inch), parted by narrow spaces. Which bars are wide gives the code:
// 1 = WWNN, 2 = WNNW, 3 = WNWN, 4 = NWWN, 6 = NNWW, T = NWNW, read left to right for
// upright bars and top to bottom for lying bars.
#pragma once

#include "platform/vexilon/barcodes/SymbologyScan.h"

namespace sv::vx {

// Patch codes on one row of runs; dpi 0 when the resolution is unknown.
void DecodePatchRow(const std::vector<Run>& runs, int y, double dpi, std::vector<RowHit>& out);

}  // namespace sv::vx
