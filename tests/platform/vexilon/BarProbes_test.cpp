// A probe tells a symbol's bars from text and hatching: the edges of bars continue along
// them, side by side in varied widths; strokes of text end within their line, and hatching
// repeats one width. It also measures the bars' direction from a rough one.
#include "platform/vexilon/barcodes/BarProbes.h"

#include "platform/vexilon/barcodes/ReadingContext.h"
#include "tests/platform/vexilon/ReaderTestUtil.h"
#include "tests/support/BarcodePages.h"
#include "tests/support/OfficePages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

namespace sv::vx::test {
namespace {

GreyPage PageOf(const Raster& raster, ReadingContext& context) {
    return raster.bitsPerPixel == 1 ? context.Prepared(raster) : context.ForLibrary(raster);
}

// Symbols of small and large modules, with bars just long enough for a probe, at turns off
// the page's axes, probed at their middle in a direction up to 10 degrees off.
TEST(BarProbes, BarsOfSymbolsContinueAndShowTheirDirection) {
    struct Case {
        ZXing::BarcodeFormat format;
        const char* value;
        double unit;
    } const cases[] = {{ZXing::BarcodeFormat::Code128, "RPT-081", 2},
                       {ZXing::BarcodeFormat::Code39, "ABC-123", 4},
                       {ZXing::BarcodeFormat::ITF, "1234500094", 2},
                       {ZXing::BarcodeFormat::Codabar, "A40156B", 3},
                       {ZXing::BarcodeFormat::EAN13, "5901234123457", 4}};
    for (const Case& c : cases)
        for (double degrees : {17.0, 40.0, 66.0, 128.0})
            for (double off : {-10.0, 0.0, 10.0})
                for (int bpp : {1, 8}) {
                    SCOPED_TRACE(std::string(c.value) + " at " + std::to_string(degrees) + " probed " +
                                 std::to_string(off) + " off, " + std::to_string(bpp) + " bit");
                    PageCanvas canvas(300, 640, 640);
                    canvas.Place(ZxSymbol(c.format, c.value, 23), 320.3, 320.2, c.unit, degrees);
                    const Raster raster = canvas.Finish(bpp);
                    ReadingContext context;
                    BarProbeScratch scratch;
                    const BarProbe p =
                        ProbeBars(PageOf(raster, context).view, 128, 320, 320, degrees + off, 12, true, scratch);
                    EXPECT_GE(p.elements, 12);
                    EXPECT_LE(AngleBetween(p.degrees, degrees), 2) << p.degrees;
                }
}

// Hatching of one width and one pitch at a turn: its lines continue, but its widths repeat
// (on the pixel grid they differ by a pixel or two).
TEST(BarProbes, HatchingIsNoSymbol) {
    struct Hatch {
        int bar, space;
    } const hatches[] = {{3, 5}, {2, 2}, {6, 9}, {4, 8}};
    for (const Hatch& h : hatches)
        for (double degrees : {20.0, 45.0, 71.0}) {
            SCOPED_TRACE(std::to_string(h.bar) + "/" + std::to_string(h.space) + " at " + std::to_string(degrees));
            SymbolShape stripes;
            double x = 0;
            for (int i = 0; i < 40; ++i) {
                stripes.boxes.push_back({x, 0, x + h.bar, 200});
                x += h.bar + h.space;
            }
            stripes.width = x;
            stripes.height = 200;
            PageCanvas canvas(300, 640, 640);
            canvas.Place(stripes, 320, 320, 1, degrees);
            const Raster raster = canvas.Finish(1);
            ReadingContext context;
            BarProbeScratch scratch;
            EXPECT_LT(ProbeBars(PageOf(raster, context).view, 128, 320, 320, degrees, 12, true, scratch).elements, 8);
        }
}

// Lines of text in a proportional font, probed at many points across their lines at many
// directions: no strokes continue far enough.
TEST(BarProbes, TextIsNoSymbol) {
    if (!OfficeFontsFound()) GTEST_SKIP() << "the DejaVu fonts are not installed";
    for (int bpp : {1, 8}) {
        const Raster raster = OfficePageWith(OfficePage::Letter, 3, "", bpp);
        ReadingContext context;
        const GreyView page = PageOf(raster, context).view;
        BarProbeScratch scratch;
        std::mt19937 rng(5);
        int most = 0;
        for (int i = 0; i < 400; ++i) {
            const double x = 320 + rng() % 1840, y = 1100 + rng() % 1900, degrees = rng() % 180;
            most = std::max(most, ProbeBars(page, 128, x, y, degrees, 12, true, scratch).elements);
        }
        EXPECT_LT(most, 8) << bpp << " bit";
    }
}

}  // namespace
}  // namespace sv::vx::test
