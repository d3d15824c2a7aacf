// Patch codes, the separator marks of document scanning: four bars, two wide (0.2 inch)
// and two narrow (0.08 inch), parted by narrow spaces. Which bars are wide gives the code:
// 1 = WWNN, 2 = WNNW, 3 = WNWN, 4 = NWWN, 6 = NNWW, T = NWNW, read left to right for
// upright bars and top to bottom for lying bars.
#pragma once

#include "platform/vexilon/barcodes/SymbologyScan.h"

namespace sv::vx {

// Patch codes on one row of runs; dpi 0 when the resolution is unknown. A patch stands
// alone: white space of at least 0.4 of its width (three narrow bars, and 0.2 inch at a
// known resolution) before its first bar and after its last; at a known resolution its
// bars have their printed widths.
void DecodePatchRow(const std::vector<Run>& runs, int y, double dpi, std::vector<RowHit>& out);

// Whether a group of rows read as one patch has a patch's shape: bars at least twice as
// long as the patch is wide (and an inch long at a known resolution), read on most rows
// along them (rowStep apart).
bool IsPatchShape(const RowGroup& group, int rowStep, double dpi);

}  // namespace sv::vx
