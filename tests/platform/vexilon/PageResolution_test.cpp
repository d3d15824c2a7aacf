// Resolutions no page can have (a denormal, a fraction of a dot per inch, millions of dots per
// inch) read as no resolution on every reader path, so that every writer gives a page of a sane
// size that opens again.

#include "tests/support/Fixtures.h"
#include "WriterSupport.h"

#include "platform/vexilon/codecs/DocumentWriter.h"
#include "platform/vexilon/codecs/InfoCommands.h"
#include "platform/vexilon/codecs/PageAppend.h"
#include "platform/vexilon/codecs/PageLoader.h"
#include "platform/vexilon/codecs/Resolution.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

namespace sv::vx::test {
namespace {

TEST(PageResolution, SaneDpiKeepsWhatAPageCanHave) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double dpi;
        double sane;
    } cases[] = {{300, 300},   {1, 1},       {100000, 100000}, {0.999, 0}, {100000.5, 0},
                 {1.68e-40, 0}, {6.7e43, 0}, {-300, 0},        {0, 0},     {inf, 0},
                 {-inf, 0},    {nan, 0}};
    for (const auto& c : cases) EXPECT_EQ(SaneDpi(c.dpi), c.sane) << c.dpi;
    EXPECT_EQ(DpiFromTiff(118.11f, 3), 118.11f * 2.54);
    EXPECT_EQ(DpiFromTiff(1e30f, 2), 0);
    EXPECT_EQ(DpiFromJfif(300, 1), 300);
    EXPECT_EQ(DpiFromJfif(60000, 2), 0);  // 152,400 dots per inch
    EXPECT_EQ(DpiFromJfif(300, 0), 0);     // an aspect ratio, no resolution
}

// The page width in points of the first page of a PDF file.
double MediaBoxWidth(const std::string& pdf) {
    QPDF q;
    q.processFile(pdf.c_str());
    auto box = QPDFPageDocumentHelper(q).getAllPages().at(0).getAttribute("/MediaBox", false);
    return box.getArrayItem(2).getNumericValue() - box.getArrayItem(0).getNumericValue();
}

// A JPEG file whose JFIF header states the density in the unit given.
std::vector<std::uint8_t> JpegWithDensity(const Raster& page, int unit, int density) {
    std::vector<std::uint8_t> jpeg = MakeJpeg(page);
    // SOI, APP0 marker and length, "JFIF\0", version: then unit, X and Y density.
    if (jpeg.size() < 18 || jpeg[2] != 0xFF || jpeg[3] != 0xE0) throw std::runtime_error("no JFIF header");
    jpeg[13] = static_cast<std::uint8_t>(unit);
    for (int at : {14, 16}) {
        jpeg[static_cast<std::size_t>(at)] = static_cast<std::uint8_t>(density >> 8);
        jpeg[static_cast<std::size_t>(at) + 1] = static_cast<std::uint8_t>(density & 0xFF);
    }
    return jpeg;
}

// Stores the X resolution of the first page of a classic little-endian TIFF as a DOUBLE, as
// a damaged or odd writer may: any value a double holds instead of a fraction of two
// 32-bit numbers.
void PatchXResolution(const std::string& path, double value) {
    std::vector<std::uint8_t> b = ReadBytes(path);
    const auto le = [&b](std::size_t at, int bytes) {
        std::uint64_t v = 0;
        for (int i = bytes - 1; i >= 0; --i) v = v << 8 | b.at(at + static_cast<std::size_t>(i));
        return static_cast<std::size_t>(v);
    };
    if (b.size() < 8 || b[0] != 'I' || b[1] != 'I') throw std::runtime_error("not a little-endian TIFF");
    const std::size_t ifd = le(4, 4);
    for (std::size_t i = 0, n = le(ifd, 2); i < n; ++i) {
        const std::size_t entry = ifd + 2 + 12 * i;
        if (le(entry, 2) != TIFFTAG_XRESOLUTION) continue;
        b.at(entry + 2) = TIFF_DOUBLE;  // the RATIONAL's eight bytes now hold the double
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        for (std::size_t k = 0; k < 8; ++k) b.at(le(entry + 8, 4) + k) = static_cast<std::uint8_t>(bits >> (8 * k));
        WriteBytes(path, b);
        return;
    }
    throw std::runtime_error("no XResolution");
}

struct Input {
    std::string name;
    std::function<void(const std::string&)> write;
    Raster pixels;  // what the page decodes to
    double xDpi;    // the resolution it is read with
};

struct Route {
    std::string name;
    std::string extension;
    std::function<void(const std::string& out, const std::string& in)> write;
};

TEST(PageResolution, EveryWriterGivesPagesOfPagesWithInsaneResolutionsASaneSize) {
    TempDir dir;
    const Raster bilevel = MakePattern(240, 160, 1, 300, 3);
    const Raster grey = MakePattern(240, 160, 8, 300, 4);
    const auto tiffWith = [](const Raster& page, double xDpi, std::uint16_t compression) {
        return [page, xDpi, compression](const std::string& path) {
            WriteTiff(path, {page}, Opt(compression));
            PatchXResolution(path, xDpi);  // Y stays at 300
        };
    };
    // JPEG pages come back as they decode; compare with a first decoding of the same bytes.
    const std::vector<std::uint8_t> jpeg = JpegWithDensity(grey, 2, 60000);
    WriteBytes(dir.File("probe.jpg"), jpeg);
    const Raster jpegPixels = LoadPage(dir.File("probe.jpg"), 1).raster;
    const std::vector<Input> inputs = {
        {"G4 TIFF, denormal X", tiffWith(bilevel, 1.68e-40, COMPRESSION_CCITTFAX4), bilevel, 0},
        {"LZW TIFF, denormal X", tiffWith(grey, 1.68e-40, COMPRESSION_LZW), grey, 0},
        {"G4 TIFF, half a dot per inch", tiffWith(bilevel, 0.5, COMPRESSION_CCITTFAX4), bilevel, 0},
        {"G4 TIFF, 1e30 dpi", tiffWith(bilevel, 1e30, COMPRESSION_CCITTFAX4), bilevel, 0},
        {"G4 TIFF, 1e300 dpi", tiffWith(bilevel, 1e300, COMPRESSION_CCITTFAX4), bilevel, 0},
        {"JPEG, 152,400 dpi", [&](const std::string& path) { WriteBytes(path, jpeg); }, jpegPixels, 0},
    };
    const auto pagesOfAFile = [](const std::string& out, const std::string& in) {
        DocumentWriter doc(out, DocumentWriter::Start::New, {});
        doc.AppendPages(in, 1, 1);
        doc.Commit();
    };
    const std::vector<Route> routes = {
        {"SaveAs PDF", ".pdf",
         [](const std::string& out, const std::string& in) {
             const LoadedPage p = LoadPage(in, 1);
             SavePageAs(out, p.raster, &p.source, {});
         }},
        {"SaveAs PDF of a changed page", ".pdf",
         [](const std::string& out, const std::string& in) { SavePageAs(out, LoadPage(in, 1).raster, nullptr, {}); }},
        {"AppendPage PDF", ".pdf",
         [](const std::string& out, const std::string& in) {
             const LoadedPage p = LoadPage(in, 1);
             AppendPageToFile(out, p.raster, &p.source, {});
         }},
        {"document writer, pages of a file", ".pdf", pagesOfAFile},
        {"PdfAppendImagePages", ".pdf",
         [](const std::string& out, const std::string& in) {
             PdfAppendImagePages(out + "?src=" + in + "?page=1?pages=1", {});
         }},
        {"document writer, pages of a file, TIFF", ".tif", pagesOfAFile},
        {"document writer appending to a TIFF", ".tif",
         [](const std::string& out, const std::string& in) {
             WriteTiff(out, {MakePattern(240, 160, 1, 300, 5)}, Opt(COMPRESSION_CCITTFAX4));
             DocumentWriter doc(out, DocumentWriter::Start::Append, {});
             doc.AppendPages(in, 1, 1);
             doc.Commit();
         }},
        {"AppendPage TIFF", ".tif",
         [](const std::string& out, const std::string& in) {
             const LoadedPage p = LoadPage(in, 1);
             AppendPageToFile(out, p.raster, &p.source, {});
         }},
        {"SaveAs TIFF", ".tif",
         [](const std::string& out, const std::string& in) { SavePageAs(out, LoadPage(in, 1).raster, nullptr, {}); }},
        {"SaveAs JPEG", ".jpg",
         [](const std::string& out, const std::string& in) { SavePageAs(out, LoadPage(in, 1).raster, nullptr, {}); }},
        {"SaveAs PNG", ".png",
         [](const std::string& out, const std::string& in) { SavePageAs(out, LoadPage(in, 1).raster, nullptr, {}); }},
    };
    int n = 0;
    for (const Input& input : inputs) {
        SCOPED_TRACE(input.name);
        const std::string in = dir.File("in" + std::to_string(++n) + (input.name.starts_with("JPEG") ? ".jpg" : ".tif"));
        input.write(in);
        const Raster read = LoadPage(in, 1).raster;
        EXPECT_EQ(read.xDpi, input.xDpi);
        EXPECT_EQ(CountDifferentPixels(read, input.pixels), 0);
        for (const Route& route : routes) {
            SCOPED_TRACE(route.name);
            const std::string out = dir.File("out" + std::to_string(n) + "-" + route.name + route.extension);
            route.write(out, in);
            const int page = route.name.find("appending") != std::string::npos ? 2 : 1;
            const Raster back = LoadPage(out, page).raster;  // what we write opens again
            EXPECT_EQ(back.width, read.width);
            EXPECT_TRUE(back.xDpi == 0 || (back.xDpi >= 1 && back.xDpi <= 100000)) << back.xDpi;
            if (route.extension == ".tif") {
                // The file states no resolution another program would take for a page size.
                TIFF* written = OpenTiffOrThrow(out);
                ASSERT_TRUE(TIFFSetDirectory(written, static_cast<tdir_t>(page - 1)));
                float xres = 0;
                if (TIFFGetField(written, TIFFTAG_XRESOLUTION, &xres)) {
                    EXPECT_EQ(SaneDpi(xres), xres);
                }
                TIFFClose(written);
            }
            if (route.extension == ".pdf") {
                // No resolution: the page is as wide in points as in pixels.
                EXPECT_NEAR(MediaBoxWidth(out), read.width, 0.01);
            }
            if (route.extension != ".jpg" && !input.name.starts_with("JPEG")) {
                EXPECT_EQ(CountDifferentPixels(back, read), 0);
            }
        }
    }
}

// The ends of the sane range survive every format written, the JPEG header's 16-bit field
// included.
TEST(PageResolution, ResolutionsAtTheEndsOfTheRangeAreWrittenAndReadBack) {
    TempDir dir;
    for (const double dpi : {1.0, 90000.0}) {
        for (const char* extension : {".tif", ".pdf", ".jpg", ".png", ".bmp"}) {
            SCOPED_TRACE(std::to_string(dpi) + extension);
            const std::string path = dir.File("page" + std::string(extension));
            SavePageAs(path, MakePattern(240, 160, 8, dpi, 6), nullptr, {});
            const Raster back = LoadPage(path, 1).raster;
            EXPECT_NEAR(back.xDpi, dpi, dpi * 0.02);  // PNG and BMP hold whole dots per metre
            EXPECT_NEAR(back.yDpi, dpi, dpi * 0.02);
        }
    }
}

// A PDF whose page is one image placed at a size that gives it ten million dots per inch, and
// the info commands of such pages.
TEST(PageResolution, PdfImagesAndInfoAnswersTakeTheSameSaneValue) {
    TempDir dir;
    const Raster page = MakePattern(120, 80, 1, 1e7, 5);
    const std::string pdf = dir.File("tiny.pdf");
    WritePdf(pdf, {{PdfPage::Kind::ScannedImage, page, PdfPage::Encoding::G4}});
    const LoadedPage loaded = LoadPage(pdf, 1);
    EXPECT_EQ(loaded.raster.xDpi, 0);
    EXPECT_EQ(loaded.raster.yDpi, 0);
    EXPECT_EQ(CountDifferentPixels(loaded.raster, page), 0);
    const std::string tif = dir.File("out.tif");
    SavePageAs(tif, loaded.raster, &loaded.source, {});
    TIFF* written = OpenTiffOrThrow(tif);
    float xres = 0;
    EXPECT_FALSE(TIFFGetField(written, TIFFTAG_XRESOLUTION, &xres)) << xres;
    TIFFClose(written);
    EXPECT_EQ(CountDifferentPixels(LoadPage(tif, 1).raster, page), 0);

    Raster denormal = page;
    denormal.xDpi = denormal.yDpi = 200;
    WriteTiff(dir.File("d.tif"), {denormal}, Opt(COMPRESSION_CCITTFAX4));
    PatchXResolution(dir.File("d.tif"), 1.68e-40);
    LastImageDocument last;
    const std::string info = TiffInfoXml(dir.File("d.tif") + "?1", {}, last);
    EXPECT_NE(info.find("<XResolution>0</XResolution>"), std::string::npos) << info;
    EXPECT_NE(info.find("<YResolution>200</YResolution>"), std::string::npos) << info;
}

}  // namespace
}  // namespace sv::vx::test
