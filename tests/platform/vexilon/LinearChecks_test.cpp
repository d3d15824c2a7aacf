// A 1-D value read in a window of averaged rows stands only where a line of the page reads it
// too: lines are taken ever further from the row read on, both ways along the bars, over the
// bars' length but for its ends.
#include "platform/vexilon/barcodes/LinearChecks.h"

#include "platform/vexilon/barcodes/ReadingContext.h"
#include "tests/platform/vexilon/ReaderTestUtil.h"
#include "tests/support/BarcodePages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace sv::vx::test {
namespace {

// An EAN-13 symbol of 3-pixel modules turned on a page at 600 dpi, read on a row near the top
// of its bars, in their middle, or near their bottom: the lines on the far side of the row
// read on confirm it, also where the first lines on its near side fall within the ends of the
// bars, which are kept out (a symbol read at 39 degrees on the top row of its outline was
// dropped as unconfirmed).
TEST(LinearChecks, ValueReadNearAnEndOfTheBarsIsConfirmed) {
    const SymbolShape shape = ZxSymbol(ZXing::BarcodeFormat::EAN13, "5901234123457", 40);
    constexpr double kUnit = 3;
    const double width = shape.width * kUnit, height = shape.height * kUnit;
    for (double degrees : {0.0, 39.0, 141.0, 219.0})
        for (double readAt : {0.01, 0.5, 0.99})
            for (int bpp : {1, 8}) {
                SCOPED_TRACE(std::to_string(degrees) + " degrees, read at " + std::to_string(readAt) + ", " +
                             std::to_string(bpp) + " bit");
                PageCanvas canvas(600, 900, 900);
                constexpr double kCx = 450.3, kCy = 450.2;
                canvas.Place(shape, kCx, kCy, kUnit, degrees);
                const Raster raster = canvas.Finish(bpp);
                ReadingContext context;
                const GreyPage page = bpp == 1 ? context.Prepared(raster) : context.ForLibrary(raster);
                // A point of the symbol (u across its bars, v along them from its top left) on the page.
                const double a = degrees * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
                const auto at = [&](Outline& o, int k, double u, double v) {
                    o.x[k] = kCx + (u - width / 2) * c - (v - height / 2) * s;
                    o.y[k] = kCy + (u - width / 2) * s + (v - height / 2) * c;
                };
                ZxFound found;
                found.format = ZXing::BarcodeFormat::EAN13;
                found.text = "5901234123457";
                found.moduleSize = kUnit;
                found.rowsAveraged = 2;
                at(found.outline, 0, 0, 0), at(found.outline, 1, width, 0);
                at(found.outline, 2, width, height), at(found.outline, 3, 0, height);
                const double row = readAt * height;
                at(found.read, 0, 0, row), at(found.read, 1, width, row);
                at(found.read, 2, width, row + 1), at(found.read, 3, 0, row + 1);
                GreyImage line;
                EXPECT_EQ(CheckLinear(page.view, page.bilevel, found, ZXing::DecodeHints(), line),
                          LinearCheck::Stands);
            }
}

}  // namespace
}  // namespace sv::vx::test
