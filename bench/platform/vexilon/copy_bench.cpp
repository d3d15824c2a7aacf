// Page copying cost: 100 A4 300-dpi G4 pages copied from a TIFF into a new TIFF
// and into a new PDF, against copying the same file's bytes as a plain file. Each
// copy benchmark reports "x_file_copy": its time as a multiple of the plain copy.

#include "platform/vexilon/codecs/DocumentWriter.h"
#include "platform/vexilon/codecs/PageAppend.h"
#include "platform/vexilon/codecs/PdfWriter.h"
#include "BenchPages.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace sv::vx;
using sv::vx::bench::TextPage;

constexpr int kPages = 100;

// Holds the source file and the baseline time shared by the benchmarks. The process id in the
// folder name keeps two runs at the same time out of each other's files.
struct Files {
    fs::path folder;
    std::string source;
    // Mean seconds of one plain copy, the divisor of every "x_file_copy".
    double plainCopySeconds = 0;

    Files() {
        folder = fs::temp_directory_path() / ("sv-copy-bench-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        source = (folder / "source.tif").string();
        // Four different pages are drawn and used in turn, so each appears 25 times among the 100.
        const Raster pages[4] = {TextPage(1), TextPage(2), TextPage(3), TextPage(4)};
        DocumentWriter out(source, DocumentWriter::Start::New, {});
        for (int p = 0; p < kPages; ++p) out.AppendPage(pages[p % 4], nullptr);
        out.Commit();
        // The baseline: as each copy benchmark runs, a fresh target file each time.
        const std::string copy = (folder / "baseline.tif").string();
        // Twelve copies are made, but the first two are not counted, so the sum is divided by 10.
        const int warmUp = 2, runs = 10;
        for (int i = 0; i < warmUp + runs; ++i) {
            // copy_file throws when its target exists; remove does nothing harmful when there is
            // no file yet.
            fs::remove(copy);
            const auto start = std::chrono::steady_clock::now();
            fs::copy_file(source, copy);
            if (i >= warmUp) plainCopySeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        plainCopySeconds /= runs;
    }
    ~Files() {
        // The error_code form keeps a failed clean-up from throwing out of the destructor.
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    std::string Out(const char* name) const { return (folder / name).string(); }
};

// Built by the first benchmark that asks, before its timed loop starts, and kept until the process
// ends.
const Files& Fixture() {
    static const Files files;
    return files;
}

// Runs copy(source, target) once per iteration onto a path just cleared. Its own clock covers the
// copy alone, whereas the time the library reports also includes the removal.
template <class Copy>
void RunCopy(benchmark::State& state, const char* outName, Copy copy) {
    const Files& f = Fixture();
    const std::string out = f.Out(outName);
    double seconds = 0;
    for (auto _ : state) {
        fs::remove(out);
        const auto start = std::chrono::steady_clock::now();
        copy(f.source, out);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // Mean time per copy over the baseline mean: 0.03 s against 0.01 s gives 3.
    state.counters["x_file_copy"] = seconds / static_cast<double>(state.iterations()) / f.plainCopySeconds;
    state.counters["MB"] = static_cast<double>(fs::file_size(f.source)) / 1e6;
    // The file left by the last iteration is measured, so the loop must have run at least once.
    state.counters["out_MB"] = static_cast<double>(fs::file_size(out)) / 1e6;
}

// Repeats the baseline's own work, so its ratio should be near 1; a value far from that means the
// disk's speed changed since the baseline was taken.
void BM_PlainFileCopy(benchmark::State& state) {
    RunCopy(state, "plain.tif", [](const std::string& src, const std::string& out) {
        fs::copy_file(src, out);
    });
}

void BM_G4TiffIntoTiff(benchmark::State& state) {
    RunCopy(state, "copy.tif",
            [](const std::string& src, const std::string& out) { AppendTiffPages(out, src, 1, kPages, {}); });
}

void BM_G4TiffIntoPdf(benchmark::State& state) {
    RunCopy(state, "copy.pdf", [](const std::string& src, const std::string& out) {
        PdfOutput pdf(out, false, {});
        pdf.AddTiffPages(src, 1, kPages);
        // Committing inside the timed call counts the cost of finishing the PDF as part of the
        // copy.
        pdf.Commit();
    });
}

BENCHMARK(BM_PlainFileCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_G4TiffIntoTiff)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_G4TiffIntoPdf)->Unit(benchmark::kMillisecond);

}  // namespace
