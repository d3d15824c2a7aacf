// 1-D symbologies read through the 1-D reader: every family at every quarter turn, both
// resolutions and depths, with the value, type, rotation and rectangle expected.
#include "tests/platform/vexilon/ReaderTestUtil.h"

#include "platform/vexilon/barcodes/Code32.h"
#include "platform/vexilon/barcodes/ReadingContext.h"
#include "platform/vexilon/objects/RasterOps.h"
#include "tests/support/PhotoPages.h"

#include <cmath>
#include <utility>

namespace sv::vx::test {
namespace {

using ZXing::BarcodeFormat;

struct LinearCase {
    const char* name;
    BarcodeFormat format;
    std::string encoded;   // what the writer is given
    std::int32_t type;     // reader Type and expected result type
    std::string expected;  // value read
};

const std::vector<LinearCase>& LinearCases() {
    static const std::vector<LinearCase> cases = {
        {"Code128", BarcodeFormat::Code128, "SV-12345", sym::kCode128, "SV-12345"},
        {"Code39", BarcodeFormat::Code39, "ABC-123", sym::kCode39, "ABC-123"},
        {"I25", BarcodeFormat::ITF, "12345678", sym::kI25, "12345678"},
        {"Codabar", BarcodeFormat::Codabar, "A40156B", sym::kCodabar, "A40156B"},
        {"Ean13", BarcodeFormat::EAN13, "5901234123457", sym::kEan13, "5901234123457"},
        {"Ean8", BarcodeFormat::EAN8, "96385074", sym::kEan8, "96385074"},
        {"UpcA", BarcodeFormat::UPCA, "036000291452", sym::kUpcA, "036000291452"},
        {"UpcE", BarcodeFormat::UPCE, "01234565", sym::kUpcE, "01234565"},
        {"Code93", BarcodeFormat::Code93, "CODE93 TEST", sym::kCode93, "CODE93 TEST"},
    };
    return cases;
}

TEST(Reader1D, EveryFamilyAtEveryQuarterTurn) {
    for (const LinearCase& c : LinearCases()) {
        for (int degrees : {0, 90, 180, 270}) {
            for (int dpi : {200, 300}) {
                const int bpp = (degrees / 90 + dpi / 100) % 2 ? 1 : 8;
                SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(degrees) + " degrees, " +
                             std::to_string(dpi) + " dpi, " + std::to_string(bpp) + " bit");
                PageCanvas page(dpi);
                const BarcodeRect placed =
                    page.Place(ZxSymbol(c.format, c.encoded), page.Width() * 0.4, page.Height() * 0.3, dpi / 100.0,
                               degrees);
                const auto hits = ReadPageBarcodes(OneD(c.type), page.Finish(bpp));
                ASSERT_EQ(hits.size(), 1u);
                EXPECT_EQ(hits[0].text, c.expected);
                EXPECT_EQ(hits[0].type, c.type);
                EXPECT_EQ(hits[0].rotation, RotationFor(degrees));
                EXPECT_EQ(hits[0].encoding, enc::kText);
                EXPECT_NEAR(hits[0].moduleSize, dpi / 100.0, 0.75);
                EXPECT_TRUE(RectNear(hits[0].rect, placed, 3));
            }
        }
    }
}

TEST(Reader1D, AutoDetectFindsCommonSymbologiesWithoutType) {
    PageCanvas page(300);
    page.Place(ZxSymbol(BarcodeFormat::Code39, "AUTO39"), 700, 500, 3);
    page.Place(ZxSymbol(BarcodeFormat::EAN13, "5901234123457"), 1600, 1500, 3);
    page.Place(ZxSymbol(BarcodeFormat::Code128, "C128"), 700, 2500, 3, 90);
    ReaderSettings s = OneD(0);
    EXPECT_TRUE(ReadPageBarcodes(s, page.Finish(1)).empty());
    s.autoDetect1D = true;
    EXPECT_EQ(Texts(ReadPageBarcodes(s, page.Finish(1))),
              (std::vector<std::string>{"AUTO39", "5901234123457", "C128"}));
}

TEST(Reader1D, ResultsComeTopToBottomThenLeftToRight) {
    PageCanvas page(300);
    page.Place(ZxSymbol(BarcodeFormat::Code128, "C"), 1800, 2000, 3);
    page.Place(ZxSymbol(BarcodeFormat::Code128, "B"), 1800, 600, 3);
    page.Place(ZxSymbol(BarcodeFormat::Code128, "A"), 600, 600, 3);
    page.Place(ZxSymbol(BarcodeFormat::Code128, "D"), 600, 3000, 3, 270);
    EXPECT_EQ(Texts(ReadPageBarcodes(OneD(sym::kCode128), page.Finish(8))),
              (std::vector<std::string>{"A", "B", "C", "D"}));
}

// Directions: which orientations a reader reports, and skewed codes under "any angle".
TEST(Reader1D, DirectionsSelectOrientations) {
    PageCanvas page(300);
    page.Place(ZxSymbol(BarcodeFormat::Code128, "FLAT"), 800, 600, 3);
    page.Place(ZxSymbol(BarcodeFormat::Code128, "UPRIGHT"), 1600, 1800, 3, 90);
    page.Place(ZxSymbol(BarcodeFormat::Code128, "SKEW30"), 1200, 2800, 3, 30);
    const Raster r = page.Finish(1);
    struct Case {
        std::int32_t directions;
        std::vector<std::string> expected;
    } cases[] = {
        {dir::kHorizontal, {"FLAT"}},
        {dir::kVertical, {"UPRIGHT"}},
        {dir::kBoth, {"FLAT", "UPRIGHT"}},
        {dir::kAnyAngle, {"FLAT", "UPRIGHT", "SKEW30"}},
        {0, {"FLAT", "UPRIGHT", "SKEW30"}},  // no orientation set reads every angle
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.directions);
        EXPECT_EQ(Texts(ReadPageBarcodes(OneD(sym::kCode128, c.directions), r)), c.expected);
    }
}

TEST(Reader1D, AnyAngleReadsCodesSkewedUpTo45Degrees) {
    for (double degrees : {10.0, 22.0, 37.0, 45.0, -45.0, 135.0, 200.0}) {
        SCOPED_TRACE(degrees);
        PageCanvas page(300);
        const BarcodeRect placed = page.Place(ZxSymbol(BarcodeFormat::Code39, "SKEW"), 1200, 1500, 3, degrees);
        const auto hits = ReadPageBarcodes(OneD(sym::kCode39, dir::kAnyAngle), page.Finish(8));
        ASSERT_EQ(Texts(hits), std::vector<std::string>{"SKEW"});
        EXPECT_TRUE(RectNear(hits[0].rect, placed, 12));
        EXPECT_NEAR(hits[0].moduleSize, 3, 1);  // the narrow bars, measured across the bars
    }
}

// A symbol turned by an angle between the quarter turns is read in a view turned 45 degrees
// one way or the other, whose rows run halfway between two quarter turns of the page: its
// turn is the nearest to the way it reads on the page, not to the way the view's rows run.
TEST(Reader1D, SkewedCodeTurnsToTheNearestQuarter) {
    for (double degrees : {30.0, 60.0, 120.0, 150.0, 210.0, 240.0, 300.0, 330.0}) {
        SCOPED_TRACE(degrees);
        PageCanvas canvas(300);
        canvas.Place(ZxSymbol(BarcodeFormat::Code128, "SV-12345"), 320.3, 320.2, 3, degrees);
        const auto hits = ReadPageBarcodes(OneD(sym::kCode128, dir::kAnyAngle), Crop(canvas.Finish(1), 0, 0, 640, 640));
        ASSERT_EQ(Texts(hits), std::vector<std::string>{"SV-12345"});
        EXPECT_EQ(hits[0].rotation, RotationFor(static_cast<int>(std::lround(degrees / 90)) * 90));
    }
}

// A symbol turned about 15 degrees from a 45-degree view is read there on a row crossing its
// bars at that slant and measured again from its middle: measured across that row between
// the ends of its outline, it lost the end bars where the row met them above or below that
// middle (a few modules at each end). Its rectangle reaches its ends.
TEST(Reader1D, SymbolReadAtASlantIsMeasuredToItsEnds) {
    for (double degrees : {60.0, 30.0, 120.0, 240.0}) {
        SCOPED_TRACE(degrees);
        PageCanvas canvas(300, 640, 640);
        const BarcodeRect placed =
            canvas.Place(ZxSymbol(BarcodeFormat::Code128, "SV-12345"), 320.3, 320.2, 3, degrees);
        const auto hits = ReadPageBarcodes(OneD(sym::kCode128, dir::kAnyAngle), canvas.Finish(1));
        ASSERT_EQ(Texts(hits), std::vector<std::string>{"SV-12345"});
        EXPECT_TRUE(RectNear(hits[0].rect, placed, 4));
    }
}

// A symbol a few degrees off upright, first read on a row near one end of its bars (the
// library reads the page's middle row first): its slant, measured over a dozen rows where
// it moves the bars by less than a pixel, came out level or several times too steep, so
// its outline left its end bars at its far rows, where they stood in its quiet zone as the
// bars of a wider symbol would, and the UPC-E was dropped. A 640 x 640 page at 300 dpi.
TEST(Reader1D, SlightlyTurnedUpcEReadNearAnEndOfItsBars) {
    const SymbolShape upce = ZxSymbol(BarcodeFormat::UPCE, "12345670");
    constexpr double kUnit = 4;
    const double halfBars = upce.height * kUnit / 2;
    for (double degrees : {3.0, -3.0}) {
        // The page's middle row below the symbol's top (+) or above its bottom (-).
        for (double rowsFromEnd : {6.0, 12.0, -6.0}) {
            PageCanvas canvas(300);
            const double cy = rowsFromEnd > 0 ? 320 - halfBars + rowsFromEnd : 320 + halfBars + rowsFromEnd;
            const BarcodeRect placed = canvas.Place(upce, 320.3, cy, kUnit, degrees);
            const Raster grey = Crop(canvas.Finish(8), 0, 0, 640, 640);
            for (const Raster& page : {grey, ToBlackWhite(grey, 128)}) {
                SCOPED_TRACE(std::to_string(degrees) + " degrees, middle row " + std::to_string(rowsFromEnd) +
                             " rows from an end, " + std::to_string(page.bitsPerPixel) + " bit");
                const auto hits = ReadPageBarcodes(OneD(sym::kUpcE, dir::kAnyAngle), page);
                ASSERT_EQ(Texts(hits), std::vector<std::string>{"12345670"});
                EXPECT_TRUE(RectNear(hits[0].rect, placed, 2));
                EXPECT_EQ(hits[0].rotation, rot::k0);
            }
        }
    }
}

// A scan line crossing a tilted Interleaved 2 of 5 at a slant leaves it through the top or
// bottom of its bars; what lies on the line up to there read as a shorter symbol of its own
// (no check digit), the paper above the bars passing for a quiet zone. No value but the
// printed one is reported. Small pages around the symbol.
TEST(Reader1D, TiltedInterleaved2of5GivesNoShorterValue) {
    const SymbolShape symbol = ZxSymbol(BarcodeFormat::ITF, "1234500094", 30);
    for (double degrees : {15.0, 20.0, 24.0, 25.0, 65.0, 70.0, 110.0, 200.0, 245.0}) {
        for (const double unit : {2.0, 4.0}) {
            for (int bpp : {1, 8}) {
                SCOPED_TRACE(std::to_string(degrees) + " degrees, " + std::to_string(unit) + " px, " +
                             std::to_string(bpp) + " bit");
                const int side = static_cast<int>(symbol.width * unit + 100);
                PageCanvas canvas(300, side, side);
                canvas.Place(symbol, side / 2.0 + 0.3, side / 2.0 + 0.2, unit, degrees);
                const auto hits = ReadPageBarcodes(OneD(sym::kI25, dir::kAnyAngle), canvas.Finish(bpp));
                for (const std::string& text : Texts(hits)) EXPECT_EQ(text, "1234500094");
            }
        }
    }
}

// The left half of an EAN-13 whose first digit is 1 to 9 has the bars of a UPC-E of number
// system 1, its centre guard and the bar after it those of a UPC-E's end guard. Where that
// UPC-E's check digit is the EAN-13's first digit, a line crossing the turned symbol's bars at
// a slant that left them there (through their top or bottom: paper for a quiet zone) read a
// UPC-E of another value, and the EAN-13 under it was lost. With both wanted, every such
// EAN-13 is read, and nothing else. Small pages around the symbol.
TEST(Reader1D, Ean13WhoseLeftHalfIsAUpcEIsReadAsItself) {
    ASSERT_EQ(Ean13HoldingUpcE("650193", "55148").ean13, "8650193551487");
    ASSERT_EQ(Ean13HoldingUpcE("650193", "55148").upcE, "16501938");
    const std::pair<std::string, std::string> halves[] = {
        {"650193", "55148"}, {"728695", "60889"}, {"623325", "06166"}, {"593301", "59101"}};
    for (const auto& [left, right] : halves) {
        const UpcEInEan13 v = Ean13HoldingUpcE(left, right);
        ASSERT_FALSE(v.ean13.empty()) << left;
        const SymbolShape symbol = ZxSymbol(BarcodeFormat::EAN13, v.ean13);
        for (double degrees : {15.0, 25.0, 30.0, 35.0, 45.0, 120.0, 155.0, 235.0, 303.0, 330.0}) {
            for (const double unit : {2.5, 4.0}) {
                const int side = static_cast<int>(std::hypot(symbol.width, symbol.height) * unit + 100);
                PageCanvas canvas(300, side, side);
                canvas.Place(symbol, side / 2.0 + 0.3, side / 2.0 + 0.2, unit, degrees);
                for (int bpp : {1, 8}) {
                    SCOPED_TRACE(v.ean13 + " at " + std::to_string(degrees) + " degrees, " + std::to_string(unit) +
                                 " px, " + std::to_string(bpp) + " bit");
                    const auto hits =
                        ReadPageBarcodes(OneD(sym::kEan13 | sym::kUpcE, dir::kAnyAngle), canvas.Finish(bpp));
                    EXPECT_EQ(Texts(hits), std::vector<std::string>{v.ean13});
                }
            }
        }
    }
}

// The middle of a UPC-A, its third to sixth digits, the centre guard and its seventh to tenth,
// has the bars of an EAN-8 wherever the tenth is the check digit of the seven before (one
// symbol in ten). A page's column crossing the symbol turned 30 degrees off it left the bars
// through their end past the fourth and the tenth digit (paper for a quiet zone) and read an
// EAN-8 of another value ("37150983" of "233715098325"), and the UPC-A was lost. With both
// wanted, the UPC-A is read, and nothing else.
TEST(Reader1D, UpcAHoldingAnEan8IsReadAsItself) {
    const std::string value = "233715098325";
    const SymbolShape symbol = ZxSymbol(BarcodeFormat::UPCA, value, 40);
    for (double degrees : {30.0, 120.0, 150.0, 210.0, 240.0, 300.0, 330.0})
        for (double shift : {0.0, 0.3, 0.7}) {
            PageCanvas canvas(300, 800, 800);
            canvas.Place(symbol, 400.3 + shift, 400.2, 2.0, degrees, 10);
            for (int bpp : {1, 8}) {
                SCOPED_TRACE(std::to_string(degrees) + " degrees, shifted " + std::to_string(shift) + ", " +
                             std::to_string(bpp) + " bit");
                const auto hits = ReadPageBarcodes(OneD(sym::kUpcA | sym::kEan8, dir::kAnyAngle), canvas.Finish(bpp));
                EXPECT_EQ(Texts(hits), std::vector<std::string>{value});
            }
        }
}

// An EAN-13 of large modules turned far off the page's rows and columns: the cells with the
// most edges of its region lie along its middle guard, where a probe's first lines cross too
// few elements, and too alike, to count. Its other probes stand apart across the bars, where
// they cross its digits, and it is read (such symbols were missed while they all stood there).
TEST(Reader1D, LargeModuleEan13IsProbedBesideItsMiddleGuard) {
    struct Case {
        std::string value;
        double unit, degrees;
        int bpp;
    } cases[] = {{"1285485680742", 6, 220, 1}, {"5796905332968", 6, 120, 1},
                 {"1260888327050", 6, 30, 8},  {"2851036875456", 4, 140, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value + " at " + std::to_string(c.degrees) + " degrees");
        PageCanvas canvas(300, 1500, 1500);
        canvas.Place(ZxSymbol(BarcodeFormat::EAN13, c.value), 750.3, 750.2, c.unit, c.degrees);
        const auto hits = ReadPageBarcodes(OneD(sym::kEan13, dir::kAnyAngle), canvas.Finish(c.bpp));
        EXPECT_EQ(Texts(hits), std::vector<std::string>{c.value});
    }
}

// EAN symbols of large modules (4.5 to 6.5 pixels) turned far off the page's rows, each missed
// once: a run of an EAN-13's bars all one module wide (the digits 3, 6, 7 and 8, the guards)
// stands whole modules apart, which a hatch's lines of one pen do not; an EAN-8 whose elements
// fill a probe's first lines is looked at again over longer ones, as the lines beside them that
// confirm it must hold as many; a speck of a scanner's noise in the quiet zone beyond an EAN-8's
// guard is no bar of a longer symbol. Read with the whole EAN and UPC family wanted.
TEST(Reader1D, LargeModuleEanAtASlantIsRead) {
    struct Case {
        BarcodeFormat format;
        std::string value;
        double unit, degrees;
        int bpp;
        double noise;  // fraction of pixels flipped to random levels
    } const cases[] = {{BarcodeFormat::EAN13, "5754228364233", 6.5, 131, 1, 0},
                       {BarcodeFormat::EAN13, "5754228364233", 6.5, 121, 8, 0},
                       {BarcodeFormat::EAN13, "3704686638492", 5.5, 131, 8, 0},
                       {BarcodeFormat::EAN8, "92221000", 4.5, 191, 8, 0.02},
                       {BarcodeFormat::EAN8, "20467579", 6, 285, 8, 0.02},
                       {BarcodeFormat::EAN8, "20467579", 5.5, 225, 8, 0.02}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value + ", " + std::to_string(c.unit) + " px at " + std::to_string(c.degrees) + " degrees, " +
                     std::to_string(c.bpp) + "-bit");
        const SymbolShape shape = ZxSymbol(c.format, c.value, 40);
        const int side = static_cast<int>(std::hypot(shape.width, shape.height) * c.unit + 30 * c.unit);
        PageCanvas canvas(300, side, side);
        canvas.Place(shape, side / 2.0 + 0.3, side / 2.0 + 0.2, c.unit, c.degrees);
        if (c.noise > 0) canvas.AddNoise(7, c.noise);
        const auto hits =
            ReadPageBarcodes(OneD(sym::kEan13 | sym::kUpcA | sym::kEan8 | sym::kUpcE, dir::kAnyAngle), canvas.Finish(c.bpp));
        EXPECT_EQ(Texts(hits), std::vector<std::string>{c.value});
    }
}

// EAN-13 symbols of 7-pixel modules turned far off the rows, between lines of text that join
// the symbol's region and stretch it: the cells with the most edges lie near the symbol's
// guards and its bars' ends, where a probe's lines leave the bars before they cross enough
// elements, and its middle guard's elements are all one module. Probes beside the middle,
// well inside the bars, find them.
TEST(Reader1D, LargeModuleEanAmongTextIsProbedInsideItsBars) {
    struct Lines {
        unsigned seed;
        int top, bottom;
    };
    struct Case {
        std::string value;
        double degrees, x, y;
        int side, bpp;
        Lines above, below;
        double noise;  // fraction of pixels flipped to random levels
    } const cases[] = {{"8158394697916", 143, 700, 707.33, 1400, 1, {10375, 60, 250}, {10382, 1150, 1380}, 0},
                       {"5524286712907", 165, 800.75, 800.36, 1600, 8, {9433, 40, 300}, {9436, 1300, 1580}, 0.01}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value + " at " + std::to_string(c.degrees) + " degrees");
        PageCanvas canvas(300, c.side, c.side);
        for (const Lines& text : {c.above, c.below}) canvas.AddTextClutter(text.seed, text.top, text.bottom);
        canvas.Place(ZxSymbol(BarcodeFormat::EAN13, c.value, 40), c.x, c.y, 7, c.degrees);
        if (c.noise > 0) canvas.AddNoise(c.above.seed, c.noise);
        const auto hits = ReadPageBarcodes(OneD(sym::kEan13 | sym::kUpcA | sym::kEan8 | sym::kUpcE, dir::kAnyAngle),
                                           canvas.Finish(c.bpp));
        EXPECT_EQ(Texts(hits), std::vector<std::string>{c.value});
    }
}

// A symbol of `unit`-pixel modules and `barPixels`-pixel bars drawn upright on white paper,
// at 8 bits.
Raster UprightSymbol(BarcodeFormat format, const std::string& value, double unit, double barPixels) {
    const SymbolShape shape = ZxSymbol(format, value, static_cast<int>(std::lround(barPixels / unit)));
    const int w = static_cast<int>(std::ceil((shape.width + 40) * unit)), h = static_cast<int>(std::ceil((shape.height + 40) * unit));
    PageCanvas canvas(300, w, h);
    canvas.Place(shape, w / 2.0, h / 2.0, unit);
    return canvas.Finish(8);
}

// The 8-bit page on white paper that holds it at any turn, `shift` pixels right and down of
// its middle, turned clockwise by `degrees` about the paper's middle (between the four pixels
// around each point, as a scan turned by an image editor is).
Raster TurnedOnPaper(const Raster& page, double degrees, int shift = 0) {
    const int w = page.width + shift, h = page.height + shift;
    const int side = static_cast<int>(std::ceil(std::hypot(w, h))) + 64;
    Raster paper = Raster::Blank(side, side, 8, 300, 300);
    std::fill(paper.data.begin(), paper.data.end(), 255);
    const int x0 = (side - w) / 2 + shift, y0 = (side - h) / 2 + shift;
    for (int y = 0; y < page.height; ++y) std::copy(page.Row(y), page.Row(y) + page.width, paper.Row(y + y0) + x0);
    return RotateAngle(paper, degrees);
}

// Interleaved 2 of 5 without a check digit, turned so that the page's rows or columns cross
// its bars at a slant: a line through part of its bars read as a shorter value of its own
// ("052759" of the first, "70139922" of the second), which nothing in the symbol contradicts.
// Each is read with its whole value: a value without a check digit covers its symbol's bars
// from quiet zone to quiet zone.
TEST(Reader1D, TiltedInterleaved2of5IsReadWithItsWholeValue) {
    const std::string first = "64342010052759", second = "701399225976";
    auto scaled = [](const Raster& r, bool smooth) {
        return smooth ? Resize(r, 3 * r.width, 3 * r.height)
                      : ToGrey(Resize(ToBlackWhite(r, 128), 3 * r.width, 3 * r.height));
    };
    Raster blurred = TurnedOnPaper(UprightSymbol(BarcodeFormat::ITF, second, 2, 290), 300.23);
    SoftFocus(blurred, 1);
    Raster blurredGrey = TurnedOnPaper(UprightSymbol(BarcodeFormat::ITF, second, 2.1, 176), 306.9, 1);
    SoftFocus(blurredGrey, 1);
    const struct {
        const char* what;
        std::string value;
        Raster page;
        bool mayBeMissed;
    } cases[] = {
        // 1.5-pixel modules scaled x3, 111-pixel bars, turned 124.37 degrees, 8-bit grey; and
        // with 114-pixel bars scaled pixel by pixel, turned a half turn further, 4 pixels off.
        {"scaled smoothly", first, TurnedOnPaper(scaled(UprightSymbol(BarcodeFormat::ITF, first, 1.5, 111), true), 124.37),
         false},
        {"scaled pixel by pixel", first,
         TurnedOnPaper(scaled(UprightSymbol(BarcodeFormat::ITF, first, 1.5, 114), false), 304.37, 4), false},
        // 2-pixel modules, 290-pixel bars, turned 300.23 degrees, blurred, then black and
        // white (as G4 holds it).
        {"blurred, black and white", second, ToBlackWhite(blurred, 128), false},
        // 2.1-pixel modules, 176-pixel bars, turned 306.9 degrees, blurred, 8-bit grey: read
        // as 7013992259 on a line across part of its bars whose modules measured 1 pixel, so
        // that its wide spaces passed for quiet zones.
        {"blurred, grey", second, blurredGrey, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> texts = Texts(ReadPageBarcodes(OneD(sym::kI25, dir::kAnyAngle), c.page));
        if (c.mayBeMissed && texts.empty()) continue;
        EXPECT_EQ(texts, std::vector<std::string>{c.value});
    }
}

// A value read on a few rows of a symbol whose other rows read another value (a flaw across
// a band of its bars; a check digit lets two wrong digits through) is not reported.
TEST(Reader1D, ValueOtherRowsContradictIsNotReported) {
    const std::string printed = "4006381333931", flawed = "5901234123457";
    constexpr double kUnit = 3;
    const SymbolShape bars = ZxSymbol(BarcodeFormat::EAN13, printed, 40);
    const int w = static_cast<int>(bars.width * kUnit) + 120, h = static_cast<int>(bars.height * kUnit) + 120;
    for (int bpp : {1, 8}) {
        SCOPED_TRACE(bpp);
        PageCanvas page(300, w, h);
        page.Place(bars, w / 2.0, h / 2.0, kUnit);
        // A band of eight rows through the middle of the page, where the library reads first,
        // shows the other value.
        SymbolShape band = ZxSymbol(BarcodeFormat::EAN13, flawed, 1);
        band.height = 8 / kUnit;
        for (auto& b : band.boxes) b.y1 = band.height;
        page.Place(band, w / 2.0, h / 2.0, kUnit, 0, 0);
        const auto hits = ReadPageBarcodes(OneD(sym::kEan13, dir::kAnyAngle), page.Finish(bpp));
        for (const std::string& text : Texts(hits)) EXPECT_EQ(text, printed);
    }
}

// A separator turned a quarter whose bars run into a photo printed in dots on their right
// (error diffusion): lines across the bars that cross the dots as often as the bars were taken
// for more of the symbol, whose outline then reached into the photo, where the dots stood
// beyond its ends as the bars of a longer symbol would, and the separator was dropped as a
// piece of one (at any angle and up and down the page alike). It is read, its rectangle
// ending where its bars meet the photo.
TEST(Reader1D, SeparatorWhoseBarsRunIntoADitheredPhotoIsReadToItsEnds) {
    const SymbolShape separator = ZxSymbol(BarcodeFormat::Code128, "SEP-000003", 50);
    const struct {
        double unit;
        int dpi;
        double degrees;
        int overlap;  // pixels the bars run into the photo
        unsigned seed;
    } cases[] = {
        {2.5, 200, 90, 2, 1}, {3, 300, 90, 0, 2}, {3, 200, 270, 5, 3}, {4, 300, 270, 2, 4}, {5, 300, 90, 10, 5},
    };
    for (const auto& c : cases) {
        const double bars = separator.height * c.unit, length = separator.width * c.unit;
        const int w = static_cast<int>(bars + 600), h = static_cast<int>(length + 300);
        PageCanvas canvas(c.dpi, w, h);
        const double barsEnd = 150 + bars;
        const BarcodeRect placed = canvas.Place(separator, barsEnd - bars / 2, h / 2.0, c.unit, c.degrees);
        const int photo = static_cast<int>(barsEnd) - c.overlap;
        BarcodeRect bare = placed;
        bare.right = std::min(placed.right, photo - 1);
        // The photo drawn under the bars that run into it, as a label printed over it.
        const Raster before = canvas.Finish(8);
        DrawDitheredPhoto(canvas, photo, 0, w - photo, h, c.seed);
        for (int y = 0; y < h; ++y)
            for (int x = photo; x < static_cast<int>(barsEnd) + 1; ++x)
                canvas.Pixels()[static_cast<std::size_t>(y) * w + x] =
                    std::min(canvas.Pixels()[static_cast<std::size_t>(y) * w + x], before.Row(y)[x]);
        for (int bpp : {1, 8})
            for (std::int32_t directions : {dir::kBoth, dir::kAnyAngle}) {
                SCOPED_TRACE(std::to_string(c.unit) + " px at " + std::to_string(c.dpi) + " dpi, turned " +
                             std::to_string(c.degrees) + ", " + std::to_string(bpp) + " bit, directions " +
                             std::to_string(directions));
                const auto hits = ReadPageBarcodes(OneD(sym::kCode128, directions), canvas.Finish(bpp));
                EXPECT_EQ(Texts(hits), std::vector<std::string>{"SEP-000003"});
                if (hits.size() == 1) { EXPECT_TRUE(RectNear(hits[0].rect, bare, 4)); }
            }
    }
}

// Variants: Code 39 basic and Full ASCII, optional check characters, Code 32, GS1-128.
TEST(Reader1D, Code39FullAsciiUnlessBasicAlgorithm) {
    PageCanvas page(300);
    page.Place(ZxSymbol(BarcodeFormat::Code39, "+A+B-12"), 1200, 800, 3);
    ReaderSettings s = OneD(sym::kCode39);
    EXPECT_EQ(Texts(ReadPageBarcodes(s, page.Finish(1))), std::vector<std::string>{"ab-12"});
    s.algorithm = kAlgoCode39Basic;
    EXPECT_EQ(Texts(ReadPageBarcodes(s, page.Finish(1))), std::vector<std::string>{"+A+B-12"});
    s.algorithm = 0;
    s.diagFlags = kDiagRawData;
    EXPECT_EQ(Texts(ReadPageBarcodes(s, page.Finish(1))), std::vector<std::string>{"+A+B-12"});
}

TEST(Reader1D, OptionalCheckCharactersAreValidatedOnRequest) {
    // "CODE39W": W is the modulo-43 check character of CODE39. 12345670: 0 checks 1234567.
    PageCanvas page(300);
    page.Place(ZxSymbol(BarcodeFormat::Code39, "CODE39W"), 1200, 600, 3);
    page.Place(ZxSymbol(BarcodeFormat::Code39, "CODE39X"), 1200, 1200, 3);
    page.Place(ZxSymbol(BarcodeFormat::ITF, "12345670"), 1200, 1800, 3);
    page.Place(ZxSymbol(BarcodeFormat::ITF, "12345678"), 1200, 2400, 3);
    const Raster r = page.Finish(1);
    ReaderSettings s = OneD(sym::kCode39 | sym::kI25);
    EXPECT_EQ(ReadPageBarcodes(s, r).size(), 4u);
    s.validateOptChecksum = kValidateAll;
    const auto valid = Texts(ReadPageBarcodes(s, r));
    ASSERT_EQ(valid.size(), 2u);
    EXPECT_EQ(valid[0], "CODE39");
    EXPECT_EQ(valid[1].substr(0, 7), "1234567");
    s.diagFlags = kDiagNoValidation;
    EXPECT_EQ(ReadPageBarcodes(s, r).size(), 4u);
}

// A project's readers of one page share its reading context, in the order the project builds
// them: the plain reader, then those that validate the optional check character (Full ASCII or
// basic). Each reports what it would alone: the plain reader every symbol with its value as
// printed, a validating reader only the symbols whose check character is right: a Code 39
// without it (kept in raw data), an Interleaved 2 of 5 with its check digit, as it was read before.
TEST(Reader1D, PlainAndValidatingReadersOfOnePageEachReportTheirOwn) {
    enum Kind { kPlain, kChecksum, kBasicChecksum, kChecksumRaw };
    auto reader = [](Kind kind, std::int32_t type) {
        ReaderSettings s = OneD(type, dir::kAnyAngle);
        if (kind != kPlain) s.validateOptChecksum = kValidateAll;
        if (kind == kBasicChecksum) s.algorithm |= kAlgoCode39Basic;
        if (kind == kChecksumRaw) s.diagFlags |= kDiagRawData;
        return s;
    };
    using Texts_ = std::vector<std::string>;
    struct Case {
        const char* name;
        std::vector<std::pair<Kind, std::int32_t>> readers;
        std::vector<Texts_> expected;  // each reader's values, in page order
    };
    // "CODE39W": W checks CODE39; "CODE39X" carries no check character. 0 checks 1234567, 8 does not.
    const Texts_ allCode39{"CODE39X", "CODE39W"}, allI25{"12345670", "12345678"};
    const Case cases[] = {
        {"plain only", {{kPlain, sym::kCode39}}, {allCode39}},
        {"plain and checksum", {{kPlain, sym::kCode39}, {kChecksum, sym::kCode39}}, {allCode39, {"CODE39"}}},
        {"plain and basic checksum",
         {{kPlain, sym::kCode39}, {kBasicChecksum, sym::kCode39}},
         {allCode39, {"CODE39"}}},
        {"plain and both checksum readers",
         {{kPlain, sym::kCode39}, {kChecksum, sym::kCode39}, {kBasicChecksum, sym::kCode39}},
         {allCode39, {"CODE39"}, {"CODE39"}}},
        {"checksum only", {{kChecksum, sym::kCode39}}, {{"CODE39"}}},
        {"basic checksum only", {{kBasicChecksum, sym::kCode39}}, {{"CODE39"}}},
        {"I2/5 plain and checksum", {{kPlain, sym::kI25}, {kChecksum, sym::kI25}}, {allI25, {"12345670"}}},
        {"I2/5 checksum only", {{kChecksum, sym::kI25}}, {{"12345670"}}},
        {"I2/5 checksum, raw data", {{kChecksumRaw, sym::kI25}}, {{"12345670"}}},
        {"checksum, raw data", {{kChecksumRaw, sym::kCode39}}, {{"CODE39W"}}},
        {"both plain, both checksum",
         {{kPlain, sym::kCode39 | sym::kI25}, {kChecksum, sym::kCode39 | sym::kI25}},
         {{"CODE39X", "CODE39W", "12345670", "12345678"}, {"CODE39", "12345670"}}},
    };
    for (int degrees : {0, 90, 20}) {
        PageCanvas page(300);
        page.Place(ZxSymbol(BarcodeFormat::Code39, "CODE39X"), 1200, 500, 3, degrees);
        page.Place(ZxSymbol(BarcodeFormat::Code39, "CODE39W"), 1200, 1200, 3, degrees);
        page.Place(ZxSymbol(BarcodeFormat::ITF, "12345670"), 1200, 1900, 3, degrees);
        page.Place(ZxSymbol(BarcodeFormat::ITF, "12345678"), 1200, 2600, 3, degrees);
        for (int bpp : {1, 8}) {
            const Raster r = page.Finish(bpp);
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(degrees) + " degrees, " +
                             std::to_string(bpp) + " bit");
                ReadingContext context;
                for (std::size_t i = 0; i < c.readers.size(); ++i)
                    EXPECT_EQ(Texts(ReadPageBarcodes(reader(c.readers[i].first, c.readers[i].second), r, context)),
                              c.expected[i])
                        << "reader " << i;
            }
        }
    }
}

TEST(Reader1D, Code32FromItsCode39Characters) {
    // Odd positions 0+2+4+6, even positions doubled 2+6+(1+0)+(1+4): 26, check digit 6.
    EXPECT_EQ(Code32CheckDigit("01234567"), 6);
    const std::string number = "012345676", wrong = "012345675";
    PageCanvas page(300);
    page.Place(ZxSymbol(BarcodeFormat::Code39, Code32ToCode39(number)), 1200, 800, 3);
    page.Place(ZxSymbol(BarcodeFormat::Code39, Code32ToCode39(wrong)), 1200, 1600, 3);
    const auto hits = ReadPageBarcodes(OneD(sym::kCode32), page.Finish(1));
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].text, "A" + number);
    EXPECT_EQ(hits[0].type, sym::kCode32);
    // With Code 39 wanted too, the symbol that is no Code 32 is plain Code 39.
    const auto both = ReadPageBarcodes(OneD(sym::kCode32 | sym::kCode39), page.Finish(1));
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[1].type, sym::kCode39);
}

TEST(Reader1D, Gs1Code128IsUccEan128WhenAsked) {
    PageCanvas page(300);
    page.Place(ZxSymbol(BarcodeFormat::Code128, "\xF1" "0112345678901231"), 1200, 800, 3);
    page.Place(ZxSymbol(BarcodeFormat::Code128, "PLAIN"), 1200, 1600, 3);
    const Raster r = page.Finish(1);
    auto hits = ReadPageBarcodes(OneD(sym::kUcc128), r);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].type, sym::kUcc128);
    EXPECT_NE(hits[0].text.find("12345678901231"), std::string::npos);
    hits = ReadPageBarcodes(OneD(sym::kCode128), r);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].type, sym::kCode128);
}

TEST(Reader1D, SymbologyIdentifierOnRequest) {
    PageCanvas page(300);
    page.Place(ZxSymbol(BarcodeFormat::Code128, "ID"), 1200, 800, 3);
    ReaderSettings s = OneD(sym::kCode128);
    s.diagFlags = kDiagSymbologyId;
    const auto hits = ReadPageBarcodes(s, page.Finish(1));
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].text, "]C0ID");
    EXPECT_EQ(hits[0].data, "]C0ID");
}

}  // namespace
}  // namespace sv::vx::test
