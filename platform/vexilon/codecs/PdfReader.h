// PDF pages as rasters: a page that is one full-page scanned image gives that image
// at its own resolution (no rendering); any other page is rendered with poppler.
// Encrypted, damaged or page-less files raise a clear error.
#pragma once

#include "platform/vexilon/codecs/LoadedPage.h"
#include "platform/vexilon/codecs/PdfOptions.h"

#include <string>

namespace sv::vx {

// Pages of the file as the options count them (read mode 1 counts scanned pages only).
int PdfPageCount(const std::string& path, const PdfOptions& options);

LoadedPage ReadPdfPage(const std::string& path, int page, const PdfOptions& options);

// What a page would decode to, found without decoding or rendering it.
struct PdfPageFacts {
    int pageCount = 0;
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    double xDpi = 0;
    double yDpi = 0;
    bool scannedImage = false;
};
PdfPageFacts ReadPdfPageFacts(const std::string& path, int page, const PdfOptions& options);

}  // namespace sv::vx
