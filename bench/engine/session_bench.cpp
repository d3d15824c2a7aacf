// The separation job end to end through a whole session: listing, reading (Code 128, the first
// barcode ends a page), the documents written as TIFF G4 (pages copied as stored, so lossless),
// the session report, post-processing (inputs moved) and the session log. Inputs are A4 300-dpi
// G4 TIFF files of ten pages, a separator page every five pages; 1,000 or 10,000 pages. Reported:
// pages per second, the resident memory after the run and the process's peak, and the size of
// the results document, which is what is allowed to grow with the pages: the heap in use after
// the run ("heap_after") and once the results are let go ("heap_kept"), whose difference is the
// results document's share; heap_kept should not grow with the pages. The barcodes are read
// at any angle (the default) or, in the upright variant, only horizontally and vertically.
#include "engine/RunContext.h"
#include "engine/ReadingPhase.h"
#include "engine/clsProcBarcode.h"
#include "engine/clsSession.h"
#include "sessioncore/EngineServices.h"
#include "sessioncore/RunState.h"
#include "sessioncore/SdkObjects.h"
#include "sessioncore/SessionResults.h"
#include "foundation/PageReference.h"
#include "foundation/UtilXmlAPI.h"
#include "foundation/clsXmlSettings.h"
#include "panels/ProjectDocument.h"
#include "platform/vexilon/codecs/PageLoader.h"
#include "processing/MacroCatalogue.h"
#include "processing/MacroContext.h"
#include "processing/ProcessingServices.h"
#include "reports/SvReports.h"
#include "tests/support/BarcodePages.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TempDir.h"
#include "tests/support/XdgFolders.h"

#include "bench/engine/BenchMemory.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <optional>
#include <string>

namespace {

using namespace sv;
namespace fs = std::filesystem;

constexpr int kPagesPerFile = 10;

// One ten-page file of two documents: a Code 128 separator, then four pages of text.
const std::string& SeparationFileBytes() {
    static const std::string bytes = [] {
        test::TempDir temp;
        std::vector<vx::Raster> pages;
        for (int i = 0; i < kPagesPerFile; ++i) {
            vx::test::PageCanvas page(300);
            page.AddTextClutter(static_cast<unsigned>(i + 1), 900, 3200);
            if (i % 5 == 0)
                page.Place(vx::test::ZxSymbol(ZXing::BarcodeFormat::Code128, "DOC-" + std::to_string(i)), 1200, 400, 3);
            pages.push_back(page.Finish(1));
        }
        vx::test::TiffOptions g4;
        g4.compression = 4;
        const std::string path = temp.File("ten.tif");
        vx::test::WriteTiff(path, pages, g4);
        return test::ReadText(path);
    }();
    return bytes;
}

void Set(clsXmlSettings& settings, const std::string& path, const std::string& value) {
    std::string xpath = path;
    std::replace(xpath.begin(), xpath.end(), '\\', '/');
    EnsureElementPath(settings.doc->document_element().first_child(), xpath, false).text().set(value.c_str());
}
// A separation project over the tree's input folder; the barcode orientation "Any Angle" (7, the
// panels' default) or "Horizontal or Vertical" (3).
void PrepareProject(RunContext& run, const std::string& root, int orientation) {
    test::UseTestXdgFolders();  // the stored sessions go to a temporary data folder
    clsXmlSettings& settings = run.Settings();
    settings.doc = NewProjectDocument();
    EnsureElementPath(settings.doc->document_element(), kProjectRootPath, false);
    InitSdkObjects(run.gSdkObjects());
    BuildMacroTable(run.gMacros());
    Set(settings, "Main\\Profile", "105");
    Set(settings, "Doc\\Profile", "101");
    Set(settings, "Doc\\FileMode", "101");
    Set(settings, "Doc\\FileName", root + "/out|<InpFile>_<BcValue1>|.tif");
    Set(settings, "Doc\\IfExists", "100");
    Set(settings, "Doc\\SecondaryBc", "101");
    Set(settings, "Barcode1\\Type", "3");
    Set(settings, "Barcode1\\Orientation", std::to_string(orientation));
    Set(settings, "Input\\Source", root + "/in");
    Set(settings, "Input\\Tiff", "1");
    Set(settings, "Input\\Sort", "100");
    Set(settings, "Input\\Exception", "101");
    Set(settings, "Output\\Root", root + "/out");
    Set(settings, "Output\\ExceptionFolder", root + "/exc");
    Set(settings, "Output\\PostProc", "101");
    Set(settings, "Output\\PostProcFolder", root + "/processed");
    SvReports reports;
    reports.NewReport("$RSES", "Daily");
    Set(settings, "Reports\\Reports1", reports.reportsText);
    Set(settings, "Reports\\Selected", reports.selectedText);
}

// workers: the number of reading worker processes (the program itself), one included; 0 reads
// in this process.
void SeparationSession(benchmark::State& state, int orientation, int workers = 0) {
    const int pages = static_cast<int>(state.range(0));
    const std::string& bytes = SeparationFileBytes();
    double seconds = 0;
    std::size_t resultsBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        test::TempDir tree;
        fs::create_directories(tree.path() + "/in");
        for (int f = 0; f < pages / kPagesPerFile; ++f) {
            char name[32];
            std::snprintf(name, sizeof name, "/in/scan%05d.tif", f);
            test::WriteText(tree.path() + name, bytes);
        }
        clsXmlSettings settings;
        std::optional<RunContext> context;  // a fresh session state for every run
        RunContext& run = context.emplace(settings);
        PrepareProject(run, tree.path(), orientation);
        run.gReadingWorkers() = workers;
        if (workers > 0) run.gReadingWorkerProgram() = SV_PROGRAM;
        std::string sources;
        run.gSession().BuildSources(sources);
        XmlDoc doc;
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        run.gSession().DoExec(false, doc, false);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

        state.PauseTiming();
        if (!run.gFatalError().empty()) throw std::runtime_error("session failed: " + run.gFatalError());
        const std::size_t documents = doc->select_nodes("//document").size();
        if (documents != static_cast<std::size_t>(pages / 5)) throw std::runtime_error("wrong number of documents");
        // Lossless: the first written page is the input page, pixel for pixel.
        const pugi::xml_node page = doc->select_node("//document/page").node();
        const std::string written = page.attribute("path").value();
        const std::string source = page.attribute("source").value();
        const std::string moved = tree.path() + "/processed/" + fs::path(StripPageQuery(source)).filename().string();
        if (vx::test::CountDifferentPixels(vx::LoadPage(StripPageQuery(written), GetPageNumber(written)).raster,
                                           vx::LoadPage(moved, GetPageNumber(source)).raster) != 0)
            throw std::runtime_error("an output page differs from its input page");
        resultsBytes = XmlText(doc).size();
        state.counters["rss_after_MB"] = bench::StatusMb("VmRSS");
        state.counters["heap_after_MB"] = bench::HeapInUseMb();
        doc.reset();
        // The last session's results stay with the session and the page processor.
        run.SessionDoc().reset();
        run.gProcBarcode().doc.reset();
        // What the run still holds once its results are let go: nothing should grow with the pages.
        state.counters["heap_kept_MB"] = bench::HeapInUseMb();
        state.ResumeTiming();
    }
    state.counters["pages/s"] = static_cast<double>(pages) * static_cast<double>(state.iterations()) / seconds;
    state.counters["peak_MB"] = bench::StatusMb("VmHWM");
    state.counters["results_doc_MB"] = static_cast<double>(resultsBytes) / (1024.0 * 1024.0);
}

void BM_SeparationSession(benchmark::State& state) { SeparationSession(state, 7); }
void BM_SeparationSessionUpright(benchmark::State& state) { SeparationSession(state, 3); }
// 1,000 pages with 1, 2, 4 and 8 reading workers (the wall-clock pages per second).
void BM_SeparationSessionWorkers(benchmark::State& state) {
    SeparationSession(state, 7, static_cast<int>(state.range(1)));
}

}  // namespace

BENCHMARK(BM_SeparationSession)->Arg(200)->Arg(1000)->Arg(10000)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_SeparationSessionUpright)->Arg(200)->Arg(1000)->Arg(5000)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_SeparationSessionWorkers)
    ->Args({1000, 1})->Args({1000, 2})->Args({1000, 4})->Args({1000, 8})
    ->Iterations(1)->Unit(benchmark::kSecond);
