// The boxes of a PDF page as the reader's renderer takes them, written back as plain numbers: a
// page copied into an output document keeps the size it is read at, and every copy opens again.
//
// What the renderer reads: a box is an array of four numbers (a lone "-" is the number 0; qpdf
// keeps it as the string "-"), not all zero, its corners in any order; a box the page lacks or
// holds in another form is its nearest ancestor's in the page tree (the MediaBox then falls
// back to US Letter, the CropBox to the MediaBox). A CropBox wider or taller than the MediaBox
// takes the MediaBox's extent that way, and is then cut to the MediaBox; BleedBox, TrimBox and
// ArtBox are cut to it too. Where the reader would find no area to draw (a MediaBox of no
// width or height, a CropBox wholly outside the MediaBox) the copy gets the area nearest to
// what the page means: US Letter for the MediaBox, the MediaBox for the CropBox.
//
// Threads: the caller's, on a document it alone uses.
#pragma once

#include <qpdf/QPDFObjectHandle.hh>

#include <array>
#include <optional>

namespace sv::vx {

// llx lly urx ury, llx < urx and lly < ury.
using PdfRect = std::array<double, 4>;

// The box a box entry holds as the renderer reads it (corners put in order), or none.
std::optional<PdfRect> ReadPdfBox(QPDFObjectHandle value);

// The MediaBox and CropBox the page is drawn in (see above).
struct PdfPageBoxes {
    PdfRect media{};
    PdfRect crop{};
};
PdfPageBoxes EffectivePdfPageBoxes(QPDFObjectHandle page);

// Writes the page's boxes on the page itself, as four numbers in order, where what it holds
// (or inherits) differs from what the renderer takes; a BleedBox, TrimBox or ArtBox the
// renderer cannot read is removed. An ordinary page is left as it is. Not a dictionary:
// nothing.
void NormalizePdfPageBoxes(QPDFObjectHandle page);

}  // namespace sv::vx
