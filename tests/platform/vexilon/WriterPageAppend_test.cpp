// Page append descriptions and commands, and single-page saves and appends by
// file type.

#include "tests/support/Fixtures.h"
#include "WriterSupport.h"

#include "foundation/SvError.h"
#include "platform/vexilon/codecs/ImageFormat.h"
#include "platform/vexilon/codecs/PageAppend.h"
#include "platform/vexilon/codecs/PageLoader.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace sv::vx::test {
namespace {

namespace fs = std::filesystem;

// A description reads dest?src=source, with ?page=first?pages=count at its end when the caller
// requires pages. A required field that is absent, empty, not a number or followed by a blank
// refuses the whole text, and so does an empty destination or source. The number 40000 is all
// digits yet refused, so digits alone are not enough.
TEST(WriterPageAppend, ParsesDescriptions) {
    struct Case {
        std::string text;
        bool pagesRequired;
        bool ok;
        std::string dest, source;
        // In refused rows these values and the two paths are placeholders that are not compared.
        int first, count;
    } cases[] = {
        {"/o/a.tif?src=/i/b.tif?page=3?pages=3", true, true, "/o/a.tif", "/i/b.tif", 3, 3},
        {"/o/a.pdf?src=/i/c.jpg?page=0?pages=0", true, true, "/o/a.pdf", "/i/c.jpg", 0, 0},
        // Linux names may hold "?": the numbers are taken from the end.
        {"/o/why?.tif?src=/i/what?page=.tif?page=12?pages=1", true, true, "/o/why?.tif", "/i/what?page=.tif", 12, 1},
        {"/o/a.tif?src=/i/b.jpg", false, true, "/o/a.tif", "/i/b.jpg", 0, 0},
        {"/o/a.tif?src=/i/b.jpg", true, false, "", "", 0, 0},
        {"/o/a.tif", false, false, "", "", 0, 0},
        {"?src=/i/b.tif?page=1?pages=1", true, false, "", "", 0, 0},
        {"/o/a.tif?src=", false, false, "", "", 0, 0},
        {"/o/a.tif?src=/i/b.tif?page=x?pages=1", true, false, "", "", 0, 0},
        {"/o/a.tif?src=/i/b.tif?page=1?pages=", true, false, "", "", 0, 0},
        {"/o/a.tif?src=/i/b.tif?page=1?pages=2 ", true, false, "", "", 0, 0},
        {"/o/a.tif?src=/i/b.tif?page=40000?pages=1", true, false, "", "", 0, 0},
        {"/o/a.tif?src=?page=1?pages=1", true, false, "", "", 0, 0},
    };
    for (const Case& c : cases) {
        const auto d = ParsePageAppendDescription(c.text, c.pagesRequired);
        // The assertion ends the test on a mismatch, so the lines below dereference a result only
        // where one was expected and present.
        ASSERT_EQ(d.has_value(), c.ok) << c.text;
        if (!d) continue;
        EXPECT_EQ(d->dest, c.dest) << c.text;
        EXPECT_EQ(d->source, c.source) << c.text;
        EXPECT_EQ(d->first, c.first) << c.text;
        EXPECT_EQ(d->count, c.count) << c.text;
    }
}

TEST(WriterPageAppend, AppendPagesCommandAnswersEmptyOrTheError) {
    TempDir dir;
    // The blank in the directory name checks that the command does not split its description at
    // spaces.
    const std::string src = dir.File("src.tif"), dst = dir.File("sub dir/dst.tif");
    TiffOptions g4;
    g4.compression = 4;
    std::vector<Raster> pages;
    // The last argument differs from page to page, so the strip comparisons below can tell which
    // source page was copied.
    for (unsigned i = 1; i <= 5; ++i) pages.push_back(MakePattern(80, 60, 1, 200, i));
    WriteTiff(src, pages, g4);
    fs::create_directory(dir.File("sub dir"));

    // The destination does not exist yet, so the first append creates it. Three pages from page 3
    // are source pages 3, 4 and 5, which become pages 1, 2 and 3.
    EXPECT_EQ(RunAppendPagesCommand(dst + "?src=" + src + "?page=3?pages=3", {}), "");
    ASSERT_EQ(TiffPages(dst), 3);
    EXPECT_EQ(RawChunks(dst, 1), RawChunks(src, 3));
    EXPECT_EQ(RawChunks(dst, 3), RawChunks(src, 5));

    // Two pages from page 5 would need a page 6, but the source has five. The answer must name the
    // source file so that the user can tell which file was at fault.
    const std::string outOfRange = RunAppendPagesCommand(dst + "?src=" + src + "?page=5?pages=2", {});
    EXPECT_NE(outOfRange.find(src), std::string::npos) << outOfRange;
    EXPECT_NE(RunAppendPagesCommand("no description", {}), "");
    EXPECT_NE(RunAppendPagesCommand(dst + "?src=" + dir.File("none.tif") + "?page=1?pages=1", {}), "");
    // The three failed commands must have added nothing, not even page 5, which does exist in the
    // out-of-range request.
    EXPECT_EQ(TiffPages(dst), 3);
}

// This command takes a description without page fields, and like the other command it reports
// failure through its answer instead of an exception.
TEST(WriterPageAppend, Jpeg2TiffCommand) {
    TempDir dir;
    const auto jpeg = MakeJpeg(MakePattern(64, 48, 24, 96, 1));
    WriteBytes(dir.File("a.jpg"), jpeg);
    const std::string dst = dir.File("out.tif");
    EXPECT_EQ(RunJpeg2TiffCommand(dst + "?src=" + dir.File("a.jpg"), {}), "");
    // The first chunk of the TIFF page equals the complete JPEG file, which shows that the image
    // was wrapped and not encoded again.
    EXPECT_EQ(RawChunks(dst, 1)[0], jpeg);
    // The first call names a source that was not created, the second has no source at all. Neither
    // may add a page to the existing file.
    EXPECT_NE(RunJpeg2TiffCommand(dst + "?src=" + dir.File("b.jpg"), {}), "");
    EXPECT_NE(RunJpeg2TiffCommand(dst, {}), "");
    EXPECT_EQ(TiffPages(dst), 1);
}

TEST(WriterPageAppend, PdfAppendsBySourceFormat) {
    TempDir dir;
    const std::string dst = dir.File("out.pdf"), tif = dir.File("s.tif"), jpg = dir.File("s.jpg"),
                      pdf = dir.File("s.pdf"), png = dir.File("s.png");
    TiffOptions g4;
    g4.compression = 4;
    WriteTiff(tif, {MakePattern(50, 40, 1, 100, 1), MakePattern(50, 40, 1, 100, 2)}, g4);
    const auto jpeg = MakeJpeg(MakePattern(50, 40, 8, 100, 3));
    WriteBytes(jpg, jpeg);
    WritePdf(pdf, {{PdfPage::Kind::Vector}, {PdfPage::Kind::Vector}, {PdfPage::Kind::Vector}});
    // Only the signature is written, with no image behind it. The append from this file further
    // down has to be refused.
    WriteBytes(png, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'});

    PdfAppendImagePages(dst + "?src=" + tif + "?page=2?pages=1", {});
    // A JPEG has no page numbers, so its description carries zero for both fields. Asking for its
    // page 2 is an error, as checked below.
    PdfAppendImagePages(dst + "?src=" + jpg + "?page=0?pages=0", {});
    PdfAppendPdfPages(dst + "?src=" + pdf + "?page=2?pages=2", {});
    const auto images = PdfImages(dst);
    // One TIFF page, one JPEG page and PDF pages 2 and 3 make four. PdfImages gives an entry for
    // each page, with empty image data for the vector pages.
    ASSERT_EQ(images.size(), 4u);
    EXPECT_EQ(images[0].rawData, AsString(RawChunks(tif, 2)[0]));
    EXPECT_EQ(images[1].rawData, AsString(jpeg));

    // The whole file is kept, so that the comparison after the failures catches any rewrite, even
    // one that leaves the page count alone.
    const auto before = ReadBytes(dst);
    EXPECT_THROW(PdfAppendImagePages(dst + "?src=" + jpg + "?page=2?pages=1", {}), SvError);
    EXPECT_THROW(PdfAppendImagePages(dst + "?src=" + png + "?page=1?pages=1", {}), SvError);
    EXPECT_THROW(PdfAppendImagePages(dst + "?src=" + dir.File("none.tif") + "?page=1?pages=1", {}), SvError);
    EXPECT_THROW(PdfAppendPdfPages(dst + "?src=" + pdf + "?page=4?pages=1", {}), SvError);
    // The PDF append requires the page fields and does not read their absence as a request for all
    // pages.
    EXPECT_THROW(PdfAppendPdfPages(dst + "?src=" + pdf, {}), SvError);
    EXPECT_EQ(ReadBytes(dst), before);
}

// Says stop from its n-th question on.
class StopAfter final : public StopHook {
public:
    explicit StopAfter(int n) : n_(n) {}
    // The count is raised before it is compared: with n = 1 the first question is answered with
    // stop, with n = 3 two questions pass and the third stops.
    bool StopRequested() const override { return ++asked_ >= n_; }

private:
    int n_;
    // Mutable because the hook's question is const. The count is not reset, so each append needs a
    // hook of its own.
    mutable int asked_ = 0;
};

// Page copying asked to stop between two pages ends with the error and leaves the
// destination as it was, for every kind of append.
TEST(WriterPageAppend, StoppedAppendsLeaveTheDestinationAsItWas) {
    TempDir dir;
    const std::string tif = dir.File("s.tif"), pdf = dir.File("s.pdf");
    const std::string tifDest = dir.File("out.tif"), pdfDest = dir.File("out.pdf");
    std::vector<Raster> pages;
    for (unsigned i = 1; i <= 4; ++i) pages.push_back(MakePattern(50, 40, 1, 100, i));
    WriteTiff(tif, pages, Opt(4));
    WritePdf(pdf, {{PdfPage::Kind::Vector}, {PdfPage::Kind::Vector}, {PdfPage::Kind::Vector}});
    // Both destinations get one page first, so that the stopped appends have existing content they
    // could damage.
    EXPECT_EQ(RunAppendPagesCommand(tifDest + "?src=" + tif + "?page=1?pages=1", {}), "");
    PdfAppendPdfPages(pdfDest + "?src=" + pdf + "?page=1?pages=1", {});
    const auto tifBefore = ReadBytes(tifDest), pdfBefore = ReadBytes(pdfDest);

    // A stop at the first question and one at the third cover both an append that has copied
    // nothing and one that is already under way.
    for (int n : {1, 3}) {
        SCOPED_TRACE(n);
        const StopAfter tiffStop(n), imageStop(n), pdfStop(n);
        // The command turns the stop into its answer text, while the two PDF functions below let
        // the SvError through.
        const std::string answer = RunAppendPagesCommand(tifDest + "?src=" + tif + "?page=1?pages=4", {}, tiffStop);
        EXPECT_NE(answer.find("stopped"), std::string::npos) << answer;
        EXPECT_THROW(PdfAppendImagePages(pdfDest + "?src=" + tif + "?page=1?pages=4", {}, imageStop), SvError);
        EXPECT_THROW(PdfAppendPdfPages(pdfDest + "?src=" + pdf + "?page=1?pages=3", {}, pdfStop), SvError);
        EXPECT_EQ(ReadBytes(tifDest), tifBefore);
        EXPECT_EQ(ReadBytes(pdfDest), pdfBefore);
    }
    // Left alone, the same appends go through.
    EXPECT_EQ(RunAppendPagesCommand(tifDest + "?src=" + tif + "?page=1?pages=4", {}), "");
    // One page from the set-up and four from this append.
    EXPECT_EQ(TiffPages(tifDest), 5);
    // Two sources and two destinations make four entries. A fifth would be a leftover of a stopped
    // or finished append.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 4)
        << "a temporary file was left behind";
}

TEST(WriterPageAppend, SavePageAsFollowsTheExtension) {
    struct Case {
        const char* name;
        const char* format;
        bool lossless;
    } cases[] = {{"p.tif", "TIFF", true}, {"p.TIFF", "TIFF", true}, {"p.pdf", "PDF", true},
                 {"p.jpg", "JPEG", false}, {"p.jpeg", "JPEG", false}, {"p.png", "PNG", true},
                 {"p.bmp", "BMP", true}};
    TempDir dir;
    for (int bpp : {1, 8, 24}) {
        const Raster page = MakePattern(77, 41, bpp, 200, 6);
        for (const Case& c : cases) {
            // The depth goes in front of the name, as in 1p.tif and 24p.tif, so that each save
            // starts without an existing file.
            const std::string path = dir.File(std::to_string(bpp) + c.name);
            SavePageAs(path, page, nullptr, {});
            EXPECT_EQ(DetectImageFormat(path), c.format) << path;
            const Raster back = LoadPage(path, 1).raster;
            EXPECT_EQ(back.width, 77) << path;
            EXPECT_EQ(back.height, 41) << path;
            // JPEG loses detail, so for it only the size is compared. The other formats must give
            // back the exact pixels at all three depths.
            if (c.lossless) { EXPECT_EQ(CountDifferentPixels(back, page), 0) << path; }
        }
    }
    EXPECT_THROW(SavePageAs(dir.File("p.xyz"), MakePattern(5, 5, 1), nullptr, {}), SvError);
    // An empty raster is refused before a file appears under the target name.
    EXPECT_THROW(SavePageAs(dir.File("empty.tif"), Raster(), nullptr, {}), SvError);
    EXPECT_FALSE(fs::exists(dir.File("empty.tif")));
}

TEST(WriterPageAppend, SavingAnUnchangedJpegPageCopiesItsBytes) {
    TempDir dir;
    const auto jpeg = MakeJpeg(MakePattern(64, 48, 24, 96, 1));
    WriteBytes(dir.File("a.jpg"), jpeg);
    const LoadedPage lp = LoadPage(dir.File("a.jpg"), 1);
    // Passing the page's source along with the unchanged raster is what allows the stored bytes to
    // be copied. With a null source, as in the other saves here, there is only the raster to
    // encode.
    SavePageAs(dir.File("b.jpg"), lp.raster, &lp.source, {});
    EXPECT_EQ(ReadBytes(dir.File("b.jpg")), jpeg);
    SavePageAs(dir.File("b.pdf"), lp.raster, &lp.source, {});
    EXPECT_EQ(PdfImages(dir.File("b.pdf"))[0].rawData, AsString(jpeg));
}

TEST(WriterPageAppend, AppendPageGoesByTheExistingContent) {
    TempDir dir;
    const Raster page = MakePattern(60, 30, 1, 100, 2);
    // A PDF under a .tif name stays a PDF.
    const std::string disguised = dir.File("really-pdf.tif");
    WritePdf(disguised, {{PdfPage::Kind::Vector}});
    // The name says TIFF, so an append that went by the extension would treat the PDF as the wrong
    // format.
    AppendPageToFile(disguised, page, nullptr, {});
    EXPECT_EQ(DetectImageFormat(disguised), "PDF");
    EXPECT_EQ(PageCount(disguised), 2);

    const std::string fresh = dir.File("new.pdf");
    // With no content to go by, the extension decides the format. The second call then finds the
    // PDF made by the first.
    AppendPageToFile(fresh, page, nullptr, {});
    AppendPageToFile(fresh, page, nullptr, {});
    EXPECT_EQ(PageCount(fresh), 2);

    const std::string tif = dir.File("new.tif");
    AppendPageToFile(tif, page, nullptr, {});
    // The new page differs from the first in size and depth, which a TIFF allows because each page
    // has its own tags.
    AppendPageToFile(tif, MakePattern(30, 30, 24, 100, 3), nullptr, {});
    EXPECT_EQ(TiffPages(tif), 2);

    // The refusal must come before a file is created, or an empty x.png would remain.
    EXPECT_THROW(AppendPageToFile(dir.File("x.png"), page, nullptr, {}), SvError);
    EXPECT_FALSE(fs::exists(dir.File("x.png")));
}

TEST(WriterPageAppend, ReplacingKeepsPermissionsAndLinks) {
    TempDir dir;
    const std::string real = dir.File("real.tif"), link = dir.File("link.tif");
    const Raster page = MakePattern(40, 20, 1, 100, 1);
    SavePageAs(real, page, nullptr, {});
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink(real, link);

    // The append goes through the link. Putting a new file in the link's own place would leave the
    // real file with one page and turn the link into a regular file.
    AppendPageToFile(link, page, nullptr, {});

    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(TiffPages(real), 2);
    EXPECT_EQ(fs::status(real).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    int entries = 0;
    // A name starting with a dot counts 100, so a hidden leftover gives 102 and is told apart from
    // a visible one, which gives 3.
    for (const auto& e : fs::directory_iterator(dir.path())) entries += e.path().filename().string()[0] == '.' ? 100 : 1;
    EXPECT_EQ(entries, 2);  // no temporary file left
}

}  // namespace
}  // namespace sv::vx::test
