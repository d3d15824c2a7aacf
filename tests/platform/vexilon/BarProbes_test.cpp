// A probe tells a symbol's bars from text and hatching: the edges of bars continue along
// them, side by side in varied widths; strokes of text end within their line, and hatching
// repeats one width. It also measures the bars' direction from a rough one.
#include "platform/vexilon/barcodes/BarProbes.h"

#include "platform/vexilon/barcodes/ReadingContext.h"
#include "tests/platform/vexilon/ReaderTestUtil.h"
#include "tests/support/BarcodePages.h"
#include "tests/support/OfficePages.h"
#include "tests/support/PhotoPages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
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

// Hatching at a turn: its lines continue, but a pen draws them all of one width (on the pixel
// grid they differ by a pixel or so), whether they lie one pitch apart or at irregular spacing.
// Lines whose widths vary at random (from a pixel to two more than `bar`) are drawn on paper
// several times as wide as they are, and at irregular spacing leave a space as wide as a quiet
// zone every few lines.
TEST(BarProbes, HatchingIsNoSymbol) {
    struct Hatch {
        double bar;
        int space;
        bool irregular;  // spaces from half to twice `space`
        bool anyWidth;   // each line from a pixel to bar + 2 wide
    } const hatches[] = {{3, 5, false, false},  {2, 2, false, false},  {6, 9, false, false},
                         {4, 8, false, false},  {2.5, 14, true, false}, {3.2, 12, true, false},
                         {2, 6, true, false},   {5, 10, true, false},  {2.5, 14, true, true},
                         {3.2, 12, true, true}, {2.5, 10, false, true}, {2, 8, true, true}};
    std::mt19937 rng(31);
    for (const Hatch& h : hatches)
        for (double degrees : {20.0, 45.0, 71.0, 91.0, 131.0}) {
            SCOPED_TRACE(std::to_string(h.bar) + "/" + std::to_string(h.space) + (h.irregular ? " irregular" : "") +
                         (h.anyWidth ? " any width" : "") + " at " + std::to_string(degrees));
            SymbolShape stripes;
            std::uniform_real_distribution<double> spacing(h.space / 2.0, 2.0 * h.space), pen(1, h.bar + 2);
            double x = 0;
            for (int i = 0; i < 40; ++i) {
                const double bar = h.anyWidth ? pen(rng) : h.bar;
                stripes.boxes.push_back({x, 0, x + bar, 200});
                x += bar + (h.irregular ? spacing(rng) : h.space);
            }
            stripes.width = x;
            stripes.height = 200;
            for (int bpp : {1, 8}) {
                PageCanvas canvas(300, 640, 640);
                canvas.Place(stripes, 320, 320, 1, degrees);
                const Raster raster = canvas.Finish(bpp);
                ReadingContext context;
                BarProbeScratch scratch;
                const GreyView page = PageOf(raster, context).view;
                // Fewer elements than a 1-D symbol's region asks (12).
                EXPECT_LT(ProbeBars(page, 128, 320, 320, degrees, 12, true, scratch).elements,
                          h.irregular || h.anyWidth ? 12 : 8)
                    << bpp << " bit";
            }
        }
}

// Hatching drawn in groups of lines repeats the group's bars and spaces, and counts for no
// symbol (ReaderAngles_test); a symbol whose value repeats one character (a run of zeros or of
// one letter) repeats its widths as well, probed at those characters, but each of them takes
// whole modules: it still shows its bars.
TEST(BarProbes, SymbolRepeatingOneCharacterShowsItsBars) {
    struct Repeated {
        ZXing::BarcodeFormat format;
        const char* value;
        double unit;
    } const symbols[] = {{ZXing::BarcodeFormat::Code128, "AAAAAAAA", 2.5},
                         {ZXing::BarcodeFormat::Code39, "X0000000", 2},
                         {ZXing::BarcodeFormat::ITF, "1000000000000000", 2},
                         {ZXing::BarcodeFormat::Codabar, "A0000000000B", 2},
                         {ZXing::BarcodeFormat::EAN13, "4000000000006", 3}};
    for (const Repeated& c : symbols)
        for (double degrees : {17.0, 66.0, 128.0})
            for (int bpp : {1, 8}) {
                SCOPED_TRACE(std::string(c.value) + " at " + std::to_string(degrees) + ", " + std::to_string(bpp) +
                             " bit");
                PageCanvas canvas(300, 800, 800);
                canvas.Place(ZxSymbol(c.format, c.value, 30), 400.3, 400.2, c.unit, degrees);
                const Raster raster = canvas.Finish(bpp);
                ReadingContext context;
                BarProbeScratch scratch;
                EXPECT_GE(ProbeBars(PageOf(raster, context).view, 128, 400, 400, degrees, 12, true, scratch).elements,
                          12);
            }
}

// A probe point near one end of a symbol, its lines reaching over the end into the paper beside
// it: the bars it finds there lead off its lines, and it looks on along them to find enough.
TEST(BarProbes, PointNearASymbolsEndFindsItsBars) {
    struct Case {
        ZXing::BarcodeFormat format;
        const char* value;
        double unit, degrees;
        double end;  // the point's distance from the middle across the bars, in halves of the symbol
    } const cases[] = {{ZXing::BarcodeFormat::UPCE, "07509551", 5.1, 31, 0.8},
                       {ZXing::BarcodeFormat::UPCE, "07509551", 5.1, 76, 0.75},
                       {ZXing::BarcodeFormat::UPCE, "07509551", 5.1, 128.9, 0.75},
                       {ZXing::BarcodeFormat::UPCE, "07509551", 5.1, 153, 0.75}};
    for (const Case& c : cases)
        for (int bpp : {1, 8}) {
            SCOPED_TRACE(std::string(c.value) + " at " + std::to_string(c.degrees) + " probed at " +
                         std::to_string(c.end) + ", " + std::to_string(bpp) + " bit");
            PageCanvas canvas(300, 1000, 1000);
            const SymbolShape symbol = ZxSymbol(c.format, c.value, 30);
            canvas.Place(symbol, 500.3, 500.6, c.unit, c.degrees);
            const Raster raster = canvas.Finish(bpp);
            const double a = c.degrees * std::numbers::pi / 180, across = c.end * symbol.width * c.unit / 2;
            ReadingContext context;
            BarProbeScratch scratch;
            const BarProbe p = ProbeBars(PageOf(raster, context).view, 128, 500 + across * std::cos(a),
                                         500 + across * std::sin(a), c.degrees, 12, true, scratch);
            EXPECT_GE(p.elements, 12);
            EXPECT_LE(AngleBetween(p.degrees, c.degrees), 2) << p.degrees;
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

// Smooth shadings printed in dots by error diffusion, probed at many points near the page's
// rows and columns, where their dots line up in worms: the worms of single pixels that run on
// by chance, their spacing changing with the tone as a symbol's widths do, count for no
// symbol, 1-D or PDF417.
TEST(BarProbes, DitherIsNoSymbol) {
    for (int level = 60; level <= 200; level += 10) {
        SCOPED_TRACE("tone " + std::to_string(level));
        PageCanvas canvas(300, 1024, 1024);
        for (int tile = 0; tile < 4; ++tile)
            DrawDitheredShade(canvas, tile % 2 * 512, tile / 2 * 512, 512, 512, level - 40, level + 40);
        const Raster raster = canvas.Finish(1);
        ReadingContext context;
        const GreyView page = PageOf(raster, context).view;
        BarProbeScratch scratch;
        std::mt19937 rng(static_cast<unsigned>(level));
        int linear = 0, pdf417 = 0;
        for (int i = 0; i < 1000; ++i) {
            const double x = 100 + rng() % 824, y = 100 + rng() % 824;
            const double degrees = static_cast<double>(rng() % 25) - 12 + (rng() % 2) * 90;
            linear = std::max(linear, ProbeBars(page, 128, x, y, degrees, 12, true, scratch).elements);
            pdf417 = std::max(pdf417, ProbeBars(page, 128, x, y, degrees, 6, false, scratch).elements);
        }
        EXPECT_LT(linear, 12);
        EXPECT_LT(pdf417, 6);
    }
}

}  // namespace
}  // namespace sv::vx::test
