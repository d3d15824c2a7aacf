// What an empty pass of a monitoring session costs as a whole (listing, reading, input
// exceptions, reports, post-processing, session log and pass summary over the whole results
// document) once 10,000 input files were taken, and whether it grows with the passes: a Barcode
// Reporting session over 10,000 one-page TIFF files, the first pass reading them all, then
// empty passes timed from the end of one monitoring wait to the start of the next (the waits
// themselves are the benchmark's own and take no time), and the resident memory after the first
// pass and after the empty ones.
#include "bench/engine/BenchMemory.h"
#include "bench/engine/SessionBench.h"
#include "engine/RunContext.h"
#include "engine/ReadingPhase.h"
#include "engine/clsSession.h"
#include "sessioncore/EngineServices.h"
#include "sessioncore/RunState.h"
#include "sessioncore/SdkObjects.h"
#include "sessioncore/SessionResults.h"
#include "sessioncore/StatusEvents.h"
#include "foundation/UtilXmlAPI.h"
#include "foundation/clsXmlSettings.h"
#include "panels/ProjectDocument.h"
#include "panels/oucBarcodeRead.h"
#include "processing/MacroCatalogue.h"
#include "processing/ProcessingServices.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TempDir.h"
#include "tests/support/XdgFolders.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace sv;
using Clock = std::chrono::steady_clock;
using bench::Set;

void BM_EmptyMonitoringSessionPass(benchmark::State& state) {
    const int files = static_cast<int>(state.range(0));
    const int emptyPasses = 10;
    test::UseTestXdgFolders();
    test::TempDir tree;
    std::filesystem::create_directories(tree.path() + "/in");
    {
        const std::string one = tree.File("one.tif");
        vx::test::TiffOptions g4;
        g4.compression = 4;
        vx::test::WriteTiff(one, {vx::test::MakePattern(200, 200, 1, 200)}, g4);
        const std::string bytes = test::ReadText(one);
        for (int f = 0; f < files; ++f) {
            char name[32];
            std::snprintf(name, sizeof name, "/in/p%05d.tif", f);
            test::WriteText(tree.path() + name, bytes);
        }
    }
    clsXmlSettings settings;
    settings.doc = NewProjectDocument();
    EnsureElementPath(settings.doc->document_element(), kProjectRootPath, false);
    RunContext run(settings);
    InitSdkObjects(run.gSdkObjects());
    BuildMacroTable(run.gMacros());
    Set(settings, "Main\\Profile", "104");
    Set(settings, "Barcode\\Autodetect", "0");
    Set(settings, "Barcode\\Code128", "1");
    Set(settings, "Input\\Source", tree.path() + "/in");
    Set(settings, "Input\\Tiff", "1");
    Set(settings, "Input\\MonitorAge", "0");  // the files were just written: take them at once
    Set(settings, "Input\\Exception", "100");
    Set(settings, "Output\\Root", tree.path() + "/out");
    Set(settings, "Output\\PostProc", "100");
    PanelServices services;
    services.settings = &settings;
    oucBarcodeRead barcodeRead(services);
    run.gReadingPanels().barcodeRead = &barcodeRead;

    std::vector<Clock::time_point> waitStarts, waitEnds;
    double rssAfterFirstPass = 0;
    int sleeps = 0;
    run.gSessionHooks().sleep = [&](int) {
        if (sleeps % 10 == 0) waitStarts.push_back(Clock::now());
        if (sleeps == 0) rssAfterFirstPass = bench::StatusMb("VmRSS");
        if (++sleeps % 10 != 0) return;
        waitEnds.push_back(Clock::now());
        if (static_cast<int>(waitEnds.size()) > emptyPasses) {
            RaiseStateUpdate(run, SVState::terminating);
            run.gRunControl().SetStopEnabled(false);
        }
    };
    double firstPass = 0, firstEmpty = 0, lastEmpty = 0, median = 0, rssAtEnd = 0;
    for (auto _ : state) {
        std::string sources;
        run.gSession().BuildSources(sources);
        XmlDoc doc;
        const Clock::time_point start = Clock::now();
        run.gSession().DoExec(false, doc, true);
        if (!run.gFatalError().empty()) throw std::runtime_error("session failed: " + run.gFatalError());
        if (doc->select_nodes("//file").size() != static_cast<std::size_t>(files))
            throw std::runtime_error("not every file was taken once");
        firstPass = std::chrono::duration<double>(waitStarts.at(0) - start).count();
        std::vector<double> empty;
        for (std::size_t k = 1; k < waitStarts.size(); ++k)
            empty.push_back(std::chrono::duration<double, std::milli>(waitStarts[k] - waitEnds[k - 1]).count());
        firstEmpty = empty.front();
        lastEmpty = empty.back();
        std::sort(empty.begin(), empty.end());
        median = empty[empty.size() / 2];
        rssAtEnd = bench::StatusMb("VmRSS");
        run.SessionDoc().reset();
    }
    state.counters["first_pass_s"] = firstPass;
    state.counters["empty_pass_ms_median"] = median;
    state.counters["empty_pass_ms_first"] = firstEmpty;
    state.counters["empty_pass_ms_last"] = lastEmpty;
    state.counters["rss_after_first_pass_MB"] = rssAfterFirstPass;
    state.counters["rss_after_empty_passes_MB"] = rssAtEnd;
}

}  // namespace

BENCHMARK(BM_EmptyMonitoringSessionPass)->Arg(10000)->Iterations(1)->Unit(benchmark::kSecond);
