// Where DataMatrix symbols may lie on a page: the library build we use finds a DataMatrix
// symbol only when it covers the middle of the image it reads, so the reader looks for
// patches of dense two-tone texture and reads a small window centred on each.
#pragma once

#include "platform/vexilon/ReaderGeometry.h"
#include "platform/vexilon/ReaderPage.h"

#include <vector>

namespace sv::vx {

// Windows (page pixels, inclusive) centred on texture patches of symbol-like size and shape.
std::vector<ViewBox> MatrixCandidateWindows(const GreyView& page);

}  // namespace sv::vx
