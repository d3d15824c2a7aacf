// Regions of a page whose bars run one way: a 1-D or PDF417 symbol at any turn gives one
// around it, with the direction across its bars; lines of text give none off the page's
// rows and columns, so that a page of text costs no read at an angle.
#include "platform/vexilon/barcodes/BarRegions.h"

#include "platform/vexilon/barcodes/ReadingContext.h"
#include "tests/support/BarcodePages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace sv::vx::test {
namespace {

double AngleBetween(double a, double b) {
    const double d = std::fmod(std::abs(a - b), 180.0);
    return std::min(d, 180 - d);
}

double OffAxis(double degrees) {
    return std::min(AngleBetween(degrees, 0), AngleBetween(degrees, 90));
}

// The cells measure edges on pixel steps: their direction comes within a few degrees of the
// bars' (the readers measure it again from the bars themselves).
TEST(BarRegions, SymbolAtAnyTurnGivesARegionAcrossItsBars) {
    struct Case {
        ZXing::BarcodeFormat format;
        const char* value;
        double unit;
    } const cases[] = {{ZXing::BarcodeFormat::Code128, "RPT-081", 2},
                       {ZXing::BarcodeFormat::ITF, "1234500094", 4},
                       {ZXing::BarcodeFormat::PDF417, "ANY ANGLE 417", 3}};
    for (const Case& c : cases) {
        for (double degrees : {13.0, 30.0, 45.0, 62.0, 110.0, 160.0}) {
            for (bool bilevel : {true, false}) {
                SCOPED_TRACE(std::string(c.value) + " at " + std::to_string(degrees) +
                             (bilevel ? ", 1 bit" : ", 8 bit"));
                PageCanvas canvas(300, 640, 640);
                const BarcodeRect at =
                    canvas.Place(ZxSymbol(c.format, c.value, 30), 320.3, 320.2, c.unit, degrees);
                const Raster raster = canvas.Finish(bilevel ? 1 : 8);
                ReadingContext context;
                const GreyPage page = bilevel ? context.Prepared(raster) : context.ForLibrary(raster);
                BarRegionScratch scratch;
                const std::vector<BarRegion> regions =
                    JoinNearRegions(FindBarRegions(page.view, page.bilevel, scratch), 512, 32, 10);
                ASSERT_FALSE(regions.empty());
                const BarRegion& r = regions.front();
                EXPECT_LE(AngleBetween(r.degrees, degrees), 8) << r.degrees;
                EXPECT_TRUE(r.cx >= at.left && r.cx <= at.right && r.cy >= at.top && r.cy <= at.bottom);
            }
        }
    }
}

TEST(BarRegions, TextGivesNoRegionOffTheRowsAndColumns) {
    PageCanvas canvas(300);
    canvas.AddTextClutter(9, 300, 3300);
    for (int bpp : {1, 8}) {
        const Raster raster = canvas.Finish(bpp);
        ReadingContext context;
        const GreyPage page = bpp == 1 ? context.Prepared(raster) : context.ForLibrary(raster);
        BarRegionScratch scratch;
        for (const BarRegion& r : FindBarRegions(page.view, page.bilevel, scratch))
            EXPECT_LT(OffAxis(r.degrees), 3) << r.degrees << " at " << r.cx << "," << r.cy;
    }
}

}  // namespace
}  // namespace sv::vx::test
