// Regions of a page whose bars run one way: a 1-D or PDF417 symbol at any turn gives one
// around it, with the direction across its bars; text, forms, tables and line art give none,
// so that such a page costs no read at an angle, and the probes of any page are bounded by
// its size.
#include "platform/vexilon/barcodes/BarRegions.h"

#include "platform/vexilon/barcodes/ReadingContext.h"
#include "tests/platform/vexilon/ReaderTestUtil.h"
#include "tests/support/BarcodePages.h"
#include "tests/support/OfficePages.h"
#include "tests/support/PhotoPages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace sv::vx::test {
namespace {

// What the readers search at any angle: regions off the rows and columns, probes finding a
// 1-D symbol's elements side by side (or fewer, or a start or stop pattern, for PDF417),
// joined as the readers join them.
const BarSearch kLinearSearch{3, 48, 12, false, 2 * kBarCell, 2 * kBarCell, 10};
const BarSearch kPdf417Search{3, 48, 6, true, 16 * kBarCell, kBarCell, 10};

// The cells measure edges on pixel steps; the probe that finds the bars measures their
// direction again from the bars themselves. A page scanned at 600 dpi is searched for 1-D
// symbols in cells twice as large: a symbol of the same size on paper still gives its region,
// on black and white pages and on grey ones (whose cells take the dark level of all their
// parts).
TEST(BarRegions, SymbolAtAnyTurnGivesARegionAcrossItsBars) {
    struct Case {
        ZXing::BarcodeFormat format;
        const char* value;
        double unit;
        int dpi;
    } const cases[] = {{ZXing::BarcodeFormat::Code128, "RPT-081", 2, 300},
                       {ZXing::BarcodeFormat::ITF, "1234500094", 4, 300},
                       {ZXing::BarcodeFormat::PDF417, "ANY ANGLE 417", 3, 300},
                       {ZXing::BarcodeFormat::Code128, "RPT-081", 4, 600},
                       {ZXing::BarcodeFormat::ITF, "1234500094", 8, 600}};
    for (const Case& c : cases) {
        const bool pdf417 = c.format == ZXing::BarcodeFormat::PDF417;
        BarSearch search = pdf417 ? kPdf417Search : kLinearSearch;
        if (!pdf417) search.cellScale = c.dpi / 300;
        const int side = 640 * c.dpi / 300;
        for (double degrees : {13.0, 30.0, 45.0, 62.0, 110.0, 160.0}) {
            for (bool bilevel : {true, false}) {
                SCOPED_TRACE(std::string(c.value) + " at " + std::to_string(degrees) + ", " + std::to_string(c.dpi) +
                             " dpi" + (bilevel ? ", 1 bit" : ", 8 bit"));
                PageCanvas canvas(c.dpi, side, side);
                const BarcodeRect at =
                    canvas.Place(ZxSymbol(c.format, c.value, 30), side / 2 + 0.3, side / 2 + 0.2, c.unit, degrees);
                const Raster raster = canvas.Finish(bilevel ? 1 : 8);
                ReadingContext context;
                const GreyPage page = bilevel ? context.Prepared(raster) : context.ForLibrary(raster);
                BarRegionScratch scratch;
                const std::vector<BarRegion> regions = FindBarRegions(page.view, page.bilevel, search, scratch);
                ASSERT_FALSE(regions.empty());
                const BarRegion& r = regions.front();
                EXPECT_LE(AngleBetween(r.degrees, degrees), 2) << r.degrees;
                EXPECT_TRUE(r.cx >= at.left && r.cx <= at.right && r.cy >= at.top && r.cy <= at.bottom);
            }
        }
    }
}

// In cells of 64 pixels (a page at 600 dpi) an EAN-13 symbol of two-pixel modules, 80 pixels
// tall and turned 45 degrees, may stand where the middles of its cells lie off its bars, and a
// probe there crosses them on too few of its lines: its cells are probed where their parts lie
// nearest the bars' middle.
TEST(BarRegions, SymbolLessTallThanItsCellsIsProbedWhereItsBarsPass) {
    BarSearch search = kLinearSearch;
    search.cellScale = 2;
    for (bool bilevel : {true, false}) {
        SCOPED_TRACE(bilevel ? "1 bit" : "8 bit");
        PageCanvas canvas(600, 1280, 1280);
        canvas.Place(ZxSymbol(ZXing::BarcodeFormat::EAN13, "9693530790469", 40), 688, 692, 2, 45);
        const Raster raster = canvas.Finish(bilevel ? 1 : 8);
        ReadingContext context;
        const GreyPage page = bilevel ? context.Prepared(raster) : context.ForLibrary(raster);
        BarRegionScratch scratch;
        const std::vector<BarRegion> regions = FindBarRegions(page.view, page.bilevel, search, scratch);
        ASSERT_EQ(regions.size(), 1u);
        EXPECT_LE(AngleBetween(regions.front().degrees, 45), 2) << regions.front().degrees;
    }
}

TEST(BarRegions, PagesWithoutSymbolsGiveNoRegion) {
    std::vector<std::pair<std::string, Raster>> pages;
    PageCanvas clutter(300);
    clutter.AddTextClutter(9, 300, 3300);
    for (int bpp : {1, 8}) pages.emplace_back("letter-like marks", clutter.Finish(bpp));
    if (OfficeFontsFound()) {
        for (OfficePage kind : kOfficePages)
            for (int bpp : {1, 8}) pages.emplace_back(OfficePageName(kind), OfficePageWith(kind, 11, "", bpp));
    } else {
        ADD_FAILURE() << "the DejaVu fonts are not installed: only the letter-like marks were searched";
    }
    for (const auto& [what, raster] : pages) {
        SCOPED_TRACE(what + ", " + std::to_string(raster.bitsPerPixel) + " bit");
        ReadingContext context;
        const GreyPage page = raster.bitsPerPixel == 1 ? context.Prepared(raster) : context.ForLibrary(raster);
        BarRegionScratch scratch;
        for (const BarRegion& r : FindBarRegions(page.view, page.bilevel, kLinearSearch, scratch))
            ADD_FAILURE() << "a region at " << r.cx << "," << r.cy << " across " << r.degrees << " degrees, "
                          << r.bars.elements << " elements";
    }
}

// A photo printed in dots (error diffusion) beside text: its pixels' edges meet those of the
// probe's other lines within a pixel by chance, but not on every line and not again on lines
// between, and a dither's elements are a pixel or two wide. No region of it holds bars, for
// the 1-D readers or for PDF417, and none of its regions is read in a turned window.
TEST(BarRegions, DitheredPhotoGivesNoRegion) {
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE("photo " + std::to_string(seed));
        PageCanvas canvas(300, 1600, 1400);
        canvas.AddTextClutter(9, 100, 1300);
        DrawDitheredPhoto(canvas, 200, 150, 1250, 1100, seed);
        const Raster raster = canvas.Finish(1);
        ReadingContext context;
        const GreyPage page = context.Prepared(raster);
        BarRegionScratch scratch;
        for (const BarSearch& search : {kLinearSearch, kPdf417Search})
            for (const BarRegion& r : FindBarRegions(page.view, page.bilevel, search, scratch))
                ADD_FAILURE() << (search.startOrStop ? "PDF417: " : "1-D: ") << "a region at " << r.cx << "," << r.cy
                              << " across " << r.degrees << " degrees, " << r.bars.elements << " elements";
    }
}

// Within a few degrees of the page's rows and columns PDF417 symbols are read along them: a
// region there holds one only where its probe finds a start or stop pattern. The varied
// elements of a 1-D symbol turned 1.5 degrees off the rows or columns, its bars long enough for
// a region of many cells, hold none; a PDF417 symbol turned as much holds regions only by its
// start or stop.
TEST(BarRegions, NearTheAxesOnlyAStartOrStopHoldsPdf417) {
    struct Case {
        ZXing::BarcodeFormat format;
        const char* value;
        int barHeight;  // modules
    } const cases[] = {{ZXing::BarcodeFormat::Code128, "AXIS-0417-2026", 120},
                       {ZXing::BarcodeFormat::PDF417, "NEAR THE AXES: PDF417 OF MANY ROWS 2026", 0}};
    for (const Case& c : cases)
        for (double degrees : {1.5, 88.5, 91.5, 178.5, 271.5, 358.5})
            for (int bpp : {1, 8}) {
                SCOPED_TRACE(std::string(c.value) + " at " + std::to_string(degrees) + ", " + std::to_string(bpp) +
                             " bit");
                PageCanvas canvas(300, 900, 900);
                canvas.Place(ZxSymbol(c.format, c.value, c.barHeight), 450.3, 450.2, 3, degrees);
                const Raster raster = canvas.Finish(bpp);
                ReadingContext context;
                const GreyPage page = bpp == 1 ? context.Prepared(raster) : context.ForLibrary(raster);
                BarRegionScratch scratch;
                for (const BarRegion& r : FindBarRegions(page.view, page.bilevel, kPdf417Search, scratch))
                    EXPECT_TRUE(r.bars.startOrStop) << "a region across " << r.degrees << " degrees, "
                                                    << r.bars.elements << " elements";
            }
}

// Patches of hatching, as drawings and shaded forms carry them: lines of one pen at six slants
// one pitch apart, and at 91 and 131 degrees at irregular spacing, of one pen or of widths that
// vary at random. Their lines continue, but all of one width, or on paper several times as wide:
// read at any angle by a 1-D reader of every symbology, no region of them holds bars, so none
// is read in a turned window, and nothing is found. Read by the PDF417 reader, a region of them
// may hold a few varied elements, but no column of start or stop patterns: no window of it is
// read more than once.
TEST(BarRegions, HatchingReachesNoTurnedWindow) {
    // A patch of lines `pen` pixels wide (anyWidth: from a pixel to two more), `pitch` apart or
    // (irregular) half to twice that.
    std::mt19937 rng(79);
    const auto patch = [&](double pen, double pitch, bool irregular, bool anyWidth) {
        std::uniform_real_distribution<double> spacing(pitch / 2, 2 * pitch), width(1, pen + 2);
        SymbolShape lines;
        double x = 0;
        while (x < 520) {
            lines.boxes.push_back({x, 0, x + (anyWidth ? width(rng) : pen), 420});
            x += irregular ? spacing(rng) : pitch;
        }
        lines.width = x;
        lines.height = 420;
        return lines;
    };
    PageCanvas regular(300, 1900, 1500), irregular(300, 1900, 1500), anyWidth(300, 1900, 1500);
    const double slants[] = {17, 38, 52, 71, 113, 146};
    for (int i = 0; i < 6; ++i)
        regular.Place(patch(1.5 + i % 3, 9 + 2 * i, false, false), 330 + (i % 3) * 620, 400 + (i / 3) * 700, 1,
                      slants[i], 0);
    irregular.Place(patch(2.5, 14, true, false), 620, 750, 1, 91, 0);
    irregular.Place(patch(3.2, 12, true, false), 1300, 750, 1, 131, 0);
    anyWidth.Place(patch(2.5, 14, true, true), 620, 750, 1, 91, 0);
    anyWidth.Place(patch(2.5, 14, true, true), 1300, 750, 1, 131, 0);
    for (const PageCanvas* canvas : {&regular, &irregular, &anyWidth})
        for (int bpp : {1, 8}) {
            const Raster raster = canvas->Finish(bpp);
            SCOPED_TRACE(std::string(canvas == &regular     ? "one pitch"
                                     : canvas == &irregular ? "irregular"
                                                            : "widths at random") +
                         ", " + std::to_string(bpp) + " bit");
            ReadingContext context;
            EXPECT_TRUE(ReadPageBarcodes(Everything1D(), raster, context).empty());
            const auto& tally = context.scratch().regions.tally;
            EXPECT_GT(tally.regions, 0);
            EXPECT_EQ(tally.withBars, 0) << tally.mostElements << " elements at most";
            EXPECT_EQ(tally.windows, 0);
            EXPECT_TRUE(ReadPageBarcodes(Matrix(BarcodeReaderKind::Pdf417), raster, context).empty());
            EXPECT_EQ(tally.reads, tally.windows);
            EXPECT_LE(tally.windows, tally.withBars);
        }
}

// Hatching of thin lines far apart crosses a probe's first lines with edges as far apart as
// those of a symbol of large modules, whose elements a second, longer look finds; but its
// lines are drawn on paper several times as wide as they are, which no symbol's bars are: each
// of its probes takes its first look alone. A symbol of large modules beside it is still read.
TEST(BarRegions, SparseHatchingTakesOneLookAProbe) {
    PageCanvas canvas(300, 1900, 1000);
    const double slants[] = {28, 61, 117};
    for (int i = 0; i < 3; ++i) {
        SymbolShape lines;
        for (int k = 0; k < 20; ++k)
            lines.boxes.push_back({k * (20.0 + 4 * i), 0, k * (20.0 + 4 * i) + 2 + i, 420});
        lines.width = lines.boxes.back().x1;
        lines.height = 420;
        canvas.Place(lines, 330 + i * 620, 300, 1, slants[i], 0);
    }
    const BarcodeRect at = canvas.Place(ZxSymbol(ZXing::BarcodeFormat::Code39, "LOOK", 20), 950, 780, 6, 25);
    for (int bpp : {1, 8}) {
        SCOPED_TRACE(std::to_string(bpp) + " bit");
        const Raster raster = canvas.Finish(bpp);
        ReadingContext context;
        const auto hits = ReadPageBarcodes(OneD(sym::kCode39, dir::kAnyAngle), raster, context);
        EXPECT_EQ(Texts(hits), std::vector<std::string>{"LOOK"});
        ReadingContext hatchOnly;
        const GreyPage page = bpp == 1 ? hatchOnly.Prepared(raster) : hatchOnly.ForLibrary(raster);
        BarRegionScratch scratch;
        FindBarRegions(GreyView{page.view.data, page.view.width, at.top - 40, page.view.stride}, page.bilevel,
                       kLinearSearch, scratch);
        EXPECT_GT(scratch.tally.probes, 0);
        EXPECT_EQ(scratch.tally.looks, scratch.tally.probes);
    }
}

// Concentric rings make a region whose cells turn all the way round with them: its edges run
// every way, and it is taken as holding no bars without a probe. A symbol beside them still
// gives its region.
TEST(BarRegions, RingsAreNotProbed) {
    const auto drawRings = [](PageCanvas& canvas, double cx, double cy) {
        for (int y = 0; y < canvas.Height(); ++y)
            for (int x = 0; x < canvas.Width(); ++x) {
                const double r = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
                if (r >= 20 && r < 520 && std::fmod(r - 20, 18) < 4) canvas.Pixels()[y * canvas.Width() + x] = 0;
            }
    };
    PageCanvas rings(300, 1100, 1100), beside(300, 1900, 1100);
    drawRings(rings, 550, 550);
    drawRings(beside, 550, 550);
    const BarcodeRect at = beside.Place(ZxSymbol(ZXing::BarcodeFormat::Code128, "RPT-081", 30), 1450, 550, 3, 30);
    for (int bpp : {1, 8}) {
        SCOPED_TRACE(std::to_string(bpp) + " bit");
        for (const PageCanvas* canvas : {&rings, &beside}) {
            const Raster raster = canvas->Finish(bpp);
            ReadingContext context;
            const GreyPage page = bpp == 1 ? context.Prepared(raster) : context.ForLibrary(raster);
            BarRegionScratch scratch;
            const std::vector<BarRegion> regions = FindBarRegions(page.view, page.bilevel, kLinearSearch, scratch);
            if (canvas == &rings) {
                EXPECT_TRUE(regions.empty());
                EXPECT_GT(scratch.tally.regions, 0);
                EXPECT_EQ(scratch.tally.probes, 0);
            } else {
                ASSERT_EQ(regions.size(), 1u);
                const BarRegion& r = regions.front();
                EXPECT_LE(AngleBetween(r.degrees, 30), 2) << r.degrees;
                EXPECT_TRUE(r.cx >= at.left && r.cx <= at.right && r.cy >= at.top && r.cy <= at.bottom);
            }
        }
    }
}

// Patches of stripes in every direction and width all over the page make a region of every
// patch: the probes stop at one for every kCellsPerProbe cells of the page.
TEST(BarRegions, ProbesOfAPageAreBoundedByItsSize) {
    PageCanvas canvas(300, 2480, 1754);
    std::mt19937 rng(3);
    for (int y = 60; y + 60 < canvas.Height(); y += 120)
        for (int x = 60; x + 60 < canvas.Width(); x += 120) {
            SymbolShape stripes;
            double at = 0;
            for (int i = 0; i < 12; ++i) {
                const double bar = 2 + rng() % 4;
                stripes.boxes.push_back({at, 0, at + bar, 90});
                at += bar + 2 + rng() % 4;
            }
            stripes.width = at;
            stripes.height = 90;
            canvas.Place(stripes, x, y, 1, rng() % 180, 0);
        }
    const Raster raster = canvas.Finish(1);
    ReadingContext context;
    const GreyPage page = context.Prepared(raster);
    BarRegionScratch scratch;
    FindBarRegions(page.view, page.bilevel, kLinearSearch, scratch);
    const int cells = ((raster.width + kBarCell - 1) / kBarCell) * ((raster.height + kBarCell - 1) / kBarCell);
    EXPECT_GT(scratch.tally.regions * kProbesPerRegion, cells / kCellsPerProbe);
    EXPECT_LE(scratch.tally.probes, cells / kCellsPerProbe);
}

}  // namespace
}  // namespace sv::vx::test
