// The render process of a reader: one helper renders the pages of every file it is given and is
// gone once its owner ends it; its start and the opening of a file are not charged to a page;
// a page over its time or stopped ends the helper at once, and the next page starts another.
// Processor times are injected where a test turns on them; where a helper must really run (a
// render stopped), it is given twenty times what it needs.

#include "tests/platform/vexilon/BudgetPages.h"
#include "tests/platform/vexilon/RenderJobs.h"
#include "tests/platform/vexilon/VectorPages.h"
#include "tests/platform/vexilon/WriterSupport.h"

#include "platform/vexilon/PageBudget.h"
#include "platform/vexilon/codecs/ImageDocument.h"
#include "platform/vexilon/codecs/PdfReader.h"
#include "platform/vexilon/codecs/RenderProcess.h"
#include "platform/vexilon/objects/ImageObject.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <csignal>
#include <chrono>
#include <string>

namespace sv::vx::test {
namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;
using std::chrono::seconds;

// How many pixels of the raster are darker than mid-grey.
long DarkPixels(const Raster& r) {
    long dark = 0;
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) dark += r.Row(y)[x * r.bitsPerPixel / 8] < 128;
    return dark;
}

TEST(RenderProcess, OneHelperRendersThePagesOfEveryFileAndIsGoneWithItsOwner) {
    TempDir dir;
    const std::string letter = dir.File("letter.pdf"), form = dir.File("form.pdf");
    WriteVectorPdf(letter, VectorPage::Letter, 2);
    WriteVectorPdf(form, VectorPage::Form);
    pid_t helper = 0;
    {
        RenderProcess renderer;
        EXPECT_EQ(renderer.Pid(), 0);  // started at the first page only
        for (const auto& [path, page] : {std::pair{letter, 1}, {form, 1}, {letter, 2}}) {
            RenderJob job = LetterJob(path);
            job.filePage = page;
            PageBudget budget(PageBudget::ThreadCpuTime, seconds(60));
            const Raster r = renderer.Render(job, budget);
            EXPECT_EQ(r.width, 2550);
            EXPECT_EQ(r.height, 3300);
            EXPECT_EQ(r.bitsPerPixel, 8);
            EXPECT_GT(DarkPixels(r), 10000) << path << " page " << page;
            if (helper == 0) helper = renderer.Pid();
            EXPECT_EQ(renderer.Pid(), helper);
        }
        EXPECT_TRUE(Exists(helper));
    }
    EXPECT_FALSE(Exists(helper));  // killed and waited for

    // The owners of the program's readers: an image object, and a document opened for one call.
    ImageObject image;
    image.OpenPage(letter, 1, true);
    EXPECT_EQ(image.BitsPerPixel(), 8);
    helper = image.LastDocument().Renderer().Pid();
    EXPECT_TRUE(Exists(helper));
    image.EndRendering();
    EXPECT_FALSE(Exists(helper));
    EXPECT_EQ(ReadPdfPage(form, 1, {}).raster.width, 2550);
}

// The helper's "processor time" as a test counts it: 10 s for its start, and 10 s more for each
// descriptor it holds on a PDF file (the files it opened).
ProcessProgress SetUpTime(pid_t pid) {
    ProcessProgress progress{seconds(10), {}, true};
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec))
        if (std::filesystem::read_symlink(entry.path(), ec).extension() == ".pdf") progress.ran += seconds(10);
    return progress;
}

// The helper's start (exec, fontconfig) and a file's opening take what they take; only the page's
// own render counts against its budget.
TEST(RenderProcess, OnlyThePagesOwnRenderCountsAgainstItsBudget) {
    TempDir dir;
    const std::string letter = dir.File("letter.pdf"), form = dir.File("form.pdf");
    WriteVectorPdf(letter, VectorPage::Letter);
    WriteVectorPdf(form, VectorPage::Form);
    RenderProcess renderer(RenderProgram(), SetUpTime);
    for (const std::string& path : {letter, form, letter}) {
        PageBudget budget(PageBudget::ThreadCpuTime, seconds(100));
        EXPECT_EQ(renderer.Render(LetterJob(path), budget).width, 2550) << path;
        EXPECT_LT(budget.Spent(), seconds(10)) << path;
    }
}

TEST(RenderProcess, APageOverItsTimeEndsTheHelperAndTheNextPageStartsAnother) {
    TempDir dir;
    const std::string path = dir.File("letter.pdf");
    WriteVectorPdf(path, VectorPage::Letter);
    // The helper's clock runs 10 s between two readings while `running`, and stands still else.
    bool running = false;
    nanoseconds helperTime{0};
    RenderProcess renderer(RenderProgram(), [&](pid_t) {
        return ProcessProgress{helperTime += running ? seconds(10) : seconds(0), {}, true};
    });
    PageBudget warmUp(PageBudget::ThreadCpuTime, seconds(60));
    renderer.Render(LetterJob(path), warmUp);  // started, and the file opened, at no cost
    EXPECT_EQ(warmUp.Spent() >= seconds(1), false);
    const pid_t first = renderer.Pid();

    running = true;
    PageBudget budget(PageBudget::ThreadCpuTime, seconds(1));
    EXPECT_EQ(ErrorOf([&] { renderer.Render(LetterJob(path), budget); }),
              "Page takes too long: rendering not done within the page's 1000 ms of processor time: " + path);
    EXPECT_GE(budget.Spent(), seconds(10));  // what the helper took counts
    EXPECT_EQ(renderer.Pid(), 0);
    EXPECT_FALSE(Exists(first));

    running = false;
    PageBudget next(PageBudget::ThreadCpuTime, seconds(60));
    EXPECT_EQ(renderer.Render(LetterJob(path), next).width, 2550);
    EXPECT_NE(renderer.Pid(), first);
    EXPECT_NE(renderer.Pid(), 0);
}

// A stop ends a render at once: the helper is killed while it draws a page that would take it
// minutes (a thousand lines of dashes a thousandth of a point long), and the next page renders.
TEST(RenderProcess, AStopEndsARenderAtOnce) {
    TempDir dir;
    const std::string plain = dir.File("plain.pdf"), dashes = dir.File("dashes.pdf");
    WriteVectorPdf(plain, VectorPage::Letter);
    WriteFineDashesPdf(dashes, 1000);
    RenderProcess renderer;
    PageBudget budget(PageBudget::ThreadCpuTime, seconds(600));
    renderer.Render(LetterJob(plain), budget);
    const pid_t helper = renderer.Pid();
    // Asks to stop once the helper has spent 200 ms on the page of dashes (opening it takes a
    // millisecond or two).
    struct StopOnceBusy final : StopHook {
        pid_t pid = 0;
        nanoseconds from{0};
        bool StopRequested() const override { return ProcessCpuTime(pid) - from > milliseconds(200); }
    } stop;
    stop.pid = helper;
    stop.from = ProcessCpuTime(helper);
    budget.Start();
    EXPECT_EQ(ErrorOf([&] { renderer.Render(LetterJob(dashes), budget, stop); }), "Rendering stopped");
    EXPECT_FALSE(Exists(helper));
    EXPECT_LT(budget.Spent(), seconds(60));
    budget.Start();
    EXPECT_EQ(renderer.Render(LetterJob(plain), budget).height, 3300);
}

TEST(RenderProcess, ReadersGetGreyAndOutputsColour) {
    TempDir dir;
    const std::string path = dir.File("colour.pdf");
    WriteVectorPdf(path, VectorPage::Letter, 1, true);
    PdfDocument doc(path);
    PageBudget budget(PageBudget::ThreadCpuTime, seconds(60));
    PdfOptions output;
    EXPECT_EQ(doc.ReadPage(1, output, budget).raster.bitsPerPixel, 24);
    EXPECT_EQ(doc.PageFacts(1, output).bitsPerPixel, 24);
    PdfOptions reading;
    reading.forReading = true;
    budget.Start();
    const Raster grey = doc.ReadPage(1, reading, budget).raster;
    EXPECT_EQ(grey.bitsPerPixel, 8);
    EXPECT_EQ(doc.PageFacts(1, reading).bitsPerPixel, 8);
    EXPECT_GT(DarkPixels(grey), 10000);
    // Made as few bits as keep every pixel when asked: anti-aliased text keeps its greys.
    PdfOptions fewest = reading;
    fewest.minimizeBpp = 1;
    budget.Start();
    EXPECT_EQ(doc.ReadPage(1, fewest, budget).raster.bitsPerPixel, 8);  // anti-aliased text has greys
}

TEST(RenderProcess, AHelperThatCannotStartOrEndsIsSaid) {
    TempDir dir;
    const std::string path = dir.File("letter.pdf");
    WriteVectorPdf(path, VectorPage::Letter);
    RenderProcess missing(dir.File("no-such-helper"));
    PageBudget budget(PageBudget::ThreadCpuTime, seconds(60));
    EXPECT_EQ(ErrorOf([&] { missing.Render(LetterJob(path), budget); }),
              "Cannot render PDF page 1: the render helper " + dir.File("no-such-helper") +
                  " cannot be started: No such file or directory: " + path);

    // A file changed since its document was opened is not rendered in its stead.
    RenderProcess renderer;
    RenderJob job = LetterJob(path);
    WriteVectorPdf(path, VectorPage::Form);
    EXPECT_EQ(ErrorOf([&] { renderer.Render(job, budget); }),
              "Cannot render PDF page 1: the file changed since it was opened: " + path);

#ifndef __SANITIZE_ADDRESS__  // the helper's memory is not limited under the sanitizer
    // A page that needs more than the page's memory (as the helper was started) is refused; the
    // helper it ran out of memory in, not the program, ends or gives up on it.
    RenderProcess limited;
    PageBudget small(PageBudget::ThreadCpuTime, seconds(600), 20 << 20);
    RenderJob colour = LetterJob(path, 24);
    colour.xDpi = colour.yDpi = 600;
    colour.width = 5100;
    colour.height = 6600;
    colour.stamp = RenderFileStampOf(path);
    const std::string error = ErrorOf([&] { limited.Render(colour, small); });
    EXPECT_TRUE(error.starts_with("Cannot finish rendering: its process ended (") ||
                error == "Cannot render PDF page 1: " + path)
        << error;
    EXPECT_EQ(limited.Render(LetterJob(path), budget).width, 2550);
#endif
}

}  // namespace
}  // namespace sv::vx::test
