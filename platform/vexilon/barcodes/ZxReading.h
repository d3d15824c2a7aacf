// Reading barcodes with ZXing-cpp over a grey page. Linear codes are read one symbol at a
// time on views of the page in each wanted direction, blanking every symbol found before
// the next read (reading several at once can abort the process in the library build we
// use); matrix codes are read in one pass, DataMatrix also in a window around every dark
// shape outlined like a symbol (this build finds one only where the image's middle row or
// column crosses it); PDF417 along the rows of the page and of its quarter-turned copy (this
// build's own quarter turn can report a symbol at the reflection of its place), also in the
// bands where its start and stop patterns repeat.
#pragma once

#include "platform/vexilon/barcodes/Pdf417Candidates.h"
#include "platform/vexilon/barcodes/ReaderGeometry.h"
#include "platform/vexilon/barcodes/ReaderPage.h"
#include "platform/vexilon/barcodes/ReadingContext.h"

#include <ZXing/BarcodeFormat.h>
#include <ZXing/Content.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sv::vx {

struct ZxFound {
    ZXing::BarcodeFormat format = ZXing::BarcodeFormat::None;
    ZXing::ContentType content = ZXing::ContentType::Text;
    std::string text;         // UTF-8
    std::string bytes;        // raw value bytes
    std::string symbologyId;  // "]C0" ...
    int left = 0, top = 0, right = 0, bottom = 0;  // page pixels
    Outline outline;                               // on the page (a 1-D symbol's across its bars)
    Outline read;                                  // the rows the library read it on, on the page
    // Pixels of the page along the bars averaged into each row the library read (0: each row
    // as the page shows it, so that the rows it checks a read on are rows of their own).
    double rowsAveraged = 0;
    int rotationDegrees = 0;  // 0, 90, 180, 270: clockwise reading direction on the page
    double moduleSize = 0;
};

struct ZxLinearOptions {
    ZXing::BarcodeFormats formats;
    bool code39FullAscii = true;
    bool validateCode39 = false;
    bool validateItf = false;
    bool horizontal = true;   // views at 0 degrees
    bool vertical = true;     // views at 90 degrees
    bool skewed = false;      // also every other angle (ZxAngles.h)
    double dpi = 0;           // the page's resolution, the coarser of its two (0: unknown)
    // The grey levels of the page, on which the symbols found are checked (LinearChecks.h):
    // pixels [x0, x1) of rows [y0, y1), within the page, into `into`. None: the page read.
    std::function<void(int x0, int y0, int x1, int y1, GreyImage& into)> greyLevels;
};

// The linear symbols of a page, symbol by symbol: those that stand (LinearChecks.h), and
// how many the page's own lines contradicted.
struct ZxLinearReads {
    std::vector<ZxFound> found;
    int contradicted = 0;
};
ZxLinearReads ReadZxLinear(const GreyPage& page, const ZxLinearOptions& options, ReadingContext& context);
// The symbols of a matrix format on the whole page (from ReadingContext::Prepared). The QR
// and DataMatrix readers of one page share a single library call for their formats once
// they have met in the context before; the results are the same as read alone. PDF417 is
// read in the page and in its quarter-turned copy (from the context).
std::vector<ZxFound> ReadZxMatrix(const GreyPage& page, ZXing::BarcodeFormat format, ReadingContext& context);
// DataMatrix symbols read in windows around every shape of the page outlined like one
// (this library build finds one only where the middle of the image read crosses it);
// adds those not in out yet.
void ReadZxDataMatrixWindows(const GreyPage& page, std::vector<ZxFound>& out, ReadingContext& context);
// PDF417 symbols read in the bands of rows (of the page or of its quarter-turned copy) where
// their start and stop patterns are seen (a whole-page read in this library build can lose
// a symbol below another matrix symbol); adds those not in out yet. Where `slanted` is given,
// the columns of patterns seen there that lean off the rows further than `slantDegrees` (a
// symbol at a slant) are added to it.
void ReadZxPdf417Windows(const GreyPage& page, std::vector<ZxFound>& out, ReadingContext& context,
                         std::vector<Pdf417Slant>* slanted = nullptr, double slantDegrees = 0);

// The whole-page QR and DataMatrix reads of a context's latest page. Each reader reads the
// page for its own format, but one library call for both formats thresholds the page
// once: the first read of a page also takes the format asked for on the context's page
// before, and keeps its symbols for the reader that follows.
struct MatrixMemo {
    std::uint64_t serial = 0;
    ZXing::BarcodeFormats asked, askedBefore, read;
    std::vector<ZxFound> found;
};

// Where a matrix symbol whose corners the library gave in the view lies: at those corners
// when they enclose modules, else at their point reflection through the view's centre when
// that does (the library's upside-down read can report the reflected place); nothing when
// the corners span no area.
std::optional<Outline> PlaceMatrixSymbol(const StridedView& view, const Outline& corners);

// The same symbol found twice (same format and text, overlapping rectangles).
bool SameSymbol(const ZxFound& a, const ZxFound& b);
// Adds the symbol unless out holds it already.
void AddUnique(std::vector<ZxFound>& out, ZxFound f);

}  // namespace sv::vx
