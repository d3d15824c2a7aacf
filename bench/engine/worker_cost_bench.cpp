// What the reading workers cost beside the reading in the program: the separation job of a few
// pages (6, in one file) and of 1,000 pages (100 files), the barcodes read at any angle or
// upright, each session run in this process and with the default workers (as many as the pass's
// pages and the usable cores call for) in turn, pair after pair. Reported: the medians of the
// processor seconds of the process tree (this process and its ended workers) and of the wall
// seconds, and the medians of the pairs' ratios (workers / in process), which a machine whose
// speed drifts between pairs moves least. Run it pinned to a fixed set of cores (taskset): the
// default workers follow the cores the program may use.
#include "bench/engine/SessionBench.h"
#include "engine/ReadingWorkerPool.h"
#include "sessioncore/RunState.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace sv;
using bench::kPagesPerFile;

// The input of a job of `pages` pages: whole separation files, or the first pages of one.
std::string JobBytes(int pages) {
    if (pages >= kPagesPerFile) return bench::SeparationFileBytes();
    const std::vector<vx::Raster> all = bench::SeparationPages();
    return bench::G4TiffBytes(std::vector<vx::Raster>(all.begin(), all.begin() + pages));
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0 : n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Figures {
    double cpu = 0, wall = 0;
};

// One session over a fresh tree; workers: 0 reads in this process, -1 takes the default count.
Figures RunJob(const std::string& bytes, int pages, int orientation, int workers) {
    const int files = std::max(1, pages / kPagesPerFile);
    bench::TreeSession session(bytes, files, orientation, workers);
    XmlDoc doc;
    Figures figures;
    figures.wall = session.Exec(doc, false);
    figures.cpu = session.CpuSeconds();
    RunContext& run = session.Run();
    if (!run.gFatalError().empty()) throw std::runtime_error("session failed: " + run.gFatalError());
    const std::size_t separators = static_cast<std::size_t>((pages + 4) / 5);
    if (doc->select_nodes("//document").size() != separators || !doc->select_nodes("//image/Exception").empty())
        throw std::runtime_error("the job did not write its documents");
    return figures;
}

// range(0): pages; range(1): orientation (7 any angle, 3 upright); range(2): pairs.
void BM_WorkersBesideInProcess(benchmark::State& state) {
    const int pages = static_cast<int>(state.range(0));
    const int orientation = static_cast<int>(state.range(1));
    const int pairs = static_cast<int>(state.range(2));
    const std::string bytes = JobBytes(pages);
    std::vector<double> cpuIn, cpuWorkers, wallIn, wallWorkers, cpuRatio, wallRatio;
    for (auto _ : state) {
        for (int p = 0; p < pairs; ++p) {
            const Figures in = RunJob(bytes, pages, orientation, 0);
            const Figures workers = RunJob(bytes, pages, orientation, -1);
            cpuIn.push_back(in.cpu);
            cpuWorkers.push_back(workers.cpu);
            wallIn.push_back(in.wall);
            wallWorkers.push_back(workers.wall);
            cpuRatio.push_back(workers.cpu / in.cpu);
            wallRatio.push_back(workers.wall / in.wall);
        }
    }
    state.counters["cores"] = UsableCores();
    state.counters["cpu_s_in_process"] = Median(cpuIn);
    state.counters["cpu_s_workers"] = Median(cpuWorkers);
    state.counters["cpu_ratio"] = Median(cpuRatio);
    state.counters["wall_s_in_process"] = Median(wallIn);
    state.counters["wall_s_workers"] = Median(wallWorkers);
    state.counters["wall_ratio"] = Median(wallRatio);
}

}  // namespace

BENCHMARK(BM_WorkersBesideInProcess)
    ->ArgsProduct({{6}, {7, 3}, {9}})
    ->ArgsProduct({{1000}, {7, 3}, {3}})
    ->ArgNames({"pages", "orientation", "pairs"})
    ->Iterations(1)->Unit(benchmark::kSecond);
