// PDF pages drawn as vectors (a letter of 60 lines of text, a form of ruled cells, a drawing of
// curves; no image), opened and read as a session reads them (grey, Code 128 and QR at any angle),
// side by side with `pdftoppm -r 300 -gray` on the same page. Times are processor time: this
// process's and its render helper's together, against the tool process's (user + system).
//
//   VectorPage/<kind>/0   the first page of a file, the reader's render helper running (a pass over
//                         many one-page files): "x_pdftoppm" is ours / the tool's
//   VectorPage/<kind>/1   the same with a new reader, whose helper starts for the page (once a
//                         session for each reader)
// Without pdftoppm the tool's side is reported as 0.

#include "bench/platform/vexilon/CpuTime.h"
#include "foundation/ProcessProgress.h"
#include "platform/vexilon/barcodes/ReaderSettings.h"
#include "platform/vexilon/barcodes/ReadingContext.h"
#include "platform/vexilon/barcodes/SymbologyTypes.h"
#include "platform/vexilon/codecs/ImageDocument.h"
#include "platform/vexilon/codecs/RenderProcess.h"
#include "platform/vexilon/objects/ImageObject.h"
#include "tests/platform/vexilon/VectorPages.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace vt = sv::vx::test;
using sv::vx::ImageObject;
using sv::vx::ReaderSettings;
using sv::vx::RenderProcess;
using std::chrono::nanoseconds;

nanoseconds CpuOfSelf() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return std::chrono::seconds(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           std::chrono::microseconds(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

std::vector<ReaderSettings> DemoReaders() {
    ReaderSettings code128;
    code128.type = sv::vx::sym::kCode128;
    ReaderSettings qr;
    qr.kind = sv::vx::BarcodeReaderKind::Qr;
    return {code128, qr};
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void BM_VectorPage(benchmark::State& state) {
    const auto kind = static_cast<vt::VectorPage>(state.range(0));
    const bool newReader = state.range(1) == 1;
    vt::TempDir dir;
    // Two files of the same page: each page read is the first of its file.
    const std::string files[2] = {dir.File("a.pdf"), dir.File("b.pdf")};
    for (const std::string& f : files) vt::WriteVectorPdf(f, kind);
    const auto readers = DemoReaders();
    auto image = std::make_unique<ImageObject>();
    std::vector<double> ours, render, tool;
    std::size_t i = 0;
    image->OpenPage(files[1], 1, true);  // the reader's helper runs
    for (auto _ : state) {
        if (newReader) image = std::make_unique<ImageObject>();
        const std::string& file = files[i++ % 2];
        const pid_t before = image->LastDocument().Renderer().Pid();
        const nanoseconds helperBefore = sv::ProcessCpuTime(before), selfBefore = CpuOfSelf();
        image->OpenPage(file, 1, true);
        const pid_t helper = image->LastDocument().Renderer().Pid();
        const nanoseconds helperTime = sv::ProcessCpuTime(helper) - (helper == before ? helperBefore : nanoseconds(0));
        std::size_t found = 0;
        for (const ReaderSettings& r : readers) found += ReadPageBarcodes(r, image->raster(), image->Reading()).size();
        benchmark::DoNotOptimize(found);
        const double ms = std::chrono::duration<double, std::milli>(CpuOfSelf() - selfBefore + helperTime).count();
        ours.push_back(ms);
        render.push_back(std::chrono::duration<double, std::milli>(helperTime).count());
        tool.push_back(sv::vx::bench::PdftoppmMs(file, dir.File("tool")));
        state.SetIterationTime(ms / 1e3);
    }
    state.counters["ours_cpu_ms"] = Median(ours);
    state.counters["helper_cpu_ms"] = Median(render);
    state.counters["pdftoppm_cpu_ms"] = Median(tool);
    state.counters["x_pdftoppm"] = Median(tool) > 0 ? Median(ours) / Median(tool) : 0;
}
BENCHMARK(BM_VectorPage)
    ->ArgNames({"kind", "newReader"})
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Iterations(9)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
