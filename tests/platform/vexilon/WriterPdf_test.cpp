// PDF writing: TIFF and JPEG pages embedded with their stored data, PDF pages
// copied with their image streams unchanged, appends that keep existing pages.

#include "tests/support/Fixtures.h"
#include "WriterSupport.h"

#include "foundation/SvError.h"
#include "platform/vexilon/codecs/PageLoader.h"
#include "platform/vexilon/codecs/PdfWriter.h"

#include <gtest/gtest.h>

#include <qpdf/QPDFWriter.hh>

#include <filesystem>
#include <functional>

namespace sv::vx::test {
namespace {

namespace fs = std::filesystem;

Raster Load(const std::string& path, int page) { return LoadPage(path, page).raster; }

// Mirrors the bits within each byte and leaves the byte order alone: 0x06 becomes 0x60.
std::string Reversed(std::string s) {
    for (char& c : s) {
        // The cast to unsigned char keeps a byte of 0x80 or more from being sign-extended before
        // the shifts.
        unsigned b = static_cast<unsigned char>(c), r = 0;
        for (int i = 0; i < 8; ++i) r |= ((b >> i) & 1u) << (7 - i);
        c = static_cast<char>(r);
    }
    return s;
}

// A one-page G4 TIFF whose strip bytes are stored least significant bit first.
void WriteLsbFirstG4(const std::string& path, const Raster& page) {
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    // A failed assertion returns from this helper only, so the calling test goes on and fails
    // later when it reads the file.
    ASSERT_NE(tif, nullptr);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, page.width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, page.height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tif, TIFFTAG_FILLORDER, FILLORDER_LSB2MSB);
    // A single strip holds the page, so the first raw chunk is the page's complete G4 data.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, page.height);
    // The const_cast is needed because libtiff takes a non-const row buffer. The rows are passed
    // in their normal bit order, since the fill order applies to the stored bytes.
    for (int y = 0; y < page.height; ++y) TIFFWriteScanline(tif, const_cast<std::uint8_t*>(page.Row(y)), y, 0);
    TIFFWriteDirectory(tif);
    TIFFClose(tif);
}

TEST(WriterPdf, G4TiffPagesKeepTheirG4DataAndPixels) {
    TempDir dir;
    const std::string tif = dir.File("src.tif"), pdf = dir.File("out.pdf");
    const Raster p1 = MakePattern(600, 400, 1, 300, 1), p2 = MakePattern(408, 196, 1, 0, 2);
    Raster fax = MakePattern(408, 196, 1, 0, 2);
    // Fax resolution differs by axis, so using one value for both would give a page of the wrong
    // shape.
    fax.xDpi = 204;
    fax.yDpi = 98;
    WriteTiff(tif, {p1, fax}, Opt(COMPRESSION_CCITTFAX4));

    // The second argument asks for appending. The file does not exist yet, and the output then
    // starts a new document.
    PdfOutput out(pdf, true, {});
    out.AddTiffPages(tif, 1, 2);
    out.Commit();

    const auto images = PdfImages(pdf);
    ASSERT_EQ(images.size(), 2u);
    for (int p = 1; p <= 2; ++p) {
        const auto& img = images[p - 1];
        EXPECT_EQ(img.filter, "/CCITTFaxDecode");
        // In PDF a negative K selects Group 4 coding. Without it a reader would take the default,
        // Group 3, and misread the data.
        EXPECT_NE(img.decodeParms.find("/K -1"), std::string::npos);
        EXPECT_EQ(img.rawData, AsString(RawChunks(tif, p)[0])) << "page " << p;
        EXPECT_EQ(CountDifferentPixels(Load(pdf, p), Load(tif, p)), 0) << "page " << p;
    }
    // Page size from the resolution: 600 px at 300 dpi is 144 pt; a fax page has two resolutions.
    EXPECT_DOUBLE_EQ(images[0].mediaWidth, 144);
    // 400 px at 300 dpi is 96 pt. On the fax page 408 px at 204 dpi and 196 px at 98 dpi are both
    // 144 pt, so the page is square although its pixel counts are not.
    EXPECT_DOUBLE_EQ(images[0].mediaHeight, 96);
    EXPECT_DOUBLE_EQ(images[1].mediaWidth, 408 * 72.0 / 204);
    EXPECT_DOUBLE_EQ(images[1].mediaHeight, 196 * 72.0 / 98);
}

// The stored data of TIFF pages is read from their file when the PDF is written: a file
// replaced or rewritten in between fails the commit instead of giving pages of another file.
TEST(WriterPdf, TiffPagesChangedBeforeTheCommitFailIt) {
    TempDir dir;
    const std::string tif = dir.File("src.tif"), pdf = dir.File("out.pdf");
    // Both pages have the same size, so after the swap neither the page count nor the dimensions
    // give the change away.
    const std::vector<Raster> pages = {MakePattern(300, 200, 1, 300, 1), MakePattern(300, 200, 1, 300, 2)};
    const struct {
        const char* name;
        std::function<void()> change;
    } changes[] = {{"rewritten", [&] { WriteTiff(tif, {pages[1], pages[0]}, Opt(COMPRESSION_CCITTFAX4)); }},
                   {"replaced", [&] {
                        WriteTiff(dir.File("other.tif"), {pages[1], pages[0]}, Opt(COMPRESSION_CCITTFAX4));
                        // The rename puts a different file under the same path, while the first
                        // case writes new content to the path itself.
                        fs::rename(dir.File("other.tif"), tif);
                    }},
                   {"removed", [&] { fs::remove(tif); }}};
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        // Written anew each round, because the round before has swapped, replaced or removed the
        // source.
        WriteTiff(tif, pages, Opt(COMPRESSION_CCITTFAX4));
        PdfOutput out(pdf, false, {});
        out.AddTiffPages(tif, 1, 2);
        // The change falls between adding the pages, which still succeeds, and the commit, which
        // reads the stored data.
        c.change();
        EXPECT_THROW(out.Commit(), SvError);
        // No output may appear, not even a partial one. This also lets the next round start
        // without an existing PDF.
        EXPECT_FALSE(fs::exists(pdf));
    }
}

TEST(WriterPdf, BilevelG4VariantsPassThroughWithTheRightPolarity) {
    TempDir dir;
    const Raster page = MakePattern(203, 150, 1, 300, 7);
    const std::string minIsBlack = dir.File("mib.tif"), lsb = dir.File("lsb.tif");
    // The last flag stores the page with zero meaning black, the opposite of what WriteLsbFirstG4
    // writes.
    WriteTiff(minIsBlack, {page}, Opt(COMPRESSION_CCITTFAX4, 0, false, false, true));
    WriteLsbFirstG4(lsb, page);

    for (const std::string& tif : {minIsBlack, lsb}) {
        const std::string pdf = tif + ".pdf";
        PdfOutput out(pdf, false, {});
        out.AddTiffPages(tif, 1, 1);
        out.Commit();
        const auto images = PdfImages(pdf);
        ASSERT_EQ(images.size(), 1u);
        EXPECT_EQ(images[0].filter, "/CCITTFaxDecode") << tif;
        const std::string stored = AsString(RawChunks(tif, 1)[0]);
        // The PDF filter expects the most significant bit first, so the data of the other fill
        // order is mirrored byte by byte. The MinIsBlack data goes in unchanged, so its polarity
        // has to be expressed outside the stream.
        EXPECT_EQ(images[0].rawData, tif == lsb ? Reversed(stored) : stored) << tif;
        // Equal bytes do not prove the polarity. A page with black and white exchanged would pass
        // the check above and fail here.
        EXPECT_EQ(CountDifferentPixels(Load(pdf, 1), page), 0) << tif;
    }
}

struct DecodedCase {
    const char* name;
    // Not used for palette pages, whose raster comes from MakeIndexPattern instead.
    int bitsPerPixel;
    TiffOptions options;
    // The name of the stream filter expected in the PDF, with its leading slash.
    const char* filter;
};

class WriterPdfDecodedTiff : public ::testing::TestWithParam<DecodedCase> {};

TEST_P(WriterPdfDecodedTiff, PagesThatCannotPassThroughComeBackPixelIdentical) {
    const DecodedCase& c = GetParam();
    TempDir dir;
    const std::string tif = dir.File("src.tif"), pdf = dir.File("out.pdf");
    const Raster page = c.options.palette ? MakeIndexPattern(170, 90, 3) : MakePattern(170, 90, c.bitsPerPixel, 150, 3);
    WriteTiff(tif, {page}, c.options);

    PdfOutput out(pdf, false, {});
    out.AddTiffPages(tif, 1, 1);
    out.Commit();

    EXPECT_EQ(PdfImages(pdf)[0].filter, c.filter);
    // The reference is the TIFF as the loader reads it, so both sides go through the same loading
    // and compare in the same form.
    EXPECT_EQ(CountDifferentPixels(Load(pdf, 1), Load(tif, 1)), 0);
}

// With 20 rows a strip the 90-row page has five strips, the last of 10 rows. Each is a G4 stream
// of its own, so they cannot simply be joined and the page is encoded again as one. The other
// layouts end as Flate. The function at the end makes the test names, which must be unique and
// hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Layouts, WriterPdfDecodedTiff,
    ::testing::Values(DecodedCase{"G4ManyStrips", 1, Opt(COMPRESSION_CCITTFAX4, 20), "/CCITTFaxDecode"},
                      DecodedCase{"GreyLzw", 8, Opt(COMPRESSION_LZW), "/FlateDecode"},
                      DecodedCase{"ColourUncompressed", 24, Opt(COMPRESSION_NONE), "/FlateDecode"},
                      DecodedCase{"Palette", 8, Opt(COMPRESSION_PACKBITS, 0, false, true), "/FlateDecode"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(WriterPdf, JpegKeepsItsBytes) {
    TempDir dir;
    const std::string pdf = dir.File("out.pdf");
    // Both rounds append to the same PDF, so the last image is the one just added: first the
    // colour page, then the grey one.
    for (int bpp : {24, 8}) {
        const auto jpeg = MakeJpeg(MakePattern(240, 160, bpp, 120, 2), 80);
        PdfOutput out(pdf, true, {});
        out.AddImagePage(JpegPageImage(jpeg));
        out.Commit();
        const auto images = PdfImages(pdf);
        EXPECT_EQ(images.back().filter, "/DCTDecode");
        EXPECT_EQ(images.back().rawData, AsString(jpeg));
        // The page width comes from the resolution in the JPEG: 240 px at 120 dpi is 144 pt.
        EXPECT_DOUBLE_EQ(images.back().mediaWidth, 240 * 72.0 / 120);
    }
    EXPECT_EQ(PdfImages(pdf).size(), 2u);
}

TEST(WriterPdf, RgbCodedJpegIsMarkedUntransformed) {
    TempDir dir;
    const std::string pdf = dir.File("out.pdf");
    const Raster page = MakePattern(64, 40, 24, 100, 5);
    // A PDF reader may assume that three JPEG components are YCbCr. For components stored as RGB
    // the dictionary has to say that no transform applies, or the colours come out wrong.
    const auto rgb = MakeJpeg(page, JpegForm{.storedAsRgb = true});
    const auto ycc = MakeJpeg(page, 90);
    PdfOutput out(pdf, false, {});
    out.AddImagePage(JpegPageImage(rgb));
    out.AddImagePage(JpegPageImage(ycc));
    out.Commit();
    const auto images = PdfImages(pdf);
    EXPECT_EQ(images[0].rawData, AsString(rgb));
    EXPECT_NE(images[0].decodeParms.find("/ColorTransform 0"), std::string::npos) << images[0].decodeParms;
    // The ordinary JPEG relies on the default, so no entry is written for it.
    EXPECT_EQ(images[1].decodeParms.find("/ColorTransform"), std::string::npos) << images[1].decodeParms;
}

TEST(WriterPdf, PdfPagesCopiedKeepTheirImageStreams) {
    TempDir dir;
    const std::string src = dir.File("src.pdf"), dst = dir.File("dst.pdf");
    std::vector<PdfPage> pages(4);
    pages[0] = {PdfPage::Kind::ScannedImage, MakePattern(300, 200, 1, 200, 1), PdfPage::Encoding::G4};
    pages[1] = {PdfPage::Kind::ScannedImage, MakePattern(150, 100, 24, 100, 2), PdfPage::Encoding::Dct};
    pages[2] = {PdfPage::Kind::ScannedImage, MakePattern(150, 100, 8, 100, 3), PdfPage::Encoding::Flate};
    // A page without an image. Its filter and data are empty in both files, so of the checks below
    // only the width says something about it.
    pages[3].kind = PdfPage::Kind::Vector;
    WritePdf(src, pages);

    PdfOutput out(dst, true, {});
    out.AddPdfPages(src, 1, 4);
    // Page 3 is taken a second time from the same source and must arrive as a full fifth page.
    out.AddPdfPages(src, 3, 1);
    out.Commit();

    const auto from = PdfImages(src), to = PdfImages(dst);
    ASSERT_EQ(to.size(), 5u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(to[i].filter, from[i].filter) << i;
        EXPECT_EQ(to[i].rawData, from[i].rawData) << i;
        EXPECT_DOUBLE_EQ(to[i].mediaWidth, from[i].mediaWidth) << i;
    }
    // Output index 4 is the repeated page, which is index 2 in the source.
    EXPECT_EQ(to[4].rawData, from[2].rawData);
}

TEST(WriterPdf, CopiedPagesLoseResourcesTheyDoNotUse) {
    TempDir dir;
    const std::string src = dir.File("src.pdf"), dst = dir.File("dst.pdf");
    WritePdf(src, {{PdfPage::Kind::ScannedImage, MakePattern(100, 80, 8, 100, 1), PdfPage::Encoding::Flate}});
    {
        // Add an image the page never draws, as some scanners leave behind.
        QPDF pdf;
        pdf.processFile(src.c_str());
        auto page = QPDFPageDocumentHelper(pdf).getAllPages()[0];
        // The payload is not valid image data, which does not matter because the page never draws
        // it.
        auto unused = QPDFObjectHandle::newStream(&pdf, std::string(64, 'x'));
        unused.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
        unused.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
        // The true argument makes qpdf give the page its own copy of a shared resource dictionary
        // before it is changed.
        page.getAttribute("/Resources", true).getKey("/XObject").replaceKey("/Unused", unused);
        // qpdf reads its input while it writes, so the result goes to another path. It takes the
        // source's name after the block has ended and the QPDF object is gone.
        QPDFWriter w(pdf, dst.c_str());
        w.write();
    }
    fs::rename(dst, src);

    PdfOutput out(dst, false, {});
    out.AddPdfPages(src, 1, 1);
    out.Commit();

    QPDF pdf;
    pdf.processFile(dst.c_str());
    auto xobjects = QPDFPageDocumentHelper(pdf).getAllPages()[0].getAttribute("/Resources", false).getKey("/XObject");
    EXPECT_FALSE(xobjects.hasKey("/Unused"));
    // Exactly one image is left, the one the page draws, so the clean-up has not removed too much.
    EXPECT_EQ(xobjects.getKeys().size(), 1u);
}

TEST(WriterPdf, AppendKeepsExistingPagesAndOutputIsReproducible) {
    TempDir dir;
    const std::string tif = dir.File("src.tif");
    WriteTiff(tif, {MakePattern(200, 100, 1, 100, 1), MakePattern(200, 100, 1, 100, 2)}, Opt(COMPRESSION_CCITTFAX4));
    std::vector<std::vector<std::uint8_t>> results;
    // The same steps run for two files, so that their complete bytes can be compared at the end.
    for (const char* name : {"a.pdf", "b.pdf"}) {
        const std::string pdf = dir.File(name);
        for (int p = 1; p <= 2; ++p) {
            // The output is opened anew for each page: the first commit creates the file, the
            // second reads it back and adds to it.
            PdfOutput out(pdf, true, {});
            out.AddTiffPages(tif, p, 1);
            out.Commit();
        }
        results.push_back(ReadBytes(pdf));
        const auto images = PdfImages(pdf);
        ASSERT_EQ(images.size(), 2u);
        EXPECT_EQ(images[0].rawData, AsString(RawChunks(tif, 1)[0]));
        EXPECT_EQ(images[1].rawData, AsString(RawChunks(tif, 2)[0]));
    }
    // Equality of all bytes rules out anything that varies between runs, such as a time stamp, a
    // random identifier or the file's own name.
    EXPECT_EQ(results[0], results[1]);
}

TEST(WriterPdf, RasterPagesChooseTheirEncoding) {
    TempDir dir;
    const std::string src = dir.File("src.pdf"), dst = dir.File("dst.pdf");
    WritePdf(src, {{PdfPage::Kind::ScannedImage, MakePattern(120, 90, 24, 100, 1), PdfPage::Encoding::Dct}});
    // The loaded page keeps its source next to the raster, and both are needed for the copy below.
    const LoadedPage fromPdf = LoadPage(src, 1);
    const Raster grey = MakePattern(99, 55, 8, 300, 4);
    const Raster bw = MakePattern(99, 55, 1, 300, 5);

    PdfOutput out(dst, false, {});
    out.AddRasterPage(fromPdf.raster, &fromPdf.source);  // an unchanged PDF page is copied
    // With a null source there is nothing to copy, so the encoding follows the raster: Flate for
    // 8-bit grey and G4 for one bit per pixel. Both are lossless, as the pixel checks confirm.
    out.AddRasterPage(grey, nullptr);
    out.AddRasterPage(bw, nullptr);
    // The count includes pages that are added but not yet committed.
    EXPECT_EQ(out.PageCount(), 3);
    out.Commit();

    const auto images = PdfImages(dst);
    ASSERT_EQ(images.size(), 3u);
    EXPECT_EQ(images[0].rawData, PdfImages(src)[0].rawData);
    EXPECT_EQ(images[1].filter, "/FlateDecode");
    EXPECT_EQ(images[2].filter, "/CCITTFaxDecode");
    EXPECT_EQ(CountDifferentPixels(Load(dst, 2), grey), 0);
    EXPECT_EQ(CountDifferentPixels(Load(dst, 3), bw), 0);
}

TEST(WriterPdf, DocumentInformationIsWritten) {
    TempDir dir;
    const std::string pdf = dir.File("out.pdf");
    WriteOptions o;
    // The escapes are the UTF-8 bytes of one non-ASCII letter, which must survive the conversion
    // to a PDF text string and back.
    o.pdfTitle = "Rechnung Nr. 5 \xC3\xA4";
    o.pdfAuthor = "Scanner";
    PdfOutput out(pdf, false, o);
    out.AddRasterPage(MakePattern(10, 10, 8), nullptr);
    out.Commit();
    QPDF q;
    q.processFile(pdf.c_str());
    auto info = q.getTrailer().getKey("/Info");
    EXPECT_EQ(info.getKey("/Title").getUTF8Value(), o.pdfTitle);
    EXPECT_EQ(info.getKey("/Author").getUTF8Value(), "Scanner");
    // No subject was set, so the key has to be absent and not present with an empty value.
    EXPECT_FALSE(info.hasKey("/Subject"));
}

TEST(WriterPdf, BadInputIsRefusedAndDestinationKept) {
    TempDir dir;
    const std::string dst = dir.File("dst.pdf"), src = dir.File("src.pdf"), locked = dir.File("locked.pdf");
    const std::string tif = dir.File("src.tif");
    WritePdf(dst, {{PdfPage::Kind::Vector}});
    WritePdf(src, {{PdfPage::Kind::Vector}, {PdfPage::Kind::Vector}});
    WritePdf(locked, {{PdfPage::Kind::Vector}}, "secret");
    WriteTiff(tif, {MakePattern(20, 20, 1)}, Opt(COMPRESSION_CCITTFAX4));
    WriteBytes(dir.File("garbage.pdf"), std::vector<std::uint8_t>(500, '%'));
    const auto before = ReadBytes(dst);

    // Pages count from 1, so 0 is refused, and two pages from page 2 run past the end of a
    // two-page source. The other cases are a missing, an unreadable and a locked PDF, a TIFF page
    // past the end and a JPEG without an image.
    const std::vector<std::function<void(PdfOutput&)>> failures = {
        [&](PdfOutput& o) { o.AddPdfPages(src, 0, 1); },
        [&](PdfOutput& o) { o.AddPdfPages(src, 2, 2); },
        [&](PdfOutput& o) { o.AddPdfPages(dir.File("missing.pdf"), 1, 1); },
        [&](PdfOutput& o) { o.AddPdfPages(dir.File("garbage.pdf"), 1, 1); },
        [&](PdfOutput& o) { o.AddPdfPages(locked, 1, 1); },
        [&](PdfOutput& o) { o.AddTiffPages(tif, 2, 1); },
        [&](PdfOutput& o) { o.AddImagePage(JpegPageImage({0xFF, 0xD8, 0xFF, 0xD9})); },
    };
    // The commit is part of the checked block, so a case may fail either when the page is added or
    // when the file is written.
    for (std::size_t i = 0; i < failures.size(); ++i) {
        EXPECT_THROW(
            {
                PdfOutput out(dst, true, {});
                failures[i](out);
                out.Commit();
            },
            SvError)
            << "case " << i;
        EXPECT_EQ(ReadBytes(dst), before) << "case " << i;
    }
    // A damaged destination is refused, not overwritten.
    auto damaged = before;
    // Forty bytes keep the start of the file but lose its end, where a PDF has its cross-reference
    // table and trailer.
    damaged.resize(40);
    WriteBytes(dst, damaged);
    // The constructor itself throws, before a page is added, because appending has to read the
    // existing document first.
    EXPECT_THROW(PdfOutput(dst, true, {}), SvError);
    EXPECT_EQ(ReadBytes(dst), damaged);
}

TEST(WriterPdf, TruncatedFilesAreRefusedCleanly) {
    TempDir dir;
    const std::string whole = dir.File("whole.pdf"), cut = dir.File("cut.pdf"), dst = dir.File("dst.pdf");
    WritePdf(whole, {{PdfPage::Kind::ScannedImage, MakePattern(120, 80, 1, 100, 1), PdfPage::Encoding::G4},
                     {PdfPage::Kind::Vector}});
    const auto bytes = ReadBytes(whole);
    // The cuts run from inside the first objects to just before the end, since how much can be
    // recovered depends on what is missing.
    for (double at : {0.02, 0.1, 0.3, 0.5, 0.8, 0.95}) {
        WriteBytes(cut, std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() * at)));
        // As a source and as the destination: either qpdf recovers the pages or the call fails with an SvError.
        for (bool asSource : {true, false}) {
            // An earlier round that succeeded has left an output here, which would otherwise
            // become the destination of this one.
            fs::remove(dst);
            if (!asSource) fs::copy_file(cut, dst);
            try {
                PdfOutput out(dst, true, {});
                // When the cut file is the destination, the page added to it comes from the intact
                // file, so only one side is damaged at a time.
                out.AddPdfPages(asSource ? cut : whole, 1, 1);
                out.Commit();
            } catch (const SvError&) {
                // A refused append must leave the damaged destination byte for byte as it was.
                // Only SvError is caught, so an exception of another type, such as one from qpdf,
                // fails the test.
                if (!asSource) { EXPECT_EQ(ReadBytes(dst), ReadBytes(cut)) << at; }
            }
        }
    }
}

}  // namespace
}  // namespace sv::vx::test
