// Pages that must never end the process or produce a barcode that is not there: identical
// 1-D codes, very tall codes, noise, text, photos, blank and degenerate pages.
#include "tests/platform/vexilon/ReaderTestUtil.h"

#include "foundation/SvError.h"

namespace sv::vx::test {
namespace {

using ZXing::BarcodeFormat;

TEST(ReaderSafety, IdenticalCodesAndTallCodesAreEachReadOnce) {
    for (int bpp : {1, 8}) {
        PageCanvas page(300);
        const auto twin = ZxSymbol(BarcodeFormat::Code128, "TWIN-0001");
        page.Place(twin, 700, 600, 3);
        page.Place(twin, 1800, 600, 3);
        page.Place(twin, 1200, 1400, 3, 90);
        page.Place(ZxSymbol(BarcodeFormat::Code128, "TALL", 600), 1200, 2600, 3);  // found on hundreds of rows
        const auto hits = ReadPageBarcodes(OneD(sym::kCode128, dir::kAnyAngle), page.Finish(bpp));
        EXPECT_EQ(Texts(hits), (std::vector<std::string>{"TWIN-0001", "TWIN-0001", "TWIN-0001", "TALL"}));
        ASSERT_EQ(hits.size(), 4u);
        EXPECT_GT(hits[3].rect.bottom - hits[3].rect.top, 1700);
    }
}

TEST(ReaderSafety, NoBarcodesOnTextPhotoNoiseOrBlankPages) {
    struct Case {
        const char* name;
        void (*make)(PageCanvas&);
    } cases[] = {
        {"blank", [](PageCanvas&) {}},
        {"text", [](PageCanvas& p) { p.AddTextClutter(7, 100, p.Height() - 100); }},
        {"photo", [](PageCanvas& p) { p.AddPhoto(3, 200, 300, p.Width() - 200, p.Height() / 2); }},
        {"noise", [](PageCanvas& p) { p.AddNoise(11, 0.05); }},
    };
    for (const Case& c : cases) {
        for (int bpp : {1, 8}) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(bpp));
            PageCanvas page(300);
            c.make(page);
            const Raster r = page.Finish(bpp);
            EXPECT_TRUE(ReadPageBarcodes(Everything1D(), r).empty());
            for (auto kind : {BarcodeReaderKind::Qr, BarcodeReaderKind::DataMatrix, BarcodeReaderKind::Pdf417})
                EXPECT_TRUE(ReadPageBarcodes(Matrix(kind), r).empty());
        }
    }
}

TEST(ReaderSafety, CodesAmongTextAndNoiseAreStillFound) {
    PageCanvas page(300);
    page.AddTextClutter(5, 100, page.Height() - 100);
    page.Place(ZxSymbol(BarcodeFormat::Code39, "NOISY"), 1200, 1200, 4);
    page.AddNoise(2, 0.01);
    EXPECT_EQ(Texts(ReadPageBarcodes(OneD(sym::kCode39), page.Finish(8))), std::vector<std::string>{"NOISY"});
}

TEST(ReaderSafety, DegeneratePagesGiveCleanAnswers) {
    EXPECT_THROW(ReadPageBarcodes(OneD(sym::kCode128), Raster{}), SvError);
    EXPECT_THROW(ReadPageBarcodes(Matrix(BarcodeReaderKind::Qr), Raster{}), SvError);
    Raster odd = Raster::Blank(10, 10, 4);
    EXPECT_THROW(ReadPageBarcodes(OneD(sym::kCode128), odd), SvError);
    Raster truncated = Raster::Blank(100, 100, 8);
    truncated.data.resize(50);
    EXPECT_THROW(ReadPageBarcodes(OneD(sym::kCode128), truncated), SvError);
    Raster huge;  // announces more pixels than any page the readers take
    huge.width = 20000;
    huge.height = 20000;
    huge.bitsPerPixel = 1;
    huge.stride = Raster::StrideFor(huge.width, 1);
    huge.data.assign(huge.stride * huge.height, 0);
    EXPECT_THROW(ReadPageBarcodes(OneD(sym::kCode128), huge), SvError);

    for (int bpp : {1, 8, 24})
        for (auto [w, h] : {std::pair{1, 1}, std::pair{1, 500}, std::pair{3000, 2}}) {
            SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " " + std::to_string(bpp));
            const Raster tiny = Raster::Blank(w, h, bpp);
            EXPECT_TRUE(ReadPageBarcodes(Everything1D(), tiny).empty());
            for (auto kind : {BarcodeReaderKind::Qr, BarcodeReaderKind::DataMatrix, BarcodeReaderKind::Pdf417})
                EXPECT_TRUE(ReadPageBarcodes(Matrix(kind), tiny).empty());
        }
}

// A strip of paper wide or tall enough that its page turned by 45 degrees would hold more
// pixels than an int counts (such a page once ended the process).
TEST(ReaderSafety, VeryLongStripsAreReadOrRefusedWithAReason) {
    const SymbolShape code = ZxSymbol(BarcodeFormat::Code128, "STRIP-42", 30);
    for (bool wide : {true, false}) {
        SCOPED_TRACE(wide ? "65535 x 300" : "300 x 65535");
        const int w = wide ? 65535 : 300, h = wide ? 300 : 65535;
        Raster strip = Raster::Blank(w, h, 8);
        // The code's bars across the strip's short side, 3 pixels a module, near one end.
        for (const SymbolShape::Box& b : code.boxes)
            for (int v = static_cast<int>(b.y0 * 3) + 60; v < static_cast<int>(b.y1 * 3) + 60; ++v)
                for (int u = static_cast<int>(b.x0 * 3) + 500; u < static_cast<int>(b.x1 * 3) + 500; ++u)
                    strip.data[wide ? static_cast<std::size_t>(v) * w + u : static_cast<std::size_t>(u) * w + v] = 0;
        // The library's readers never turn the whole page.
        for (std::int32_t directions : {dir::kBoth, dir::kAnyAngle})
            EXPECT_EQ(Texts(ReadPageBarcodes(OneD(sym::kCode128, directions), strip)),
                      std::vector<std::string>{"STRIP-42"});
        // Our own decoders read the whole turned page, which would be over the readers' bound.
        try {
            ReadPageBarcodes(Everything1D(), strip);
            ADD_FAILURE() << "read";
        } catch (const SvError& e) {
            EXPECT_NE(std::string(e.what()).find("too large"), std::string::npos) << e.what();
        }
    }
}

// A strip whose whole length is hatched at 45 degrees is one region of bars, whose window
// turned to it would hold more pixels than the readers make: it is passed over, and the
// code beside it read, at any angle.
TEST(ReaderSafety, HatchedStripIsReadWithoutAnOversizedWindow) {
    const SymbolShape code = ZxSymbol(BarcodeFormat::Code128, "STRIP-45", 30);
    const int w = 65535, h = 300;
    Raster strip = Raster::Blank(w, h, 1);
    for (int y = 0; y < h; ++y)
        for (int x = 2000; x < w; ++x)
            if ((x + y) % 8 < 3) strip.SetBlack1(x, y, true);
    for (const SymbolShape::Box& b : code.boxes)
        for (int y = static_cast<int>(b.y0 * 3) + 60; y < static_cast<int>(b.y1 * 3) + 60; ++y)
            for (int x = static_cast<int>(b.x0 * 3) + 300; x < static_cast<int>(b.x1 * 3) + 300; ++x)
                strip.SetBlack1(x, y, true);
    EXPECT_EQ(Texts(ReadPageBarcodes(OneD(sym::kCode128, dir::kAnyAngle), strip)),
              std::vector<std::string>{"STRIP-45"});
    EXPECT_TRUE(ReadPageBarcodes(Matrix(BarcodeReaderKind::Pdf417), strip).empty());
}

}  // namespace
}  // namespace sv::vx::test
