// Scan lines for our own decoders: the views of a page in the directions asked for (with
// their way back to page coordinates), the dark and light runs of a row, and the grouping
// of values decoded on neighbouring rows into one symbol.
#pragma once

#include "platform/vexilon/barcodes/BarcodeHit.h"
#include "platform/vexilon/barcodes/ReaderGeometry.h"
#include "platform/vexilon/barcodes/DarkComponents.h"
#include "platform/vexilon/barcodes/ReaderPage.h"
#include "platform/vexilon/barcodes/ReadingContext.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sv::vx {

struct ScanView {
    StridedView view;
    ViewToPage toPage;
    std::shared_ptr<const void> keepAlive{};  // the pixels of a turned copy shared with other readers
};

// The page's views: upright (rows read left to right), turned a quarter (rows read up the
// page), and with skewed also turned 45 degrees both ways (the turned ones are the
// context's scratch images: they stay valid until its next reader turns the page).
std::vector<ScanView> ScanViews(const GreyPage& page, bool horizontal, bool vertical, bool skewed,
                                ReadingContext& context);

struct Run {
    int start = 0;
    int length = 0;
    bool dark = false;
};
// The runs of row y; darkRuns is scratch memory the caller keeps from row to row.
std::vector<Run> RowRuns(const StridedView& v, int y, std::vector<DarkRun>& darkRuns);

// A value decoded on one row of a view: its span along the row and whether the symbol
// reads right to left there.
struct RowHit {
    int y = 0;
    int x0 = 0, x1 = 0;
    std::string text;
    std::int32_t type = 0;
    bool reversed = false;
};

// A group of row hits as a symbol in its view: the outline of its whole bars and the rows
// of the view it was read on.
struct RowGroup {
    Outline outline;
    int firstY = 0, lastY = 0, rows = 0;
};
using RowGroupCheck = std::function<bool(const RowGroup&)>;

// Groups row hits of equal value on nearby rows (at most maxGap apart, overlapping spans)
// into symbols seen on at least minRows rows (and passing check, when given); each becomes
// a result whose outline covers the whole bars, in page coordinates. Its rotation is the
// direction across its bars on the page (so a symbol seen in a 45-degree view reads as it
// stands on the page).
std::vector<BarcodeHit> GroupRowHits(const ScanView& sv, std::vector<RowHit> hits, int maxGap, int minRows,
                                     const RowGroupCheck& check = {});

}  // namespace sv::vx
