// TIFF writing: raw page copies, new pages, JPEG files stored unchanged, and
// appends that keep the existing pages even when they fail.

#include "tests/support/Fixtures.h"
#include "WriterSupport.h"

#include "foundation/SvError.h"
#include "platform/vexilon/codecs/JpegCodec.h"
#include "platform/vexilon/codecs/JpegToTiff.h"
#include "platform/vexilon/codecs/PageAppend.h"
#include "platform/vexilon/codecs/PageLoader.h"
#include "platform/vexilon/codecs/TiffWriter.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace sv::vx::test {
namespace {

namespace fs = std::filesystem;

// Pages count from 1. LoadPage also returns a source record, which is dropped here.
Raster Load(const std::string& path, int page) { return LoadPage(path, page).raster; }

TEST(WriterTiff, G4PagesCopiedRawKeepStripBytesAndPixels) {
    TempDir dir;
    const std::string src = dir.File("src.tif");
    const std::string dst = dir.File("dst.tif");
    TiffOptions g4;
    g4.compression = COMPRESSION_CCITTFAX4;
    WriteTiff(src, {MakePattern(400, 300, 1, 300, 1), MakePattern(400, 300, 1, 300, 2), MakePattern(400, 300, 1, 300, 3)},
              g4);

    // First page 2, count 2: source pages 2 and 3 become destination pages 1 and 2, hence the p +
    // 1 below. The destination does not exist yet, so the append has to create it.
    AppendTiffPages(dst, src, 2, 2, {});

    ASSERT_EQ(TiffPages(dst), 2);
    for (int p = 1; p <= 2; ++p) {
        // Equal pixels could also come from decoding and encoding again; equal stored chunks show
        // that the compressed data itself was carried over.
        EXPECT_EQ(RawChunks(dst, p), RawChunks(src, p + 1)) << "page " << p;
        EXPECT_EQ(TiffTag16(dst, p, TIFFTAG_COMPRESSION), COMPRESSION_CCITTFAX4);
        EXPECT_EQ(CountDifferentPixels(Load(dst, p), Load(src, p + 1)), 0) << "page " << p;
    }
    const Raster copied = Load(dst, 1);
    EXPECT_DOUBLE_EQ(copied.xDpi, 300);
}

struct RawCopyCase {
    const char* name;
    int bitsPerPixel;
    TiffOptions options;
};

class WriterTiffRawCopy : public ::testing::TestWithParam<RawCopyCase> {};

TEST_P(WriterTiffRawCopy, KeepsEveryChunkAndDecodesAlike) {
    const RawCopyCase& c = GetParam();
    TempDir dir;
    const std::string src = dir.File("src.tif");
    const std::string dst = dir.File("dst.tif");
    Raster page = c.options.palette ? MakeIndexPattern(150, 100, 4) : MakePattern(150, 100, c.bitsPerPixel, 200, 4);
    WriteTiff(src, {page}, c.options);

    AppendTiffPages(dst, src, 1, 1, {});

    EXPECT_EQ(RawChunks(dst, 1), RawChunks(src, 1));
    // The photometric tag tells whether a 0 bit means black or white. The G4MinIsBlack case could
    // keep identical chunks and still decode inverted if the copy changed this tag.
    EXPECT_EQ(TiffTag16(dst, 1, TIFFTAG_PHOTOMETRIC), TiffTag16(src, 1, TIFFTAG_PHOTOMETRIC));
    EXPECT_EQ(CountDifferentPixels(Load(dst, 1), Load(src, 1)), 0);
}

// The cases cover what a raw copy has to carry besides the chunks: a strip or tile layout, a
// colour table, the meaning of black and white. As the names show, the third Opt argument asks for
// tiles, the fourth for a palette and the fifth for min-is-black.
INSTANTIATE_TEST_SUITE_P(
    Layouts, WriterTiffRawCopy,
    ::testing::Values(RawCopyCase{"G4MinIsBlack", 1, Opt(COMPRESSION_CCITTFAX4, 0, false, false, true)},
                      RawCopyCase{"G3Strips", 1, Opt(COMPRESSION_CCITTFAX3, 16)},
                      RawCopyCase{"GreyLzwStrips", 8, Opt(COMPRESSION_LZW, 7)},
                      RawCopyCase{"ColourJpeg", 24, Opt(COMPRESSION_JPEG)},
                      RawCopyCase{"ColourDeflateTiled", 24, Opt(COMPRESSION_ADOBE_DEFLATE, 0, true)},
                      RawCopyCase{"PalettePackBits", 8, Opt(COMPRESSION_PACKBITS, 0, false, true)},
                      RawCopyCase{"GreyUncompressed", 8, Opt(COMPRESSION_NONE)}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(WriterTiff, AppendKeepsExistingPages) {
    TempDir dir;
    const std::string dst = dir.File("dst.tif");
    const std::string src = dir.File("src.tif");
    WriteTiff(dst, {MakePattern(120, 90, 8, 200, 1), MakePattern(120, 90, 24, 200, 2)}, Opt(COMPRESSION_LZW));
    WriteTiff(src, {MakePattern(200, 100, 1, 300, 3)}, Opt(COMPRESSION_CCITTFAX4));
    // Decoded before the append, because afterwards dst is the only copy of these pages and there
    // would be nothing left to compare it with.
    const Raster before1 = Load(dst, 1), before2 = Load(dst, 2);

    AppendTiffPages(dst, src, 1, 1, {});

    ASSERT_EQ(TiffPages(dst), 3);
    EXPECT_EQ(CountDifferentPixels(Load(dst, 1), before1), 0);
    EXPECT_EQ(CountDifferentPixels(Load(dst, 2), before2), 0);
    EXPECT_EQ(CountDifferentPixels(Load(dst, 3), Load(src, 1)), 0);
}

// A page copied as stored keeps its tags, the private ones included.
TEST(WriterTiff, RawCopyKeepsEveryTag) {
    TempDir dir;
    const std::string src = dir.File("tags.tif"), dst = dir.File("dst.tif");
    constexpr ttag_t kPrivate = 65010;
    {
        const Raster page = MakePattern(64, 32, 1, 300, 1);
        TIFF* t = TIFFOpen(src.c_str(), "w");
        ASSERT_NE(t, nullptr);
        char privateName[] = "Private";
        // TIFF_VARIABLE2 with the pass-count flag (the second 1) makes TIFFSetField and
        // TIFFGetField take a 32-bit count before the data pointer; that is why 3u is passed with
        // the bytes and n is read back later.
        const TIFFFieldInfo info = {kPrivate, TIFF_VARIABLE2, TIFF_VARIABLE2, TIFF_BYTE, FIELD_CUSTOM, 1, 1, privateName};
        // libtiff refuses to set a tag it has no definition for, so the private one is registered
        // on this handle before TIFFSetField uses it.
        ASSERT_EQ(TIFFMergeFieldInfo(t, &info, 1), 0);
        SetOneStripPage(t, 64, 32, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX4);
        TIFFSetField(t, TIFFTAG_PAGENUMBER, 2, 5);
        float white[2] = {0.3127f, 0.329f};
        float primaries[6] = {0.64f, 0.33f, 0.3f, 0.6f, 0.15f, 0.06f};
        TIFFSetField(t, TIFFTAG_WHITEPOINT, white);
        TIFFSetField(t, TIFFTAG_PRIMARYCHROMATICITIES, primaries);
        TIFFSetField(t, TIFFTAG_ARTIST, "Scanner 7");
        const char xmp[] = "<x:xmpmeta/>";
        TIFFSetField(t, TIFFTAG_XMLPACKET, static_cast<std::uint32_t>(sizeof xmp - 1), xmp);
        const std::uint8_t secret[3] = {7, 8, 9};
        TIFFSetField(t, kPrivate, 3u, secret);
        // The tags come first, since libtiff refuses to change those that govern the layout once
        // image data is being written. The cast only satisfies the non-const parameter.
        ASSERT_GE(TIFFWriteEncodedStrip(t, 0, const_cast<std::uint8_t*>(page.data.data()), static_cast<tmsize_t>(page.data.size())), 0);
        // Closing writes the page directory to disk. Until then the tags exist only in memory, so
        // this has to come before the append reads the file.
        TIFFClose(t);
    }
    AppendTiffPages(dst, src, 1, 1, {});
    ASSERT_EQ(RawChunks(dst, 1), RawChunks(src, 1));
    TIFF* t = OpenTiffOrThrow(dst);
    std::uint16_t page = 0, pages = 0;
    EXPECT_TRUE(TIFFGetField(t, TIFFTAG_PAGENUMBER, &page, &pages));
    EXPECT_EQ(page, 2);
    EXPECT_EQ(pages, 5);
    // libtiff returns arrays and strings as pointers into memory owned by the handle, so they are
    // checked before TIFFClose and must not be used after it.
    float* white = nullptr;
    float* primaries = nullptr;
    ASSERT_TRUE(TIFFGetField(t, TIFFTAG_WHITEPOINT, &white));
    EXPECT_FLOAT_EQ(white[1], 0.329f);
    ASSERT_TRUE(TIFFGetField(t, TIFFTAG_PRIMARYCHROMATICITIES, &primaries));
    EXPECT_FLOAT_EQ(primaries[5], 0.06f);
    const char* artist = nullptr;
    ASSERT_TRUE(TIFFGetField(t, TIFFTAG_ARTIST, &artist));
    EXPECT_STREQ(artist, "Scanner 7");
    std::uint32_t n = 0;
    void* data = nullptr;
    ASSERT_TRUE(TIFFGetField(t, TIFFTAG_XMLPACKET, &n, &data));
    EXPECT_EQ(std::string(static_cast<const char*>(data), n), "<x:xmpmeta/>");
    // No field info is merged here: libtiff turns an unknown tag found in a file into an anonymous
    // field that also hands out a count and a pointer.
    ASSERT_TRUE(TIFFGetField(t, kPrivate, &n, &data));
    ASSERT_EQ(n, 3u);
    EXPECT_EQ(static_cast<const std::uint8_t*>(data)[2], 9);
    TIFFClose(t);
}

TEST(WriterTiff, FailedAppendLeavesDestinationUntouched) {
    TempDir dir;
    const std::string dst = dir.File("dst.tif");
    const std::string src = dir.File("src.tif");
    WriteTiff(dst, {MakePattern(100, 80, 1, 300, 1)}, Opt(COMPRESSION_CCITTFAX4));
    WriteTiff(src, {MakePattern(100, 80, 1, 300, 2), MakePattern(100, 80, 1, 300, 3)}, Opt(COMPRESSION_CCITTFAX4));
    WriteBytes(dir.File("garbage.tif"), std::vector<std::uint8_t>(300, 0x49));
    const auto before = ReadBytes(dst);

    // The source has two pages and numbering starts at 1, so these are in turn page 0, a range
    // running to page 3, a start past the end, a negative count, a file that does not exist and
    // one that is not a TIFF.
    struct Bad {
        std::string source;
        int first, count;
    } cases[] = {{src, 0, 1}, {src, 2, 2}, {src, 3, 1}, {src, 1, -1}, {dir.File("missing.tif"), 1, 1},
                 {dir.File("garbage.tif"), 1, 1}};
    for (const Bad& b : cases) {
        EXPECT_THROW(AppendTiffPages(dst, b.source, b.first, b.count, {}), SvError) << b.source << " " << b.first;
        EXPECT_EQ(ReadBytes(dst), before);
    }
    // No temporary files are left behind.
    int files = 0;
    for (const auto& e : fs::directory_iterator(dir.path())) files += e.is_regular_file() ? 1 : 0;
    // The three are dst.tif, src.tif and garbage.tif. missing.tif was only named, so a fourth file
    // would be a leftover or that source created by mistake.
    EXPECT_EQ(files, 3);
}

TEST(WriterTiff, DamagedDestinationIsRefusedAndKept) {
    TempDir dir;
    const std::string dst = dir.File("dst.tif");
    const std::string src = dir.File("src.tif");
    WriteTiff(src, {MakePattern(100, 80, 1, 300, 2)}, Opt(COMPRESSION_CCITTFAX4));
    WriteTiff(dst, {MakePattern(100, 80, 1, 300, 1)}, Opt(COMPRESSION_CCITTFAX4));
    auto bytes = ReadBytes(dst);
    // Half the file still begins with a correct header, so the damage cannot be seen from the
    // first bytes alone.
    bytes.resize(bytes.size() / 2);
    WriteBytes(dst, bytes);

    EXPECT_THROW(AppendTiffPages(dst, src, 1, 1, {}), SvError);
    // Compared with the shortened bytes, not with the original file: a refused append must not
    // change even a damaged destination.
    EXPECT_EQ(ReadBytes(dst), bytes);
}

TEST(WriterTiff, TruncatedSourcesAreRefusedCleanly) {
    TempDir dir;
    const std::string whole = dir.File("whole.tif"), cut = dir.File("cut.tif"), dst = dir.File("dst.tif");
    WriteTiff(whole, {MakePattern(300, 200, 1, 300, 1), MakePattern(300, 200, 8, 300, 2)}, Opt(COMPRESSION_LZW, 30));
    const auto bytes = ReadBytes(whole);
    // The cuts range from almost nothing left to only the last hundredth missing. At least one of
    // the two requested pages can then no longer be copied whole, and the append has to notice.
    for (double at : {0.001, 0.05, 0.3, 0.6, 0.9, 0.99}) {
        WriteBytes(cut, std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() * at)));
        // Removed in each round so that the append starts without a destination; a file left by an
        // earlier round would make the check in the handler meaningless.
        fs::remove(dst);
        try {
            AppendTiffPages(dst, cut, 1, 2, {});
            ADD_FAILURE() << "a cut at " << at << " was copied";
        } catch (const SvError&) {
            EXPECT_FALSE(fs::exists(dst)) << at;
        }
    }
}

TEST(WriterTiff, NewPagesCompressionByDepth) {
    struct Case {
        int bitsPerPixel;
        std::uint16_t compression;
    } cases[] = {{1, COMPRESSION_CCITTFAX4}, {8, COMPRESSION_LZW}, {24, COMPRESSION_LZW}};
    TempDir dir;
    for (const Case& c : cases) {
        const std::string path = dir.File("new" + std::to_string(c.bitsPerPixel) + ".tif");
        // 333 is 41 x 8 + 5, so a 1-bit row ends inside a byte and its padding bits come into
        // play. CCITT G4 and LZW are lossless, which is why the pixels can be compared exactly
        // after the round trip.
        const Raster page = MakePattern(333, 77, c.bitsPerPixel, 150, 9);
        WriteTiffFile(path, page, nullptr, {}, false);
        EXPECT_EQ(TiffTag16(path, 1, TIFFTAG_COMPRESSION), c.compression) << c.bitsPerPixel;
        const Raster back = Load(path, 1);
        EXPECT_EQ(back.bitsPerPixel, c.bitsPerPixel);
        EXPECT_EQ(CountDifferentPixels(back, page), 0) << c.bitsPerPixel;
        EXPECT_DOUBLE_EQ(back.xDpi, 150);
    }
}

TEST(WriterTiff, OptionsChooseCompressionOfNewPages) {
    TempDir dir;
    WriteOptions o;
    o.tiffCompressionBw = COMPRESSION_PACKBITS;
    o.tiffCompressionColor = COMPRESSION_JPEG;
    const std::string bw = dir.File("bw.tif"), colour = dir.File("colour.tif");
    WriteTiffFile(bw, MakePattern(64, 40, 1, 300, 1), nullptr, o, false);
    WriteTiffFile(colour, MakePattern(64, 40, 24, 300, 1), nullptr, o, false);
    EXPECT_EQ(TiffTag16(bw, 1, TIFFTAG_COMPRESSION), COMPRESSION_PACKBITS);
    EXPECT_EQ(TiffTag16(colour, 1, TIFFTAG_COMPRESSION), COMPRESSION_JPEG);
    // JPEG changes pixel values, so only the width is checked, as a sign that the page decodes.
    EXPECT_EQ(Load(colour, 1).width, 64);
}

TEST(WriterTiff, StoredTiffPageIsCopiedRawWhenSavedAgain) {
    TempDir dir;
    const std::string src = dir.File("src.tif");
    WriteTiff(src, {MakePattern(300, 200, 1, 300, 1), MakePattern(300, 200, 1, 300, 2)}, Opt(COMPRESSION_CCITTFAX4, 50));
    const LoadedPage lp = LoadPage(src, 2);
    const std::string dst = dir.File("dst.tif");

    // Passing the page's source lets the writer copy the stored chunks instead of encoding the
    // raster. The first call, with false, makes a one-page file; the second, with true, adds a
    // page, so both ways are covered.
    WriteTiffFile(dst, lp.raster, &lp.source, {}, false);
    WriteTiffFile(dst, lp.raster, &lp.source, {}, true);

    ASSERT_EQ(TiffPages(dst), 2);
    EXPECT_EQ(RawChunks(dst, 1), RawChunks(src, 2));
    EXPECT_EQ(RawChunks(dst, 2), RawChunks(src, 2));
}

TEST(WriterTiff, JpegFileStoredUnchangedAsTiffPage) {
    struct Case {
        int bitsPerPixel;
        std::uint16_t photometric;
    } cases[] = {{24, PHOTOMETRIC_YCBCR}, {8, PHOTOMETRIC_MINISBLACK}};
    TempDir dir;
    for (const Case& c : cases) {
        // Both sizes are one more than a multiple of 16 (161 = 10 x 16 + 1, 97 = 6 x 16 + 1), so
        // the last column and row of JPEG blocks are mostly padding that must not show up in the
        // page size.
        const Raster page = MakePattern(161, 97, c.bitsPerPixel, 200, 5);
        const auto jpeg = MakeJpeg(page, 85);
        const std::string jpg = dir.File("p.jpg"), dst = dir.File("out" + std::to_string(c.bitsPerPixel) + ".tif");
        WriteBytes(jpg, jpeg);

        AppendJpegToTiff(dst, jpg, {});
        AppendJpegToTiff(dst, jpg, {});

        ASSERT_EQ(TiffPages(dst), 2);
        const auto chunks = RawChunks(dst, 2);
        ASSERT_EQ(chunks.size(), 1u);
        EXPECT_EQ(chunks[0], jpeg);
        EXPECT_EQ(TiffTag16(dst, 1, TIFFTAG_PHOTOMETRIC), c.photometric);
        const Raster back = Load(dst, 1);
        const Raster direct = DecodeJpeg(jpeg.data(), jpeg.size(), "jpeg");
        ASSERT_EQ(back.width, 161);
        ASSERT_EQ(back.height, 97);
        EXPECT_DOUBLE_EQ(back.xDpi, 200);
        // Same JPEG data, decoded through libtiff: at most rounding differences.
        int worst = 0;
        for (std::size_t i = 0; i < back.data.size() && i < direct.data.size(); ++i) {
            worst = std::max(worst, std::abs(int(back.data[i]) - int(direct.data[i])));
        }
        EXPECT_LE(worst, 3);
    }
}

TEST(WriterTiff, ProgressiveJpegIsRecompressedAsJpeg) {
    TempDir dir;
    const Raster page = MakePattern(80, 60, 24, 0, 3);
    const auto jpeg = MakeJpeg(page, JpegForm{.progressive = true});
    // Checks the generated input first: without a progressive file, the test would say nothing
    // about recompression. The optional is tested before it is dereferenced.
    ASSERT_TRUE(ReadJpegInfo(jpeg) && ReadJpegInfo(jpeg)->progressive);
    const std::string jpg = dir.File("p.jpg"), dst = dir.File("out.tif");
    WriteBytes(jpg, jpeg);

    AppendJpegToTiff(dst, jpg, {});

    EXPECT_EQ(TiffTag16(dst, 1, TIFFTAG_COMPRESSION), COMPRESSION_JPEG);
    // The compression tag cannot tell a stored page from a recompressed one, as both are JPEG;
    // only the bytes can.
    EXPECT_NE(RawChunks(dst, 1)[0], jpeg);
    const Raster back = Load(dst, 1);
    EXPECT_EQ(back.width, 80);
    EXPECT_EQ(back.bitsPerPixel, 24);
}

TEST(WriterTiff, RgbCodedJpegIsRecompressed) {
    TempDir dir;
    const Raster page = MakePattern(64, 40, 24, 0, 5);
    const auto jpeg = MakeJpeg(page, JpegForm{.storedAsRgb = true});
    const std::string jpg = dir.File("rgb.jpg"), dst = dir.File("out.tif");
    WriteBytes(jpg, jpeg);

    AppendJpegToTiff(dst, jpg, {});

    EXPECT_NE(RawChunks(dst, 1)[0], jpeg);
    const Raster back = Load(dst, 1);
    const Raster direct = DecodeJpeg(jpeg.data(), jpeg.size(), "jpeg");
    long sum = 0;
    // Sums the differences over all samples so that the check below sees their mean. With 64 x 40
    // x 3 = 7680 samples, the sum has to stay below 12 x 7680 = 92160.
    for (std::size_t i = 0; i < back.data.size(); ++i) sum += std::abs(int(back.data[i]) - int(direct.data[i]));
    // Recompression costs a little; RGB data read as YCbCr would be off by far more.
    EXPECT_LT(sum / static_cast<long>(back.data.size()), 12);
}

TEST(WriterTiff, NonJpegSourceIsRefused) {
    TempDir dir;
    const std::string dst = dir.File("out.tif");
    WriteBytes(dir.File("x.jpg"), {0x89, 'P', 'N', 'G', 1, 2, 3});
    EXPECT_THROW(AppendJpegToTiff(dst, dir.File("x.jpg"), {}), SvError);
    EXPECT_THROW(AppendJpegToTiff(dst, dir.File("missing.jpg"), {}), SvError);
    EXPECT_FALSE(fs::exists(dst));
}

TEST(WriterTiff, JpegHeaderParsing) {
    const auto good = MakeJpeg(MakePattern(40, 30, 24, 300, 1), 80);
    const auto info = ReadJpegInfo(good);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->width, 40);
    EXPECT_EQ(info->height, 30);
    EXPECT_EQ(info->components, 3);
    EXPECT_EQ(info->hSampling[0], 2);
    EXPECT_DOUBLE_EQ(info->xDpi, 300);

    // In turn: nothing at all, a start marker alone, the beginning of a PNG signature, a start
    // marker followed directly by the end marker, and a good file cut before its frame header.
    // None of them holds a size, so there is no info to return.
    std::vector<std::vector<std::uint8_t>> bad = {
        {}, {0xFF, 0xD8}, {0x89, 'P', 'N', 'G'}, {0xFF, 0xD8, 0xFF, 0xD9},
        std::vector<std::uint8_t>(good.begin(), good.begin() + 20),
    };
    for (const auto& b : bad) EXPECT_FALSE(ReadJpegInfo(b)) << b.size();
}

TEST(WriterTiff, G4EncoderMatchesBitmap) {
    const Raster page = MakePattern(203, 61, 1, 0, 8);
    // Two encoders share this name. Inside sv::vx::test the plain name would find the test one, so
    // both are written out in full. The width of 203 leaves 3 bits in the last byte of each row.
    EXPECT_EQ(sv::vx::EncodeG4(page), sv::vx::test::EncodeG4(page));
    EXPECT_THROW(sv::vx::EncodeG4(MakePattern(10, 10, 8)), SvError);
}

}  // namespace
}  // namespace sv::vx::test
