// What the readers report once everything is read: one result per symbol (readings of one
// symbol merged, fragments inside a longer symbol dropped), rectangles on the page and
// measured on dim grey photos, matrix symbols at their true place.
#include "tests/platform/vexilon/ReaderTestUtil.h"

#include "platform/vexilon/barcodes/HitFilters.h"
#include "platform/vexilon/barcodes/ZxReading.h"
#include "tests/support/PhotoPages.h"

namespace sv::vx::test {
namespace {

using ZXing::BarcodeFormat;

BarcodeHit Hit(std::int32_t type, const std::string& text, BarcodeRect r, double module = 2) {
    BarcodeHit h;
    h.type = type;
    h.text = h.data = text;
    h.rect = r;
    h.moduleSize = module;
    return h;
}

TEST(ReaderResults, FiltersMergeRepeatsAndDropInnerReadings) {
    struct Case {
        const char* name;
        std::vector<BarcodeHit> in;
        std::vector<std::string> texts;  // what stays, in order
        BarcodeRect first;               // the first result's rectangle
    } cases[] = {
        // A symbol read row by row: one-pixel slices a few rows apart, one without a module size.
        {"slices",
         {Hit(sym::kCode128, "A1", {100, 200, 400, 200}, 0), Hit(sym::kCode128, "A1", {101, 207, 401, 207}, 3),
          Hit(sym::kCode128, "A1", {100, 214, 400, 215}, 0)},
         {"A1"},
         {100, 200, 401, 215}},
        // Identical symbols apart from each other, or of another type, stay.
        {"twins",
         {Hit(sym::kCode128, "A1", {100, 200, 400, 260}), Hit(sym::kCode128, "A1", {100, 300, 400, 360}),
          Hit(sym::kCode39, "A1", {100, 200, 400, 260})},
         {"A1", "A1", "A1"},
         {100, 200, 400, 260}},
        // The right half of a UPC-A read as UPC-E; part of an I25 read as Airline 2 of 5; the
        // left half of an EAN-13 read as UPC-E, found first.
        {"inner",
         {Hit(sym::kUpcA, "036000291452", {100, 100, 400, 200}), Hit(sym::kUpcE, "00291452", {260, 100, 400, 200}),
          Hit(sym::kI25, "1234567890", {100, 500, 400, 600}), Hit(sym::kAirline25, "0035", {150, 520, 250, 580}),
          Hit(sym::kUpcE, "16501938", {100, 800, 265, 900}), Hit(sym::kEan13, "8650193551487", {98, 800, 400, 902})},
         {"036000291452", "1234567890", "8650193551487"},
         {100, 100, 400, 200}},
        // A short value beside (not inside) a longer one stays.
        {"beside",
         {Hit(sym::kCode128, "LONGER-VALUE", {100, 100, 400, 200}), Hit(sym::kCode128, "S1", {380, 100, 600, 200})},
         {"LONGER-VALUE", "S1"},
         {100, 100, 400, 200}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        MergeRepeatedHits(c.in);
        DropReadingsInsideLongerSymbols(c.in);
        EXPECT_EQ(Texts(c.in), c.texts);
        ASSERT_FALSE(c.in.empty());
        EXPECT_TRUE(RectNear(c.in[0].rect, c.first, 0));
        EXPECT_GT(c.in[0].moduleSize, 0);
    }
}

TEST(ReaderResults, RectanglesAreClippedToThePage) {
    std::vector<BarcodeHit> hits = {Hit(sym::kCode128, "CUT", {-3, -1, 120, 40}),
                                    Hit(sym::kCode128, "OFF", {-30, 10, -2, 40}),
                                    Hit(sym::kCode128, "EDGE", {900, 700, 1010, 820})};
    ClipHitsToPage(hits, 1000, 800);
    ASSERT_EQ(Texts(hits), (std::vector<std::string>{"CUT", "EDGE"}));
    EXPECT_TRUE(RectNear(hits[0].rect, {0, 0, 120, 40}, 0));
    EXPECT_TRUE(RectNear(hits[1].rect, {900, 700, 999, 799}, 0));

    // Codes cut by the page's edges, and one turned 45 degrees beside the left edge.
    PageCanvas page(300);
    page.Place(ZxSymbol(BarcodeFormat::Code128, "TOPCUT", 60), 1200, 20, 3);
    page.Place(ZxSymbol(BarcodeFormat::Code128, "LEFT45"), 250, 1500, 3, 45);
    page.Place(ZxSymbol(BarcodeFormat::Code39, "BOTTOM", 60), 1200, page.Height() - 30, 3);
    page.Place(ZxSymbol(BarcodeFormat::Code39, "RIGHTV", 60), page.Width() - 25, 2000, 3, 90);
    for (int bpp : {1, 8}) {
        const auto found = ReadPageBarcodes(OneD(sym::kCode128 | sym::kCode39, dir::kAnyAngle), page.Finish(bpp));
        EXPECT_EQ(found.size(), 4u);
        for (const BarcodeHit& h : found) {
            SCOPED_TRACE(h.text);
            EXPECT_GE(h.rect.left, 0);
            EXPECT_GE(h.rect.top, 0);
            EXPECT_LT(h.rect.right, page.Width());
            EXPECT_LT(h.rect.bottom, page.Height());
            EXPECT_GT(h.rect.right - h.rect.left, 50);
            EXPECT_GT(h.rect.bottom - h.rect.top, 50);
        }
    }
}

// A grey photo in dim light: paper darker than mid-grey. Each symbol is one result whose
// rectangle covers its bars and whose module size is measured.
TEST(ReaderResults, DimGreyPhotoGivesOneResultPerSymbol) {
    PageCanvas page(150);
    const BarcodeRect c128 = page.Place(ZxSymbol(BarcodeFormat::Code128, "DIM-128"), 400, 300, 2);
    const BarcodeRect upc = page.Place(ZxSymbol(BarcodeFormat::UPCA, "036000291452"), 800, 900, 2);
    PhotoLook look;
    look.black = 30;
    look.white = 120;
    look.lightFall = 0.2;
    ReaderSettings s = OneD(sym::kCode128 | sym::kUpcA | sym::kUpcE, dir::kAnyAngle);
    s.autoDetect1D = true;
    const auto hits = ReadPageBarcodes(s, GreyOf(PhotoOf(page.Finish(8), look)));
    ASSERT_EQ(Texts(hits), (std::vector<std::string>{"DIM-128", "036000291452"}));
    EXPECT_TRUE(RectNear(hits[0].rect, c128, 4));
    EXPECT_TRUE(RectNear(hits[1].rect, upc, 4));
    for (const BarcodeHit& h : hits) EXPECT_NEAR(h.moduleSize, 2, 0.5);
}

// The library's upside-down read can place a matrix symbol at the point reflection of its
// place through the page's centre, or give corners that span nothing.
TEST(ReaderResults, MatrixSymbolsStandWhereTheirModulesAre) {
    PageCanvas page(300);
    const BarcodeRect placed = page.Place(ZxSymbol(BarcodeFormat::PDF417, "REFLECTED"), 700, 900, 3);
    const Raster r = page.Finish(8);
    const StridedView view{r.data.data(), r.width, r.height, 1, static_cast<int>(r.stride)};
    const Outline truePlace = Outline::Of({placed.left, placed.top, placed.right, placed.bottom});
    Outline reflected;
    for (int i = 0; i < 4; ++i) {
        reflected.x[i] = r.width - 1 - truePlace.x[i];
        reflected.y[i] = r.height - 1 - truePlace.y[i];
    }
    auto near = [](const std::optional<Outline>& got, const Outline& want) {
        if (!got) return false;
        for (int i = 0; i < 4; ++i)
            if (std::abs(got->x[i] - want.x[i]) > 0.01 || std::abs(got->y[i] - want.y[i]) > 0.01) return false;
        return true;
    };
    EXPECT_TRUE(near(PlaceMatrixSymbol(view, truePlace), truePlace));
    EXPECT_TRUE(near(PlaceMatrixSymbol(view, reflected), truePlace));
    Outline flat = truePlace;
    flat.x = {700, 700, 700, 700};
    EXPECT_FALSE(PlaceMatrixSymbol(view, flat));
    // Whole pages: the symbol once, at its place, at every quarter turn.
    for (int degrees : {0, 90, 180, 270}) {
        SCOPED_TRACE(degrees);
        PageCanvas turned(300);
        const BarcodeRect at = turned.Place(ZxSymbol(BarcodeFormat::PDF417, "REFLECTED"), 700, 900, 3, degrees);
        const auto hits = ReadPageBarcodes(Matrix(BarcodeReaderKind::Pdf417), PhotoOf(turned.Finish(8)));
        ASSERT_EQ(Texts(hits), std::vector<std::string>{"REFLECTED"});
        EXPECT_TRUE(RectNear(hits[0].rect, at, 4));
        EXPECT_NEAR(hits[0].moduleSize, 3, 0.5);
    }
}

}  // namespace
}  // namespace sv::vx::test

namespace sv::vx::test {
namespace {

// Colour photos: our threshold and the library's binarizer each read symbols the other
// misses; a colour page gets the better of both.
TEST(ReaderResults, ColourPhotosGetTheBetterOfBothThresholds) {
    struct Case {
        double unit;
        int black, noise, quality;
        std::vector<std::string> expected;  // in page order
    } const cases[] = {
        // Fine modules, dim and noisy: only the library's binarizer reads one.
        {1.5, 100, 16, 60, {"12345678"}},
        // Larger modules: our threshold reads every symbol, the grey page loses some.
        {2.0, 100, 8, 60, {"PHOTO-128", "PH39", "5901234123457", "036000291452", "12345678"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        PageCanvas page(150);
        page.AddTextClutter(3, 100, page.Height() - 100);
        page.Place(ZxSymbol(BarcodeFormat::Code128, "PHOTO-128"), 400, 300, c.unit);
        page.Place(ZxSymbol(BarcodeFormat::Code39, "PH39"), 850, 700, c.unit, 90);
        page.Place(ZxSymbol(BarcodeFormat::EAN13, "5901234123457"), 400, 1100, c.unit);
        page.Place(ZxSymbol(BarcodeFormat::UPCA, "036000291452"), 850, 1500, c.unit);
        page.Place(ZxSymbol(BarcodeFormat::ITF, "12345678"), 300, 1550, c.unit, 180);
        PhotoLook look;
        look.black = c.black;
        look.noise = c.noise;
        look.jpegQuality = c.quality;
        look.lightFall = 0.5;
        const Raster colour = PhotoOf(page.Finish(8), look);
        EXPECT_EQ(Texts(ReadPageBarcodes(OneD(sym::kAutoDetectSet, dir::kBoth), colour)), c.expected);
    }
}

}  // namespace
}  // namespace sv::vx::test
