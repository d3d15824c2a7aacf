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

// A 1-D value found over a symbol of width x height pixels drawn with its middle at (cx, cy),
// turned by `degrees`: its outline covers `length` pixels across the bars from the symbol's
// start, over the bars' whole height, and it was read on the row `row` pixels down them.
ZxFound FoundOver(double cx, double cy, double degrees, double width, double height, double length, double row) {
    // A point of the symbol (u across its bars, v along them from its top left) on the page.
    const double a = degrees * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
    const auto at = [&](Outline& o, int k, double u, double v) {
        o.x[k] = cx + (u - width / 2) * c - (v - height / 2) * s;
        o.y[k] = cy + (u - width / 2) * s + (v - height / 2) * c;
    };
    ZxFound found;
    at(found.outline, 0, 0, 0), at(found.outline, 1, length, 0);
    at(found.outline, 2, length, height), at(found.outline, 3, 0, height);
    at(found.read, 0, 0, row), at(found.read, 1, length, row);
    at(found.read, 2, length, row + 1), at(found.read, 3, 0, row + 1);
    return found;
}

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
                ZxFound found = FoundOver(kCx, kCy, degrees, width, height, width, readAt * height);
                found.format = ZXing::BarcodeFormat::EAN13;
                found.text = "5901234123457";
                found.moduleSize = kUnit;
                found.rowsAveraged = 2;
                GreyImage line;
                EXPECT_EQ(CheckLinear(page.view, page.bilevel, found, ZXing::DecodeHints(), line),
                          LinearCheck::Stands);
            }
}

// A UPC-E read over the left half of an EAN-13 (its start guard, six digits of the UPC-E's
// parities, the centre guard and the first bar after it for the UPC-E's end guard) is a
// piece of the EAN-13, its bars going on right past that guard; the UPC-E itself, and an
// EAN-8, with their quiet zones, stand. Each read on a row across the middle of its bars,
// turned on a page at 300 dpi.
TEST(LinearChecks, UpcEOnlyWithItsQuietZones) {
    const UpcEInEan13 trap = Ean13HoldingUpcE("650193", "60889");
    struct Case {
        const char* name;
        ZXing::BarcodeFormat drawn;
        std::string value;
        ZXing::BarcodeFormat read;
        std::string text;
        double modules;  // read across this many modules from the symbol's start
        LinearCheck expected;
    } cases[] = {
        {"UPC-E in an EAN-13", ZXing::BarcodeFormat::EAN13, trap.ean13, ZXing::BarcodeFormat::UPCE, trap.upcE, 51,
         LinearCheck::Piece},
        {"UPC-E", ZXing::BarcodeFormat::UPCE, trap.upcE, ZXing::BarcodeFormat::UPCE, trap.upcE, 51,
         LinearCheck::Stands},
        {"EAN-8", ZXing::BarcodeFormat::EAN8, "96385074", ZXing::BarcodeFormat::EAN8, "96385074", 67,
         LinearCheck::Stands},
    };
    for (const Case& c : cases) {
        const SymbolShape shape = ZxSymbol(c.drawn, c.value, 40);
        for (double unit : {2.5, 4.0})
            for (double degrees : {0.0, 30.0, 123.0, 303.0})
                for (int bpp : {1, 8}) {
                    SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(degrees) + " degrees, " +
                                 std::to_string(unit) + " px, " + std::to_string(bpp) + " bit");
                    PageCanvas canvas(300, 800, 800);
                    constexpr double kCx = 400.3, kCy = 400.2;
                    canvas.Place(shape, kCx, kCy, unit, degrees);
                    const Raster raster = canvas.Finish(bpp);
                    ReadingContext context;
                    const GreyPage page = bpp == 1 ? context.Prepared(raster) : context.ForLibrary(raster);
                    const double height = shape.height * unit;
                    ZxFound found =
                        FoundOver(kCx, kCy, degrees, shape.width * unit, height, c.modules * unit, height / 2);
                    found.format = c.read;
                    found.text = c.text;
                    // As measured across turned bars, a little short.
                    found.moduleSize = 0.9 * unit;
                    GreyImage line;
                    EXPECT_EQ(CheckLinear(page.view, page.bilevel, found, ZXing::DecodeHints(), line), c.expected);
                }
    }
}

}  // namespace
}  // namespace sv::vx::test
