// What a monitoring pass that finds nothing new costs when 10,000 files that were taken in the
// first pass stay in the input folders (100 folders of 100 small TIFFs): the image list, the
// input exceptions, the exceptions dump and the pass summary of one pass.
// BM_EmptyPass times such passes after a number of earlier empty passes (the cost must not grow
// with them); BM_EmptyPassMemory runs 1,000 empty passes and reports the heap in use after
// 100, 500 and 1,000 (it must not grow); BM_EmptyPassVsFind times an empty pass and
// `find -printf` listing the same tree with names, sizes and times, and reports their ratio.
#include "engine/ImageList.h"
#include "engine/InputExceptions.h"
#include "sessioncore/EngineServices.h"
#include "sessioncore/RunState.h"
#include "sessioncore/SessionResults.h"
#include "foundation/UtilXmlAPI.h"
#include "foundation/clsXmlSettings.h"
#include "processing/MacroContext.h"
#include "processing/clsMacros.h"
#include "reports/ExceptionsDump.h"
#include "tests/support/Fixtures.h"
#include "tests/support/PlainProcessing.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace sv;
namespace vt = sv::vx::test;

// The input tree of 100 folders of 100 small TIFFs, made once; its exceptions folder beside it.
const vt::TempDir& Folders() {
    static const vt::TempDir dir;
    static const std::string made = vt::WriteTiffTree(dir.File("in"), 100, 100);
    return dir;
}

// A monitoring session over the tree after its first pass: the project settings, the results
// document holding the 10,000 files and the state the session keeps between passes.
class Session {
public:
    Session() {
        run_.gEngineServices().processing = &processing_;
        run_.gContinuousRun() = true;
        settings_.doc = OpenXml(
            "<SortivoProject><Root><Main><Profile>104</Profile></Main><Input><Tiff>1</Tiff><Subfolders>1</Subfolders><Sort>100</Sort>"
            "<MonitorAge>1</MonitorAge><Exception>101</Exception></Input><Output><ExceptionFolder>" +
            Folders().File("exceptions") + "</ExceptionFolder></Output></Root></SortivoProject>");
        run_.LoadProject();
        doc_ = NewXmlDocument(kResultsRoot);
        // The tree was just written: the clock runs an hour ahead so the monitor age has passed.
        options_.clock = [] { return std::chrono::system_clock::now() + std::chrono::hours(1); };
        Pass();
    }

    // One pass: its image list, input exceptions, exceptions dump and summary.
    void Pass() {
        SetAttribute(GetSessionNode(doc_), "pass", std::to_string(++pass_));
        BuildImageList(run_, {Folders().File("in")}, doc_, state_, options_);
        ProcessInputExceptions(run_, doc_, macros_);
        benchmark::DoNotOptimize(DumpExceptions(doc_, false));
        benchmark::DoNotOptimize(ResultsSummary(run_, doc_));
    }

    std::size_t Files() const { return state_.Count(); }

private:
    clsXmlSettings settings_;
    RunState run_{settings_};
    test::PlainProcessing processing_;
    XmlDoc doc_;
    ImageListState state_;
    ImageListOptions options_;
    MacroContext context_;
    clsMacros macros_{context_, settings_};
    int pass_ = 0;
};

double HeapInUseKb() { return static_cast<double>(mallinfo2().uordblks) / 1024.0; }

void BM_EmptyPass(benchmark::State& state) {
    Session session;
    for (int i = 0; i < state.range(0); ++i) session.Pass();
    for (auto _ : state) session.Pass();
    state.counters["files"] = static_cast<double>(session.Files());
    state.counters["earlier_passes"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_EmptyPass)->Arg(0)->Arg(300)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_EmptyPassMemory(benchmark::State& state) {
    // A long-lived XML document may hold one more page of its allocator (32 kB) from time to
    // time; growth with the number of passes would show as a rise from mark to mark.
    const int marks[] = {100, 500, 1000};
    double heap[3] = {};
    for (auto _ : state) {
        Session session;
        int passes = 1;
        for (int m = 0; m < 3; ++m) {
            for (; passes < marks[m]; ++passes) session.Pass();
            heap[m] = HeapInUseKb();
        }
    }
    for (int m = 0; m < 3; ++m) state.counters["heap_" + std::to_string(marks[m]) + "_kB"] = heap[m];
    state.counters["growth_kB"] = heap[2] - heap[0];
}
BENCHMARK(BM_EmptyPassMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void BM_EmptyPassVsFind(benchmark::State& state) {
    Session session;
    const std::string tool = "find '" + Folders().File("in") + "' -type f -printf '%p %s %T@\\n' >/dev/null";
    std::vector<double> ours, theirs;
    for (auto _ : state) {
        for (int round = 0; round < 7; ++round) {
            auto start = std::chrono::steady_clock::now();
            session.Pass();
            ours.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            start = std::chrono::steady_clock::now();
            if (std::system(tool.c_str()) != 0) state.SkipWithError("find failed");
            theirs.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        state.SetIterationTime(Median(ours));
    }
    state.counters["ours_ms"] = Median(ours) * 1e3;
    state.counters["find_ms"] = Median(theirs) * 1e3;
    state.counters["x_find"] = Median(ours) / Median(theirs);
}
BENCHMARK(BM_EmptyPassVsFind)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}  // namespace
