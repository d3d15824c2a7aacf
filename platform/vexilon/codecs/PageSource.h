// Where a loaded page came from, so that a writer can copy the page's stored data
// (TIFF strips, a JPEG file, a PDF page) instead of decoding and re-encoding it.
// An image keeps its PageSource only while its pixels are the page unchanged.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sv::vx {

struct PageSource {
    std::string path;        // the file the page was read from
    std::string format;      // "TIFF", "PDF", "JPEG", "BMP", "PNG", "GIF"
    int pageNumber = 1;      // 1-based page of that file
    int pageCount = 1;       // pages in that file

    // TIFF: the page's Compression tag (libtiff COMPRESSION_* value; 1 = none).
    std::uint16_t tiffCompression = 0;

    // JPEG: the whole original file when the page came straight from a JPEG file
    // (empty otherwise).
    std::shared_ptr<const std::vector<std::uint8_t>> jpegBytes;

    // PDF: true when the page was taken from its single full-page scanned image
    // (at the image's own resolution), false when it was rendered.
    bool pdfScannedImage = false;
};

}  // namespace sv::vx
