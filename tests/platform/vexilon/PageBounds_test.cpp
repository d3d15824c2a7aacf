// The work of one page is bounded: pages whose size, at the resolution they would be decoded
// or rendered at, is beyond the pixel limit are refused before any decoding, with an error
// that says so; a damaged scanned image is rendered at the asked resolution, not at the one
// its damaged header implies.

#include "tests/support/Fixtures.h"
#include "WriterSupport.h"

#include "foundation/SvError.h"
#include "platform/vexilon/codecs/PageLoader.h"
#include "platform/vexilon/codecs/PdfReader.h"
#include "platform/vexilon/PageBudget.h"
#include "platform/vexilon/VxError.h"
#include "platform/vexilon/codecs/TiffReader.h"

#include <gtest/gtest.h>
#include <tiffio.h>
#include <zlib.h>

namespace sv::vx::test {
namespace {

// One page of 612 x 792 points showing the image object 5 over the whole page.
void WriteImagePagePdf(const std::string& path, const std::string& image) {
    WriteRawPdf(path, {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /XObject << /Im0 5 0 R >> "
                       ">> /Contents 4 0 R >>",
                       PdfStream("", "q 612 0 0 792 0 0 cm /Im0 Do Q"), image});
}

TEST(PageBounds, DamagedScannedImagesAreRenderedAtTheAskedResolution) {
    TempDir dir;
    // Says 65,536 x 2,048 pixels (over 7,000 dpi across the page) and holds ten bytes.
    const std::string wide = dir.File("wide.pdf");
    WriteImagePagePdf(wide, PdfStream("/Type /XObject /Subtype /Image /Width 65536 /Height 2048 /BitsPerComponent 8 "
                                      "/ColorSpace /DeviceGray",
                                      "0123456789"));
    PdfOptions options;
    options.dpi = 100;
    const LoadedPage page = LoadPage(wide, 1, options);
    EXPECT_EQ(page.raster.width, 850);
    EXPECT_EQ(page.raster.height, 1100);
    EXPECT_FALSE(page.source.pdfScannedImage);
}

// Sample sizes no PDF allows (and colour spaces of absurd component counts) are never
// multiplied out: the page is rendered instead, and its facts say the stored depth is unknown.
TEST(PageBounds, ImpossibleSampleSizesAreLeftToRendering) {
    TempDir dir;
    const char* cases[] = {"/BitsPerComponent 2147483647 /ColorSpace /DeviceCMYK",
                           "/BitsPerComponent -2147483647 /ColorSpace /DeviceGray",
                           "/BitsPerComponent 3 /ColorSpace [/Indexed /DeviceRGB 1 <000000FFFFFF>]",
                           "/BitsPerComponent 1073741824 /ColorSpace [/DeviceN [/a /b /c] /DeviceGray 1 0 R]"};
    int n = 0;
    for (const char* dict : cases) {
        SCOPED_TRACE(dict);
        const std::string path = dir.File("bpc" + std::to_string(n++) + ".pdf");
        WriteImagePagePdf(path, PdfStream(std::string("/Type /XObject /Subtype /Image /Width 8 /Height 8 ") + dict,
                                          std::string(64, '\x7f')));
        PdfOptions options;
        options.dpi = 50;
        const LoadedPage page = LoadPage(path, 1, options);
        EXPECT_FALSE(page.source.pdfScannedImage);
        EXPECT_EQ(page.raster.width, 425);
    }
}

// Pages under the pixel limit whose decoding would still take more than the memory bound, or
// about a second (a GIF decodes into its whole logical screen), are refused before they are
// decoded, with the reason.
TEST(PageBounds, PagesWhoseDecodingNeedsTooMuchMemoryAreRefusedFirst) {
    TempDir dir;
    // A GIF whose one small frame lies on a screen of 65,535 x 900 pixels (Qt's own limit takes it).
    std::vector<std::uint8_t> gif = MakeGif(MakeIndexPattern(16, 16, 3));
    gif[6] = 0xFF, gif[7] = 0xFF, gif[8] = 900 & 0xFF, gif[9] = 900 >> 8;
    const std::string wideGif = dir.File("wide.gif");
    WriteBytes(wideGif, gif);

    const std::string error = ErrorOf([&] { LoadPage(wideGif, 1); });
    EXPECT_NE(error.find("Page too large to decode: 65535 x 900 pixels"), std::string::npos) << error;
    EXPECT_NE(error.find("more than 500 MB"), std::string::npos) << error;
    // Within the memory bound, a screen that would take more than a second to fill is refused too.
    gif[8] = 300 & 0xFF, gif[9] = 300 >> 8;
    WriteBytes(wideGif, gif);
    const std::string slow = ErrorOf([&] { LoadPage(wideGif, 1); });
    EXPECT_NE(slow.find("Page too large to decode: a GIF screen of 65535 x 300 pixels, more than 16777216 pixels"),
              std::string::npos)
        << slow;
    // The same GIF on a screen of its own size decodes.
    gif[6] = 16, gif[7] = 0, gif[8] = 16, gif[9] = 0;
    WriteBytes(wideGif, gif);
    EXPECT_EQ(LoadPage(wideGif, 1).raster.width, 16);

    // A PNG is refused for the size its header gives before its data is decoded to tell whether
    // it is whole (which would hold its every pixel): here a header of 8000 x 8000 pixels and
    // data cut short.
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13};
    const std::size_t chunk = png.size();
    png.insert(png.end(), {'I', 'H', 'D', 'R', 0, 0, 0x1F, 0x40, 0, 0, 0x1F, 0x40, 8, 0, 0, 0, 0});
    const uLong crc = crc32(0, png.data() + chunk, static_cast<uInt>(png.size() - chunk));
    for (int shift = 24; shift >= 0; shift -= 8) png.push_back(static_cast<std::uint8_t>(crc >> shift));
    png.insert(png.end(), {0, 0, 0, 4, 'I', 'D', 'A', 'T', 0x78, 0x9C, 0x63, 0x60});
    const std::string cut = dir.File("cut.png");
    WriteBytes(cut, png);
    const std::string large = ErrorOf([&] { LoadPage(cut, 1); });
    EXPECT_NE(large.find("Page too large to decode: 8000 x 8000 pixels"), std::string::npos) << large;
}

TEST(PageBounds, PagesBeyondThePixelLimitAreRefusedFirst) {
    TempDir dir;
    // An image of 16,000 x 10,000 pixels: under the byte limit, over the pixel limit.
    const std::string big = dir.File("big.pdf");
    WriteImagePagePdf(big, PdfStream("/Type /XObject /Subtype /Image /Width 16000 /Height 10000 /BitsPerComponent 1 "
                                     "/ColorSpace /DeviceGray",
                                     "0123456789"));
    EXPECT_NE(ErrorOf([&] { LoadPage(big, 1); }).find("Page too large: 16000 x 10000 pixels"), std::string::npos);

    // A vector page of 200 x 200 inches asked at 300 dpi.
    const std::string huge = dir.File("huge.pdf");
    WriteRawPdf(huge, {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 14400 14400] /Contents 4 0 R >>",
                       PdfStream("", "0 0 1 rg 0 0 500 500 re f")});
    EXPECT_NE(ErrorOf([&] { LoadPage(huge, 1); }).find("too large to render at 300 dpi: 60000 x 60000 pixels"),
              std::string::npos);
    PdfOptions low;
    low.dpi = 20;
    EXPECT_EQ(LoadPage(huge, 1, low).raster.width, 4000);
    // A page wider than any count of pixels says so in short form.
    const std::string endless = dir.File("endless.pdf");
    WriteRawPdf(endless, {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                          "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 708855996917846317082041334202018427914158080 "
                          "842] /Contents 4 0 R >>",
                          PdfStream("", "0 0 1 rg 0 0 500 500 re f")});
    EXPECT_NE(ErrorOf([&] { LoadPage(endless, 1); }).find("at 300 dpi: 3e+45 x 3508 pixels"), std::string::npos)
        << ErrorOf([&] { LoadPage(endless, 1); });

    // A TIFF page whose header says 13,000 x 13,000.
    const std::string tif = dir.File("big.tif");
    WriteTiff(tif, {MakePattern(64, 64, 1)});
    TIFF* t = TIFFOpen(tif.c_str(), "r+");
    ASSERT_NE(t, nullptr);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 13000u);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, 13000u);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 13000u);
    TIFFRewriteDirectory(t);
    TIFFClose(t);
    EXPECT_NE(ErrorOf([&] { LoadPage(tif, 1); }).find("Page too large: 13000 x 13000 pixels"), std::string::npos);
}

// A page is rendered in colour only while the renderer's images and the page take the memory and
// time of one page; a larger one is rendered in grey, and a very large one in black and white, at
// the asked resolution, where its barcodes read. Its facts say so before it is rendered.
TEST(PageBounds, VeryLargePdfPagesAreRenderedInFewerBits) {
    TempDir dir;
    struct Case {
        const char* mediaBox;
        int width, height, bitsPerPixel;
    };
    const Case cases[] = {
        {"0 0 612 792", 2550, 3300, 24},        // a letter page
        {"0 0 10000 200", 41667, 833, 8},       // 35 million pixels
        {"0 0 65000 108", 270833, 450, 1},      // 122 million pixels, some 500 bytes of file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mediaBox);
        const std::string path = dir.File("page.pdf");
        WriteRawPdf(path, {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                           std::string("<< /Type /Page /Parent 2 0 R /MediaBox [") + c.mediaBox +
                               "] /Contents 4 0 R >>",
                           PdfStream("", "0 g 36 36 72 36 re f")});
        EXPECT_EQ(ReadPdfPageFacts(path, 1, PdfOptions{}).bitsPerPixel, c.bitsPerPixel);
        const Raster page = LoadPage(path, 1).raster;
        ASSERT_EQ(page.bitsPerPixel, c.bitsPerPixel);
        EXPECT_EQ(page.width, c.width);
        EXPECT_EQ(page.height, c.height);
        // The black box (one inch from the left and bottom edges, an inch by half an inch) and white beside it.
        const int y = page.height - 1 - 225, inside = 300, outside = 750;
        const auto black = [&](int x) {
            if (page.bitsPerPixel == 1) return page.Black1(x, y);
            return page.Row(y)[x * page.bitsPerPixel / 8] < 64;
        };
        EXPECT_TRUE(black(inside));
        EXPECT_FALSE(black(outside));
        if (page.bitsPerPixel == 1 && page.width % 8 != 0) {
            EXPECT_EQ(page.Row(y)[page.stride - 1] & ((1 << (8 - page.width % 8)) - 1), 0);  // no ink past the edge
        }
    }
}

// A 2-bit grey page, PackBits, strips of 64 rows, which only libtiff's RGBA image decodes:
// each band of 64 rows has the grey (band % 4) * 85.
void WriteTwoBitPage(const std::string& path, std::uint32_t width, std::uint32_t height, std::uint32_t rowsPerStrip,
                     std::uint16_t orientation = ORIENTATION_TOPLEFT) {
    TIFF* t = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(t, nullptr);
    SetOneStripPage(t, width, height, 2, PHOTOMETRIC_MINISBLACK, COMPRESSION_PACKBITS);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
    TIFFSetField(t, TIFFTAG_ORIENTATION, orientation);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(TIFFScanlineSize(t)));
    for (std::uint32_t y = 0; y < height; ++y) {
        const int level = static_cast<int>(y / 64 % 4);
        std::fill(row.begin(), row.end(), static_cast<std::uint8_t>(level * 0x55));
        ASSERT_GE(TIFFWriteScanline(t, row.data(), y, 0), 0);
    }
    TIFFClose(t);
}

// A processor clock that moves on by `step` each time it is read.
PageBudget::Clock SteppingClock(std::chrono::milliseconds step) {
    auto now = std::make_shared<std::chrono::nanoseconds>(0);
    return [now, step] { return *now += step; };
}

// A page read through libtiff's RGBA image is decoded band by band: the page's budget is asked
// between bands, so a page that would take too long is refused part way, with the reason.
TEST(PageBounds, RgbaPagesAreDecodedInBandsWithinTheBudget) {
    TempDir dir;
    const std::uint32_t width = 2048, height = 4096;  // two bands of 4 M pixels
    const std::string path = dir.File("grey2.tif");
    WriteTwoBitPage(path, width, height, 64);
    std::string lastError;

    // 400 ms each time the clock is read: spent once the first band is decoded.
    PageBudget slow(SteppingClock(std::chrono::milliseconds(400)), std::chrono::milliseconds(1000));
    TiffPtr tif = OpenTiffQuiet(path, "r", &lastError);
    ASSERT_TRUE(tif);
    const std::string error = ErrorOf([&] { DecodeTiffDirectory(tif.get(), path, &lastError, slow); });
    EXPECT_EQ(error, "Page takes too long: decoding not done within the page's 1000 ms of processor time: " + path);

    // In time, the bands make the whole page, top to bottom; a page stored bottom-up is turned.
    for (const std::uint16_t orientation : {ORIENTATION_TOPLEFT, ORIENTATION_BOTLEFT}) {
        WriteTwoBitPage(path, width, height, 64, orientation);
        const Raster page = LoadPage(path, 1).raster;
        ASSERT_EQ(page.bitsPerPixel, 8);
        ASSERT_EQ(page.height, static_cast<int>(height));
        int wrong = 0;
        for (int y = 0; y < page.height; ++y) {
            const int stored = orientation == ORIENTATION_TOPLEFT ? y : page.height - 1 - y;
            const int grey = stored / 64 % 4 * 85;
            wrong += page.Row(y)[0] != grey || page.Row(y)[width - 1] != grey;
        }
        EXPECT_EQ(wrong, 0) << "orientation " << orientation;
    }

    // Strips too large to decode in bands are refused before decoding; all the samples of a pixel
    // count: 400 x 300 pixels of 1,000 samples in one strip hold 120 million.
    WriteTwoBitPage(path, 8192, 8192, 8192);
    const std::string whole = ErrorOf([&] { LoadPage(path, 1); });
    EXPECT_NE(whole.find("Page too large to decode: 8192 x 8192 pixels in strips or tiles of 8192 rows"),
              std::string::npos)
        << whole;
    const std::string samples = dir.File("samples.tif");
    WriteManySampleTiff(samples, 1000);
    const std::string many = ErrorOf([&] { LoadPage(samples, 1); });
    EXPECT_NE(many.find("Page too large to decode: 400 x 300 pixels in strips or tiles of 300 rows, 120000000 "
                        "samples each (1000 a pixel), more than 33554432"),
              std::string::npos)
        << many;
    // A band's decoding is not stopped part way, but its rows go into the page only within the
    // budget: a page of one band whose decoding outlasts it is refused.
    WriteTwoBitPage(path, 256, 256, 256);
    PageBudget slowBand(SteppingClock(std::chrono::milliseconds(400)), std::chrono::milliseconds(1000));
    TiffPtr one = OpenTiffQuiet(path, "r", &lastError);
    ASSERT_TRUE(one);
    const std::string late = ErrorOf([&] { DecodeTiffDirectory(one.get(), path, &lastError, slowBand); });
    EXPECT_NE(late.find("Page takes too long: decoding not done"), std::string::npos) << late;
}

// A box no page could have in pixels (a side of 10^20 points and a height of 10^-20, whose pixels
// multiplied look small, or a number of hundreds of digits) is refused with its size when the page's
// size is asked and when it is rendered, never turned into a number of pixels that does not fit.
TEST(PageBounds, PdfBoxesOfNoSizeAPageCouldHaveAreRefused) {
    TempDir dir;
    const std::string hundreds = "1" + std::string(400, '0');
    const struct {
        const char* name;
        std::string mediaBox;
        const char* says;
    } cases[] = {
        {"10^20 points wide, 10^-20 high", "0 0 100000000000000000000 0.00000000000000000001",
         "damaged: its box is too large (4.2e+20 x 0 pixels at 300 dpi)"},
        {"10^-20 points wide, 10^20 high", "0 0 0.00000000000000000001 100000000000000000000",
         "damaged: its box is too large (0 x 4.2e+20 pixels at 300 dpi)"},
        {"a width of 401 digits", "0 0 " + hundreds + " 0.00000000000000000001", "inf x 0 pixels"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File("box.pdf");
        WriteRawPdf(path, {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                           "<< /Type /Page /Parent 2 0 R /MediaBox [" + c.mediaBox + "] /Contents 4 0 R >>",
                           PdfStream("", "0 0 1 rg 0 0 500 500 re f")});
        for (const std::string& error : {ErrorOf([&] { LoadPage(path, 1); }),
                                         ErrorOf([&] { ReadPdfPageFacts(path, 1, PdfOptions{}); })}) {
            EXPECT_EQ(error.rfind("PDF page 1 is ", 0), 0u) << error;
            EXPECT_NE(error.find(c.says), std::string::npos) << error;
        }
    }
}

}  // namespace
}  // namespace sv::vx::test
