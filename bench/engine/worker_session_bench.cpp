// Reading in worker processes through whole sessions.
// BM_ReadingBoundSession: a Barcode Reporting job whose A4 300-dpi pages each carry Code 128,
// Code 39, QR, DataMatrix and PDF417 symbols among text (1-bit G4 or 8-bit grey LZW), read at any
// angle in this process (0) or by 1, 2, 4 and 8 reading workers: pages per second (wall) and the
// peak resident memory of the process and its workers.
// BM_DamagedBatch: the separation job over 300 good pages, read by four workers, with two damaged
// pages mixed in: a page 65,535 x 3,508 pixels and a page on which the reading script works for
// 30 s (its worker is replaced after 20 s). The session must end with exactly those two pages as
// exceptions and every other page read (else the benchmark throws); reported: the wall time, and
// in the label each damaged page's exception text.
// BM_DamagedMonitoringPass: the same batch as a monitoring session's first pass; the next pass
// must read a new file as usual. Reported: the time of the first pass and of that next pass.
#include "engine/ReadingPhase.h"
#include "engine/RunContext.h"
#include "engine/clsProcBarcode.h"
#include "engine/clsSession.h"
#include "foundation/PageReference.h"
#include "foundation/UtilXmlAPI.h"
#include "foundation/clsXmlSettings.h"
#include "panels/PanelServices.h"
#include "panels/oucBarcodeRead.h"
#include "sessioncore/RunState.h"
#include "sessioncore/SessionResults.h"
#include "sessioncore/StatusEvents.h"
#include "tests/support/BarcodePages.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TempDir.h"

#include "bench/engine/SessionBench.h"
#include "bench/engine/TreeMemory.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace sv;
using bench::kPagesPerFile;
using bench::ScanName;
using bench::Set;
using Clock = std::chrono::steady_clock;
using ZXing::BarcodeFormat;
namespace fs = std::filesystem;

// ---- The reading-bound job ----

constexpr int kSymbolsPerPage = 5;

// Ten pages, each with the five symbols (values differing from page to page) above text.
std::string ReadingBoundFileBytes(int bitsPerPixel) {
    std::vector<vx::Raster> pages;
    for (int i = 0; i < kPagesPerFile; ++i) {
        vx::test::PageCanvas page(300);
        page.Place(vx::test::ZxSymbol(BarcodeFormat::Code128, "R128-" + std::to_string(i)), 700, 400, 3);
        page.Place(vx::test::ZxSymbol(BarcodeFormat::Code39, "C39-" + std::to_string(i)), 1750, 400, 3);
        page.Place(vx::test::ZxSymbol(BarcodeFormat::QRCode, "QR page " + std::to_string(i)), 700, 1150, 8);
        page.Place(vx::test::ZxSymbol(BarcodeFormat::DataMatrix, "DM" + std::to_string(i)), 1750, 1150, 10);
        page.Place(vx::test::ZxSymbol(BarcodeFormat::PDF417, "PDF417 page " + std::to_string(i)), 1240, 1800, 4);
        page.AddTextClutter(static_cast<unsigned>(i + 70), 2250, 3300);
        pages.push_back(page.Finish(bitsPerPixel));
    }
    test::TempDir temp;
    vx::test::TiffOptions options;
    options.compression = bitsPerPixel == 1 ? 4 : 5;
    const std::string path = temp.File("five.tif");
    vx::test::WriteTiff(path, pages, options);
    return test::ReadText(path);
}

// range(0): pages; range(1): workers (0 reads in process).
void ReadingBoundSession(benchmark::State& state, int bitsPerPixel) {
    const int pages = static_cast<int>(state.range(0));
    const int workers = static_cast<int>(state.range(1));
    const std::string bytes = ReadingBoundFileBytes(bitsPerPixel);
    double seconds = 0, cpuSeconds = 0, treePeakMb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bench::TreeSession session(bytes, pages / kPagesPerFile, 7, workers);
        RunContext& run = session.Run();
        clsXmlSettings& settings = session.Settings();
        // The separation project's input and output settings, turned into a reporting project.
        Set(settings, "Main\\Profile", "104");
        Set(settings, "Barcode\\Autodetect", "0");
        for (const char* box : {"Code128", "Code39", "QR", "DataMatrix", "Pdf417"}) Set(settings, std::string("Barcode\\") + box, "1");
        Set(settings, "Barcode\\Orientation", "7");
        Set(settings, "Output\\PostProc", "100");
        PanelServices services;
        services.settings = &settings;
        oucBarcodeRead barcodeRead(services);
        run.gReadingPanels().barcodeRead = &barcodeRead;
        XmlDoc doc;
        state.ResumeTiming();

        seconds += session.Exec(doc, false, &treePeakMb);
        cpuSeconds += session.CpuSeconds();

        state.PauseTiming();
        if (!run.gFatalError().empty()) throw std::runtime_error("session failed: " + run.gFatalError());
        if (doc->select_nodes("//image").size() != static_cast<std::size_t>(pages) ||
            !doc->select_nodes("//image/Exception").empty())
            throw std::runtime_error("not every page was read without an exception");
        const std::size_t read = doc->select_nodes("//image//Barcode").size();
        if (read != static_cast<std::size_t>(pages * kSymbolsPerPage))
            throw std::runtime_error("read " + std::to_string(read) + " barcodes, expected " +
                                     std::to_string(pages * kSymbolsPerPage));
        state.ResumeTiming();
    }
    bench::SetPageCounters(state, pages, seconds, cpuSeconds);
    state.counters["peak_tree_MB"] = treePeakMb;
}

void BM_ReadingBoundSession1Bit(benchmark::State& state) { ReadingBoundSession(state, 1); }
void BM_ReadingBoundSession8Bit(benchmark::State& state) { ReadingBoundSession(state, 8); }

// ---- The damaged batch ----

constexpr int kGoodFiles = 30;
constexpr int kDamagedWorkers = 4;
// The damaged pages' places: the wide page is page 4 of scan00007.tif, the slow page page 9 of
// scan00019.tif (each file holds its ten good pages besides).
constexpr int kWideFile = 7, kWidePage = 4, kSlowFile = 19, kSlowPage = 9;

// The reading script: on a page narrower than an A4 page at 300 dpi (the slow page is A4 at
// 100 dpi) it works for 30 s, on every other page it does nothing. Only small forward steps of
// Timer count: it can step back a whole second at a second's boundary (and forward again at the
// next look), and it starts again at midnight.
constexpr const char* kSlowScript = R"(Sub Enhance()
  Dim tick, last, spent
  If Proc.xImage.Width >= 2000 Then Exit Sub
  last = Timer
  spent = 0
  Do While spent < 30
    tick = Timer
    If tick > last And tick - last < 0.5 Then spent = spent + (tick - last)
    last = tick
  Loop
End Sub
)";

// The project's reading scripts: the slow script from the benchmark's own scripts folder.
class SlowScriptPanel final : public IScriptsPanel {
public:
    explicit SlowScriptPanel(std::string folder) : folder_(std::move(folder)) {}
    void Configure(vx::BarcodeReaderObject&) override {}
    void ConfigureProc(clsProcBarcode& oProc, const std::string&) override { oProc.AddScriptsList("Slow.vbs", folder_); }

private:
    std::string folder_;
};

std::string InsertPage(std::vector<vx::Raster> pages, int pageNumber, vx::Raster page) {
    pages.insert(pages.begin() + (pageNumber - 1), std::move(page));
    return bench::G4TiffBytes(pages);
}

// A page 65,535 pixels wide and A4-high at 300 dpi, its left end a page of text.
vx::Raster WidePage() {
    vx::Raster wide = vx::Raster::Blank(65535, 3508, 1, 300, 300);
    vx::test::PageCanvas text(300);
    text.AddTextClutter(99, 900, 3200);
    const vx::Raster left = text.Finish(1);
    for (int y = 0; y < std::min(left.height, wide.height); ++y) std::copy_n(left.Row(y), left.stride, wide.Row(y));
    return wide;
}

vx::Raster SlowPage() {
    vx::test::PageCanvas page(100);
    page.AddTextClutter(98, 300, 1000);
    return page.Finish(1);
}

// The input tree of the batch and the session over it: 300 good pages in 30 files, two of
// which hold a damaged page as well.
class DamagedBatch {
public:
    DamagedBatch() : session_(bench::SeparationFileBytes(), kGoodFiles, 7, kDamagedWorkers) {
        const std::string scripts = session_.Root() + "/scripts";
        fs::create_directories(scripts + "/Raw");
        test::WriteText(scripts + "/Raw/Slow.vbs", kSlowScript);
        bench::WriteScans(In(), InsertPage(bench::SeparationPages(), kWidePage, WidePage()), 1, kWideFile);
        bench::WriteScans(In(), InsertPage(bench::SeparationPages(), kSlowPage, SlowPage()), 1, kSlowFile);
        Set(session_.Settings(), "Scripts\\TimeLimit", "60000");  // the script is not stopped before the page limit
        Run().gReadingPanels().scripts = &scripts_;
    }

    bench::TreeSession& Session() { return session_; }
    RunContext& Run() { return session_.Run(); }
    std::string In() const { return session_.In(); }

    // Throws unless exactly the two damaged pages are exceptions and every other page was read,
    // and every page of the good files is in a document; the two files holding a damaged page
    // are copied whole into the exceptions folder (the project's bad-file setting) and kept.
    // Returns the two exception texts.
    std::string Check(const XmlDoc& doc, int extraGoodFiles = 0) {
        if (!Run().gFatalError().empty()) throw std::runtime_error("session failed: " + Run().gFatalError());
        std::map<std::string, std::string> exceptions;
        std::size_t read = 0;
        for (const pugi::xpath_node& e : doc->select_nodes("//image")) {
            const pugi::xml_node image = e.node();
            if (image.child("Results")) ++read;
            if (!image.child("Exception")) continue;
            const std::string path = GetAttribute(image, "path");
            exceptions[fs::path(StripPageQuery(path)).filename().string() + " page " + std::to_string(GetPageNumber(path))] =
                image.child("Exception").text().get();
        }
        const std::string wide = ScanName(kWideFile) + " page " + std::to_string(kWidePage);
        const std::string slow = ScanName(kSlowFile) + " page " + std::to_string(kSlowPage);
        if (exceptions.size() != 2 || !exceptions.count(wide) || !exceptions.count(slow)) {
            std::string found;
            for (const auto& [page, text] : exceptions) found += "\n  " + page + ": " + text;
            // What became of the damaged pages.
            for (const auto& [file, page] : {std::pair{kWideFile, kWidePage}, std::pair{kSlowFile, kSlowPage}}) {
                const std::string path = In() + "/" + ScanName(file) + "?image=" + std::to_string(page);
                found += "\n  " + XmlText(doc->select_node(("//image[@path='" + path + "']").c_str()).node());
            }
            throw std::runtime_error("the exceptions are not the two damaged pages:" + found);
        }
        const int goodFiles = kGoodFiles + extraGoodFiles;
        if (read != static_cast<std::size_t>(goodFiles * kPagesPerFile))
            throw std::runtime_error(std::to_string(read) + " pages read, expected " + std::to_string(goodFiles * kPagesPerFile));
        const std::size_t inDocuments = doc->select_nodes("//document/page").size();
        if (inDocuments != static_cast<std::size_t>((goodFiles - 2) * kPagesPerFile))
            throw std::runtime_error(std::to_string(inDocuments) + " pages in documents, expected " +
                                     std::to_string((goodFiles - 2) * kPagesPerFile));
        std::vector<std::string> copied;
        for (const pugi::xpath_node& e : doc->select_nodes("//docExcept"))
            copied.push_back(fs::path(GetAttribute(e.node(), "source")).filename().string());
        std::sort(copied.begin(), copied.end());
        if (copied != std::vector<std::string>{ScanName(kWideFile), ScanName(kSlowFile)} ||
            !fs::exists(In() + "/" + ScanName(kWideFile)) || !fs::exists(In() + "/" + ScanName(kSlowFile)))
            throw std::runtime_error("the files with a damaged page were not copied whole and kept");
        return "wide: " + exceptions[wide] + " | slow: " + exceptions[slow];
    }

private:
    bench::TreeSession session_;
    SlowScriptPanel scripts_{session_.Root() + "/scripts"};
};

void BM_DamagedBatch(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        DamagedBatch batch;
        XmlDoc doc;
        state.ResumeTiming();
        state.counters["wall_s"] = batch.Session().Exec(doc, false);
        state.PauseTiming();
        state.SetLabel(batch.Check(doc));
        state.ResumeTiming();
    }
}

// The session's waits between passes: so many sleeps of the hook each.
constexpr int kSleepsPerWait = 10;

void BM_DamagedMonitoringPass(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        DamagedBatch batch;
        RunContext& run = batch.Run();
        Set(run.Settings(), "Input\\MonitorAge", "0");  // the files were just written: take them at once
        // The first wait brings a new file; the second ends the session.
        Clock::time_point firstPassEnd, secondPassStart, secondPassEnd;
        int sleeps = 0;
        run.gSessionHooks().sleep = [&](int) {
            const int call = sleeps++;
            if (call == 0) {
                firstPassEnd = Clock::now();
                bench::WriteScans(batch.In(), bench::SeparationFileBytes(), 1, kGoodFiles);
            } else if (call == kSleepsPerWait - 1) {
                secondPassStart = Clock::now();
            } else if (call == kSleepsPerWait) {
                secondPassEnd = Clock::now();
                RaiseStateUpdate(run, SVState::terminating);
                run.gRunControl().SetStopEnabled(false);
            }
        };
        XmlDoc doc;
        state.ResumeTiming();
        const Clock::time_point start = Clock::now();
        batch.Session().Exec(doc, true);
        state.PauseTiming();
        if (sleeps <= kSleepsPerWait) throw std::runtime_error("the session ended before its second pass");
        state.SetLabel(batch.Check(doc, 1));
        if (doc->select_nodes(("//document[starts-with(@docId, '" + batch.In() + "/" + ScanName(kGoodFiles) + "')]")
                                  .c_str())
                .size() != 2)
            throw std::runtime_error("the second pass did not write the new file's two documents");
        state.counters["first_pass_s"] = std::chrono::duration<double>(firstPassEnd - start).count();
        state.counters["next_pass_s"] = std::chrono::duration<double>(secondPassEnd - secondPassStart).count();
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_ReadingBoundSession1Bit)
    ->ArgsProduct({{200}, {0, 1, 2, 4, 8}})->ArgNames({"pages", "workers"})
    ->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_ReadingBoundSession8Bit)
    ->ArgsProduct({{200}, {0, 1, 2, 4, 8}})->ArgNames({"pages", "workers"})
    ->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_DamagedBatch)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_DamagedMonitoringPass)->Iterations(1)->Unit(benchmark::kSecond);
