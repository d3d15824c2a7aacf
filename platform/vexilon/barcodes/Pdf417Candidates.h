// Where PDF417 symbols may lie on a page. The library build we use can lose a PDF417 symbol
// below another matrix symbol when it reads the whole page, so the reader also looks for
// the columns of start and stop patterns every symbol row repeats (read either way, upright
// or turned a quarter) and reads a window around each group of them.
#pragma once

#include "platform/vexilon/barcodes/ReaderGeometry.h"
#include "platform/vexilon/barcodes/ReaderPage.h"
#include "platform/vexilon/barcodes/ReadingContext.h"

#include <vector>

namespace sv::vx {

// Windows (page pixels, inclusive) around the start and stop columns of a black-and-white
// page: across the symbol's rows, with its quiet zone and some paper around it.
// The page's quarter-turned copy comes from the context.
std::vector<ViewBox> Pdf417CandidateWindows(const GreyPage& page, ReadingContext& context);

}  // namespace sv::vx
