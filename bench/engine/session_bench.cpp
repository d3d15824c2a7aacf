// The separation job end to end through a whole session: listing, reading (Code 128, the first
// barcode ends a page), the documents written as TIFF G4 (pages copied as stored, so lossless),
// the session report, post-processing (inputs moved) and the session log. Inputs are A4 300-dpi
// G4 TIFF files of ten pages as offices print them (letters, forms, tables, mixed fonts), a
// separator page every five pages; 1,000 or 10,000 pages. Reported:
// pages per second, the resident memory after the run and the process's peak, and the size of
// the results document, which is what is allowed to grow with the pages: the heap in use after
// the run ("heap_after") and once the results are let go ("heap_kept"), whose difference is the
// results document's share; heap_kept should not grow with the pages. The barcodes are read
// at any angle (the default) or, in the upright variant, only horizontally and vertically.
// The worker variants read the pages in 1, 2, 4 or 8 reading worker processes (or 0: in this
// process, for comparison) and report the peak resident memory of the process and its workers.
#include "engine/RunContext.h"
#include "engine/clsProcBarcode.h"
#include "engine/clsSession.h"
#include "sessioncore/RunState.h"
#include "sessioncore/SessionResults.h"
#include "foundation/PageReference.h"
#include "foundation/UtilXmlAPI.h"
#include "foundation/clsXmlSettings.h"
#include "platform/vexilon/codecs/PageLoader.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TempDir.h"

#include "bench/engine/BenchMemory.h"
#include "bench/engine/SessionBench.h"
#include "bench/engine/TreeMemory.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

using namespace sv;
using bench::kPagesPerFile;
namespace fs = std::filesystem;

// workers: the number of reading worker processes (the program itself), one included; 0 reads
// in this process. treePeak: sample the resident memory of the process and its workers.
void SeparationSession(benchmark::State& state, int orientation, int workers = 0, bool treePeak = false) {
    const int pages = static_cast<int>(state.range(0));
    const std::string& bytes = bench::SeparationFileBytes();
    double seconds = 0, cpuSeconds = 0, treePeakMb = 0;
    std::size_t resultsBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bench::TreeSession session(bytes, pages / kPagesPerFile, orientation, workers);  // fresh for every run
        RunContext& run = session.Run();
        const std::string& root = session.Root();
        XmlDoc doc;
        state.ResumeTiming();

        seconds += session.Exec(doc, false, treePeak ? &treePeakMb : nullptr);
        cpuSeconds += session.CpuSeconds();

        state.PauseTiming();
        if (!run.gFatalError().empty()) throw std::runtime_error("session failed: " + run.gFatalError());
        const std::size_t documents = doc->select_nodes("//document").size();
        if (documents != static_cast<std::size_t>(pages / 5)) throw std::runtime_error("wrong number of documents");
        // Lossless: the first written page is the input page, pixel for pixel.
        const pugi::xml_node page = doc->select_node("//document/page").node();
        const std::string written = page.attribute("path").value();
        const std::string source = page.attribute("source").value();
        const std::string moved = root + "/processed/" + fs::path(StripPageQuery(source)).filename().string();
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
    bench::SetPageCounters(state, pages, seconds, cpuSeconds);
    state.counters["peak_MB"] = bench::StatusMb("VmHWM");
    state.counters["results_doc_MB"] = static_cast<double>(resultsBytes) / (1024.0 * 1024.0);
    if (treePeak) state.counters["peak_tree_MB"] = treePeakMb;
}

void BM_SeparationSession(benchmark::State& state) { SeparationSession(state, 7); }
void BM_SeparationSessionUpright(benchmark::State& state) { SeparationSession(state, 3); }
// 1,000 pages with 0 (in process), 1, 2, 4 and 8 reading workers (the wall-clock pages per second).
void BM_SeparationSessionWorkers(benchmark::State& state) {
    SeparationSession(state, 7, static_cast<int>(state.range(1)), true);
}
void BM_SeparationSessionUprightWorkers(benchmark::State& state) {
    SeparationSession(state, 3, static_cast<int>(state.range(1)), true);
}

}  // namespace

BENCHMARK(BM_SeparationSession)->Arg(200)->Arg(1000)->Arg(10000)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_SeparationSessionUpright)->Arg(200)->Arg(1000)->Arg(5000)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_SeparationSessionWorkers)
    ->ArgsProduct({{1000}, {0, 1, 2, 4, 8}})->ArgNames({"pages", "workers"})
    ->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_SeparationSessionUprightWorkers)
    ->ArgsProduct({{1000}, {0, 1, 2, 4, 8}})->ArgNames({"pages", "workers"})
    ->Iterations(1)->Unit(benchmark::kSecond);
