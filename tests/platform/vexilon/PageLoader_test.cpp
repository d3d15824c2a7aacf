/*
 * Checks the page reader by round trip: each test writes pages with known content into its own
 * TempDir, loads them through LoadPage and compares the raster and its source record with what
 * went in. Lossless encodings must match pixel for pixel, while JPEG data only has to stay under a
 * mean error. Page numbers passed to LoadPage start at 1, whereas the vectors and arrays of
 * expected pages start at 0. The PDF tests also cover the choice between taking a scanned image
 * out of the page and rendering the page, which PdfOptions steers and source.pdfScannedImage
 * reports.
 */
#include "tests/platform/vexilon/RendererWorkPages.h"
#include "tests/support/Fixtures.h"

#include "platform/vexilon/codecs/PageLoader.h"

#include <QImage>
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdlib>

namespace sv::vx {
namespace {

using test::MakePattern;
using test::TempDir;

// Mean absolute difference per sample, for lossy codecs.
double MeanError(const Raster& a, const Raster& b) {
    // A size mismatch returns a value far above every tolerance used here, so it fails the
    // comparison instead of reading past the shorter buffer. Two empty rasters give 0/0, a NaN,
    // and that fails EXPECT_LT as well.
    if (a.data.size() != b.data.size()) return 1e9;
    double sum = 0;
    for (std::size_t i = 0; i < a.data.size(); ++i) sum += std::abs(int(a.data[i]) - int(b.data[i]));
    return sum / static_cast<double>(a.data.size());
}

// One row of the table below: the depth and the writer options to use, and how strictly the
// decoded pixels are compared.
struct TiffCase {
    const char* name;
    int bpp;
    test::TiffOptions options;
    // Stays false unless a row sets it, so a new case is held to an exact match by default. The
    // JPEG rows set it.
    bool lossy = false;
};

class TiffPages : public ::testing::TestWithParam<TiffCase> {};

TEST_P(TiffPages, EveryPageDecodesToWhatWasWritten) {
    const TiffCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.File("pages.tif");
    std::vector<Raster> pages;
    // The sizes leave remainders on purpose-built boundaries: 203 pixels at one bit are 25 bytes
    // and 3 bits, and 157 rows end in a short strip of 13 rows at 16 per strip, or of 3 at 7. A
    // different seed per page lets a mix-up of pages show.
    for (unsigned seed = 1; seed <= 3; ++seed) pages.push_back(MakePattern(203, 157, c.bpp, 200, seed));
    test::WriteTiff(path, pages, c.options);

    ASSERT_EQ(PageCount(path), 3);
    for (int p = 1; p <= 3; ++p) {
        const LoadedPage lp = LoadPage(path, p);
        const Raster& want = pages[static_cast<std::size_t>(p - 1)];
        // Size and depth are asserted, not just expected, because the pixel comparison below means
        // nothing once they differ.
        ASSERT_EQ(lp.raster.width, 203);
        ASSERT_EQ(lp.raster.height, 157);
        ASSERT_EQ(lp.raster.bitsPerPixel, c.bpp) << "page " << p;
        EXPECT_DOUBLE_EQ(lp.raster.xDpi, 200);
        if (c.lossy) EXPECT_LT(MeanError(lp.raster, want), 6.0) << "page " << p;
        else EXPECT_EQ(test::CountDifferentPixels(lp.raster, want), 0) << "page " << p;
        EXPECT_EQ(lp.source.format, "TIFF");
        EXPECT_EQ(lp.source.pageNumber, p);
        EXPECT_EQ(lp.source.pageCount, 3);
        EXPECT_EQ(lp.source.tiffCompression, c.options.compression);
    }
}

test::TiffOptions Opt(std::uint16_t compression, bool minIsBlack = false, std::uint32_t rps = 0, bool tiled = false) {
    test::TiffOptions o;
    o.compression = compression;
    o.minIsBlack = minIsBlack;
    o.rowsPerStrip = rps;
    o.tiled = tiled;
    return o;
}

// The name of each row becomes the suffix of its test name, so it must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Depths, TiffPages,
    ::testing::Values(TiffCase{"bw_none", 1, Opt(COMPRESSION_NONE)},
                      TiffCase{"bw_g4", 1, Opt(COMPRESSION_CCITTFAX4)},
                      TiffCase{"bw_g3", 1, Opt(COMPRESSION_CCITTFAX3)},
                      TiffCase{"bw_packbits_minisblack", 1, Opt(COMPRESSION_PACKBITS, true)},
                      TiffCase{"bw_lzw_strips", 1, Opt(COMPRESSION_LZW, false, 16)},
                      TiffCase{"bw_tiled", 1, Opt(COMPRESSION_NONE, false, 0, true)},
                      TiffCase{"grey_lzw", 8, Opt(COMPRESSION_LZW)},
                      TiffCase{"grey_deflate_strips", 8, Opt(COMPRESSION_ADOBE_DEFLATE, false, 7)},
                      TiffCase{"grey_tiled", 8, Opt(COMPRESSION_LZW, false, 0, true)},
                      TiffCase{"grey_jpeg", 8, Opt(COMPRESSION_JPEG), true},
                      TiffCase{"rgb_none", 24, Opt(COMPRESSION_NONE)},
                      TiffCase{"rgb_lzw_tiled", 24, Opt(COMPRESSION_LZW, false, 0, true)},
                      TiffCase{"rgb_jpeg", 24, Opt(COMPRESSION_JPEG), true}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(TiffPalette, ColourPaletteBecomesRgb) {
    TempDir dir;
    const std::string path = dir.File("palette.tif");
    test::TiffOptions o;
    o.palette = true;
    o.compression = COMPRESSION_LZW;
    const Raster indexes = test::MakeIndexPattern(64, 40, 3);
    test::WriteTiff(path, {indexes}, o);
    const LoadedPage lp = LoadPage(path, 1);
    ASSERT_EQ(lp.raster.bitsPerPixel, 24);
    // The file stores indexes, so the expected colour of each pixel is looked up from its index.
    // The step of 3 * x holds only for the 24-bit raster asserted above.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(0, std::memcmp(lp.raster.Row(y) + 3 * x, test::PaletteColour(indexes.Row(y)[x]), 3));
}

TEST(JpegPages, DecodeKeepsOriginalBytesAndResolution) {
    TempDir dir;
    for (int bpp : {8, 24}) {
        const Raster page = MakePattern(120, 90, bpp, 150, 4);
        const auto bytes = test::MakeJpeg(page, 95);
        const std::string path = dir.File("p" + std::to_string(bpp) + ".jpg");
        test::WriteBytes(path, bytes);
        ASSERT_EQ(PageCount(path), 1);
        const LoadedPage lp = LoadPage(path, 1);
        EXPECT_EQ(lp.raster.bitsPerPixel, bpp);
        EXPECT_DOUBLE_EQ(lp.raster.xDpi, 150);
        EXPECT_LT(MeanError(lp.raster, page), 4.0);
        EXPECT_EQ(lp.source.format, "JPEG");
        // This has to be an assertion: the next line dereferences the pointer. The bytes must
        // equal the file exactly, which a page encoded again would not guarantee.
        ASSERT_TRUE(lp.source.jpegBytes);
        EXPECT_EQ(*lp.source.jpegBytes, bytes);
    }
}

TEST(PdfPages, ScannedImagesAreExtractedAtTheirOwnResolution) {
    TempDir dir;
    const std::string path = dir.File("scans.pdf");
    using test::PdfPage;
    const Raster bw = MakePattern(400, 300, 1, 200, 1);
    const Raster grey = MakePattern(330, 250, 8, 150, 2);
    const Raster colour = MakePattern(210, 170, 24, 100, 3);
    test::WritePdf(path, {{PdfPage::Kind::ScannedImage, bw, PdfPage::Encoding::G4},
                          {PdfPage::Kind::ScannedImage, bw, PdfPage::Encoding::Flate},
                          {PdfPage::Kind::ScannedImage, grey, PdfPage::Encoding::Flate},
                          {PdfPage::Kind::ScannedImage, colour, PdfPage::Encoding::Flate},
                          {PdfPage::Kind::ScannedImage, colour, PdfPage::Encoding::Dct}});
    ASSERT_EQ(PageCount(path), 5);
    // Runs in the order of the pages written above; bw and colour stand twice because each is
    // stored in two encodings.
    const Raster* want[] = {&bw, &bw, &grey, &colour, &colour};
    for (int p = 1; p <= 5; ++p) {
        const LoadedPage lp = LoadPage(path, p);
        const Raster& w = *want[p - 1];
        EXPECT_TRUE(lp.source.pdfScannedImage) << "page " << p;
        ASSERT_EQ(lp.raster.bitsPerPixel, w.bitsPerPixel) << "page " << p;
        ASSERT_EQ(lp.raster.width, w.width) << "page " << p;
        // A PDF image carries no resolution of its own; it follows from the pixels and the size
        // they are placed at, so a small rounding error is allowed.
        EXPECT_NEAR(lp.raster.xDpi, w.xDpi, 0.01) << "page " << p;
        // Page 5 is the Dct one, the only lossy encoding in this file.
        if (p == 5) EXPECT_LT(MeanError(lp.raster, w), 6.0);
        else EXPECT_EQ(test::CountDifferentPixels(lp.raster, w), 0) << "page " << p;
    }
}

// An image over the page whose data only the renderer decodes (JBIG2 here) is rendered, never read
// from its bytes as they are stored: stored data longer than the image's samples once passed for
// them, and the page was read as those bytes.
TEST(PdfPages, ScannedImagesOnlyTheRendererDecodesAreRendered) {
    TempDir dir;
    const std::string path = dir.File("jbig2.pdf");
    test::WriteJbig2RegionPdf(path, 64);
    const LoadedPage lp = LoadPage(path, 1);
    EXPECT_FALSE(lp.source.pdfScannedImage);
    // 2550 pixels are what a width of 612 pt gives at 300 dpi: 612 * 300 / 72.
    EXPECT_EQ(lp.raster.width, 2550);
}

TEST(PdfPages, VectorPageIsRenderedAtTheOptionsResolution) {
    TempDir dir;
    const std::string path = dir.File("mixed.pdf");
    using test::PdfPage;
    test::WritePdf(path, {{PdfPage::Kind::Vector}, {PdfPage::Kind::ScannedImage, MakePattern(300, 400, 1, 100, 5),
                                                    PdfPage::Encoding::G4}});
    LoadedPage lp = LoadPage(path, 1);
    EXPECT_FALSE(lp.source.pdfScannedImage);
    EXPECT_EQ(lp.raster.bitsPerPixel, 24);
    // 595 pt give 2479.17 pixels and 842 pt give 3508.33, so the tolerance of one accepts rounding
    // either way.
    EXPECT_NEAR(lp.raster.width, 595 * 300 / 72.0, 1.0);
    EXPECT_NEAR(lp.raster.height, 842 * 300 / 72.0, 1.0);
    EXPECT_DOUBLE_EQ(lp.raster.xDpi, 300);
    // The black box drawn at (72, 600) pt is dark in the rendering.
    const int x = 150 * 300 / 72, y = (842 - 620) * 300 / 72;
    // PDF heights count from the bottom and raster rows from the top, hence 842 - 620. The point
    // (150, 620) pt lands on x = 625, y = 925, and 3 * x is the first of its three samples.
    EXPECT_LT(lp.raster.Row(y)[3 * x], 40);

    PdfOptions low;
    low.dpi = 100;
    low.minimizeBpp = 1;
    lp = LoadPage(path, 1, low);
    EXPECT_NEAR(lp.raster.width, 595 * 100 / 72.0, 1.0);
    EXPECT_EQ(lp.raster.bitsPerPixel, 24);  // the red square keeps it in colour

    PdfOptions imagesOnly;
    imagesOnly.readMode = 1;
    // With readMode 1 the vector page is not counted and the scan moves from page 2 to page 1. A
    // count and the loads that rely on it therefore need the same options.
    EXPECT_EQ(PageCount(path, imagesOnly), 1);
    lp = LoadPage(path, 1, imagesOnly);
    EXPECT_TRUE(lp.source.pdfScannedImage);
    EXPECT_EQ(lp.raster.width, 300);

    PdfOptions renderAll;
    renderAll.readMode = 0;
    renderAll.dpi = 72;
    lp = LoadPage(path, 2, renderAll);
    EXPECT_FALSE(lp.source.pdfScannedImage);
    EXPECT_EQ(lp.raster.width, 216);  // 300 px at 100 dpi = 216 pt

    PdfOptions minimum;
    // One more than the scan's 300 pixels, so the image falls just short and the page is rendered
    // instead.
    minimum.minImageWidth = 301;
    EXPECT_FALSE(LoadPage(path, 2, minimum).source.pdfScannedImage);
}

TEST(QtPages, BmpPngGifDecodeWithTheirDepth) {
    TempDir dir;
    QImage colour(50, 40, QImage::Format_RGB888);
    colour.fill(QColor(200, 30, 40));
    colour.setPixelColor(3, 4, QColor(10, 20, 30));
    QImage mono(50, 40, QImage::Format_Mono);
    // Index 1 is white and index 0 black in Qt's default mono colour table, so the page is white
    // with a single black pixel at (7, 9).
    mono.fill(1);
    mono.setPixel(7, 9, 0);
    // 3937 dots per metre * 0.0254 is 99.9998 dpi, which is why the check below allows 0.1.
    mono.setDotsPerMeterX(3937);
    mono.setDotsPerMeterY(3937);
    struct Case {
        const char* file;
        const QImage* image;
        int bpp;
    } cases[] = {{"c.bmp", &colour, 24}, {"c.png", &colour, 24}, {"m.png", &mono, 1}, {"m.bmp", &mono, 1},
                };
    for (const Case& c : cases) {
        const std::string path = dir.File(c.file);
        ASSERT_TRUE(c.image->save(QString::fromStdString(path))) << c.file;
        const LoadedPage lp = LoadPage(path, 1);
        EXPECT_EQ(lp.raster.bitsPerPixel, c.bpp) << c.file;
        EXPECT_EQ(lp.raster.width, 50) << c.file;
        if (c.bpp == 1) {
            EXPECT_TRUE(lp.raster.Black1(7, 9)) << c.file;
            // The neighbour must stay white, which catches inverted polarity as well as a shift by
            // one pixel.
            EXPECT_FALSE(lp.raster.Black1(8, 9)) << c.file;
            EXPECT_NEAR(lp.raster.xDpi, 100, 0.1) << c.file;
        } else {
            // Pixel (3, 4) starts at sample 9 of row 4. Its red is 10 and its blue 30, so swapped
            // channels fail here, and so does an image read upside down, where row 4 would hold
            // the fill colour.
            EXPECT_EQ(lp.raster.Row(4)[3 * 3], 10) << c.file;
            EXPECT_EQ(lp.raster.Row(0)[0], 200) << c.file;
        }
    }
}

TEST(QtPages, GifFirstFrameMapsThroughItsPalette) {
    TempDir dir;
    const Raster indexes = test::MakeIndexPattern(37, 23, 6);
    const std::string path = dir.File("p.gif");
    test::WriteBytes(path, test::MakeGif(indexes));
    const LoadedPage lp = LoadPage(path, 1);
    ASSERT_EQ(lp.raster.bitsPerPixel, 24);
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x)
            ASSERT_EQ(0, std::memcmp(lp.raster.Row(y) + 3 * x, test::PaletteColour(indexes.Row(y)[x]), 3));
    EXPECT_EQ(lp.source.format, "GIF");
}

}  // namespace
}  // namespace sv::vx
