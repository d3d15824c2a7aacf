// The bands where PDF417 start and stop patterns repeat: across the symbol's rows, in the
// page when it lies upright or upside down, in the page's quarter-turned copy when it is
// turned a quarter; none on text.
#include "platform/vexilon/barcodes/Pdf417Candidates.h"
#include "platform/vexilon/barcodes/ReadingContext.h"
#include "tests/platform/vexilon/ReaderTestUtil.h"

#include <cmath>

namespace sv::vx::test {
namespace {

using ZXing::BarcodeFormat;

TEST(Pdf417Candidates, BandsCoverTheSymbolAcrossItsRows) {
    for (int degrees : {0, 90, 180, 270}) {
        for (int bpp : {1, 8}) {
            SCOPED_TRACE(std::to_string(degrees) + " degrees, " + std::to_string(bpp) + " bpp");
            PageCanvas canvas(300);
            const BarcodeRect r = canvas.Place(ZxSymbol(BarcodeFormat::PDF417, "BAND"), 900, 2000, 3, degrees);
            const Raster page = canvas.Finish(bpp);
            ReadingContext context;
            const auto windows = Pdf417CandidateWindows(context.Prepared(page), context);
            ASSERT_EQ(windows.size(), 1u);
            const bool upright = degrees % 180 == 0;
            EXPECT_EQ(windows[0].turned, !upright);
            // The window on the page.
            const ViewToPage toPage = upright ? ViewToPage::Identity() : ViewToPage::QuarterTurn(page.height);
            const ViewBox w = Outline::Of(windows[0].box).Mapped(toPage).Bounds();
            EXPECT_TRUE(w.x0 <= r.left && w.y0 <= r.top && w.x1 >= r.right && w.y1 >= r.bottom);
            // The band spans the page one way and stays near the symbol the other.
            if (upright) {
                EXPECT_EQ(w.x1 - w.x0 + 1, page.width);
                EXPECT_LT(w.y1 - w.y0, (r.bottom - r.top) * 2);
            } else {
                EXPECT_EQ(w.y1 - w.y0 + 1, page.height);
                EXPECT_LT(w.x1 - w.x0, (r.right - r.left) * 2);
            }
        }
    }
}

TEST(Pdf417Candidates, TextAndOtherSymbolsGiveNoBands) {
    PageCanvas canvas(300);
    canvas.AddTextClutter(3, 100, 3000);
    canvas.Place(ZxSymbol(BarcodeFormat::Code128, "NOT A PDF417"), 1200, 3200, 3);
    canvas.Place(ZxSymbol(BarcodeFormat::QRCode, "NOR THIS"), 600, 3200, 5);
    for (int bpp : {1, 8}) {
        ReadingContext context;
        EXPECT_TRUE(Pdf417CandidateWindows(context.Prepared(canvas.Finish(bpp)), context).empty());
    }
}

// Lines along the rows of a symbol (here every row of an upright one, at several module sizes)
// hold two columns of patterns: the start patterns at its left end and the stop patterns at its
// right end, over its height. Lines across a 1-D symbol's bars or across hatching hold none.
TEST(Pdf417Candidates, ColumnsOfStartAndStopPatternsLieAtTheSymbolsEnds) {
    for (double unit : {2.0, 3.0, 6.0}) {
        SCOPED_TRACE(std::to_string(unit) + " px");
        PageCanvas canvas(300, 1000, 600);
        const BarcodeRect r = canvas.Place(ZxSymbol(BarcodeFormat::PDF417, "COLUMNS 2026"), 500, 300, unit, 0);
        ReadingContext context;
        const Raster page = canvas.Finish(8);
        const GreyView view = context.Prepared(page).view;
        const auto columns = Pdf417Columns(view, 1);
        ASSERT_EQ(columns.size(), 2u);
        const auto& [start, stop] = columns[0].box.x0 < columns[1].box.x0 ? std::pair(columns[0], columns[1])
                                                                           : std::pair(columns[1], columns[0]);
        const double slack = 2 * unit + 1;
        EXPECT_NEAR(start.box.x0, r.left, slack);
        EXPECT_NEAR(stop.box.x1, r.right, slack);
        EXPECT_NEAR(start.module, unit, 0.5);
        for (const Pdf417Column& c : {start, stop}) {
            EXPECT_NEAR(c.box.y0, r.top, slack);
            EXPECT_NEAR(c.box.y1, r.bottom, slack);
        }
    }
    PageCanvas others(300, 1400, 700);
    others.Place(ZxSymbol(BarcodeFormat::Code128, "NOT A PDF417"), 400, 350, 3);
    SymbolShape lines;
    for (int i = 0; i < 40; ++i) lines.boxes.push_back({i * 11.0, 0, i * 11.0 + 3, 500});
    lines.width = 440, lines.height = 500;
    others.Place(lines, 1050, 350, 1, 0, 0);
    ReadingContext context;
    const Raster page = others.Finish(1);
    EXPECT_TRUE(Pdf417Columns(context.Prepared(page).view, 1).empty());
}

// A symbol turned off the page's rows and columns: the rows of the page, or of its quarter-turned
// copy, cross its start and stop columns leaning, which lie on it and give its turn (the
// direction along its rows, either way) within the reader's search about it (12 degrees); a
// symbol near the rows gives no leaning column.
TEST(Pdf417Candidates, LeaningColumnsGiveTheSymbolsTurn) {
    for (double degrees : {0.0, 14.0, 33.0, 58.0, 77.0, 101.0, 147.0, 211.0, 304.0}) {
        SCOPED_TRACE(std::to_string(degrees) + " degrees");
        PageCanvas canvas(300, 1400, 1400);
        const BarcodeRect r = canvas.Place(ZxSymbol(BarcodeFormat::PDF417, "LEANING 417"), 700, 700, 3, degrees);
        const Raster page = canvas.Finish(1);
        ReadingContext context;
        std::vector<Pdf417Slant> slanted;
        Pdf417CandidateWindows(context.Prepared(page), context, &slanted, 3);
        if (degrees == 0) {
            EXPECT_TRUE(slanted.empty());
            continue;
        }
        ASSERT_FALSE(slanted.empty());
        const auto off = [&](const Pdf417Slant& s) {
            const double d = std::fmod(std::abs(s.degrees - std::fmod(degrees, 180.0)), 180.0);
            return std::min(d, 180 - d);
        };
        for (const Pdf417Slant& s : slanted) {
            EXPECT_LT(off(s), 12) << s.degrees;
            EXPECT_TRUE(s.cx >= r.left && s.cx <= r.right && s.cy >= r.top && s.cy <= r.bottom) << s.cx << ", " << s.cy;
            EXPECT_NEAR(s.module, 3, 0.75);
        }
    }
}

}  // namespace
}  // namespace sv::vx::test
