// The settings of one barcode reader, as scripts set them on the reader object, and the
// reading of a page with them (ReadPageBarcodes: every symbol found, in page order).
#pragma once

#include "platform/vexilon/barcodes/BarcodeHit.h"
#include "platform/vexilon/Raster.h"
#include "platform/vexilon/barcodes/SymbologyTypes.h"

#include <cstdint>
#include <vector>

namespace sv::vx {

enum class BarcodeReaderKind { OneD, DataMatrix, Pdf417, Qr };

struct ReaderSettings {
    BarcodeReaderKind kind = BarcodeReaderKind::OneD;
    std::int32_t type = 0;                 // sym:: bits (1-D readers)
    bool autoDetect1D = false;             // also the common 1-D symbologies
    std::int32_t algorithm = 0;            // kAlgoCode39Basic
    std::int32_t validateOptChecksum = 0;  // symbology bits whose optional check character is validated
    std::int32_t encodings = enc::kAll;    // value kinds a 2-D reader reports
    std::int32_t directions = dir::kAnyAngle;
    std::int32_t diagFlags = 0;
};

class ReadingContext;

// Every barcode the settings ask for on the page, sorted top to bottom, then left to
// right. The context (ReadingContext.h) keeps what the readers of one page share and
// carries the stop hook; the readers of a page should read it through one context.
// Raises for a page that cannot be read (empty, too large, unknown depth) and when the
// context's stop hook asks to stop.
std::vector<BarcodeHit> ReadPageBarcodes(const ReaderSettings& settings, const Raster& page,
                                         ReadingContext& context);
// The same through a context of its own (nothing is kept for the next reader).
std::vector<BarcodeHit> ReadPageBarcodes(const ReaderSettings& settings, const Raster& page);

// The memory a read of a page of width x height pixels at the depth holds beside the page, as
// its reading checks it against the page's budget (ReadingContext::PageRead) before it begins,
// but for the sampled rows of turned views it sizes as it goes. Raises when the page turned 45
// degrees, which our own 1-D symbologies read at any angle, is larger than the readers read.
long long ReadingMemory(const ReaderSettings& settings, int width, int height, int bitsPerPixel);

}  // namespace sv::vx
