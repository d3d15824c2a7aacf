// The image picker's rules without a window: filters and extensions of the open dialog, parameter
// lists, thumbnail sizes and names, the strip's page box, the page picker's texts, and the open
// flow with its file dialog and page picker replaced by fakes.
#include "editors/PageSelect.h"
#include "editors/RasterImage.h"
#include "editors/ThumbStripModel.h"
#include "editors/VxCxParam.h"
#include "editors/VxvOpenDlg.h"
#include "editors/mOpenSave.h"

#include "foundation/StopHook.h"
#include "foundation/SvError.h"
#include "platform/vexilon/objects/VxCxImage.h"

#include "tests/support/Fixtures.h"
#include "tests/support/MessageBoxCapture.h"
#include "tests/support/TempDir.h"

#include <QDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

namespace sv {
namespace {

using vx::test::MakePattern;

// Each filter is a description and a pattern parted by bars, so this list holds four filters. The
// third has two patterns joined by a semicolon, which the rules treat as no pattern at all, and
// the fourth is the one for every file.
constexpr const char* kFilters = "JPEG (*.jpg)|*.jpg|TIFF (*.tif)|*.tif|Both|*.tif;*.jpg|All Files (*.*)|*.*";

// ---- the open dialog's rules ----

TEST(OpenSaveRulesTest, FilterIndexForFileMatchesSinglePatternsByExtension) {
    const struct {
        const char* name;
        int index;
    } cases[] = {
        {"/scans/a.jpg", 1}, {"/scans/a.JPEG", 1}, {"b.tif", 2},   {"b.TIFF", 2}, {"c.pdf", 0},
        {"/scans/*.*", 0},   {"", 0},             {"notes.txt", 0}, {".tif", 2},
    };
    for (const auto& c : cases) EXPECT_EQ(FilterIndexForFile(c.name, kFilters), c.index) << c.name;
    // A field of several patterns never matches.
    EXPECT_EQ(FilterIndexForFile("a.tif", kImageFilterOpen), 0);
}

TEST(OpenSaveRulesTest, SelectedFilterPatternIsASinglePatternOrNothing) {
    // Here filters count from 0, unlike the result of FilterIndexForFile: index 0 is *.jpg, which
    // that function reports as 1.
    EXPECT_EQ(SelectedFilterPattern(kFilters, 0), "*.jpg");
    EXPECT_EQ(SelectedFilterPattern(kFilters, 1), "*.tif");
    EXPECT_EQ(SelectedFilterPattern(kFilters, 2), "") << "several patterns";
    EXPECT_EQ(SelectedFilterPattern(kFilters, 3), "*.*");
    // An index past the last filter or below zero gives the same empty pattern as a filter of
    // several patterns, so a caller needs no range check of its own.
    EXPECT_EQ(SelectedFilterPattern(kFilters, 4), "");
    EXPECT_EQ(SelectedFilterPattern(kFilters, -1), "");
}

TEST(OpenSaveRulesTest, NameBoxFollowsTheChosenFilter) {
    // The pattern's extension replaces a known one and is added to a name without one. In
    // scan.jpeg the .jpeg is cut and .tif takes its place, but .final is no image extension, so
    // report.final grows to report.final.jpg.
    const struct {
        const char* typed;
        const char* pattern;
        // An empty string and nullopt differ: the first empties the box, as *.* does, while the
        // second leaves the typed name alone, as an empty pattern does.
        std::optional<std::string> text;  // nullopt: the box keeps its text
        const char* suffix;
    } cases[] = {
        {"a", "*.tif", "a.tif", "tif"},
        {"scan.jpg", "*.tif", "scan.tif", "tif"},
        {"scan.jpeg", "*.tif", "scan.tif", "tif"},
        {"a.b", "*.tif", "a.b.tif", "tif"},  // a name of up to four characters keeps its dot
        {"report.final", "*.jpg", "report.final.jpg", "jpg"},
        {"scan.jpg", "*.*", "", ""},         // every file: the typed name goes
        {"", "*.tif", std::nullopt, "tif"},
        {"scan.jpg", "", std::nullopt, ""},  // several patterns: nothing changes
    };
    for (const auto& c : cases) {
        const NameBoxChange change = NameBoxForFilter(c.typed, c.pattern);
        EXPECT_EQ(change.setText, c.text.has_value()) << c.typed << " " << c.pattern;
        // The new text is compared just where a change is expected; with setText false the test
        // asks nothing of the text field.
        if (c.text) {
            EXPECT_EQ(change.text, *c.text) << c.typed << " " << c.pattern;
        }
        EXPECT_EQ(change.defaultSuffix, c.suffix) << c.typed << " " << c.pattern;
    }
}

TEST(OpenSaveRulesTest, OnlyATypedNameThatDoesNotExistGetsAnExtension) {
    test::TempDir dir;
    // Write puts a real file called scan on the disk, while File below just gives a path in the
    // folder. That difference decides the result, since a path that exists is returned before an
    // extension is considered.
    const std::string existing = dir.Write("scan", "x");
    EXPECT_EQ(CompleteChosenPath(existing, "*.tif"), existing) << "an existing file is returned as it is";
    EXPECT_EQ(CompleteChosenPath(existing, ""), existing);
    EXPECT_EQ(CompleteChosenPath(dir.File("a"), "*.tif"), dir.File("a.tif"));
    EXPECT_EQ(CompleteChosenPath(dir.File("a"), "*.jpg"), dir.File("a.jpg"));
    // With *.* or no single pattern there is no extension to take from the filter, so the name
    // gets .tif.
    EXPECT_EQ(CompleteChosenPath(dir.File("a"), "*.*"), dir.File("a.tif"));
    EXPECT_EQ(CompleteChosenPath(dir.File("a"), ""), dir.File("a.tif"));
    // A name with its own extension keeps it even if the filter asks for another one, and an empty
    // path stays empty instead of turning into ".tif".
    EXPECT_EQ(CompleteChosenPath(dir.File("a.png"), "*.tif"), dir.File("a.png"));
    EXPECT_EQ(CompleteChosenPath("", "*.tif"), "");
}

TEST(OpenSaveRulesTest, StartFolderIsTheStartNamesFolderOrTheCurrentOne) {
    // The current folder is read at run time, because the test may be started from anywhere.
    const std::string current = QDir::currentPath().toStdString();
    EXPECT_EQ(StartFolderOf("/scans/in/a.tif"), "/scans/in");
    EXPECT_EQ(StartFolderOf("/scans/*.*"), "/scans");
    // Backslashes count as separators and come back as forward slashes.
    EXPECT_EQ(StartFolderOf("\\scans\\b.tif"), "/scans");
    EXPECT_EQ(StartFolderOf("a.tif"), current);
    EXPECT_EQ(StartFolderOf("/a.tif"), current) << "a separator only in front";
    EXPECT_EQ(StartFolderOf(""), current);
}

TEST(OpenSaveRulesTest, FailureTextGivesTheNumberTwice) {
    // The number is written in decimal and then in hexadecimal: 12290 is 3 * 4096 + 2, hence
    // 0x3002. A negative number appears as its 32-bit two's complement, so -2147467259 gives
    // 0x80004005.
    EXPECT_EQ(FileDialogErrorText(12290), "File Open Dialog error: \n12290  0x3002");
    EXPECT_EQ(FileDialogErrorText(-2147467259), "File Open Dialog error: \n-2147467259  0x80004005");
}

// ---- parameter lists ----

TEST(VxCxParamTest, MergeParamsKeepsTheBaseSpellingAndAppendsNewItems) {
    // Names are matched without regard to case, and a matching item takes the new value at its old
    // place. In the fifth case a[9] replaces the values of both A items, and B stays between them.
    // A value may itself hold brackets, as b[c] does, and an empty override value clears the item.
    const struct {
        const char* base;
        const char* overrides;
        const char* merged;
    } cases[] = {
        {"JpegQuality[80]pdftitle[X]", "PdfTitle[]Other[1]", "JpegQuality[80]pdftitle[]Other[1]"},
        {"", "A[1]a[2]", "A[1]a[2]"},  // an empty base gives the override list itself
        {"A[ x ]", "B[ y ]", "A[ x ]B[ y ]"},
        {"Name[a]", "name[b[c]]", "Name[b[c]]"},
        {"A[1]B[2]A[3]", "a[9]", "A[9]B[2]A[9]"},
        {"PdfCreator[]PdfTitle[]PdfAuthor[]PdfSubject[]PdfKeywords[]",
         "PdfCreator[]PdfTitle[]PdfAuthor[]PdfSubject[]PdfKeywords[]",
         "PdfCreator[]PdfTitle[]PdfAuthor[]PdfSubject[]PdfKeywords[]"},
    };
    for (const auto& c : cases) EXPECT_EQ(MergeParams(c.base, c.overrides), c.merged) << c.base << " + " << c.overrides;
}

TEST(VxCxParamTest, ApplyImageParamsSetsEveryGoodItemAndReportsEachBadOne) {
    vx::VxCxImage image;
    // NoSuchName is skipped without an error, and the item after it still takes effect.
    ApplyImageParams(image, "JpegQuality[80]PdfTitle[Scans]NoSuchName[1]TiffComprBw[4]");
    EXPECT_EQ(image.Options().jpegQuality, 80);
    EXPECT_EQ(image.GetParam("PdfTitle"), "Scans");
    EXPECT_EQ(image.Options().tiffCompressionBw, 4);

    vx::VxCxImage other;
    try {
        // The two bad items stand before and between good ones, to show that the error is raised
        // after the whole list has been worked through. It names both bad items and carries the
        // type mismatch number, which is that of the first.
        ApplyImageParams(other, "JpegQuality[abc]PdfAuthor[Me]TiffComprColor[99]TiffComprBw[5]");
        // FAIL leaves the test at once, so the checks below the handler run after an error has
        // really been thrown.
        FAIL() << "bad items must be reported";
    } catch (const SvError& e) {
        EXPECT_EQ(e.number(), err::kTypeMismatch);
        EXPECT_NE(e.description().find("JpegQuality[abc]: Type mismatch"), std::string::npos) << e.description();
        EXPECT_NE(e.description().find("TiffComprColor[99]: "), std::string::npos) << e.description();
        EXPECT_EQ(e.description().find("PdfAuthor"), std::string::npos);
    }
    EXPECT_EQ(other.GetParam("PdfAuthor"), "Me") << "items after a bad one are still applied";
    EXPECT_EQ(other.Options().tiffCompressionBw, 5);

    // The value 7 is a number, so it passes the conversion and is turned down by the image object;
    // that refusal also arrives as an SvError.
    EXPECT_THROW(ApplyImageParams(other, "PdfReadReadMode[7]"), SvError) << "the object's own refusal";
    // MergeParams ignores case but this function does not. The lower-case name is unknown here and
    // is skipped, so its bad value x is not looked at.
    EXPECT_NO_THROW(ApplyImageParams(other, "jpegquality[x]")) << "names are compared exactly";
}

// ---- thumbnails ----

TEST(ThumbnailTest, StepsFitTheBoxAndShrinkBlackAndWhiteInTwo) {
    using Steps = std::vector<PixelSize>;
    // The box is 100 by 130 pixels and the smaller of the two scales wins. For 3000 x 4000 that is
    // 130 / 4000 = 0.0325, giving 97.5 x 130. A large 1-bit page first shrinks to a fifth, 600 x
    // 800. At 400 x 520 a fifth would be 80 x 104, already below the target, so one step does it.
    // A page without width has no steps.
    const struct {
        int width, height, bits;
        Steps steps;
    } cases[] = {
        {3000, 4000, 1, Steps{{600, 800}, {98, 130}}},  // 97.5 rounds to even 98
        {3000, 4000, 24, Steps{{98, 130}}},
        {3000, 4000, 8, Steps{{98, 130}}},
        {193, 260, 24, Steps{{96, 130}}},  // 96.5 rounds to even 96
        {400, 520, 1, Steps{{100, 130}}},  // a quarter: one step
        {50, 65, 1, Steps{{100, 130}}},    // a small page is enlarged
        {4000, 1000, 24, Steps{{100, 25}}},
        {10000, 1, 1, Steps{{2000, 1}, {100, 1}}},  // never below one pixel
        {0, 100, 1, Steps{}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ThumbnailSteps(c.width, c.height, c.bits), c.steps) << c.width << "x" << c.height << "@" << c.bits;
    }
}

TEST(ThumbnailTest, RenderedThumbnailShowsThePageAndLeavesTheObjectAlone) {
    test::TempDir dir;
    // The page is 1-bit and large, so its thumbnail takes both steps, 600 x 800 and then 98 x 130.
    vx::Raster page = vx::Raster::Blank(3000, 4000, 1, 300, 300);
    for (int y = 0; y < 2000; ++y) {  // the upper half black
        for (int x = 0; x < 3000; ++x) page.SetBlack1(x, y, true);
    }
    const std::string path = dir.File("half.tif");
    vx::test::WriteTiff(path, {page});
    vx::VxCxImage image;
    image.LoadPage(path, 1);
    const vx::Raster thumb = RenderThumbnail(image);
    ASSERT_EQ(thumb.width, 98);
    ASSERT_EQ(thumb.height, 130);
    // Rendering must not shrink the page inside the object, which the caller goes on using after
    // the thumbnail is made.
    EXPECT_EQ(image.ImageWidth(), 3000) << "the object keeps its page";
    EXPECT_EQ(image.BitsPerPixel(), 1);
    const QImage shown = RasterToQImage(thumb);
    // The edge between black and white falls near row 65 of 130. Rows 10 and 120 lie far from it,
    // and the limits 40 and 215 leave room for the smoothing of the scaler.
    EXPECT_LT(qGray(shown.pixel(49, 10)), 40) << "black above";
    EXPECT_GT(qGray(shown.pixel(49, 120)), 215) << "white below";
    // An object without a page gives an empty raster instead of an error.
    EXPECT_TRUE(RenderThumbnail(vx::VxCxImage()).Empty());
}

TEST(ThumbnailTest, RastersBecomeImagesOfTheirDepth) {
    for (const int bits : {1, 8, 24}) {
        // A width of 37 fills no whole number of bytes at 1 bit and no multiple of four bytes at 8
        // or 24 bits, so a wrong row length would shift the pixels and fail the comparison below.
        const vx::Raster raster = MakePattern(37, 21, bits, 200, 3);
        const QImage image = RasterToQImage(raster);
        ASSERT_FALSE(image.isNull()) << bits;
        EXPECT_EQ(image.size(), QSize(37, 21));
        // 200 dots per inch divided by 0.0254 metres per inch is 7874.02, which is stored as 7874.
        EXPECT_EQ(image.dotsPerMeterX(), 7874) << "200 dpi";
        for (int y = 0; y < raster.height; ++y) {
            for (int x = 0; x < raster.width; ++x) {
                QRgb expected = 0;
                if (bits == 1) expected = raster.Black1(x, y) ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
                if (bits == 8) expected = qRgb(raster.Row(y)[x], raster.Row(y)[x], raster.Row(y)[x]);
                if (bits == 24) expected = qRgb(raster.Row(y)[3 * x], raster.Row(y)[3 * x + 1], raster.Row(y)[3 * x + 2]);
                // The mask drops the alpha byte, so that just red, green and blue are compared.
                ASSERT_EQ(image.pixel(x, y) & 0xFFFFFF, expected & 0xFFFFFF) << bits << " bits at " << x << "," << y;
            }
        }
    }
    EXPECT_EQ(RasterToQImage(MakePattern(8, 8, 1)).format(), QImage::Format_Mono) << "1-bit stays 1-bit";
    EXPECT_TRUE(RasterToQImage(vx::Raster()).isNull());
}

TEST(ThumbnailTest, LoadingNamesPagesByNumberAndStopsWhenAsked) {
    test::TempDir dir;
    const std::string path = dir.File("five.tif");
    std::vector<vx::Raster> pages;
    for (unsigned i = 0; i < 5; ++i) pages.push_back(MakePattern(120, 160, 1, 300, i + 1));
    vx::test::WriteTiff(path, pages);

    vx::VxCxImage image;
    std::vector<std::string> names;
    // The image must hold a loaded page when the callback runs, because a caller renders the
    // thumbnail from it there.
    const auto add = [&](const std::string& name) {
        EXPECT_TRUE(image.IsValid());
        names.push_back(name);
    };
    int pumps = 0;
    // A page count of 0 makes the function take the count from the file, here 5. The result is the
    // number of pages gone through.
    EXPECT_EQ(LoadPageThumbnails(image, path, 0, NeverStop(), add, [&] { ++pumps; }), 5);
    EXPECT_EQ(names, (std::vector<std::string>{"Page 1", "Page 2", "Page 3", "Page 4", "Page 5"}));
    EXPECT_EQ(pumps, 5) << "events run after every page";

    // Pages past the end cannot be loaded: they leave gaps and the loop goes on.
    names.clear();
    // The result is 7 although five names arrive: it counts the pages tried, not the thumbnails
    // made. The empty function in the last place shows that the event callback may be left out.
    EXPECT_EQ(LoadPageThumbnails(image, path, 7, NeverStop(), add, {}), 7);
    EXPECT_EQ(names.size(), 5u);

    class AfterTwo final : public StopHook {
    public:
        explicit AfterTwo(const std::vector<std::string>& seen) : seen_(seen) {}
        // The hook looks at the same vector that the add callback fills, so it asks for the stop
        // as soon as the second page is in.
        bool StopRequested() const override { return seen_.size() >= 2; }

    private:
        const std::vector<std::string>& seen_;
    };
    // The names of the previous run must go first; with five of them still there the hook would
    // stop before the first page.
    names.clear();
    EXPECT_EQ(LoadPageThumbnails(image, path, 0, AfterTwo(names), add, {}), 2);
    EXPECT_EQ(names, (std::vector<std::string>{"Page 1", "Page 2"}));

    names.clear();
    // A file that cannot be read gives 0 pages and no exception, so a caller sees it by the
    // result.
    EXPECT_EQ(LoadPageThumbnails(image, dir.Write("bad.tif", "not an image"), 0, NeverStop(), add, {}), 0);
    EXPECT_TRUE(names.empty());
}

TEST(ThumbStripModelTest, ToolbarAndPageBoxFollowTheSelection) {
    ThumbStripModel strip;
    // Positions count from 1, and 0 stands for no selection, which is what an empty strip has.
    EXPECT_EQ(strip.ToolbarFor(0).pageText, "0 of 0");
    EXPECT_FALSE(strip.ToolbarFor(0).nextEnabled);
    for (int i = 1; i <= 12; ++i) strip.Add(ThumbName(i));
    EXPECT_EQ(strip.NameAt(12), "Page 12");
    EXPECT_EQ(PageOfThumbName("Page 12"), "12");

    const struct {
        int position;
        const char* text;
        bool previous, next;
    } bars[] = {{1, "1 of 12", false, true}, {6, "6 of 12", true, true}, {12, "12 of 12", true, false}};
    for (const auto& b : bars) {
        const ThumbStripModel::Toolbar bar = strip.ToolbarFor(b.position);
        EXPECT_EQ(bar.pageText, b.text);
        EXPECT_EQ(bar.previousEnabled, b.previous) << b.text;
        EXPECT_EQ(bar.nextEnabled, b.next) << b.text;
    }

    strip.Select(3);
    // A number out of range falls back to the selected position, here 3, while text that is no
    // number gives nothing. The box's own display text, such as "3 of 12", is no number either, so
    // leaving the box untouched moves nothing.
    const struct {
        const char* typed;
        std::optional<int> position;
    } typed[] = {{"5", 5}, {" 7 ", 7}, {"12", 12}, {"99", 3}, {"0", 3}, {"-1", 3}, {"abc", std::nullopt},
                 {"", std::nullopt}, {"3 of 12", std::nullopt}};
    for (const auto& t : typed) EXPECT_EQ(strip.PositionForTypedPage(t.typed), t.position) << "'" << t.typed << "'";

    EXPECT_EQ(strip.PositionOf("Page 4"), 4);
    // An unknown name gives the position after the last one, 12 + 1, and not 0.
    EXPECT_EQ(strip.PositionOf("Page 40"), 13);
    EXPECT_TRUE(strip.Delete("Page 2"));
    // Deleting a thumbnail in front of the selected one moves the selection down from 3 to 2, so
    // it still stands on Page 3.
    EXPECT_EQ(strip.Selected(), 2) << "the selected thumbnail keeps its selection";
    EXPECT_FALSE(strip.Delete("Page 2"));
    // A position past the end clears the selection. With nothing selected, a typed number out of
    // range has no position to fall back to and gives nullopt.
    strip.Select(99);
    EXPECT_EQ(strip.Selected(), 0);
    EXPECT_EQ(strip.PositionForTypedPage("99"), std::nullopt);
}

// ---- the page picker's rules ----

TEST(PageSelectTest, TitleAndPageBox) {
    EXPECT_EQ(PageSelectTitle("/scans/five.tif", 5, true),
              "Image file '/scans/five.tif' contains 5 pages.\nSelect page number to load and click OK.  "
              "Click 'Show Thumbnails' to display pages.  This process might be slow.");
    EXPECT_EQ(PageSelectTitle("/scans/five.tif", 5, false),
              "Image file '/scans/five.tif' contains 5 pages.\nSelect page number to load and click OK.  ");
    // The text is read as a number, rounded and then held between 1 and the page count: 2.6
    // becomes 3, and 1e9 ends at 5. Text that is no number counts as page 1.
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {{"9", "5"}, {"0", "1"}, {"abc", "1"}, {"", "1"}, {"3", "3"}, {"-2", "1"},
                 {"2.6", "3"}, {" 4 ", "4"}, {"1e9", "5"}};
    for (const auto& c : cases) EXPECT_EQ(ClampPageText(c.text, 5), c.shown) << "'" << c.text << "'";
    // PageForOk gets no page count and so cannot check the upper end; it relies on the box having
    // been held to the range before.
    EXPECT_EQ(PageForOk("4"), 4);
    EXPECT_EQ(PageForOk("x"), 1);
    EXPECT_EQ(PageForOk(""), 1);
}

// ---- the open flow with fakes ----

class OpenDialogTest : public ::testing::Test {
protected:
    // The two lambdas stand in for the file dialog and the page picker. They record their
    // arguments and answer from the members below, which a test sets before it calls OpenDialog.
    OpenDialogTest()
        : dlg_([this](const std::string& start, const std::string& filters, int index, const std::string& title) {
                   dialogs_.push_back({start, filters, std::to_string(index), title});
                   if (dialogThrows_) RaiseError(err::kGeneral, "test", "no dialog today");
                   // An empty path is what a cancelled dialog returns, and it is the default of
                   // chosen_.
                   return chosen_;
               },
               [this](const std::shared_ptr<vx::VxCxImage>& image, std::int32_t pages, const std::string& file) {
                   EXPECT_EQ(image, dlg_.VxCx) << "the strip renders with the dialog's object";
                   pickers_.push_back({std::to_string(pages), file});
                   return page_;
               }) {}

    std::string Tiff(const std::string& name, int pages) {
        std::vector<vx::Raster> rasters;
        for (int i = 0; i < pages; ++i) rasters.push_back(MakePattern(80, 100, 1, 200, static_cast<unsigned>(i + 1)));
        const std::string path = dir_.File(name);
        vx::test::WriteTiff(path, rasters);
        return path;
    }
    std::string VectorPdf() {
        const std::string path = dir_.File("vector.pdf");
        // The default page is drawn and holds no scanned image, which makes the result depend on
        // the read mode.
        vx::test::WritePdf(path, {vx::test::PdfPage{}});
        return path;
    }

    test::TempDir dir_;
    test::MessageBoxCapture boxes_;
    std::string chosen_;
    bool dialogThrows_ = false;
    // The value -1 stands for Cancel in the page picker, so a test has to set a page to get past
    // it.
    std::int32_t page_ = -1;
    std::vector<std::vector<std::string>> dialogs_;
    std::vector<std::vector<std::string>> pickers_;
    // The dialog is declared last, so the members its lambdas use are built before it and
    // destroyed after it.
    VxvOpenDlg dlg_;
};

TEST_F(OpenDialogTest, CancelledDialogChangesNothing) {
    dlg_.setFileName("/scans/*.*");
    dlg_.setPageNmb(4);
    EXPECT_FALSE(dlg_.OpenDialog());
    ASSERT_EQ(dialogs_.size(), 1u);
    // The stored file name goes to the dialog as its start name, together with filter index 0 and
    // the title.
    EXPECT_EQ(dialogs_[0], (std::vector<std::string>{"/scans/*.*", kImageFilterOpen, "0", "Open image file"}));
    EXPECT_EQ(dlg_.fileName(), "/scans/*.*");
    EXPECT_EQ(dlg_.PageNmb(), 4);
    EXPECT_TRUE(boxes_.Texts().empty());
}

TEST_F(OpenDialogTest, OnePageFileIsChosenWithoutThePickerAndLosesOldPdfInformation) {
    chosen_ = dir_.File("photo.jpg");
    vx::test::WriteBytes(chosen_, vx::test::MakeJpeg(MakePattern(64, 48, 24)));
    // The title stands for information left over from an earlier file; choosing a new file must
    // empty it, or it would stick to the wrong document.
    dlg_.VxCx->SetParam("PdfTitle", "Old title");
    EXPECT_TRUE(dlg_.OpenDialog());
    EXPECT_EQ(dlg_.fileName(), chosen_);
    EXPECT_EQ(dlg_.PageNmb(), 1);
    EXPECT_TRUE(pickers_.empty());
    EXPECT_EQ(dlg_.VxCx->GetParam("PdfTitle"), "");
    EXPECT_TRUE(boxes_.Texts().empty());
}

TEST_F(OpenDialogTest, SeveralPagesGoThroughThePicker) {
    chosen_ = Tiff("twelve.tif", 12);
    // page_ is still -1 here, so the picker is asked and cancelled, and the chosen file name is
    // not taken over.
    EXPECT_FALSE(dlg_.OpenDialog()) << "Cancel in the picker";
    EXPECT_EQ(dlg_.fileName(), "");
    page_ = 7;
    EXPECT_TRUE(dlg_.OpenDialog());
    EXPECT_EQ(dlg_.fileName(), chosen_);
    EXPECT_EQ(dlg_.PageNmb(), 7);
    EXPECT_EQ(pickers_, (std::vector<std::vector<std::string>>{{"12", chosen_}, {"12", chosen_}}));
}

TEST_F(OpenDialogTest, FilesThatCannotBeUsedAreRefusedWithTheirMessage) {
    // The bytes II* are the mark of a little-endian TIFF, so the file looks right at its start and
    // fails further on.
    const std::string broken = dir_.Write("broken.tif", "II*\0 this is no TIFF");
    const std::string vector = VectorPdf();
    const std::string locked = Tiff("locked.tif", 2);
    chmod(locked.c_str(), 0);
    // Mode 0 does not keep the root user from reading, so for root the locked file is expected to
    // open like a normal one.
    const bool lockHolds = geteuid() != 0;

    const struct {
        std::string file;
        std::string readMode;
        std::string message;  // the start of the message; "" when the file is taken
    } cases[] = {
        {broken, "2", "Invalid File format: " + broken + "\n"},
        {vector, "1", "PDF File '" + vector + "' contains no  images."},
        {vector, "2", ""},  // another read mode counts the drawn page
        {locked, "1", lockHolds ? "Invalid File format: " + locked + "\n" : ""},
        {dir_.File("gone.tif"), "2", "Invalid File format: " + dir_.File("gone.tif") + "\n"},  // removed meanwhile
    };
    for (const auto& c : cases) {
        // The capture collects texts over several calls, and the check below expects exactly one
        // for the current file.
        boxes_.Clear();
        chosen_ = c.file;
        // A page is set for the files that reach the picker, such as the two-page TIFF when root
        // runs the test.
        page_ = 1;
        dlg_.VxCx->SetParam("PdfReadReadMode", c.readMode);
        EXPECT_EQ(dlg_.OpenDialog(), c.message.empty()) << c.file;
        EXPECT_EQ(dlg_.VxCx->GetParam("PdfReadReadMode"), c.readMode) << "the caller's read mode is restored";
        if (c.message.empty()) {
            EXPECT_TRUE(boxes_.Texts().empty()) << c.file;
            continue;
        }
        ASSERT_EQ(boxes_.Texts().size(), 1u) << c.file;
        EXPECT_EQ(boxes_.Texts()[0].substr(0, c.message.size()), c.message);
        // Messages ending in a line break introduce a reason that comes from reading the file, so
        // its wording is left open. The PDF message is complete in itself and needs none.
        if (c.message.back() == '\n') {
            EXPECT_GT(boxes_.Texts()[0].size(), c.message.size()) << "the reason follows";
        }
    }
    chmod(locked.c_str(), 0600);

    boxes_.Clear();
    // An error thrown by the file dialog must not leave OpenDialog: it is shown in a message box
    // and the call returns false, as after Cancel.
    dialogThrows_ = true;
    EXPECT_FALSE(dlg_.OpenDialog());
    EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{"Error opening File: \nno dialog today"});
}

}  // namespace
}  // namespace sv
