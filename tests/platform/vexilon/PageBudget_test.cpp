// One budget for the work on a page: its processor time counts only while work on the page runs,
// the long loops (strips, bands, rows, readers) ask it between their steps, and a page over it is
// refused with the reason. The pages that once cost seconds or minutes are refused before work
// that cannot be stopped, or end within their budget. The clock is injected: no test waits.

#include "tests/platform/vexilon/BudgetPages.h"
#include "tests/platform/vexilon/DrawingKindPages.h"
#include "tests/platform/vexilon/ReaderTestUtil.h"

#include "foundation/SvError.h"
#include "platform/vexilon/PageBudget.h"
#include "platform/vexilon/VxError.h"
#include "platform/vexilon/barcodes/ReadingContext.h"
#include "platform/vexilon/codecs/DocumentWriter.h"
#include "platform/vexilon/codecs/InfoCommands.h"
#include "platform/vexilon/codecs/JpegCodec.h"
#include "platform/vexilon/codecs/PageLoader.h"
#include "platform/vexilon/codecs/PdfFileSource.h"
#include "platform/vexilon/codecs/TiffWriter.h"
#include "platform/vexilon/objects/ImageObject.h"

#include <gtest/gtest.h>
#include <qpdf/FileInputSource.hh>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

namespace sv::vx::test {
namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;

// A processor clock for budgets: it moves on by `step` each time it is read, and by `jump` once,
// when it is read for the `jumpAt`-th time; it counts how often it was read.
struct TestClock {
    explicit TestClock(milliseconds perRead = milliseconds(0)) : step(perRead) {}
    PageBudget::Clock Clock() {
        return [this] {
            if (++reads == jumpAt) now += jump;
            return now += step;
        };
    }
    milliseconds step;
    int jumpAt = -1;
    milliseconds jump{2000};
    nanoseconds now{0};
    int reads = 0;
};

constexpr const char* kDecodingSpent = "Page takes too long: decoding not done within the page's 1000 ms of processor time";
constexpr const char* kReadingSpent =
    "Page takes too long: barcode reading not done within the page's 1000 ms of processor time";

TEST(PageBudget, CountsTheWorkOnThePageOnlyAndRefusesItOnceSpent) {
    nanoseconds now{0};
    PageBudget budget([&] { return now; }, milliseconds(1000), 1 << 20);
    now = milliseconds(5000);  // before any work on the page: nothing counts
    EXPECT_EQ(budget.Spent(), nanoseconds(0));
    {
        const PageBudget::Work work(budget);
        now += milliseconds(300);
        {
            const PageBudget::Work inner(budget);  // nested work counts once
            now += milliseconds(200);
        }
        EXPECT_EQ(budget.Spent(), milliseconds(500));
    }
    now += milliseconds(10000);  // a script between two reads
    EXPECT_EQ(budget.Spent(), milliseconds(500));
    EXPECT_EQ(ErrorOf([&] { budget.Check("decoding"); }), "");
    {
        const PageBudget::Work work(budget);
        now += milliseconds(500);
        EXPECT_TRUE(budget.TimeSpent());
        EXPECT_EQ(ErrorOf([&] { budget.Check("barcode reading", "scan.tif"); }),
                  std::string(kReadingSpent) + ": scan.tif");
        budget.Start();  // the next page
        EXPECT_EQ(budget.Spent(), nanoseconds(0));
        now += milliseconds(100);
        EXPECT_EQ(budget.Spent(), milliseconds(100));
    }
    EXPECT_EQ(ErrorOf([&] { budget.CheckDecodeBytes(1000, 1000, 2 << 20, "scan.tif"); }),
              "Page too large to decode: 1000 x 1000 pixels would need 2 MB, more than 1 MB: scan.tif");
    // A need a byte over the limit is not said to be the limit itself.
    EXPECT_EQ(ErrorOf([&] { budget.CheckDecodeBytes(1000, 1000, (1 << 20) + 1, "scan.tif"); }),
              "Page too large to decode: 1000 x 1000 pixels would need 2 MB, more than 1 MB: scan.tif");
    EXPECT_EQ(ErrorOf([&] { budget.CheckDecodeMemory(512, 512, 4, "scan.tif"); }), "");
}

// Time is the last guard: some thirty seconds of processor time for a page of up to ten million
// pixels, never less; the user's preference raises it or turns it off, and a budget without a
// limit is never spent however long its page takes.
TEST(PageBudget, TheTimeIsTheLastGuardWhichThePreferenceRaisesOrTurnsOff) {
    EXPECT_EQ(kPageCpuTime, std::chrono::seconds(kPageTimePreference) * kInstrumentedSlowdown);
    EXPECT_GE(kPageTimePreference, 30);
    EXPECT_EQ(PageBudget::TimeOfPreference(-1), PageBudget::DefaultTime());
    EXPECT_EQ(PageBudget::TimeOfPreference(5), PageBudget::DefaultTime());  // never less than the design
    EXPECT_EQ(PageBudget::TimeOfPreference(120), PageBudget::DefaultTime() * 4);
    EXPECT_EQ(PageBudget::TimeOfPreference(0), kNoPageTimeLimit);

    nanoseconds now{0};
    PageBudget budget([&] { return now; });
    EXPECT_EQ(budget.Time(), PageBudget::DefaultTime());
    budget.SetTime(kNoPageTimeLimit);
    const PageBudget::Work work(budget);
    budget.AllowPixels(kMaxPagePixels);
    now = std::chrono::hours(24 * 365);
    EXPECT_FALSE(budget.TimeSpent());
    EXPECT_EQ(ErrorOf([&] { budget.Check("rendering"); }), "");
    budget.SetTime(milliseconds(2000));
    budget.Start();
    EXPECT_EQ(budget.Time(), milliseconds(2000));
    now += milliseconds(2000);
    EXPECT_TRUE(budget.TimeSpent());
}

// A page stored in more strips than one for each 16 of its pixels (a million one-row strips of
// one pixel: some 8 MB of strip offsets and sizes) is refused for its layout before it is decoded,
// whatever the clock; the strip path asks the budget between strips.
TEST(PageBudget, TiffStripsAreCountedAndTheBudgetAskedBetweenThem) {
    TempDir dir;
    const std::string path = dir.File("strips.tif");
    WriteMillionStripTiff(path);
    TestClock never;
    PageBudget budget(never.Clock(), milliseconds(1000));
    EXPECT_EQ(ErrorOf([&] { ImageDocument(path).ReadPage(1, {}, budget); }),
              "Page too large to decode: 1 x 1000000 pixels in 1000000 strips, more than one for each 16 pixels: " +
                  path + " page 1");
    // A page of tiles is within it.
    WriteTiff(path, {MakePattern(320, 320, 8)}, Opt(COMPRESSION_LZW, 0, true));
    EXPECT_EQ(LoadPage(path, 1).raster.width, 320);
    // Asked every 64 strips at most, and no more than needed: a page within its time decodes whole;
    // one that takes more than its time ends part way.
    WriteStripTiff(path, 16, 6400, 1, 1, 2, 2);
    TestClock slow(milliseconds(10));
    PageBudget slowBudget(slow.Clock(), milliseconds(1000));
    EXPECT_EQ(ErrorOf([&] { ImageDocument(path).ReadPage(1, {}, slowBudget); }),
              std::string(kDecodingSpent) + ": " + path + " page 1");
    TestClock still(milliseconds(0));
    PageBudget ample(still.Clock(), milliseconds(1000));
    const Raster page = ImageDocument(path).ReadPage(1, {}, ample).raster;
    EXPECT_EQ(page.height, 6400);
    EXPECT_GE(still.reads, 6400 / 64);
    EXPECT_LE(still.reads, 6400 / 64 + 8);
    // The memory: the raster, and a strip beside it only where the rows are not decoded straight
    // into it (RGB rows are, palette rows are not): pages of one strip.
    PageBudget small(PageBudget::ThreadCpuTime, kPageCpuTime, 1536 << 10);
    WriteTiff(path, {MakePattern(600, 600, 24)}, Opt(COMPRESSION_LZW, 600));
    EXPECT_EQ(ImageDocument(path).ReadPage(1, {}, small).raster.width, 600);
    WriteTiff(path, {MakeIndexPattern(1000, 1000)}, Opt(COMPRESSION_LZW, 1000, false, true));
    EXPECT_EQ(ErrorOf([&] { ImageDocument(path).ReadPage(1, {}, small); }),
              "Page too large to decode: 1000 x 1000 pixels would need 4 MB, more than 1 MB: " + path + " page 1");
    // A strip that runs past the end of the file is damage, found before a second read.
    WriteCutStripTiff(path);
    EXPECT_NE(ErrorOf([&] { LoadPage(path, 1); }).find("Damaged TIFF page: " + path + " page 1"), std::string::npos);
}

// A page copied as stored asks its budget every few strips: the million-strip page is refused
// part way, a page within its time is copied whole; copying a document's pages decodes and
// encodes anew a page of more strips than are copied one by one, and refuses the million-strip
// page for its layout.
TEST(PageBudget, TiffPagesCopiedAsStoredAskTheBudgetBetweenStrips) {
    TempDir dir;
    const std::string path = dir.File("strips.tif");
    WriteMillionStripTiff(path);
    TestClock slow(milliseconds(10));
    PageBudget budget(slow.Clock(), milliseconds(1000));
    TiffHandle in = TiffHandle::Open(path, "r");
    TiffHandle out = TiffHandle::Create(dir.File("copy.tif"), "copy.tif");
    EXPECT_EQ(ErrorOf([&] { CopyTiffPageRaw(in, out, budget); }),
              "Page takes too long: copying not done within the page's 1000 ms of processor time: " + path);
    WriteStripTiff(path, 16, 6400, 1, 1, 2, 2);
    TestClock still;
    PageBudget ample(still.Clock(), milliseconds(1000));
    TiffHandle small = TiffHandle::Open(path, "r");
    TiffHandle copy = TiffHandle::Create(dir.File("copy.tif"), "copy.tif");
    CopyTiffPageRaw(small, copy, ample);
    copy.Close();
    EXPECT_EQ(LoadPage(dir.File("copy.tif"), 1).raster.height, 6400);
    EXPECT_GE(still.reads, 6400 / 64);
    // A page of more strips than are copied one by one is decoded and written anew.
    WriteStripTiff(path, 16, 70000, 1, 1, 2, 2);
    const std::string dest = dir.File("appended.tif");
    {
        DocumentWriter writer(dest, DocumentWriter::Start::New, WriteOptions{}, "TIFF");
        writer.AppendPages(path, 1, 1);
        writer.Commit();
    }
    EXPECT_EQ(LoadPage(dest, 1).raster.height, 70000);
    EXPECT_LE(RawChunks(dest, 1).size(), 65536u);
    WriteMillionStripTiff(path);
    const std::string refused = dir.File("refused.tif");
    EXPECT_EQ(ErrorOf([&] {
                  DocumentWriter w(refused, DocumentWriter::Start::New, WriteOptions{}, "TIFF");
                  w.AppendPages(path, 1, 1);
                  w.Commit();
              }).find("Page too large to decode: 1 x 1000000 pixels in 1000000 strips"),
              0u);
}

// A JPEG is decoded in bands of rows between asks of the budget; a progressive one, which holds
// every coefficient of the image while it is decoded, within the budget's memory.
TEST(PageBudget, JpegPagesAreDecodedWithinTheBudget) {
    const Raster page = MakePattern(800, 1200, 24);
    const std::vector<std::uint8_t> baseline = MakeJpeg(page);
    TestClock slow(milliseconds(100));
    PageBudget budget(slow.Clock(), milliseconds(1000));
    EXPECT_EQ(ErrorOf([&] { DecodeJpeg(baseline.data(), baseline.size(), "scan.jpg", nullptr, &budget); }),
              std::string(kDecodingSpent) + ": scan.jpg");
    const std::vector<std::uint8_t> progressive = MakeJpeg(page, JpegForm{90, true});
    PageBudget small(PageBudget::ThreadCpuTime, kPageCpuTime, 4 << 20);
    EXPECT_EQ(ErrorOf([&] { DecodeJpeg(progressive.data(), progressive.size(), "scan.jpg", nullptr, &small); }),
              "Page too large to decode: a JPEG image of 800 x 1200 pixels would need more than 4 MB: scan.jpg");
    PageBudget enough(PageBudget::ThreadCpuTime, kPageCpuTime, 16 << 20);
    EXPECT_EQ(DecodeJpeg(progressive.data(), progressive.size(), "scan.jpg", nullptr, &enough).width, 800);

    // Each scan reads over the image again: a file of more scans than any encoder writes is refused,
    // whatever the clock; one of many scans within them is decoded.
    const Raster grey = MakePattern(160, 160, 8);
    TestClock never;
    PageBudget still(never.Clock(), milliseconds(1000));
    const std::vector<std::uint8_t> tooMany = MakeJpeg(grey, JpegForm{90, false, false, 3});  // 256 scans
    EXPECT_EQ(ErrorOf([&] { DecodeJpeg(tooMany.data(), tooMany.size(), "scan.jpg", nullptr, &still); }),
              "Page too large to decode: a JPEG image of 160 x 160 pixels in more than 200 scans: scan.jpg");
    const std::vector<std::uint8_t> many = MakeJpeg(grey, JpegForm{90, false, false, 1});  // 128 scans
    EXPECT_EQ(DecodeJpeg(many.data(), many.size(), "scan.jpg", nullptr, &still).width, 160);
}

// A letter page that draws what is given, with the objects after the page's content stream.
void WriteDrawingPagePdf(const std::string& path, const std::string& resources, const std::string& content,
                     const std::vector<std::string>& objects, const std::string& pageKeys = "") {
    std::vector<std::string> all = {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << " + resources +
                                        " >> /Contents 4 0 R " + pageKeys + " >>",
                                    PdfStream("", content)};
    all.insert(all.end(), objects.begin(), objects.end());
    WriteRawPdf(path, all);
}

// A letter page drawing, `times` over, a form of 10 KB of rectangles.
void WriteRepeatedFormPdf(const std::string& path, int times) {
    std::string rectangles, draws;
    while (rectangles.size() < 10000) rectangles += "0 0 1 1 re f ";
    for (int i = 0; i < times; ++i) draws += "/F0 Do ";
    WriteDrawingPagePdf(path, "/XObject << /F0 5 0 R >>", draws,
                        {PdfStream("/Type /XObject /Subtype /Form /BBox [0 0 1 1]", rectangles)});
}

// A letter page drawing a form that draws a form, `depth` forms down, the last drawing `deepest`.
void WriteNestedFormsPdf(const std::string& path, int depth, const std::string& deepest) {
    std::vector<std::string> forms;
    for (int i = 0; i < depth; ++i) {
        const bool last = i + 1 == depth;
        forms.push_back(PdfStream("/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources << " +
                                      (last ? "" : "/XObject << /F0 " + std::to_string(6 + i) + " 0 R >> ") + ">>",
                                  last ? deepest : "/F0 Do"));
    }
    WriteDrawingPagePdf(path, "/XObject << /F0 5 0 R >>", "/F0 Do", forms);
}

std::string GreyImageObject(int width, int height, const std::string& more = "") {
    return PdfStream("/Type /XObject /Subtype /Image /Width " + std::to_string(width) + " /Height " +
                         std::to_string(height) + " /BitsPerComponent 8 /ColorSpace /DeviceGray " + more,
                     std::string(64, '\x80'));
}

// The renderer cannot be stopped part way: a page whose images say they hold more pixels than a
// page may (an inline image, an image object, a form drawn many times, an annotation), whose
// image arrays are absurdly long or whose content inflates to more operators than a page holds is
// refused before it is rendered, with the reason and whatever the clock (it never moves here);
// the same pages within those bounds render.
TEST(PageBudget, PdfPagesAreRefusedBeforeRenderingFromWhatTheyDeclare) {
    TempDir dir;
    const std::string kTooLarge = "PDF page 1 is too large to render: it draws ";
    const std::string form = "/Type /XObject /Subtype /Form /BBox [0 0 1 1] /Resources << /XObject << /Im0 6 0 R >> >>";
    const struct {
        const char* name;
        std::function<void(const std::string&)> write;
        std::string refusal;  // empty: the page renders
    } cases[] = {
        {"inline image of 100000 x 100000", [](const std::string& p) { WriteInlineImagePdf(p, 100000, 100000); },
         kTooLarge + "an image of 100000 x 100000 pixels, more than 150000000"},
        {"inline image of 100 x 100", [](const std::string& p) { WriteInlineImagePdf(p, 100, 100); }, ""},
        {"image object of 20000 x 20000 on part of the page",
         [](const std::string& p) {
             WriteDrawingPagePdf(p, "/XObject << /Im0 5 0 R >>", "q 100 0 0 100 0 0 cm /Im0 Do Q", {GreyImageObject(20000, 20000)});
         },
         kTooLarge + "an image of 20000 x 20000 pixels, more than 150000000"},
        {"image with a soft mask of 20000 x 20000",
         [](const std::string& p) {
             WriteDrawingPagePdf(p, "/XObject << /Im0 5 0 R >>", "q 100 0 0 100 0 0 cm /Im0 Do Q",
                             {GreyImageObject(100, 100, "/SMask 6 0 R"), GreyImageObject(20000, 20000)});
         },
         kTooLarge + "an image of 20000 x 20000 pixels, more than 150000000"},
        {"form drawing 4000 x 4000 drawn ten times",
         [&](const std::string& p) {
             std::string draws;
             for (int i = 0; i < 10; ++i) draws += "q 50 0 0 50 " + std::to_string(i * 55) + " 0 cm /F0 Do Q ";
             WriteDrawingPagePdf(p, "/XObject << /F0 5 0 R >>", draws,
                             {PdfStream(form, "q 1 0 0 1 0 0 cm /Im0 Do Q"), GreyImageObject(4000, 4000)});
         },
         kTooLarge + "images of 160000000 pixels in all, more than 150000000"},
        {"form drawing 1000 x 1000 drawn ten times",
         [&](const std::string& p) {
             std::string draws;
             for (int i = 0; i < 10; ++i) draws += "q 50 0 0 50 " + std::to_string(i * 55) + " 0 cm /F0 Do Q ";
             WriteDrawingPagePdf(p, "/XObject << /F0 5 0 R >>", draws,
                             {PdfStream(form, "q 1 0 0 1 0 0 cm /Im0 Do Q"), GreyImageObject(1000, 1000)});
         },
         ""},
        {"form that draws itself",
         [](const std::string& p) {
             WriteDrawingPagePdf(p, "/XObject << /F0 5 0 R >>", "/F0 Do",
                             {PdfStream("/Type /XObject /Subtype /Form /BBox [0 0 1 1] /Resources << /XObject << /F0 "
                                        "5 0 R >> >>",
                                        "/F0 Do")});
         },
         ""},
        // The renderer draws forms nested up to 100 deep; the walk goes no deeper.
        {"forms nested 5000 deep", [](const std::string& p) { WriteNestedFormsPdf(p, 5000, "0 0 612 792 re f"); }, ""},
        {"forms nested 100 deep, the last drawing an inline image of 100000 x 100000",
         [](const std::string& p) {
             WriteNestedFormsPdf(p, 100, "q 612 0 0 792 0 0 cm BI /W 100000 /H 100000 /BPC 8 /CS /G ID \x01\x02 EI Q");
         },
         kTooLarge + "an image of 100000 x 100000 pixels, more than 150000000"},
        {"forms nested 101 deep, the last drawing an inline image of 100000 x 100000",
         [](const std::string& p) {
             WriteNestedFormsPdf(p, 101, "q 612 0 0 792 0 0 cm BI /W 100000 /H 100000 /BPC 8 /CS /G ID \x01\x02 EI Q");
         },
         ""},
        {"annotation showing an inline image of 100000 x 100000",
         [](const std::string& p) {
             WriteDrawingPagePdf(p, "", "", {"<< /Type /Annot /Subtype /Stamp /Rect [0 0 100 100] /AP << /N 6 0 R >> >>",
                                         PdfStream("/Type /XObject /Subtype /Form /BBox [0 0 100 100]",
                                                   "q 100 0 0 100 0 0 cm BI /W 100000 /H 100000 /BPC 8 /CS /G ID "
                                                   "\x01\x02 EI Q")},
                             "/Annots [5 0 R]");
         },
         kTooLarge + "an image of 100000 x 100000 pixels, more than 150000000"},
        {"image whose /Decode array holds 200000 pairs", [](const std::string& p) { WriteLongDecodePdf(p, 200000); },
         "PDF page 1 is damaged: an image's /Decode array holds 400000 items, more than 64"},
        // Its operators pass what the renderer may do well before its bytes pass 8 MB.
        {"content of 16 KB that inflates to 16 MB", [](const std::string& p) { WriteInflatingContentPdf(p); },
         "PDF page 1 is too large to render: it carries out more than 3725137 operators, more than the renderer may "
         "do for a page of 425 x 550 pixels"},
        {"form of 10 KB of operators drawn 100 times", [](const std::string& p) { WriteRepeatedFormPdf(p, 100); },
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File("page.pdf");
        c.write(path);
        PdfOptions options;
        options.dpi = 50;
        TestClock never;
        PageBudget budget(never.Clock());
        const std::string error = ErrorOf([&] { LoadPage(path, 1, options, nullptr, budget); });
        if (c.refusal.empty()) {
            EXPECT_EQ(error, "");
            continue;
        }
        EXPECT_EQ(error, c.refusal + ": " + path);
    }

    // A scanned image whose data inflates far beyond its samples is decoded from its samples.
    const std::string inflating = dir.File("inflating.pdf");
    WriteInflatingImagePdf(inflating);
    const LoadedPage scanned = LoadPage(inflating, 1);
    EXPECT_TRUE(scanned.source.pdfScannedImage);
    ASSERT_EQ(scanned.raster.width, 100);
    ASSERT_EQ(scanned.raster.bitsPerPixel, 8);
    EXPECT_EQ(scanned.raster.Row(5)[5], 0);
    EXPECT_EQ(scanned.raster.Row(5)[15], 255);
    EXPECT_EQ(scanned.raster.Row(99)[99], 0);

    // The inline image page: its facts are known without rendering it; with its depth reduced
    // (which renders it) it has none, and appending it to a TIFF document writes nothing.
    const std::string path = dir.File("inline.pdf");
    WriteInlineImagePdf(path, 100000, 100000);
    LastImageDocument last;
    EXPECT_NE(TiffInfoXml(path + "?1", PdfOptions{}, last).find("<Source>Rendered</Source>"), std::string::npos);
    PdfOptions reduced;
    reduced.minimizeBpp = 1;
    EXPECT_EQ(TiffInfoXml(path + "?1", reduced, last), "");
    const std::string dest = dir.File("out.tif");
    EXPECT_NE(ErrorOf([&] {
                  DocumentWriter writer(dest, DocumentWriter::Start::New, WriteOptions{}, "TIFF");
                  writer.AppendPages(path, 1, 1);
                  writer.Commit();
              }).find(kTooLarge),
              std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dest));
}

// Empty pages of 65000 x 108 points (turned, written backwards, tall) render in black and white
// at the asked resolution, within a page's memory.
TEST(PageBudget, VeryWidePdfPagesRenderWithinThePageBounds) {
    TempDir dir;
    const struct {
        const char* box;
        const char* keys;
        int width, height;
    } cases[] = {{"0 0 65000 108", "", 270833, 450},
                 {"0 0 65000 108", "/Rotate 90", 450, 270833},
                 {"65000 108 0 0", "", 270833, 450},
                 {"0 0 108 65000", "", 450, 270833}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " " + c.keys);
        const std::string path = dir.File("wide.pdf");
        WriteEmptyPdfPage(path, c.box, c.keys);
        const Raster page = LoadPage(path, 1).raster;
        EXPECT_EQ(page.bitsPerPixel, 1);
        EXPECT_EQ(page.width, c.width);
        EXPECT_EQ(page.height, c.height);
    }
}

// What no count foresees is ended by the page's time: a page within the measure of its drawing
// that keeps the renderer busy for a second or more (20 fills of the whole page, each in a
// graphics state of its own) is ended once its time is spent (here a tenth of what it takes on
// any machine); the time the renderer took counts against the page, and the next page renders.
TEST(PageBudget, RenderingThatCannotBeStoppedIsEndedOnceThePagesTimeIsSpent) {
    TempDir dir;
    const std::string path = dir.File("fills.pdf");
    WriteNestedSavesPdf(path, 20);
    PageBudget budget(PageBudget::ThreadCpuTime, milliseconds(100));
    EXPECT_EQ(ErrorOf([&] { LoadPage(path, 1, {}, nullptr, budget); }),
              "Page takes too long: rendering not done within the page's 100 ms of processor time: " + path);
    EXPECT_TRUE(budget.TimeSpent());
    WriteFineDashesPdf(path, 0);
    budget.SetTime(kPageCpuTime);
    budget.Start();
    const Raster page = LoadPage(path, 1, {}, nullptr, budget).raster;
    EXPECT_EQ(page.width, 2550);
    EXPECT_EQ(page.height, 3300);
    EXPECT_GT(budget.Spent(), nanoseconds(0));
}

std::vector<ReaderSettings> EveryKindOfReader() {
    return {Everything1D(), Matrix(BarcodeReaderKind::Qr), Matrix(BarcodeReaderKind::DataMatrix),
            Matrix(BarcodeReaderKind::Pdf417)};
}

Raster BudgetCodePage() {
    PageCanvas canvas(200);
    canvas.AddTextClutter(3, 600, 1500);
    canvas.Place(ZxSymbol(ZXing::BarcodeFormat::Code128, "BUDGET-128"), 800, 300, 2, 20);
    canvas.Place(ZxSymbol(ZXing::BarcodeFormat::QRCode, "BUDGET QR"), 800, 1900, 4);
    return canvas.Finish(1);
}

// The readers of a page share its budget: they ask it between their steps, and every kind of
// reader ends part way once the page's time is spent. Where no page was begun, each read has a
// budget of its own.
TEST(PageBudget, ReadersOfAPageShareItsBudget) {
    const Raster page = BudgetCodePage();
    int most = 0;
    for (const ReaderSettings& reader : EveryKindOfReader()) {
        SCOPED_TRACE(static_cast<int>(reader.kind));
        TestClock counting;
        ReadingContext fresh(NeverStop(), PageBudget(counting.Clock(), milliseconds(1000)));
        ReadPageBarcodes(reader, page, fresh);
        ASSERT_GE(counting.reads, 4) << "the budget is asked within the read";
        most = std::max(most, counting.reads);
        // The page's time is spent half way through the read.
        TestClock spent;
        spent.jumpAt = counting.reads / 2;
        ReadingContext context(NeverStop(), PageBudget(spent.Clock(), milliseconds(1000)));
        context.BeginPage();
        EXPECT_EQ(ErrorOf([&] { ReadPageBarcodes(reader, page, context); }), kReadingSpent);
        EXPECT_LT(spent.reads, counting.reads) << "ended part way";
    }
    // Each read well within a page's time: read one by one they all end; as the readers of one
    // page, read twice over, they do not.
    TestClock steady(milliseconds(900 / most));
    ReadingContext separate(NeverStop(), PageBudget(steady.Clock(), milliseconds(1000)));
    for (int round = 0; round < 2; ++round)
        for (const ReaderSettings& reader : EveryKindOfReader()) EXPECT_NO_THROW(ReadPageBarcodes(reader, page, separate));
    ReadingContext together(NeverStop(), PageBudget(steady.Clock(), milliseconds(1000)));
    together.BeginPage();
    std::string error;
    for (int round = 0; round < 2 && error.empty(); ++round)
        for (const ReaderSettings& reader : EveryKindOfReader())
            if (error.empty()) error = ErrorOf([&] { ReadPageBarcodes(reader, page, together); });
    EXPECT_EQ(error, kReadingSpent);
}

// The readers of a copy of the page read through the same context (a script's pass over its own
// copy) are a page of their own: each pass has the page's time, as the first.
TEST(PageBudget, EachPassOverACopyOfThePageHasABudgetOfItsOwn) {
    const Raster page = BudgetCodePage();
    TestClock counting;
    ReadingContext measure(NeverStop(), PageBudget(counting.Clock(), milliseconds(1000)));
    for (const ReaderSettings& reader : EveryKindOfReader()) ReadPageBarcodes(reader, page, measure);
    TestClock steady(milliseconds(900 / counting.reads));
    ReadingContext context(NeverStop(), PageBudget(steady.Clock(), milliseconds(1000)));
    context.BeginPage();
    const std::vector<Raster> passes = {page, page, page};
    for (const Raster& pass : passes)
        for (const ReaderSettings& reader : EveryKindOfReader()) EXPECT_NO_THROW(ReadPageBarcodes(reader, pass, context));
}

// A page of more than kPagePixels may take time in proportion to its pixels: decoding and reading
// cost so much a pixel, and a large page is not refused for its size. The next page begins with
// the budget's own time again.
TEST(PageBudget, ALargerPageHasTimeInProportionToItsPixels) {
    nanoseconds now{0};
    PageBudget budget([&] { return now; }, milliseconds(1000));
    {
        const PageBudget::Work work(budget);
        budget.AllowPixels(kPagePixels / 2);
        EXPECT_EQ(budget.Time(), milliseconds(1000));
        budget.AllowPixels(3 * kPagePixels);
        budget.AllowPixels(2 * kPagePixels);
        EXPECT_EQ(budget.Time(), milliseconds(3000));
        now = milliseconds(2900);
        EXPECT_FALSE(budget.TimeSpent());
        now = milliseconds(3000);
        EXPECT_EQ(ErrorOf([&] { budget.Check("barcode reading"); }),
                  "Page takes too long: barcode reading not done within the page's 3000 ms of processor time");
        budget.AllowPixels(1'000'000'000'000);  // no page holds more than the largest one decoded
        EXPECT_EQ(budget.Time(), milliseconds(1000) * kMaxPagePixels / kPagePixels);
        budget.Start();
        EXPECT_EQ(budget.Time(), milliseconds(1000));
    }

    // A decoder allows for the page it is given before it asks the budget between strips: two
    // seconds of decoding are too long for a page of 6 million pixels and not for one of 30.
    TempDir dir;
    const std::string path = dir.File("large.tif");
    for (const auto& [height, allowed] : {std::pair{1000, false}, std::pair{5000, true}}) {
        SCOPED_TRACE(height);
        WriteStripTiff(path, 6000, static_cast<std::uint32_t>(height), 1, 1, 750, 750);
        TestClock slow;
        slow.jumpAt = 3;  // at the first ask between strips
        PageBudget decoding(slow.Clock(), milliseconds(1000));
        EXPECT_EQ(ErrorOf([&] { ImageDocument(path).ReadPage(1, {}, decoding); }),
                  allowed ? "" : std::string(kDecodingSpent) + ": " + path + " page 1");
    }
    // A read allows for the raster it reads.
    ReadingContext context;
    context.BeginPage();
    Raster large = Raster::Blank(6000, 5000, 1, 300, 300);
    large.SetBlack1(10, 10, true);
    ReadPageBarcodes(Matrix(BarcodeReaderKind::Qr), large, context);
    EXPECT_EQ(context.Budget().Time(), kPageCpuTime * 3);
}

// A page's memory grows with its pixels as its time does, within half the machine's memory: an A3
// page at 600 dpi in colour is read for every symbology at any angle, on any machine of 4 GB; the
// largest page a budget holds gets the same on such a machine as on a larger one.
TEST(PageBudget, ALargerPageHasMemoryInProportionToItsPixels) {
    constexpr long long kMB = 1 << 20, kHalfOf4GB = 2048 * kMB;
    EXPECT_GE(PageBudget::MachineBytes(), kPageBytes);
    const struct {
        long long base, pixels, machine, bytes;
    } cases[] = {
        {kPageBytes, 0, kHalfOf4GB, kPageBytes},
        {kPageBytes, kPageBytesPixels, kHalfOf4GB, kPageBytes},
        {kPageBytes, 2 * kPageBytesPixels, kHalfOf4GB, 2 * kPageBytes},
        {kPageBytes, kMaxPagePixels, kHalfOf4GB, kPageBytes * kMaxPagePixels / kPageBytesPixels},
        {kPageBytes, 1'000'000'000'000, 100 * kHalfOf4GB, kPageBytes * kMaxPagePixels / kPageBytesPixels},
        {kPageBytes, kMaxPagePixels, 600 * kMB, 600 * kMB},  // a small machine holds it back
        {kPageBytes, kMaxPagePixels, 100 * kMB, kPageBytes},  // never below the budget's own
        {kMB, 1'000'000, kHalfOf4GB, kMB},
        {kMB, -5, kHalfOf4GB, kMB},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pixels);
        EXPECT_EQ(PageBudget::BytesOfPixels(c.base, c.pixels, c.machine), c.bytes);
    }

    // The A3 colour page read for every symbology at any angle, beside its raster.
    const int a3w = 7016, a3h = 9921;
    const long long a3Pixels = static_cast<long long>(a3w) * a3h;
    const long long needed = 3 * a3Pixels + ReadingMemory(Everything1D(), a3w, a3h, 24);
    EXPECT_GT(needed, kPageBytes);
    EXPECT_LE(needed, PageBudget::BytesOfPixels(kPageBytes, a3Pixels, kHalfOf4GB));

    // A budget allows for the page it is given until the next page starts.
    PageBudget budget(PageBudget::ThreadCpuTime, kPageCpuTime, 10 * kMB);
    budget.AllowPixels(3 * kPageBytesPixels);
    EXPECT_EQ(budget.Bytes(), 30 * kMB);
    budget.AllowPixels(kPageBytesPixels);
    EXPECT_EQ(budget.Bytes(), 30 * kMB);
    EXPECT_EQ(ErrorOf([&] { budget.CheckDecodeBytes(1000, 1000, 31 * kMB, "a.tif"); }),
              "Page too large to decode: 1000 x 1000 pixels would need 31 MB, more than 30 MB: a.tif");
    budget.Start();
    EXPECT_EQ(budget.Bytes(), 10 * kMB);
}

// A page whose reading would take more than the budget's memory (the page and what the read
// holds beside it: the page prepared for the readers; the library's copy for matrix symbols and
// for PDF417 the quarter turn too; for our own 1-D symbologies the quarter turn when read up and
// down and the page turned 45 degrees each way at any angle; a colour page's luminance) is refused
// as its reading begins. An A0 drawing at 300 dpi in black and white read for Code 128 and QR
// Code at any angle, or for every symbology but PDF417, fits a page's memory.
TEST(PageBudget, ReadingAPageIsRefusedBeyondTheBudgetsMemory) {
    const Raster page = BudgetCodePage();  // 1654 x 2338, 1-bit
    const long long pixels = 1654LL * 2338, raster = static_cast<long long>(page.data.size());
    const auto bytes = [&](const ReaderSettings& s) { return ReadingMemory(s, page.width, page.height, 1); };
    EXPECT_EQ(bytes(OneD(sym::kCode128, dir::kBoth)), pixels);
    EXPECT_EQ(bytes(OneD(sym::kCode128, dir::kAnyAngle)), pixels);
    EXPECT_EQ(bytes(Matrix(BarcodeReaderKind::Qr)), 2 * pixels);
    EXPECT_EQ(bytes(Matrix(BarcodeReaderKind::DataMatrix)), 2 * pixels);
    EXPECT_EQ(bytes(Matrix(BarcodeReaderKind::Pdf417)), 3 * pixels);
    EXPECT_EQ(bytes(OneD(sym::kPatch, dir::kHorizontal)), pixels);
    EXPECT_EQ(bytes(OneD(sym::kPatch, dir::kBoth)), 2 * pixels);
    EXPECT_GT(bytes(Everything1D()), 6 * pixels);  // two turned pages, each larger than the page
    EXPECT_EQ(ReadingMemory(Matrix(BarcodeReaderKind::Qr), page.width, page.height, 24), 3 * pixels);

    const auto readWith = [&](const ReaderSettings& s, const Raster& r, long long budgetBytes) {
        ReadingContext context(NeverStop(), PageBudget(PageBudget::ThreadCpuTime, kPageCpuTime, budgetBytes));
        return ErrorOf([&] { ReadPageBarcodes(s, r, context); });
    };
    EXPECT_EQ(readWith(Matrix(BarcodeReaderKind::Qr), page, raster + 2 * pixels), "");
    EXPECT_EQ(readWith(Matrix(BarcodeReaderKind::Pdf417), page, 10 << 20),
              "Barcode reading: the page (1654 x 2338 pixels) would need 12 MB to read, more than 10 MB");
    EXPECT_EQ(readWith(OneD(sym::kCode128, dir::kAnyAngle), page, 10 << 20), "");

    // Up and down and at any angle the sampled rows of the library's turned views count as they
    // are sized: on a long page they come near a copy of it.
    PageCanvas tallCanvas(200, 300, 40000);
    tallCanvas.AddTextClutter(3, 0, 40000);
    const Raster tall = tallCanvas.Finish(1);
    EXPECT_EQ(readWith(OneD(sym::kCode128, dir::kHorizontal), tall, 14 << 20), "");
    for (const std::int32_t directions : {dir::kBoth, dir::kAnyAngle}) {
        EXPECT_EQ(readWith(OneD(sym::kCode128, directions), tall, 26 << 20), "");
        EXPECT_EQ(readWith(OneD(sym::kCode128, directions), tall, 20 << 20),
                  "Barcode reading: the page (300 x 40000 pixels) would need 25 MB to read, more than 20 MB");
    }

    // A colour page of 2000 x 1000 pixels (6 MB) and its luminance beside what the read holds.
    Raster colour = Raster::Blank(2000, 1000, 24, 300, 300);
    colour.Row(500)[3000] = 0;
    EXPECT_EQ(readWith(OneD(sym::kCode128, dir::kBoth), colour, 10 << 20), "");
    EXPECT_EQ(readWith(Matrix(BarcodeReaderKind::Pdf417), colour, 12 << 20),
              "Barcode reading: the page (2000 x 1000 pixels) would need 14 MB to read, more than 12 MB");

    // An A0 drawing at 300 dpi (9933 x 14043 pixels, 17 MB in black and white).
    const int a0w = 9933, a0h = 14043;
    const long long a0Raster = static_cast<long long>(Raster::StrideFor(a0w, 1)) * a0h;
    for (const ReaderSettings& s : {OneD(sym::kCode128, dir::kAnyAngle), Matrix(BarcodeReaderKind::Qr),
                                    Matrix(BarcodeReaderKind::DataMatrix)}) {
        EXPECT_LE(a0Raster + ReadingMemory(s, a0w, a0h, 1), kPageBytes * 3 / 5);
    }
    // Our own symbologies at any angle read it turned 45 degrees each way (16954 x 16954 pixels
    // each), within the memory its pixels give it.
    const long long a0Pixels = static_cast<long long>(a0w) * a0h;
    const long long a0Turned = 2LL * 16954 * 16954;
    EXPECT_EQ(ReadingMemory(Everything1D(), a0w, a0h, 1), 2 * a0Pixels + a0Turned);
    EXPECT_LE(a0Raster + 2 * a0Pixels + a0Turned, PageBudget::BytesOfPixels(kPageBytes, a0Pixels, 4LL << 30));
    // A strip of as many pixels as the readers read turns into a page far larger: refused before
    // anything is read.
    EXPECT_EQ(ErrorOf([&] { ReadingMemory(Everything1D(), 1000, 160000, 1); }),
              "Barcode reading: the page turned for skewed codes (113845 x 113845 pixels) is too large to read");
}

// A page with nothing drawn on it (every pixel alike) has no symbol to find: no reader reads it,
// whatever its size (an empty page of 30000 x 200 points rendered at 300 dpi, 104 million pixels),
// and its budget is not even asked.
TEST(PageBudget, PagesWithNothingOnThemAreNotRead) {
    for (const int bpp : {1, 8, 24}) {
        SCOPED_TRACE(bpp);
        const Raster wide = Raster::Blank(125000, 833, bpp, 300, 300);
        TestClock clock;
        ReadingContext context(NeverStop(), PageBudget(clock.Clock(), milliseconds(1000), 1 << 20));
        context.BeginPage();
        for (const ReaderSettings& reader : EveryKindOfReader()) EXPECT_TRUE(ReadPageBarcodes(reader, wide, context).empty());
        EXPECT_EQ(clock.reads, 0);
    }
    // A page all black, a page of one grey: alike too. One pixel apart is read.
    Raster black = Raster::Blank(801, 600, 1);
    for (int y = 0; y < black.height; ++y)
        for (int x = 0; x < black.width; ++x) black.SetBlack1(x, y, true);
    Raster grey = Raster::Blank(800, 600, 8);
    std::fill(grey.data.begin(), grey.data.end(), 128);
    for (const Raster* r : {&black, &grey}) {
        TestClock clock;
        ReadingContext context(NeverStop(), PageBudget(clock.Clock(), milliseconds(1000)));
        EXPECT_TRUE(ReadPageBarcodes(Matrix(BarcodeReaderKind::Qr), *r, context).empty());
        EXPECT_EQ(clock.reads, 0);
        Raster dot = *r;
        dot.Row(300)[50] ^= 0x10;
        ReadPageBarcodes(Matrix(BarcodeReaderKind::Qr), dot, context);
        EXPECT_GT(clock.reads, 0);
    }
}

// An image object begins its page's budget when it opens the page: the opening and the readers
// count against one budget, and the next page opened has a budget of its own.
TEST(PageBudget, AnImageObjectsPageBudgetCoversItsOpeningAndItsReaders) {
    TempDir dir;
    const std::string path = dir.File("page.tif");
    WriteTiff(path, {BudgetCodePage(), BudgetCodePage()}, TiffOptions{4});
    TestClock clock;
    ImageObject image;
    image.Reading().Budget() = PageBudget(clock.Clock(), milliseconds(1000));
    // A second each time the clock is read: the opening is refused.
    clock.step = milliseconds(1000);
    EXPECT_EQ(ErrorOf([&] { image.OpenPage(path, 1); }), std::string(kDecodingSpent) + ": " + path + " page 1");
    // Opened in no time, the page's time is then spent: its readers are refused.
    clock.step = milliseconds(0);
    image.OpenPage(path, 1);
    clock.jumpAt = clock.reads + 2;  // after the start of the first read
    EXPECT_EQ(ErrorOf([&] { ReadPageBarcodes(Everything1D(), image.raster(), image.Reading()); }), kReadingSpent);
    EXPECT_EQ(ErrorOf([&] { ReadPageBarcodes(Matrix(BarcodeReaderKind::Qr), image.raster(), image.Reading()); }),
              kReadingSpent);
    // The next page has its own.
    image.OpenPage(path, 2);
    for (const ReaderSettings& reader : EveryKindOfReader())
        EXPECT_NO_THROW(ReadPageBarcodes(reader, image.raster(), image.Reading()));
}

// qpdf reads a file through our buffered source exactly as through its own.
TEST(PageBudget, PdfFileSourceReadsAsQpdfsOwn) {
    TempDir dir;
    const std::string path = dir.File("bytes.pdf");
    std::string bytes;
    for (int i = 0; i < 50000; ++i) bytes += i % 7 == 0 ? "line\r\n" : i % 5 == 0 ? "x\n\r\n" : "abc ";
    WriteBytes(path, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    PdfFileSource ours(path);
    FileInputSource theirs(path.c_str());
    const auto same = [&](const char* step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(ours.tell(), theirs.tell());
        EXPECT_EQ(ours.getLastOffset(), theirs.getLastOffset());
    };
    char a[100000], b[100000];
    for (const auto& [offset, length] : std::vector<std::pair<long, std::size_t>>{
             {0, 10}, {65530, 20}, {131072, 70000}, {static_cast<long>(bytes.size()) - 3, 10}, {5, 0},
             {static_cast<long>(bytes.size()) + 10, 5}}) {
        ours.seek(offset, SEEK_SET);
        theirs.seek(offset, SEEK_SET);
        const std::size_t n = ours.read(a, length);
        ASSERT_EQ(n, theirs.read(b, length));
        EXPECT_EQ(std::string(a, n), std::string(b, n));
        same("read");
    }
    EXPECT_EQ(ours.read(a, 10), 0u);  // at the end
    EXPECT_EQ(theirs.read(b, 10), 0u);
    same("read at the end");
    for (long offset : {0L, 3L, 65534L, static_cast<long>(bytes.size()) - 2}) {
        ours.seek(offset, SEEK_SET);
        theirs.seek(offset, SEEK_SET);
        EXPECT_EQ(ours.findAndSkipNextEOL(), theirs.findAndSkipNextEOL());
        same("end of line");
        ours.seek(-2, SEEK_CUR);
        theirs.seek(-2, SEEK_CUR);
        ASSERT_EQ(ours.read(a, 1), theirs.read(b, 1));
        ours.unreadCh(a[0]);
        theirs.unreadCh(b[0]);
        same("unread");
    }
    ours.seek(-5, SEEK_END);
    theirs.seek(-5, SEEK_END);
    same("from the end");
    ours.rewind();
    theirs.rewind();
    same("rewind");
}

}  // namespace
}  // namespace sv::vx::test
