// The document writer: documents built by many appends, commit and abandon, sources of every
// format, refusal of pages the component could not open again.

#include "tests/support/Fixtures.h"
#include "VectorPages.h"
#include "WriterSupport.h"

#include "foundation/StopHook.h"
#include "foundation/SvError.h"
#include "platform/vexilon/codecs/DocumentWriter.h"
#include "platform/vexilon/codecs/ImageDocument.h"
#include "platform/vexilon/codecs/PageAppend.h"
#include "platform/vexilon/codecs/PageLoader.h"
#include "platform/vexilon/codecs/RenderProcess.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <QImage>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace sv::vx::test {
namespace {

namespace fs = std::filesystem;

// Page i gets 10 + i as MakePattern's last argument, 10 for the first and 11 for the second, so
// that pages of one size can still be told apart when a test checks their order.
std::vector<Raster> Pages(int n, int bpp = 1) {
    std::vector<Raster> pages;
    for (int i = 0; i < n; ++i) pages.push_back(MakePattern(200, 160, bpp, 200, 10 + i));
    return pages;
}

// Answers yes from the first question on, so an append given this hook is stopped without any
// timing in the test.
class StopNowHook final : public StopHook {
public:
    bool StopRequested() const override { return true; }
};
// The hook is a static local, so the reference returned stays valid for as long as a writer may
// ask it.
const StopHook& StopNow() {
    static const StopNowHook hook;
    return hook;
}

// Files in the folder besides the named ones (temporary files left behind).
int OtherFiles(const TempDir& dir, std::initializer_list<std::string> names) {
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir.path())) {
        // Compares bare file names, not paths, and does not go into subfolders: a subfolder would
        // count as one entry. A listed name that does not exist yet does no harm.
        if (std::find(names.begin(), names.end(), e.path().filename().string()) == names.end()) ++n;
    }
    return n;
}

// Every page of the file opens, and the pages decode to `expected`.
void ExpectPages(const std::string& path, const std::vector<Raster>& expected) {
    // A failed ASSERT leaves only this helper, not the calling test. It comes first because the
    // loop below would otherwise ask for pages the file does not have.
    ASSERT_EQ(PageCount(path), static_cast<int>(expected.size())) << path;
    ImageDocument doc(path);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Pages count from 1 and the vector from 0, so page 1 is held against expected[0]. Not one
        // pixel may differ, which also catches pages in the wrong order.
        EXPECT_EQ(CountDifferentPixels(doc.ReadPage(static_cast<int>(i) + 1).raster, expected[i]), 0)
            << path << " page " << i + 1;
    }
}

// One open source is handed to the writer six times, a page each time, and the destination must
// not exist until Commit. Both output formats go through the same steps.
TEST(DocumentWriter, OneAppendPerPageBuildsWhatOneAppendBuilds) {
    TempDir dir;
    const auto pages = Pages(6);
    const std::string src = dir.File("src.tif");
    WriteTiff(src, pages, Opt(4));
    for (const char* name : {"one.tif", "one.pdf"}) {
        const std::string dest = dir.File(name);
        DocumentWriter doc(dest, DocumentWriter::Start::New, {});
        ImageDocument in(src);
        for (int p = 1; p <= 6; ++p) doc.AppendPages(in, p, 1);
        EXPECT_EQ(doc.PageCount(), 6);
        EXPECT_FALSE(fs::exists(dest)) << "nothing is written before the commit";
        doc.Commit();
        ExpectPages(dest, pages);
    }
    // TIFF pages stay byte for byte what the source stores.
    for (int p = 1; p <= 6; ++p) EXPECT_EQ(RawChunks(dir.File("one.tif"), p), RawChunks(src, p));
    // Both writers are gone by now, each at the end of its turn of the loop, so temporary files
    // they should have cleared away would show here.
    EXPECT_EQ(OtherFiles(dir, {"src.tif", "one.tif", "one.pdf"}), 0);
}

TEST(DocumentWriter, AppendingStartsFromTheExistingPagesAndAddsAtTheEnd) {
    TempDir dir;
    const auto pages = Pages(5);
    const std::string src = dir.File("src.tif");
    WriteTiff(src, pages, Opt(4));
    for (const char* name : {"doc.tif", "doc.pdf"}) {
        const std::string dest = dir.File(name);
        {
            // The inner block ends this writer before the next one starts on the same path, since
            // a writer holds the folder until it goes.
            DocumentWriter doc(dest, DocumentWriter::Start::Append, {});  // missing: a new document
            doc.AppendPages(src, 1, 2);
            doc.Commit();
        }
        DocumentWriter doc(dest, DocumentWriter::Start::Append, {});
        // The count includes pages already in the file before anything is appended: 2 here, from
        // the first writer.
        EXPECT_EQ(doc.PageCount(), 2);
        // The arguments are first page and number of pages, so 3, 3 takes pages 3 to 5 and
        // completes the five that ExpectPages looks for.
        doc.AppendPages(src, 3, 3);
        doc.Commit();
        ExpectPages(dest, pages);
    }
}

// Writes the pages with libtiff in the given mode ("w" little-endian, "wb" big-endian, "w8"
// BigTIFF), one uncompressed strip each.
void WriteTiffInMode(const std::string& path, const std::vector<Raster>& pages, const char* mode) {
    TIFF* t = TIFFOpen(path.c_str(), mode);
    ASSERT_NE(t, nullptr);
    for (const Raster& page : pages) {
        SetOneStripPage(t, page.width, page.height, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE);
        for (int y = 0; y < page.height; ++y) {
            // The row is copied because the page is const and its bits have to be turned over. A
            // row of 200 one-bit pixels is 25 bytes; libtiff takes just the scanline's bytes, so
            // padding up to the stride is not written.
            std::vector<std::uint8_t> row(page.Row(y), page.Row(y) + page.stride);
            // MINISBLACK means 0 is black, the reverse of the raster, so a byte 0xF0 is stored as
            // 0x0F. Without this the pages would read back inverted.
            for (auto& b : row) b = static_cast<std::uint8_t>(~b);  // the raster keeps 1 = black
            ASSERT_GE(TIFFWriteScanline(t, row.data(), static_cast<std::uint32_t>(y), 0), 0);
        }
        // Closes this page's directory and starts the next one; without it the following page's
        // tags and rows would land in the same directory.
        ASSERT_TRUE(TIFFWriteDirectory(t));
    }
    TIFFClose(t);
}

// Pages appended to an existing TIFF go after its end: the file stays the same file, its old
// bytes stay but for the old last page's link to the next, whatever its byte order and size.
TEST(DocumentWriter, AppendingToATiffGrowsItInPlace) {
    TempDir dir;
    const auto pages = Pages(5);
    const std::string src = dir.File("src.tif");
    WriteTiff(src, pages, Opt(4));
    for (const char* mode : {"w", "wb", "w8"}) {
        SCOPED_TRACE(mode);
        const std::string dest = dir.File("dest.tif");
        WriteTiffInMode(dest, {pages[0], pages[1]}, mode);
        const auto before = ReadBytes(dest);
        const auto inode = [&] {
            struct stat st {};
            ::stat(dest.c_str(), &st);
            return st.st_ino;
        };
        // The inode tells a file that grew from one replaced under the same name: a new file
        // renamed over the old one would show the right pages but another inode.
        const auto oldInode = inode();
        // Three writers in turn add one page each, so the second and third append to a file that
        // an earlier append has already grown.
        for (int p = 3; p <= 5; ++p) {
            DocumentWriter doc(dest, DocumentWriter::Start::Append, {});
            doc.AppendPages(src, p, 1);
            doc.Commit();
        }
        ExpectPages(dest, pages);
        EXPECT_EQ(inode(), oldInode);
        const auto after = ReadBytes(dest);
        ASSERT_GT(after.size(), before.size());
        int changed = 0;
        // Only the old length is compared; the ASSERT_GT above keeps after[i] within range.
        for (std::size_t i = 0; i < before.size(); ++i) changed += before[i] != after[i];
        EXPECT_GT(changed, 0);
        // The link to the next directory takes 4 bytes in a classic TIFF and 8 in a BigTIFF, so 8
        // covers all three modes. It was zero on the last page, hence at least one byte has to
        // change.
        EXPECT_LE(changed, 8) << "only the old last page's link changes";
        fs::remove(dest);
    }
    // A file's own pages appended to it: they are read from its old part.
    const std::string self = dir.File("self.tif");
    WriteTiff(self, {pages[0], pages[1]}, Opt(4));
    // The command gives back an empty string on success and an error text otherwise. Source and
    // destination are the same path here, so the two pages must come out as 1, 2, 1, 2.
    ASSERT_EQ(RunAppendPagesCommand(self + "?src=" + self + "?page=1?pages=2", {}), "");
    ExpectPages(self, {pages[0], pages[1], pages[0], pages[1]});
}

TEST(DocumentWriter, AbandonedOrFailedDocumentsLeaveTheFileAsItWas) {
    TempDir dir;
    const std::string src = dir.File("src.tif");
    WriteTiff(src, Pages(3), Opt(4));
    for (const char* name : {"old.tif", "old.pdf"}) {
        const std::string dest = dir.File(name);
        {
            DocumentWriter doc(dest, DocumentWriter::Start::New, {});
            doc.AppendPages(src, 1, 1);
            doc.Commit();
        }
        // The four attempts below are all measured against these bytes, by the one comparison at
        // the end of the loop's turn.
        const auto before = ReadBytes(dest);
        {
            DocumentWriter doc(dest, DocumentWriter::Start::Append, {});
            doc.AppendPages(src, 2, 2);
            doc.Abandon();
            EXPECT_THROW(doc.AppendPages(src, 1, 1), SvError);
            EXPECT_THROW(doc.Commit(), SvError);
        }
        {
            // Start::New on an existing file must not empty it up front: the old document stays
            // until a commit takes its place.
            DocumentWriter doc(dest, DocumentWriter::Start::New, {});
            doc.AppendPages(src, 2, 2);
        }  // dropped without a commit
        {
            DocumentWriter doc(dest, DocumentWriter::Start::Append, {});
            doc.AppendPages(src, 1, 1);
            EXPECT_THROW(doc.AppendPages(src, 3, 2), SvError);  // page 4 does not exist
            EXPECT_THROW(doc.AppendPages(src, 1, 1), SvError) << "a failed append spoils the document";
            EXPECT_THROW(doc.Commit(), SvError);
        }
        {
            DocumentWriter doc(dest, DocumentWriter::Start::Append, {});
            // A stop asked for by the hook ends the append with an SvError and spoils the document
            // like any other failure, so the commit after it is refused too.
            EXPECT_THROW(doc.AppendPages(src, 1, 3, StopNow()), SvError);
            EXPECT_THROW(doc.Commit(), SvError);
        }
        EXPECT_EQ(ReadBytes(dest), before) << name;
        EXPECT_EQ(OtherFiles(dir, {"src.tif", "old.tif", "old.pdf"}), 0) << name;
    }
}

TEST(DocumentWriter, PagesOfEveryFormatGoIntoBothOutputsAndOpenAgain) {
    TempDir dir;
    const Raster bw = MakePattern(240, 180, 1, 200, 3);
    const Raster grey = MakePattern(240, 180, 8, 200, 4);
    const Raster colour = MakePattern(240, 180, 24, 200, 5);
    WriteTiff(dir.File("bw.tif"), {bw}, Opt(4));
    WriteTiff(dir.File("grey.tif"), {grey}, Opt(5));
    WriteBytes(dir.File("colour.jpg"), MakeJpeg(colour));
    QImage png(240, 180, QImage::Format_Grayscale8);
    // Copied row by row because QImage lays out its lines with its own stride, which need not be
    // the raster's.
    for (int y = 0; y < 180; ++y) std::memcpy(png.scanLine(y), grey.Row(y), 240);
    ASSERT_TRUE(png.save(QString::fromStdString(dir.File("grey.png"))));
    PdfPage scanned;
    scanned.kind = PdfPage::Kind::ScannedImage;
    scanned.image = bw;
    scanned.encoding = PdfPage::Encoding::G4;
    WritePdf(dir.File("scan.pdf"), {scanned, PdfPage{}});

    const std::vector<std::string> sources = {"bw.tif", "grey.tif", "colour.jpg", "grey.png", "scan.pdf"};
    for (const char* name : {"all.tif", "all.pdf"}) {
        const std::string dest = dir.File(name);
        DocumentWriter doc(dest, DocumentWriter::Start::New, {});
        // Four sources give one page and scan.pdf gives two, which makes 6; the raster appended
        // below is the seventh.
        for (const auto& s : sources) doc.AppendPages(dir.File(s), 1, s == "scan.pdf" ? 2 : 1);
        // The other way in: a page already decoded is passed as a raster, together with the source
        // it was loaded from.
        const LoadedPage loaded = LoadPage(dir.File("grey.tif"), 1);
        doc.AppendPage(loaded.raster, &loaded.source);
        doc.Commit();
        ASSERT_EQ(PageCount(dest), 7) << name;
        for (int p = 1; p <= 7; ++p) EXPECT_NO_THROW(LoadPage(dest, p)) << name << " page " << p;
        // Pages 1 and 2 come from the 1-bit and the 8-bit TIFF and must return pixel for pixel;
        // the remaining pages are only required to open.
        EXPECT_EQ(CountDifferentPixels(LoadPage(dest, 1).raster, bw), 0) << name;
        EXPECT_EQ(CountDifferentPixels(LoadPage(dest, 2).raster, grey), 0) << name;
    }
}

TEST(DocumentWriter, FormatComesFromTheContentWhenAppendingElseFromTheName) {
    TempDir dir;
    const std::string src = dir.File("src.tif");
    WriteTiff(src, Pages(1), Opt(4));
    const std::string pdfNamedTif = dir.File("really-pdf.tif");
    WritePdf(pdfNamedTif, {PdfPage{}});
    // Each writer here is a temporary that ends with its statement, so the next one can have the
    // folder.
    EXPECT_EQ(DocumentWriter(pdfNamedTif, DocumentWriter::Start::Append, {}).Format(), "PDF");
    // Same file, other start: a new document pays no heed to the PDF content on disk and goes by
    // the .tif name.
    EXPECT_EQ(DocumentWriter(pdfNamedTif, DocumentWriter::Start::New, {}).Format(), "TIFF");
    EXPECT_EQ(DocumentWriter(dir.File("new.PDF"), DocumentWriter::Start::Append, {}).Format(), "PDF");
    EXPECT_THROW(DocumentWriter(dir.File("new.png"), DocumentWriter::Start::New, {}), SvError);
    DocumentWriter empty(dir.File("empty.tif"), DocumentWriter::Start::New, {});
    EXPECT_THROW(empty.Commit(), SvError) << "a TIFF without pages is no file anyone can open";
    EXPECT_FALSE(fs::exists(dir.File("empty.tif")));
}

// Second pages libtiff copies as they are stored but the component cannot decode: a 1-bit LZW
// page stored as one ink of a separated image; an RGB JPEG page whose BitsPerSample says 1,1,1
// (its layout passes libtiff's first check of RGBA images, then decoding refuses it).
enum class Undecodable { SeparatedInk, JpegSayingOneBit };

void WriteUndecodableTiff(const std::string& path, const Raster& firstPage, Undecodable kind) {
    WriteTiff(path, {firstPage}, Opt(4));
    // Mode "a" adds a directory after the good first page, so that page 1 stays usable and only
    // page 2 is refused.
    TIFF* t = TIFFOpen(path.c_str(), "a");
    ASSERT_NE(t, nullptr);
    if (kind == Undecodable::SeparatedInk) {
        SetOneStripPage(t, 64, 16, 1, PHOTOMETRIC_SEPARATED, COMPRESSION_LZW);
        // 64 pixels at one bit are 8 bytes a row, and 16 rows make the strip 128 bytes.
        std::vector<std::uint8_t> strip(8 * 16, 0x5A);
        ASSERT_GT(TIFFWriteEncodedStrip(t, 0, strip.data(), static_cast<tmsize_t>(strip.size())), 0);
    } else {
        SetOneStripPage(t, 64, 16, 1, PHOTOMETRIC_RGB, COMPRESSION_JPEG);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
        std::vector<std::uint8_t> jpeg = MakeJpeg(MakePattern(64, 16, 24));
        // The raw write stores the finished JPEG bytes without passing them through libtiff's
        // encoder, so the mismatch between tags and data goes into the file unnoticed.
        ASSERT_GT(TIFFWriteRawStrip(t, 0, jpeg.data(), static_cast<tmsize_t>(jpeg.size())), 0);
    }
    TIFFClose(t);
}

TEST(DocumentWriter, PagesTheComponentCannotOpenAreRefusedNotWritten) {
    for (const Undecodable kind : {Undecodable::SeparatedInk, Undecodable::JpegSayingOneBit}) {
        SCOPED_TRACE(static_cast<int>(kind));
        TempDir dir;
        const auto pages = Pages(2);
        const std::string src = dir.File("src.tif");
        WriteUndecodableTiff(src, pages[0], kind);
        // Settles the premise first: the component itself cannot load page 2 of this source.
        EXPECT_THROW(LoadPage(src, 2), SvError);

        const std::string dest = dir.File("dest.tif");
        WriteTiff(dest, {pages[1]}, Opt(4));
        const auto before = ReadBytes(dest);
        // Page 1 of the range is good and page 2 is not, so this also shows that a range is taken
        // whole or not at all.
        EXPECT_NE(RunAppendPagesCommand(dest + "?src=" + src + "?page=1?pages=2", {}), "");
        EXPECT_THROW(PdfAppendImagePages(dir.File("dest.pdf") + "?src=" + src + "?page=2?pages=1", {}), SvError);
        EXPECT_EQ(ReadBytes(dest), before);
        EXPECT_FALSE(fs::exists(dir.File("dest.pdf")));
        {  // Into a new document as well (the writer holds the folder until it goes).
            DocumentWriter fresh(dir.File("new.tif"), DocumentWriter::Start::New, WriteOptions{}, "TIFF");
            EXPECT_THROW(fresh.AppendPages(src, 2, 1), SvError);
        }
        // The good page of the same source still goes through, which shows that the refusal is for
        // the page and not for the whole file.
        EXPECT_EQ(RunAppendPagesCommand(dest + "?src=" + src + "?page=1?pages=1", {}), "");
        ExpectPages(dest, {pages[1], pages[0]});
    }
}

// A PDF whose second page object is a stream instead of a dictionary.
void WritePdfWithStreamPage(const std::string& path) {
    // The strings become objects 1 to 4 in order, as the references show: Kids names 3 and 4, and
    // 4 is the one built as a stream.
    WriteRawPdf(path, {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
                       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
                       PdfStream("/Type /Page /Parent 2 0 R /MediaBox [0 0 200 200]", "q Q")});
}

TEST(DocumentWriter, PdfPagesWhosePageObjectIsAStreamAreRefused) {
    TempDir dir;
    const std::string src = dir.File("src.pdf");
    WritePdfWithStreamPage(src);
    const std::string dest = dir.File("dest.pdf");
    WritePdf(dest, {PdfPage{}});
    const auto before = ReadBytes(dest);
    EXPECT_THROW(PdfAppendPdfPages(dest + "?src=" + src + "?page=1?pages=2", {}), SvError);
    EXPECT_EQ(ReadBytes(dest), before);
    PdfAppendPdfPages(dest + "?src=" + src + "?page=1?pages=1", {});
    ASSERT_EQ(PageCount(dest), 2);
    EXPECT_NO_THROW(LoadPage(dest, 2));
}

TEST(ImageDocument, PagesReadInAnyOrderMatchFreshReads) {
    TempDir dir;
    const auto pages = Pages(5, 8);
    const std::string src = dir.File("src.tif");
    WriteTiff(src, pages, Opt(5));
    ImageDocument doc(src);
    EXPECT_EQ(doc.Format(), "TIFF");
    EXPECT_EQ(doc.PageCount(), 5);
    // The order covers steps forward, a page skipped (3 to 5), steps back, the same page twice and
    // a jump from 1 to 5, so a position left over from the last read would show.
    for (int p : {1, 2, 3, 5, 4, 2, 2, 1, 5}) {
        EXPECT_EQ(CountDifferentPixels(doc.ReadPage(p).raster, pages[static_cast<std::size_t>(p - 1)]), 0) << p;
    }
    EXPECT_THROW(doc.ReadPage(6), SvError);
    EXPECT_THROW(doc.ReadPage(0), SvError);
    EXPECT_EQ(CountDifferentPixels(doc.ReadPage(3).raster, pages[2]), 0) << "a bad page number changes nothing";
}

TEST(ImageDocument, TheLastDocumentIsOpenedAgainWhenTheFileIsReplaced) {
    TempDir dir;
    const auto pages = Pages(3);
    const std::string path = dir.File("doc.tif");
    WriteTiff(path, {pages[0]}, Opt(4));
    LastImageDocument last;
    EXPECT_EQ(PageCount(path, {}, &last), 1);
    WriteTiffFile(path, pages[1], nullptr, {}, true);
    // The same LastImageDocument is passed again after the file has changed; had it kept its first
    // document, the count would still be 1.
    EXPECT_EQ(PageCount(path, {}, &last), 2);
    EXPECT_EQ(CountDifferentPixels(LoadPage(path, 2, {}, &last).raster, pages[1]), 0);
}

// Writers that decode PDF pages (into TIFF documents) render them in the render process their
// caller brings, one helper for all of them, not one started for each document.
TEST(DocumentWriter, WritersRenderInTheHelperTheirCallerBrings) {
    TempDir dir;
    const std::string src = dir.File("letter.pdf");
    WriteVectorPdf(src, VectorPage::Letter, 2);
    // Declared outside the loop and handed over by pointer, so it outlives both writers and stays
    // the caller's.
    RenderProcess renderer;
    pid_t helper = 0;
    for (const char* name : {"one.tif", "two.tif"}) {
        DocumentWriter writer(dir.File(name), DocumentWriter::Start::New, {}, "", {{}, {}, &renderer});
        writer.AppendPages(src, 1, 2);
        writer.Commit();
        EXPECT_EQ(ImageDocument(dir.File(name)).PageCount({}), 2);
        // The process number is noted after the first document and compared after the second; a
        // helper started anew for two.tif would have a different one.
        if (helper == 0) helper = renderer.Pid();
        EXPECT_GT(helper, 0);
        EXPECT_EQ(renderer.Pid(), helper) << name;
    }
}

}  // namespace
}  // namespace sv::vx::test
