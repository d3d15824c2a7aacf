// The scanned-image side of PDF reading (qpdf): finding the one image that fills
// a page, and decoding an image XObject (CCITT, DCT, Flate and the other general
// filters; grey, RGB and indexed colour) at its own resolution.
#pragma once

#include "platform/vexilon/PageBudget.h"
#include "platform/vexilon/Raster.h"

#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <optional>
#include <string>

namespace sv::vx {

struct FullPageImage {
    QPDFObjectHandle image;
    int width = 0;   // pixels
    int height = 0;
    double xDpi = 0;  // from where the page places it
    double yDpi = 0;
    int bitsPerPixel = 0;  // depth the image decodes to (1, 8 or 24); 0 when unknown
    int storedBitsPerPixel = 0;  // depth the file stores: bits per component x components; 0 when unknown
};

// The image when the page draws exactly one image over (nearly) its whole box and
// nothing else visible (no text, no painted paths), upright and unrotated.
std::optional<FullPageImage> FindFullPageImage(QPDFPageObjectHelper page);

// Decodes the image XObject; nothing when its filter, colour space or masks are
// not handled here (the page is then rendered instead).
// `warning` as DecodeJpeg gives it for DCT data (PDF images of other filters give none).
// Within the page's budget (one of its own when none is given): raises once its time is spent.
std::optional<Raster> DecodePdfImage(const FullPageImage& image, std::string* warning = nullptr,
                                     PageBudget* budget = nullptr);

}  // namespace sv::vx
