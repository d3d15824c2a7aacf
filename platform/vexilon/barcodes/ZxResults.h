// From what ZXing-cpp reads in a view to a symbol on the page: the library's corners, a
// symbol's outline and measures mapped to the page, the hints of the linear and matrix
// reads, and the reading of a view for matrix symbols. Shared by the upright, turned and
// any-angle reads.
#pragma once

#include "platform/vexilon/barcodes/ReaderGeometry.h"
#include "platform/vexilon/barcodes/ReaderPage.h"
#include "platform/vexilon/barcodes/TurnedView.h"
#include "platform/vexilon/barcodes/ZxReading.h"

#include <ZXing/DecodeHints.h>
#include <ZXing/ImageView.h>
#include <ZXing/Result.h>

#include <vector>

namespace sv::vx {

// Pixels blanked around a symbol found, so that no sliver of it is read again.
inline constexpr double kBlankMargin = 3;

ZXing::ImageView ToImageView(const GreyView& v);
// The library's corners of the symbol in the view.
Outline CornersOf(const ZXing::Result& r);
// The box of the corners, clamped to the view.
ViewBox BoxOf(const Outline& corners, const ZXing::ImageView& view);

// A found symbol described on the page. A linear symbol's outline is the whole of its bars,
// measured around the rows the library read (`corners`, in the view); a matrix symbol's is
// the box of its corners (the library's, or those PlaceMatrixSymbol gave instead).
// viewOutline and pageOutline receive the outline in the view and on the page.
ZxFound Describe(const ZXing::Result& r, const Outline& corners, const ZXing::ImageView& view,
                 const ViewToPage& toPage, const Outline& matrixCorners, Outline& viewOutline,
                 Outline& pageOutline);
// The outline of a linear symbol read at `corners` of a turned view, measured in a window of
// the view around it that grows until the symbol's bars end inside it; `window` receives
// the window, `windowX` and `windowY` its place in the view.
ZxFound DescribeInWindow(const ZXing::Result& r, const Outline& corners, const TurnedView& tv,
                         const GreyView& page, GreyImage& window, int& windowX, int& windowY,
                         Outline& inWindow, Outline& onPage);

// The hints of a linear read: one symbol at a time, on a page of black and white pixels
// (fixedThreshold) or grey levels.
ZXing::DecodeHints LinearHints(const ZxLinearOptions& o, bool fixedThreshold);
// The hints of a matrix read. tryRotate: DataMatrix symbols are searched in every direction;
// PDF417 is read along the view's rows only (and upside down).
ZXing::DecodeHints MatrixHints(const GreyPage& page, ZXing::BarcodeFormats formats, bool tryRotate);

// Reads a view whose points toPage carries to the page (matrix codes only: their results
// never trip the library's duplicate check for linear codes) and adds what it finds to
// out; `scale` view pixels make a page pixel.
void ReadMatrixView(const GreyView& view, const ZXing::DecodeHints& hints, const ViewToPage& toPage,
                    std::vector<ZxFound>& out, int scale = 1);

}  // namespace sv::vx
