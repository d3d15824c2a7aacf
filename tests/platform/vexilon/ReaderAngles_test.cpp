// "Any angle" reads every symbology at every tilt: each turned every 5 degrees of the whole
// circle and by a few odd angles, on 1-bit and 8-bit pages, with modules of several widths, is
// read once, with its printed value, where it stands, turned as it stands, and nothing else is
// reported. Each page is a small canvas around its symbol.
#include "tests/platform/vexilon/ReaderTestUtil.h"

#include "platform/vexilon/objects/RasterOps.h"
#include "tests/support/HatchPages.h"
#include "tests/support/OfficePages.h"
#include "tests/support/PhotoPages.h"

#include <cmath>
#include <map>
#include <numbers>
#include <random>
#include <sstream>

namespace sv::vx::test {
namespace {

using ZXing::BarcodeFormat;

struct AngleCase {
    std::string name;
    BarcodeFormat format;
    std::string value;
    std::int32_t type;     // the 1-D reader's Type
    BarcodeReaderKind kind;
    std::vector<double> units;          // module widths in pixels, taken in turn from angle to angle
    int barHeight;                      // modules (1-D)
    int rows = 0, columns = 0;          // a DataMatrix symbol of this size (0: the one the writer picks)
    int angleStep = 1, firstAngle = 0;  // the angles read: every angleStep-th from firstAngle
};

using K = BarcodeReaderKind;

// A PDF417 symbol of `value` with rows three modules high, as printers make them (the
// writer's are four).
SymbolShape PrintedPdf417(const std::string& value) {
    SymbolShape shape = ZxSymbol(BarcodeFormat::PDF417, value, 0);
    for (auto& box : shape.boxes) box.y0 *= 0.75, box.y1 *= 0.75;
    shape.height *= 0.75;
    return shape;
}

// Hatching of lines `height` units long drawn side by side over `width` units, each of a pen
// from 1 to `widestPen` units and with 2 to 8 units of paper after it, both at random from `seed`.
SymbolShape RandomHatching(unsigned seed, double widestPen, double width, double height) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> pen(1, widestPen), paper(2, 8);
    SymbolShape hatch;
    for (double x = 0; x < width;) {
        const double w = pen(rng);
        hatch.boxes.push_back({x, 0, x + w, height});
        x += w + paper(rng);
    }
    hatch.width = hatch.boxes.back().x1;
    hatch.height = height;
    return hatch;
}

// Draws a frame of lines `line` pixels wide about `symbol`, `gap` modules from its bars, and the
// symbol in it, at (cx, cy) turned `degrees`, modules `unit` pixels.
void PlaceInFrame(PageCanvas& canvas, const SymbolShape& symbol, double cx, double cy, double unit, double degrees,
                  double gap, double line) {
    const double w = symbol.width + 2 * gap, h = symbol.height + 2 * gap, t = line / unit;
    SymbolShape frame;
    frame.width = w;
    frame.height = h;
    frame.boxes = {{0, 0, w, t}, {0, h - t, w, h}, {0, 0, t, h}, {w - t, 0, w, h}};
    canvas.Place(frame, cx, cy, unit, degrees, 3);
    canvas.Place(symbol, cx, cy, unit, degrees, gap - 0.5);
}

// The symbologies whose symbols the readers once read only near the page's rows, columns
// and diagonals, with those whose value had no check to catch a piece of a longer symbol, and
// those whose guards (EAN and UPC: five narrow elements in the middle) cut the run of bars a
// probe counts.
const std::vector<AngleCase>& LinearAngleCases() {
    static const std::vector<AngleCase> cases = {
        {"Code128", BarcodeFormat::Code128, "RPT-081", sym::kCode128, K::OneD, {2, 4, 6}, 23},
        {"Code39", BarcodeFormat::Code39, "ABC-123", sym::kCode39, K::OneD, {2, 4, 6}, 23},
        {"Code93", BarcodeFormat::Code93, "CODE93", sym::kCode93, K::OneD, {2, 4}, 23},
        {"I25", BarcodeFormat::ITF, "1234500094", sym::kI25, K::OneD, {2, 4, 6}, 30},
        {"Codabar", BarcodeFormat::Codabar, "A40156B", sym::kCodabar, K::OneD, {2, 4}, 23},
        {"Ean13", BarcodeFormat::EAN13, "5901234123457", sym::kEan13, K::OneD, {2, 3.5, 5, 6.5}, 40},
        {"UpcA", BarcodeFormat::UPCA, "036000291452", sym::kUpcA, K::OneD, {2.5, 5, 6, 8}, 40},
        {"Ean8", BarcodeFormat::EAN8, "96385074", sym::kEan8, K::OneD, {2, 3, 5, 8}, 40},
        {"UpcE", BarcodeFormat::UPCE, "01234565", sym::kUpcE, K::OneD, {2, 4, 6}, 40},
    };
    return cases;
}

// A rectangular DataMatrix symbol read at every third angle from the first: the six sizes
// read each angle twice between them.
AngleCase RectangularDataMatrix(int rows, int columns, const char* value, std::vector<double> units, int firstAngle) {
    return {"DataMatrix" + std::to_string(rows) + "x" + std::to_string(columns), BarcodeFormat::DataMatrix, value,
            0, K::DataMatrix, std::move(units), 0, rows, columns, 3, firstAngle};
}

// PDF417 was read only near the page's rows and columns, rectangular DataMatrix symbols only
// within about 20 degrees of them; QR and square DataMatrix symbols were read at every angle
// already.
const std::vector<AngleCase>& MatrixAngleCases() {
    static const std::vector<AngleCase> cases = {
        {"Pdf417", BarcodeFormat::PDF417, "ANY ANGLE 417", 0, K::Pdf417, {3, 5}, 0},
        {"QR", BarcodeFormat::QRCode, "ANY ANGLE QR", 0, K::Qr, {4, 6}, 0},
        {"DataMatrix", BarcodeFormat::DataMatrix, "RPT-081", 0, K::DataMatrix, {2.5, 5}, 0},
        RectangularDataMatrix(8, 18, "R8X18", {3, 5}, 0),
        RectangularDataMatrix(8, 32, "RECT-8X32", {3.5, 4}, 1),
        RectangularDataMatrix(12, 26, "RECT 12 X 26 SYM", {3, 6}, 2),
        RectangularDataMatrix(12, 36, "RECTANGLE OF 12 X 36 MOD", {4, 3}, 0),
        RectangularDataMatrix(16, 36, "A RECTANGULAR SYMBOL: 16 X 36", {3, 4.5}, 1),
        RectangularDataMatrix(16, 48, "THE LARGEST RECTANGULAR DATAMATRIX SYMBOL, 16 X 48", {5, 3}, 2),
    };
    return cases;
}

// Every 5 degrees of the whole circle, and a few angles off that grid in each quarter: turned
// one way and the other (clockwise, the symbol's rows run down to the right).
std::vector<double> Angles() {
    std::vector<double> a;
    for (int d = 0; d < 360; d += 5) a.push_back(d);
    for (double d : {7.0, 22.5, 37.0, 68.0, 83.0, 98.0, 113.0, 142.0, 193.0, 202.5, 217.0, 232.0, 248.0, 263.0, 291.0,
                     322.0, 338.0})
        a.push_back(d);
    return a;
}

// One page of the table: the symbol turned by `degrees` in the middle of a canvas just large
// enough for it and its quiet zone.
struct AnglePage {
    Raster raster;
    BarcodeRect placed;
};

AnglePage MakePage(const AngleCase& c, double degrees, double unit, int bpp) {
    const SymbolShape shape =
        c.rows > 0 ? ZxDataMatrix(c.value, c.rows, c.columns) : ZxSymbol(c.format, c.value, c.barHeight);
    constexpr double kQuiet = 10;
    const double side = std::hypot(shape.width * unit, shape.height * unit) + 2 * kQuiet * unit + 8;
    const int n = static_cast<int>(std::ceil(side));
    PageCanvas canvas(300, n, n);
    AnglePage page;
    page.placed = canvas.Place(shape, n / 2.0 + 0.3, n / 2.0 + 0.2, unit, degrees, kQuiet);
    page.raster = canvas.Finish(bpp);
    return page;
}

// What is wrong with the results of a page ("" when it was read right).
std::string Fault(const std::vector<BarcodeHit>& hits, const AngleCase& c, const AnglePage& page,
                  double degrees) {
    if (hits.empty()) return "missed";
    std::ostringstream out;
    if (hits.size() != 1 || hits[0].text != c.value) {
        out << "read";
        for (const BarcodeHit& h : hits) out << " '" << h.text << "'";
        return out.str();
    }
    const BarcodeHit& h = hits[0];
    const int cx = (h.rect.left + h.rect.right) / 2, cy = (h.rect.top + h.rect.bottom) / 2;
    if (cx < page.placed.left || cx > page.placed.right || cy < page.placed.top || cy > page.placed.bottom)
        return "misplaced";
    // The turn is the quarter nearest to the reading direction (ambiguous halfway between).
    const double offQuarter = std::fmod(degrees, 90.0);
    if (std::abs(offQuarter - 45) > 2 &&
        h.rotation != RotationFor(static_cast<int>(std::lround(degrees / 90)) * 90))
        return "turned " + std::to_string(h.rotation * 90);
    return "";
}

// Each angle is read once, on a 1-bit and an 8-bit page in turn from angle to angle, the
// module width taken in turn from the case's every two angles: every width comes round on
// both kinds of page at angles all over the circle, both ways.
void ExpectEveryAngle(const std::vector<AngleCase>& cases) {
    const std::vector<double> angles = Angles();
    // Per symbology and page kind, by angle: what went wrong.
    std::map<std::string, std::map<double, std::string>> faults;
    for (const AngleCase& c : cases) {
        const ReaderSettings reader = c.kind == K::OneD ? OneD(c.type, dir::kAnyAngle) : Matrix(c.kind);
        for (std::size_t i = c.firstAngle; i < angles.size(); i += c.angleStep) {
            const int bpp = i % 2 ? 8 : 1;
            const double unit = c.units[i / 2 % c.units.size()];
            const double degrees = angles[i];
            const AnglePage page = MakePage(c, degrees, unit, bpp);
            const std::string fault = Fault(ReadPageBarcodes(reader, page.raster), c, page, degrees);
            if (!fault.empty()) {
                std::ostringstream what;
                what << "(" << unit << " px) " << fault;
                faults[std::string(c.name) + ", " + std::to_string(bpp) + "-bit"][degrees] = what.str();
            }
        }
    }
    std::ostringstream report;
    for (const auto& [kind, list] : faults) {
        report << "\n" << kind << ": " << list.size() << " of " << angles.size() << " pages";
        for (const auto& [degrees, fault] : list) report << "\n    " << degrees << " " << fault;
    }
    EXPECT_TRUE(faults.empty()) << report.str();
}

TEST(ReaderAngles1D, EverySymbologyAtEveryAngle) { ExpectEveryAngle(LinearAngleCases()); }

TEST(ReaderAngles2D, EverySymbologyAtEveryAngle) { ExpectEveryAngle(MatrixAngleCases()); }

// A page's windows share a bound of pixels: a large region of bars that holds no symbol read
// (a long Code 128 shipping label where only Interleaved 2 of 5 is read) takes its window's
// share once, and the tilted symbol beside it is still read.
TEST(ReaderAngles1D, LargeRegionWithoutASymbolLeavesRoomForTheNext) {
    PageCanvas canvas(200);
    canvas.Place(ZxSymbol(BarcodeFormat::Code128, "SHIP-2026-0000-1111-2222-3333", 60), canvas.Width() * 0.5,
                 canvas.Height() * 0.3, 4, 30);
    canvas.Place(ZxSymbol(BarcodeFormat::ITF, "06905664012345", 50), canvas.Width() * 0.5, canvas.Height() * 0.75, 3,
                 138);
    for (int bpp : {1, 8}) {
        SCOPED_TRACE(std::to_string(bpp) + "-bit");
        EXPECT_EQ(Texts(ReadPageBarcodes(OneD(sym::kI25, dir::kAnyAngle), canvas.Finish(bpp))),
                  std::vector<std::string>{"06905664012345"});
    }
}

// A column of the page that runs along the edges of a steep symbol's bars crosses the steps of
// those edges on the pixel grid, a bar and a space every few pixels, and the library can make a
// value of them on two neighbouring columns. No bars stand across such a column where it read:
// the value is not the page's. A Code 128 symbol of 5.2-pixel modules turned 16.4 degrees off
// the page's columns, between patches of hatching at its turn, reads as itself alone, at any
// angle and along the page's rows and columns.
TEST(ReaderAngles1D, StepsOfSteepBarsReadAlongAColumnAreNoSymbol) {
    PageCanvas canvas(300, 2000, 2000);
    const SymbolShape symbol = ZxSymbol(BarcodeFormat::Code128, "3Q6N62QR7", 30);
    constexpr double kDegrees = 163.6, kUnit = 5.2;
    const double a = kDegrees * std::numbers::pi / 180, half = symbol.width * kUnit / 2 + 14 * kUnit;
    SymbolShape lines;
    for (double x = 0; x < 400; x += 6) lines.boxes.push_back({x, 0, x + 1.5, 600});
    lines.width = 402, lines.height = 600;
    for (int side : {-1, 1})
        canvas.Place(lines, 1000 + side * (half + 200) * std::cos(a), 1000 + side * (half + 200) * std::sin(a), 1,
                     kDegrees, 0);
    canvas.Place(symbol, 1000.3, 1000.6, kUnit, kDegrees);
    const Raster page = canvas.Finish(8);
    EXPECT_EQ(Texts(ReadPageBarcodes(OneD(sym::kZxLinear, dir::kAnyAngle), page)),
              std::vector<std::string>{"3Q6N62QR7"});
    for (const BarcodeHit& h : ReadPageBarcodes(OneD(sym::kZxLinear, dir::kBoth), page)) EXPECT_EQ(h.text, "3Q6N62QR7");
}

// Hatching drawn with pens and spacing at random looks like bars to a probe, and its patch makes
// a region as tall as itself: its window is not read unless a few rows across the bars the
// probe found read a symbol, and a tall symbol beside it, at the same turn, is read in its own.
TEST(ReaderAngles1D, TallRegionIsReadOnlyWhereRowsAcrossItsBarsReadASymbol) {
    PageCanvas canvas(300, 1600, 1100);
    canvas.Place(RandomHatching(27, 7, 560, 700), 480, 560, 1, 30, 0);
    canvas.Place(ZxSymbol(BarcodeFormat::Code128, "GATE-128", 60), 1180, 560, 3, 30);
    for (int bpp : {1, 8}) {
        SCOPED_TRACE(std::to_string(bpp) + "-bit");
        ReadingContext context;
        EXPECT_EQ(Texts(ReadPageBarcodes(OneD(sym::kCode128 | sym::kCode39 | sym::kI25 | sym::kEan13, dir::kAnyAngle),
                                         canvas.Finish(bpp), context)),
                  std::vector<std::string>{"GATE-128"});
        const auto& tally = context.scratch().regions.tally;
        EXPECT_EQ(tally.withBars, 2);
        EXPECT_EQ(tally.windows, 1);
        // The hatching's rows read against both thresholds (those about its region's own probe
        // at the page's size, on a 1-bit page); the symbol's open its window at the first read,
        // which reads it and then nothing more.
        EXPECT_EQ(tally.reads, 2 + 1 + 2);
    }
}

}  // namespace
}  // namespace sv::vx::test

namespace sv::vx::test {
namespace {

// Pages of hatching hold no symbol, and their tall regions' rows are read seldom. Shapes filled
// with lines drawn in groups and with pens in turn, crossed by other families: each group holds
// bars and spaces of several widths, as a symbol's characters do, and repeats them; its regions
// hold no bars, and no rows are read. Crossed hatching of pens and spacing at random (no group
// repeats), whose patches make one region of bars with others joined to it: its rows are read
// about each point where a probe found bars at the page's size, and at twice it only about the
// region's own (on a 1-bit page against the middle grey, and about the region's own probe at the
// page's size against the library's threshold too).
TEST(ReaderAngles1D, HatchedPagesReadFewRows) {
    struct Case {
        unsigned seed;
        HatchDensity density;
        int bpp;
        int withBars, reads;
    } const cases[] = {{24, HatchDensity::Sparse, 8, 0, 0}, {20, HatchDensity::Busy, 1, 3, 3 + 1 + 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed) + ", " + std::to_string(c.bpp) + "-bit");
        ReadingContext context;
        const Raster page = HatchedPage(c.seed, c.density, c.bpp);
        EXPECT_TRUE(ReadPageBarcodes(OneD(sym::kCode128 | sym::kCode39 | sym::kI25 | sym::kEan13, dir::kAnyAngle),
                                     page, context)
                        .empty());
        const auto& tally = context.scratch().regions.tally;
        EXPECT_EQ(tally.withBars, c.withBars);
        EXPECT_EQ(tally.windows, 0);
        EXPECT_EQ(tally.reads, c.reads);
    }
}

// A Code 93 symbol whose bars are mostly one module wide, turned so that their edges step
// unevenly on the pixel grid, between patches of hatching at its slant: a probe takes bars of
// one pen for a hatch's unless they stand whole modules apart, and the steps of its edges
// must not hide that.
TEST(ReaderAngles1D, SymbolOfOnePenBarsBesideHatchingIsRead) {
    const SymbolShape symbol = ZxSymbol(BarcodeFormat::Code93, "F7BPJ564Y4D", 30);
    const double unit = 3.6, degrees = 108.6;
    PageCanvas canvas(300, 2000, 2000);
    const double a = degrees * std::numbers::pi / 180, half = symbol.width * unit / 2 + 14 * unit;
    for (int side : {-1, 1}) {
        SymbolShape lines;
        double x = 0;
        for (; x < 400; x += 7) lines.boxes.push_back({x, 0, x + 2.5, 600});
        lines.width = x;
        lines.height = 600;
        canvas.Place(lines, 1000 + side * (half + 200) * std::cos(a), 1000 + side * (half + 200) * std::sin(a), 1,
                     degrees, 0);
    }
    canvas.Place(symbol, 1000.3, 1000.6, unit, degrees);
    for (int bpp : {1, 8}) {
        SCOPED_TRACE(std::to_string(bpp) + "-bit");
        EXPECT_EQ(Texts(ReadPageBarcodes(OneD(sym::kCode93, dir::kAnyAngle), canvas.Finish(bpp))),
                  std::vector<std::string>{"F7BPJ564Y4D"});
    }
}

// A symbol read along the page's rows whose region of bars takes in the text beside it, its
// middle there: that region is not read again in turned windows, which would spend the page's
// bound on it and leave a tilted symbol elsewhere on the page unread. A letter scanned a little
// askew and soft at 300 dpi, a Code 39 symbol upright at its right and one turned 52 degrees.
TEST(ReaderAngles1D, SymbolReadUprightBesideTextLeavesRoomForATiltedOne) {
    if (!OfficeFontsFound()) GTEST_SKIP() << "the DejaVu fonts are not installed";
    PageCanvas letter(300);
    DrawOfficePage(letter, OfficePage::Letter, 672109);
    const Raster askew = RotateAngle(letter.Finish(8), -0.65);
    PageCanvas canvas(300);
    for (int y = 0; y < canvas.Height(); ++y)
        std::copy(askew.Row(y), askew.Row(y) + canvas.Width(),
                  canvas.Pixels() + static_cast<std::size_t>(y) * canvas.Width());
    canvas.Place(ZxSymbol(BarcodeFormat::Code39, "E0V9SB52", 25), canvas.Width() * 0.82,
                 canvas.Height() * 0.484, 5, 180.51);
    canvas.Place(ZxSymbol(BarcodeFormat::Code39, "QH-HB", 33), canvas.Width() * 0.398,
                 canvas.Height() * 0.437, 3.53, 51.85);
    Raster soft = canvas.Finish(8);
    SoftFocus(soft, 1);
    const auto hits = ReadPageBarcodes(OneD(sym::kCode39, dir::kAnyAngle), ToBlackWhite(soft, 128));
    EXPECT_EQ(Texts(hits), (std::vector<std::string>{"QH-HB", "E0V9SB52"}));
}

// A symbol tilted a little off the lines of a letter makes one region of bars with the text
// around it, too large for the page's bound of windows: it is read in a part of that region
// about its bars. A Code 39 symbol turned 13 degrees in the middle of a letter at 300 dpi.
TEST(ReaderAngles1D, SymbolWhoseRegionTakesInTheTextIsRead) {
    if (!OfficeFontsFound()) GTEST_SKIP() << "the DejaVu fonts are not installed";
    PageCanvas canvas(300);
    DrawOfficePage(canvas, OfficePage::Letter, 832345121);
    canvas.Place(ZxSymbol(BarcodeFormat::Code39, "CR5GDFUC9", 29), canvas.Width() * 0.5155,
                 canvas.Height() * 0.5814, 3.695, 166.736);
    for (int bpp : {1, 8}) {
        SCOPED_TRACE(std::to_string(bpp) + "-bit");
        EXPECT_EQ(Texts(ReadPageBarcodes(OneD(sym::kCode39, dir::kAnyAngle), canvas.Finish(bpp))),
                  std::vector<std::string>{"CR5GDFUC9"});
    }
}

// A page scanned at 600 dpi is searched in cells for its resolution: a letter of mixed fonts
// with a turned Code 128 symbol costs about the probes it costs at 300 dpi, not the four times
// as many its pixels would (its lines of text are twice as tall, and make regions of many
// more cells), and the symbol is read.
TEST(ReaderAngles1D, PageAtTwiceTheResolutionIsSearchedAsOnPaper) {
    if (!OfficeFontsFound()) GTEST_SKIP() << "the DejaVu fonts are not installed";
    for (int bpp : {1, 8}) {
        int probes[2] = {0, 0};
        for (int i = 0; i < 2; ++i) {
            const int dpi = 300 * (i + 1);
            SCOPED_TRACE(std::to_string(dpi) + " dpi, " + std::to_string(bpp) + "-bit");
            PageCanvas canvas(dpi);
            DrawOfficePage(canvas, OfficePage::MixedFonts, 5);
            canvas.Place(ZxSymbol(BarcodeFormat::Code128, "SCAN-0600", 30), canvas.Width() * 0.5,
                         canvas.Height() * 0.6, dpi / 100.0, 33);
            ReadingContext context;
            EXPECT_EQ(Texts(ReadPageBarcodes(OneD(sym::kCode128, dir::kAnyAngle), canvas.Finish(bpp), context)),
                      std::vector<std::string>{"SCAN-0600"});
            probes[i] = context.scratch().regions.tally.probes;
        }
        EXPECT_LE(2 * probes[1], 3 * probes[0]) << probes[0] << " probes at 300 dpi, " << probes[1] << " at 600";
    }
}

// A soft scan of fine modules: the narrow bars and spaces of a tilted symbol stay grey between
// the levels of the wide ones, and the lines that check a read must still confirm it. A line
// drawing at 200 dpi, blurred, with a Code 39 symbol of 2.4-pixel modules turned 210 to 218
// degrees.
TEST(ReaderAngles1D, SoftSymbolOfFineModulesIsConfirmed) {
    if (!OfficeFontsFound()) GTEST_SKIP() << "the DejaVu fonts are not installed";
    PageCanvas drawing(200);
    DrawOfficePage(drawing, OfficePage::LineArt, 754687137);
    const Raster background = drawing.Finish(8);
    for (double degrees : {210.0, 214.0, 218.0}) {
        SCOPED_TRACE(std::to_string(degrees) + " degrees");
        PageCanvas canvas(200);
        for (int y = 0; y < canvas.Height(); ++y)
            std::copy(background.Row(y), background.Row(y) + canvas.Width(),
                      canvas.Pixels() + static_cast<std::size_t>(y) * canvas.Width());
        canvas.Place(ZxSymbol(BarcodeFormat::Code39, "QX8OF", 33), canvas.Width() * 0.526, canvas.Height() * 0.455,
                     2.387, degrees);
        Raster soft = canvas.Finish(8);
        SoftFocus(soft, 1);
        EXPECT_EQ(Texts(ReadPageBarcodes(OneD(sym::kCode39, dir::kAnyAngle), soft)),
                  std::vector<std::string>{"QX8OF"});
    }
}

}  // namespace
}  // namespace sv::vx::test

namespace sv::vx::test {
namespace {

// A sheet of samples fed askew: a page of mixed fonts (A4) with symbols in the middles of a
// grid of three columns and five rows (cells numbered along the rows), all turned by
// `degrees`, each of modules `unit` pixels wide.
struct SampleAt {
    int cell;
    SymbolShape shape;
    double unit;
};

Raster SampleSheet(int dpi, double degrees, const std::vector<SampleAt>& samples, int bpp) {
    PageCanvas canvas(dpi, static_cast<int>(std::lround(8.27 * dpi)), static_cast<int>(std::lround(11.69 * dpi)));
    DrawOfficePage(canvas, OfficePage::MixedFonts, 1);
    for (const SampleAt& s : samples)
        canvas.Place(s.shape, canvas.Width() * (s.cell % 3 + 0.5) / 3,
                     canvas.Height() * (0.08 + 0.84 * (s.cell / 3 + 0.5) / 5), s.unit, degrees, 10);
    return canvas.Finish(bpp);
}

// The 1-D symbols make regions of bars too, larger than the PDF417 symbol's with the text
// joined to them, and the first regions read take most of the page's bound of windows: those
// that hold a PDF417 start or stop pattern are read first. Three 1-D symbols above a PDF417
// symbol, turned 26 degrees at 200 dpi.
TEST(ReaderAngles2D, Pdf417BelowTiltedLinearSymbolsIsRead) {
    if (!OfficeFontsFound()) GTEST_SKIP() << "the DejaVu fonts are not installed";
    for (int bpp : {1, 8}) {
        SCOPED_TRACE(std::to_string(bpp) + "-bit");
        const Raster page = SampleSheet(200, 26,
                                        {{0, ZxSymbol(BarcodeFormat::Code128, "INV-100234", 25), 2.6},
                                         {1, ZxSymbol(BarcodeFormat::Code39, "CODE39-77", 25), 2.6},
                                         {3, ZxSymbol(BarcodeFormat::ITF, "12345678901234", 25), 2.6},
                                         {9, ZxSymbol(BarcodeFormat::PDF417, "PDF417 payload 12345", 40), 4}},
                                        bpp);
        EXPECT_EQ(Texts(ReadPageBarcodes(Matrix(K::Pdf417), page)), std::vector<std::string>{"PDF417 payload 12345"});
    }
}

// Lines of text one under another, in the symbols' direction, made regions that joined region
// to region down the page, the symbols' regions with them, into a group too large for the
// page's bound of windows: of it only the part about the first symbol's bars was read. Seven
// 1-D symbols and a patch code turned 12 degrees at 300 dpi, a little soft.
TEST(ReaderAngles1D, SymbolsInTextDownTheSheetAreEachRead) {
    if (!OfficeFontsFound()) GTEST_SKIP() << "the DejaVu fonts are not installed";
    constexpr double kModule = 3.9;  // 0.33 mm
    Raster page = SampleSheet(300, 12,
                              {{0, ZxSymbol(BarcodeFormat::Code128, "INV-100234", 25), kModule},
                               {1, ZxSymbol(BarcodeFormat::Code39, "CODE39-77", 25), kModule},
                               {2, ZxSymbol(BarcodeFormat::EAN13, "4006381333931", 25), kModule},
                               {3, ZxSymbol(BarcodeFormat::ITF, "12345678901234", 25), kModule},
                               {4, ZxSymbol(BarcodeFormat::Codabar, "A123456B", 25), kModule},
                               {5, ZxSymbol(BarcodeFormat::Code93, "CODE93X", 25), kModule},
                               {6, ZxSymbol(BarcodeFormat::UPCA, "036000291452", 25), kModule},
                               {10, PatchSymbol('T', 300), 1}},
                              8);
    SoftFocus(page, 1);
    EXPECT_EQ(Texts(ReadPageBarcodes(OneD(sym::kI25, dir::kAnyAngle), page)),
              std::vector<std::string>{"12345678901234"});
}

// A symbol printed in a frame whose lines run along its bars at the edge of its quiet zone (as
// narrow as the library reads: 7 modules, 11 for Interleaved 2 of 5), the frame's lines a
// hairline or two pixels wide, with text around the frame: its bars still count, and it is read
// turned, on 1-bit and 8-bit pages.
TEST(ReaderAngles1D, SymbolCloseToAFrameIsRead) {
    struct Case {
        BarcodeFormat format;
        const char* value;
        std::int32_t type;
        double unit, degrees;
        double gap;   // modules between the bars and the frame
        double line;  // pixels the frame's lines are wide
    } const cases[] = {{BarcodeFormat::EAN13, "4006381333931", sym::kEan13, 2.2, 23, 7, 1},
                       {BarcodeFormat::EAN13, "9780201379624", sym::kEan13, 6.5, 118, 8, 1},
                       {BarcodeFormat::Code128, "FRM-2741", sym::kCode128, 2.5, 61, 7, 2},
                       {BarcodeFormat::Code128, "BOX-88", sym::kCode128, 7, 203, 7, 1},
                       {BarcodeFormat::Code39, "LBL-41", sym::kCode39, 3.5, 137, 7, 1},
                       {BarcodeFormat::ITF, "12345678", sym::kI25, 5, 311, 11, 2}};
    for (const Case& c : cases) {
        const SymbolShape symbol = ZxSymbol(c.format, c.value, 30);
        const int side =
            static_cast<int>(std::hypot(symbol.width + 2 * c.gap, symbol.height + 2 * c.gap) * c.unit) + 600;
        PageCanvas canvas(300, side, side);
        canvas.AddTextClutter(static_cast<unsigned>(c.unit * 100), 0, side);
        PlaceInFrame(canvas, symbol, side / 2.0, side / 2.0, c.unit, c.degrees, c.gap, c.line);
        for (int bpp : {1, 8}) {
            SCOPED_TRACE(std::string(c.value) + ", " + std::to_string(bpp) + "-bit");
            EXPECT_EQ(Texts(ReadPageBarcodes(OneD(c.type, dir::kAnyAngle), canvas.Finish(bpp))),
                      std::vector<std::string>{c.value});
        }
    }
}

// A Codabar symbol of 3.3-pixel modules in a frame of 2-pixel lines 9 modules from its bars,
// turned 265.9 degrees among lines of text on a 1-bit page: its region is tall, and the rows
// across its bars that open its window read it against the library's own threshold, not the
// middle grey, as its window does.
TEST(ReaderAngles1D, FramedSymbolReadOnlyAgainstTheLibrarysThresholdIsRead) {
    constexpr double kUnit = 3.3, kGap = 9 * kUnit, kPen = 2, kDegrees = 265.9;
    const SymbolShape symbol = ZxSymbol(BarcodeFormat::Codabar, "A7935344B", 30);
    const double w = symbol.width * kUnit + 2 * kGap, h = symbol.height * kUnit + 2 * kGap;
    SymbolShape frame;
    frame.width = w + 2 * kPen, frame.height = h + 2 * kPen;
    frame.boxes = {{0, 0, w + 2 * kPen, kPen}, {0, h + kPen, w + 2 * kPen, h + 2 * kPen}, {0, 0, kPen, h + 2 * kPen},
                   {w + kPen, 0, w + 2 * kPen, h + 2 * kPen}};
    PageCanvas canvas(300, 2000, 2000);
    canvas.AddTextClutter(9319, 60, 400);
    canvas.Place(frame, 1000, 1000, 1, kDegrees, 0);
    canvas.Place(symbol, 1000, 1000, kUnit, kDegrees, 0);
    EXPECT_EQ(Texts(ReadPageBarcodes(OneD(sym::kZxLinear, dir::kAnyAngle), canvas.Finish(1))),
              std::vector<std::string>{"A7935344B"});
}

// A symbol in text whose region of bars is joined to hatching beside it in about its direction,
// the hatching's probe the region's best, or which sits in a frame whose lines leave it a quiet
// zone the library reads on few rows (9 modules), on 1-bit and 8-bit pages: the region is tall,
// and its window is read only where rows across bars a probe found read a symbol; those of the
// symbol's own probe count, and a symbol read on one such row opens it.
TEST(ReaderAngles1D, SymbolJoinedToHatchingOrInAFrameIsRead) {
    struct Case {
        BarcodeFormat format;
        const char* value;
        std::int32_t type;
        double unit, degrees;
        int barHeight;           // modules
        unsigned hatch;          // the seed of the hatching above the symbol (0: a frame about it)
        double hatchDegrees;     // the hatching's turn
        int side;                // pixels
        unsigned text;           // the seed of the text about it
    } const cases[] = {
        {BarcodeFormat::Codabar, "A401567B", sym::kCodabar, 3.10, 41, 37, 2022, 46.5, 1201, 720},
        {BarcodeFormat::Code39, "LBL-4172", sym::kCode39, 3.66, 300, 25, 3017, 306, 1416, 3366},
        {BarcodeFormat::Code39, "LBL-4172", sym::kCode39, 3.09, 201.4, 37, 0, 0, 1332, 3026},
    };
    for (const Case& c : cases) {
        const SymbolShape symbol = ZxSymbol(c.format, c.value, c.barHeight);
        PageCanvas canvas(300, c.side, c.side);
        canvas.AddTextClutter(c.text, 0, c.side);
        const double middle = c.side / 2.0;
        if (c.hatch) {
            canvas.Place(RandomHatching(c.hatch, 5, 400, 500), middle, c.side * 0.2, 1, c.hatchDegrees, 0);
            canvas.Place(symbol, middle, c.side * 0.65, c.unit, c.degrees);
        } else {
            PlaceInFrame(canvas, symbol, middle, middle, c.unit, c.degrees, 9, 1);
        }
        for (int bpp : {1, 8}) {
            SCOPED_TRACE(std::string(c.value) + " at " + std::to_string(c.degrees) + ", " + std::to_string(bpp) +
                         "-bit");
            EXPECT_EQ(Texts(ReadPageBarcodes(OneD(c.type, dir::kAnyAngle), canvas.Finish(bpp))),
                      std::vector<std::string>{c.value});
        }
    }
}

// Symbols of large modules (0.37 to 0.5 mm at 600 dpi: 9 to 12 pixels) turned on a page of
// text, 1-bit and 8-bit: a probe's first lines cross too few of their elements to tell bars
// from strokes, and cells between their edges hold too few to count, so that a symbol's cells
// make several regions a few elements apart.
TEST(ReaderAngles1D, SymbolsOfLargeModulesAt600Dpi) {
    if (!OfficeFontsFound()) GTEST_SKIP() << "the DejaVu fonts are not installed";
    struct Case {
        BarcodeFormat format;
        const char* value;
        std::int32_t type;
        double unit, degrees;
        int barHeight;  // modules
    } const cases[] = {{BarcodeFormat::Code128, "PLLUWN-PM", sym::kCode128, 11.46, 347.96, 26},
                       {BarcodeFormat::Code128, "C9AGXXZ", sym::kCode128, 10.34, 133.26, 19},
                       {BarcodeFormat::ITF, "7527720405", sym::kI25, 10.9, 283.59, 18},
                       {BarcodeFormat::Code39, "KP4X-WX", sym::kCode39, 10.35, 267.36, 20}};
    PageCanvas text(600, 2400, 2400);
    DrawOfficePage(text, OfficePage::Letter, 356387);
    for (const Case& c : cases) {
        PageCanvas canvas(600, text.Width(), text.Height());
        const Raster background = text.Finish(8);
        for (int y = 0; y < canvas.Height(); ++y)
            std::copy(background.Row(y), background.Row(y) + canvas.Width(),
                      canvas.Pixels() + static_cast<std::size_t>(y) * canvas.Width());
        canvas.Place(ZxSymbol(c.format, c.value, c.barHeight), canvas.Width() * 0.5, canvas.Height() * 0.45, c.unit,
                     c.degrees);
        for (int bpp : {1, 8}) {
            SCOPED_TRACE(std::string(c.value) + ", " + std::to_string(bpp) + "-bit");
            EXPECT_EQ(Texts(ReadPageBarcodes(OneD(c.type, dir::kAnyAngle), canvas.Finish(bpp))),
                      std::vector<std::string>{c.value});
        }
    }
}

}  // namespace
}  // namespace sv::vx::test

namespace sv::vx::test {
namespace {

// The start and stop patterns of a PDF417 symbol of wide modules (0.5 mm at 600 dpi) are
// longer than a probe's first lines across them: its second look, over longer lines, finds
// them.
TEST(ReaderAngles2D, Pdf417OfWideModulesIsRead) {
    const SymbolShape shape = ZxSymbol(BarcodeFormat::PDF417, "PDF417 payload 12345", 40);
    const struct {
        double unit, degrees;
    } cases[] = {{12, 12}, {12, 33}, {14, 12}};
    for (const auto& c : cases)
        for (int bpp : {1, 8}) {
            SCOPED_TRACE(std::to_string(c.unit) + " px at " + std::to_string(c.degrees) + ", " + std::to_string(bpp) +
                         "-bit");
            const int n = static_cast<int>(std::hypot(shape.width, shape.height) * c.unit + 20 * c.unit + 8);
            PageCanvas canvas(600, n, n);
            canvas.Place(shape, n / 2.0 + 0.3, n / 2.0 + 0.2, c.unit, c.degrees, 10);
            EXPECT_EQ(Texts(ReadPageBarcodes(Matrix(K::Pdf417), canvas.Finish(bpp))),
                      std::vector<std::string>{"PDF417 payload 12345"});
        }
}

}  // namespace
}  // namespace sv::vx::test

namespace sv::vx::test {
namespace {

// A PDF417 symbol of fine modules (2 to 2.75 pixels, rows three modules high) turned on a
// letter: its rows cut the edges of its codewords every few pixels, so that only its start
// and stop columns make regions of bars, of a cell or two each, which a probe finds.
TEST(ReaderAngles2D, Pdf417OfFineModulesOnALetterIsRead) {
    if (!OfficeFontsFound()) GTEST_SKIP() << "the DejaVu fonts are not installed";
    const SymbolShape shape = PrintedPdf417("PDF417 fine 2026-0042");
    const struct {
        double unit, degrees;
    } cases[] = {{2, 131.1}, {2.25, 315.7}, {2.5, 144.5}, {2.75, 280.9}, {2.5, 32.5}, {2, 8.2}};
    PageCanvas letter(300);
    DrawOfficePage(letter, OfficePage::Letter, 90417);
    const Raster background = letter.Finish(8);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.unit) + " px at " + std::to_string(c.degrees));
        PageCanvas canvas(300, letter.Width(), letter.Height());
        for (int y = 0; y < canvas.Height(); ++y)
            std::copy(background.Row(y), background.Row(y) + canvas.Width(),
                      canvas.Pixels() + static_cast<std::size_t>(y) * canvas.Width());
        canvas.Place(shape, canvas.Width() * 0.47, canvas.Height() * 0.52, c.unit, c.degrees, 4);
        EXPECT_EQ(Texts(ReadPageBarcodes(Matrix(K::Pdf417), canvas.Finish(1))),
                  std::vector<std::string>{"PDF417 fine 2026-0042"});
    }
}

}  // namespace
}  // namespace sv::vx::test

namespace sv::vx::test {
namespace {

// PDF417 symbols of fine modules (2 and 3 pixels, rows three modules high, as printers make
// them) at angles drawn at random once, on 1-bit and 8-bit pages: at 2 pixels a probe finds
// little more than their start and stop columns.
TEST(ReaderAngles2D, FinePdf417AtRandomAngles) {
    const SymbolShape shape = PrintedPdf417("FINE 417 / 2026-12-17 / BATCH 0042");
    const struct {
        double unit, degrees;
        int bpp;
    } cases[] = {{2, 61.4, 8},  {2, 122.4, 1}, {2, 204.9, 8}, {2, 304.8, 1},   {2, 325.4, 8},
                 {2, 96.3, 1},  {2, 248.6, 8}, {3, 14.2, 8},  {3, 77.9, 1},    {3, 139.5, 8},
                 {3, 231.7, 8}, {3, 283.3, 1}, {3, 341.6, 8}, {2.5, 168.2, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.unit) + " px at " + std::to_string(c.degrees) + ", " + std::to_string(c.bpp) +
                     " bit");
        const double side = std::hypot(shape.width, shape.height) * c.unit + 80;
        const int n = static_cast<int>(std::ceil(side));
        PageCanvas canvas(300, n, n);
        canvas.Place(shape, n / 2.0 + 0.3, n / 2.0 + 0.2, c.unit, c.degrees, 4);
        EXPECT_EQ(Texts(ReadPageBarcodes(Matrix(K::Pdf417), canvas.Finish(c.bpp))),
                  std::vector<std::string>{"FINE 417 / 2026-12-17 / BATCH 0042"});
    }
}

// Short PDF417 symbols of 2-pixel modules (a few rows, 40 to 60 pixels tall) turned about 45
// degrees: their start and stop columns are shorter than a probe's span, and cross few of the
// page's rows scanned for leaning columns; seen again on every row about them, those columns
// lean as far as the symbol is turned, and it is read. The page's rows also crossed one such
// symbol among text along a line of its codewords, which the library read as "AA" at error
// correction level 1 (outlined as a thin symbol turned the other way); that value is not
// reported, and the symbol is read.
TEST(ReaderAngles2D, ShortFinePdf417NearTheDiagonalsIsRead) {
    const struct {
        const char* value;
        double degrees;
        int bpp;
        unsigned text;  // the seed of lines of text about it (0: none)
    } cases[] = {{"FINE816834331", 47, 8, 0},
                 {"FINE13652774961985065867397732", 42, 8, 0},
                 {"FINE357968958464445", 324.8, 1, 7027}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.value) + " at " + std::to_string(c.degrees) + ", " +
                     std::to_string(c.bpp) + " bit");
        const SymbolShape shape = PrintedPdf417(c.value);
        PageCanvas canvas(300, 1600, 1600);
        if (c.text) canvas.AddTextClutter(c.text, 40, 1560);
        canvas.Place(shape, 800.2, 800.4, 2, c.degrees, c.text ? 3 : 2);
        EXPECT_EQ(Texts(ReadPageBarcodes(Matrix(K::Pdf417), canvas.Finish(c.bpp))),
                  std::vector<std::string>{c.value});
    }
}

}  // namespace
}  // namespace sv::vx::test

namespace sv::vx::test {
namespace {

// A fine PDF417 symbol turned so far that the library, reading along the page's rows, finds
// only its start side: the size and error correction level it takes from that side's row
// indicators are wrong, and a value the symbol does not hold passes the little error
// correction it then expects. Such a read is not reported, read upright or at any angle: the
// symbol's own value or nothing.
TEST(ReaderAngles2D, Pdf417ReadFromOneSideGivesNoOtherValue) {
    const struct {
        const char* value;
        double unit, degrees, x, y;
    } cases[] = {
        {"FGKKXEBIGUSOM0X-2RJF9AQ 702DZWOW8VQB0", 2, 336.44, 1576.18, 1414.40},
        {"FGKKXEBIGUSOM0X-2RJF9AQ 702DZWOW8VQB0", 2, 63.7, 1576.18, 1414.40},
        {"FGKKXEBIGUSOM0X-2RJF9AQ 702DZWOW8VQB0", 2, 66.3, 1576.18, 1414.40},
        {"FGKKXEBIGUSOM0X-2RJF9AQ 702DZWOW8VQB0", 2, 247.0, 1576.18, 1414.40},
    };
    for (const auto& c : cases) {
        const SymbolShape shape = PrintedPdf417(c.value);
        PageCanvas canvas(300);
        canvas.Place(shape, c.x, c.y, c.unit, c.degrees, 4);
        ReaderSettings upright = Matrix(K::Pdf417);
        upright.directions = dir::kBoth;
        for (int bpp : {1, 8})
            for (const ReaderSettings& reader : {Matrix(K::Pdf417), upright}) {
                SCOPED_TRACE(std::to_string(c.unit) + " px at " + std::to_string(c.degrees) + ", " +
                             std::to_string(bpp) + " bit, directions " + std::to_string(reader.directions));
                for (const std::string& text : Texts(ReadPageBarcodes(reader, canvas.Finish(bpp))))
                    EXPECT_EQ(text, c.value);
            }
    }
}

}  // namespace
}  // namespace sv::vx::test

namespace sv::vx::test {
namespace {

// Fine PDF417 symbols (2 to 3 pixels, rows three modules high) at angles and places drawn at
// random on a letter-size page: at 2 pixels a probe's region may hold one column of the symbol
// (its start or stop patterns, its codewords apart), and at 2.5 a region of the symbol may
// join the codewords of only one side, or no probe find bars at all (the rows of the search for
// upright symbols cross its start and stop columns, leaning); the window read must span the
// symbol from its start patterns to its stop patterns.
TEST(ReaderAngles2D, FinePdf417OnAPageIsReadFromStartToStop) {
    const struct {
        const char* value;
        double unit, degrees, x, y;
        int bpp;
    } cases[] = {
        {"IJ8XQTPD3Y8PIK3JFL4737XRO G9KF3CZJI5N", 2, 260.90, 998.57, 1634.75, 1},
        {"351AXRWRTK/V0UX7M831IENRHOVZ0ZRDHS6SY", 2, 338.75, 935.47, 1411.44, 8},
        {"LUD-QLRLRDLN43VVRN3YOY", 2, 190.62, 1439.21, 1483.40, 1},
        {"03NXQ7FONJB64J BV0OOLGHH/R6C TOAF BSPY240JS-", 2, 84.33, 992.28, 1490.02, 8},
        {"QU3U7X-210VVX4CHHQNXK2RWU63MA01 5P019VS-DH-0", 2, 170.27, 1497.08, 1971.65, 1},
        {"OIQK 1YTIW4PA4I2W/Z98YWARYNP6IPAN/ILRVZ2/", 2, 350.50, 1558.34, 1715.25, 8},
        {"- -WXV2X-H1XBJXD2NP/HB7Q0FQ5EXBEKAZ2/2I", 2.5, 346.61, 1350.65, 2408.02, 1},
        {"2PDP8U5BQIZX401747R0C08", 2.5, 22.07, 1561.67, 1172.89, 8},
        {"TZDLP3X90DPZTK4WLUQ4S81MD-5-6", 2.5, 160.85, 1485.53, 1774.48, 1},
        {"674KC-6HORYFLVG25AY", 2.5, 296.18, 1365.98, 1120.52, 8},
        {"SELZZ6O0 AQ26ZEZ0O", 3, 17.70, 1167.05, 1429.56, 8},
        {"W7TW4309G4SYC-EKS", 3, 312.87, 1119.57, 2273.58, 1},
        {"82PP48 ALHDKDH6 C86Z23CYZEJV1SP79I", 3, 251.54, 1477.53, 1457.49, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.unit) + " px at " + std::to_string(c.degrees) + ", " + std::to_string(c.bpp) +
                     " bit");
        const SymbolShape shape = PrintedPdf417(c.value);
        PageCanvas canvas(300);
        canvas.Place(shape, c.x, c.y, c.unit, c.degrees, 4);
        EXPECT_EQ(Texts(ReadPageBarcodes(Matrix(K::Pdf417), canvas.Finish(c.bpp))), std::vector<std::string>{c.value});
    }
}

// Hatching (lines of one pen at irregular spacing, at 91 and 131 degrees, and at six slants one
// pitch apart) holds no PDF417 start or stop pattern: the PDF417 reader at any angle turns no
// window of it, however its probes took its lines for bars.
TEST(ReaderAngles2D, HatchingTurnsNoPdf417Window) {
    std::mt19937 rng(4170);
    const auto patch = [&](double pen, double pitch, bool irregular, double width, double height) {
        std::uniform_real_distribution<double> spacing(pitch / 2, 2 * pitch);
        SymbolShape lines;
        for (double x = 0; x < width; x += irregular ? spacing(rng) : pitch) lines.boxes.push_back({x, 0, x + pen, height});
        lines.width = width;
        lines.height = height;
        return lines;
    };
    PageCanvas irregular(300), regular(300);
    irregular.Place(patch(2.5, 14, true, 1300, 2000), 1240, 1000, 1, 91, 0);
    irregular.Place(patch(3.2, 12, true, 1300, 2000), 1240, 2550, 1, 131, 0);
    const double slants[] = {17, 38, 52, 71, 113, 146};
    for (int i = 0; i < 6; ++i)
        regular.Place(patch(1.5 + i % 3, 10 + 2 * i, false, 800, 800), 650 + (i % 2) * 1150, 700 + (i / 2) * 1100, 1,
                      slants[i], 0);
    for (const PageCanvas* canvas : {&irregular, &regular})
        for (int bpp : {1, 8}) {
            SCOPED_TRACE(std::string(canvas == &regular ? "one pitch" : "irregular") + ", " + std::to_string(bpp) +
                         " bit");
            ReadingContext context;
            EXPECT_TRUE(ReadPageBarcodes(Matrix(K::Pdf417), canvas->Finish(bpp), context).empty());
            EXPECT_EQ(context.scratch().regions.tally.windows, 0);
            EXPECT_EQ(context.scratch().regions.tally.reads, 0);
        }
}

}  // namespace
}  // namespace sv::vx::test
