/*
 * Finds no barcodes: page and options are ignored, the result empty.
 */
#include "platform/vexilon/SymbologyOwn.h"

namespace sv::vx {

std::vector<BarcodeHit> ReadOwnSymbologies(const GreyPage&, const OwnReadOptions&) { return {}; }

}  // namespace sv::vx
