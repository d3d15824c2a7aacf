// Pages that once cost far more than one page: empty PDF pages of 65000 x 108 points (turned,
// written backwards, tall), a letter page drawing an inline image that says 100000 x 100000
// pixels, an image whose /Decode array holds 200,000 pairs, a content stream and a scanned
// image's data that inflate to tens of megabytes, a TIFF page of a million one-row strips and one
// whose strip runs past the end of the file, and a letter page of a thousand finely dashed lines
// (minutes of the renderer's time unless it is ended). Each is opened and read by every
// reader at any angle, as a reporting job's page is ("Read"); some are also described by the info
// command with their depth reduced, which decodes them ("Info"), and appended to a new TIFF
// document, which renders a PDF page ("Append"). A page over its budget is refused (counter
// "refused" 1, the reason as the label) and costs what it took to find out.
//
// Peak memory is the process's: run one benchmark per process (--benchmark_filter) to read it for
// that page, e.g. under /usr/bin/time -f "%U %S %M", which also gives the whole processor time.
#include "platform/vexilon/barcodes/ReaderSettings.h"
#include "platform/vexilon/barcodes/ReadingContext.h"
#include "platform/vexilon/codecs/InfoCommands.h"
#include "platform/vexilon/codecs/DocumentWriter.h"
#include "platform/vexilon/objects/ImageObject.h"

#include "foundation/SvError.h"
#include "platform/vexilon/VxError.h"
#include "tests/platform/vexilon/BudgetPages.h"
#include "tests/support/Fixtures.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <map>

namespace sv::vx {
namespace {

enum class Work { Read, Info, Append };

// Each page's file, written on first use (the benchmarks of one process share a folder).
const std::string& PageFile(const std::string& name) {
    static test::TempDir dir;
    static std::map<std::string, std::string> files;
    auto it = files.find(name);
    if (it != files.end()) return it->second;
    const std::string path = dir.File(name);
    static const std::map<std::string, std::function<void(const std::string&)>> kMakers = {
        {"wide.pdf", [](const std::string& p) { test::WriteEmptyPdfPage(p, "0 0 65000 108", ""); }},
        {"wide-turned.pdf", [](const std::string& p) { test::WriteEmptyPdfPage(p, "0 0 65000 108", "/Rotate 90"); }},
        {"wide-backwards.pdf", [](const std::string& p) { test::WriteEmptyPdfPage(p, "65000 108 0 0", ""); }},
        {"tall.pdf", [](const std::string& p) { test::WriteEmptyPdfPage(p, "0 0 108 65000", ""); }},
        {"inline-image.pdf", [](const std::string& p) { test::WriteInlineImagePdf(p, 100000, 100000); }},
        {"long-decode.pdf", [](const std::string& p) { test::WriteLongDecodePdf(p, 200000); }},
        {"inflating-content.pdf", [](const std::string& p) { test::WriteInflatingContentPdf(p); }},
        {"inflating-image.pdf", [](const std::string& p) { test::WriteInflatingImagePdf(p); }},
        {"million-strips.tif", [](const std::string& p) { test::WriteMillionStripTiff(p); }},
        {"cut-strip.tif", [](const std::string& p) { test::WriteCutStripTiff(p); }},
        {"fine-dashes.pdf", [](const std::string& p) { test::WriteFineDashesPdf(p, 1000); }},
    };
    kMakers.at(name)(path);
    return files.emplace(name, path).first->second;
}

std::vector<ReaderSettings> EveryReader() {
    ReaderSettings oneD;
    oneD.type = sym::kZxLinear | sym::kPatch | sym::kAirline25 | sym::kPostnetFamily | sym::kFourStateFamily;
    oneD.directions = dir::kAnyAngle;
    ReaderSettings qr;
    qr.kind = BarcodeReaderKind::Qr;
    ReaderSettings dm = qr, pdf = qr;
    dm.kind = BarcodeReaderKind::DataMatrix;
    pdf.kind = BarcodeReaderKind::Pdf417;
    return {oneD, qr, dm, pdf};
}

// This thread's processor time and that of the processes a PDF page was rendered in (counted once
// they have ended, as they have when the page's document is closed).
double CpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    rusage children{};
    getrusage(RUSAGE_CHILDREN, &children);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6 +
           static_cast<double>(children.ru_utime.tv_sec + children.ru_stime.tv_sec) * 1e3 +
           static_cast<double>(children.ru_utime.tv_usec + children.ru_stime.tv_usec) / 1e3;
}

// The most memory this process or a rendering process held.
long PeakRssMb() {
    rusage self{}, children{};
    getrusage(RUSAGE_SELF, &self);
    getrusage(RUSAGE_CHILDREN, &children);
    return std::max(self.ru_maxrss, children.ru_maxrss) / 1024;
}

void Run(Work work, const std::string& path) {
    switch (work) {
        case Work::Read: {
            // Each reader reads the page even when one before it refused it, as the readers of
            // several scripts do: the page's budget bounds them all together.
            ImageObject image;
            image.OpenPage(path, 1);
            std::string refusals;
            for (const ReaderSettings& reader : EveryReader()) {
                try {
                    benchmark::DoNotOptimize(ReadPageBarcodes(reader, image.raster(), image.Reading()).size());
                } catch (const SvError& e) {
                    if (refusals.find(e.description()) == std::string::npos)
                        refusals += (refusals.empty() ? "" : " | ") + e.description();
                }
            }
            if (!refusals.empty()) RaiseVxError(refusals);
            return;
        }
        case Work::Info: {
            // With the depth reduced, the page's facts are those of the page decoded.
            LastImageDocument last;
            PdfOptions options;
            options.minimizeBpp = 1;
            if (TiffInfoXml(path + "?1", options, last).empty()) RaiseVxError("no information");
            return;
        }
        case Work::Append: {
            // Into a TIFF document: a PDF page is rendered, a TIFF page copied as stored.
            static test::TempDir out;
            DocumentWriter writer(out.File("appended.tif"), DocumentWriter::Start::New, WriteOptions{}, "TIFF");
            writer.AppendPages(path, 1, 1);
            writer.Commit();
            return;
        }
    }
}

void BM_BudgetPage(benchmark::State& state, Work work, const std::string& name) {
    const std::string& path = PageFile(name);
    bool refused = false;
    double cpuMs = 0;
    for (auto _ : state) {
        const double start = CpuMs();
        try {
            Run(work, path);
        } catch (const SvError& e) {
            refused = true;
            state.SetLabel(e.description());
        }
        cpuMs += CpuMs() - start;
    }
    state.counters["cpu_ms"] = cpuMs / static_cast<double>(state.iterations());
    state.counters["refused"] = refused ? 1 : 0;
    state.counters["peakRssMB"] = static_cast<double>(PeakRssMb());
}

#define SV_BUDGET_PAGE(work, label, file)                                                              \
    BENCHMARK_CAPTURE(BM_BudgetPage, work##_##label, Work::work, std::string(file))                  \
        ->Unit(benchmark::kMillisecond)                                                                \
        ->Iterations(1)

SV_BUDGET_PAGE(Read, WidePdf, "wide.pdf");
SV_BUDGET_PAGE(Read, WidePdfTurned, "wide-turned.pdf");
SV_BUDGET_PAGE(Read, WidePdfBackwards, "wide-backwards.pdf");
SV_BUDGET_PAGE(Read, TallPdf, "tall.pdf");
SV_BUDGET_PAGE(Read, InlineImagePdf, "inline-image.pdf");
SV_BUDGET_PAGE(Info, InlineImagePdf, "inline-image.pdf");
SV_BUDGET_PAGE(Append, InlineImagePdf, "inline-image.pdf");
SV_BUDGET_PAGE(Read, LongDecodePdf, "long-decode.pdf");
SV_BUDGET_PAGE(Info, LongDecodePdf, "long-decode.pdf");
SV_BUDGET_PAGE(Append, LongDecodePdf, "long-decode.pdf");
SV_BUDGET_PAGE(Read, InflatingContentPdf, "inflating-content.pdf");
SV_BUDGET_PAGE(Read, InflatingImagePdf, "inflating-image.pdf");
SV_BUDGET_PAGE(Read, MillionStripTiff, "million-strips.tif");
SV_BUDGET_PAGE(Info, MillionStripTiff, "million-strips.tif");
SV_BUDGET_PAGE(Append, MillionStripTiff, "million-strips.tif");
SV_BUDGET_PAGE(Read, CutStripTiff, "cut-strip.tif");
SV_BUDGET_PAGE(Info, CutStripTiff, "cut-strip.tif");
SV_BUDGET_PAGE(Append, CutStripTiff, "cut-strip.tif");
SV_BUDGET_PAGE(Read, FineDashesPdf, "fine-dashes.pdf");
SV_BUDGET_PAGE(Info, FineDashesPdf, "fine-dashes.pdf");
SV_BUDGET_PAGE(Append, FineDashesPdf, "fine-dashes.pdf");

}  // namespace
}  // namespace sv::vx
