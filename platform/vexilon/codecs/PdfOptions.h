// How PDF pages are turned into rasters. The image object's `PdfOptions` call
// sets the first three in order (0, 2 and 300 by default) and the two minimums.
#pragma once

namespace sv::vx {

// The value of a minimum that sets no limit.
inline constexpr int kPdfNoLimit = -98765;

struct PdfOptions {
    // 0: keep the depth (an image at its own depth, a rendered page as 24-bit colour (grey when
    // forReading), or grey or black and white when it is too large to render in colour within
    // the bounds of one page);
    // 1: reduce to the fewest bits that keep every pixel (grey -> 8-bit, black and white -> 1-bit).
    int minimizeBpp = 0;
    // 0: render every page; 1: only pages that are one full-page scanned image count as
    // pages (others are skipped, page numbers count the scanned pages); 2: take a scanned
    // page's image, render any other page.
    int readMode = 2;
    // Resolution of rendered pages, dots per inch (values below 10 fall back to 300).
    int dpi = 300;
    // A page's image counts as a scanned page only when it has at least this many pixels
    // across / down; kPdfNoLimit for no minimum.
    int minImageWidth = kPdfNoLimit;
    int minImageHeight = kPdfNoLimit;

    // The page is read by the barcode readers only (and the blank-page test), which read a colour
    // page as its luminance: a rendered page is rendered in grey instead of colour. A page copied
    // into an output document, or handed to an enhancement script, keeps its colour.
    bool forReading = false;

    int RenderDpi() const { return dpi >= 10 && dpi <= 2400 ? dpi : 300; }
};

}  // namespace sv::vx
