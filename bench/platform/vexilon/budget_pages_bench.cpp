// Pages that once cost far more than one page, each a few hundred bytes to a few kilobytes: empty
// PDF pages of 65000 x 108 points (turned, written backwards, tall) and of 30000 x 200, a letter
// page drawing an inline image that says 100000 x 100000 pixels, an image whose /Decode array
// holds 200,000 pairs, a content stream and a scanned image's data that inflate to tens of
// megabytes, a TIFF page of a million one-row strips and one whose strip runs past the end of the
// file, a JPEG file of 256 scans, and PDF pages whose drawing would keep the renderer busy for
// seconds to minutes or take gigabytes: a thousand lines finely dashed, 3000 glyphs of 1400
// points drawn over each other, a path zigzagging 2000 times down the page (filled, stroked), an
// A0 page of a tiling pattern of cells of a point, a mesh of 2000 patches, 2000 large Type 3
// glyphs of 3000 squares, forms drawing each other twice over 100 deep. Each is opened ("Open"), and opened and read as the
// demo project reads (Code 128 and QR Code at any angle, "ReadDemo") and by every reader at any
// angle, as a reporting job's page is ("Read"); some are also described by the info command with
// their depth reduced, which decodes them ("Info"), and appended to a new TIFF document, which
// renders a PDF page ("Append"). A page refused for what it is (counter "refused" 1, the reason
// as the label) costs what it took to find out; the time guard is off here (its clock never
// moves), so what a page costs is what the counts let it cost on any machine.
//
// Peak memory is the process's: run one benchmark per process (--benchmark_filter) to read it for
// that page, e.g. under /usr/bin/time -f "%U %S %M", which also gives the whole processor time.
#include "bench/platform/vexilon/CpuTime.h"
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

enum class Work { Open, ReadDemo, Read, Info, Append };

// Each page's file, written on first use (the benchmarks of one process share a folder).
const std::string& PageFile(const std::string& name) {
    static test::TempDir dir;
    static std::map<std::string, std::string> files;
    auto it = files.find(name);
    if (it != files.end()) return it->second;
    const std::string path = dir.File(name);
    for (const test::BudgetPage& page : test::BudgetPages())
        if (page.name == name) page.write(path);
    return files.emplace(name, path).first->second;
}

// The demo project's readers: Code 128 and QR Code at any angle.
std::vector<ReaderSettings> DemoReaders() {
    ReaderSettings code128;
    code128.type = sym::kCode128;
    code128.directions = dir::kAnyAngle;
    ReaderSettings qr;
    qr.kind = BarcodeReaderKind::Qr;
    return {code128, qr};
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

// The most memory this process or a rendering process held.
long PeakRssMb() {
    rusage self{}, children{};
    getrusage(RUSAGE_SELF, &self);
    getrusage(RUSAGE_CHILDREN, &children);
    return std::max(self.ru_maxrss, children.ru_maxrss) / 1024;
}

// An image whose pages have no time limit: what they cost is what their counts let them.
void NoTimeLimit(ImageObject& image) { image.Reading().Budget().SetTime(kNoPageTimeLimit); }

void Run(Work work, const std::string& path) {
    switch (work) {
        case Work::Open: {
            ImageObject image;
            NoTimeLimit(image);
            image.OpenPage(path, 1);
            return;
        }
        case Work::ReadDemo:
        case Work::Read: {
            // Each reader reads the page even when one before it refused it, as the readers of
            // several scripts do: the page's budget bounds them all together.
            ImageObject image;
            NoTimeLimit(image);
            image.OpenPage(path, 1);
            std::string refusals;
            for (const ReaderSettings& reader : work == Work::Read ? EveryReader() : DemoReaders()) {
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
        const double start = bench::ThreadAndHelperMs();
        try {
            Run(work, path);
        } catch (const SvError& e) {
            refused = true;
            state.SetLabel(e.description());
        }
        cpuMs += bench::ThreadAndHelperMs() - start;
    }
    state.counters["cpu_ms"] = cpuMs / static_cast<double>(state.iterations());
    state.counters["refused"] = refused ? 1 : 0;
    state.counters["peakRssMB"] = static_cast<double>(PeakRssMb());
}

#define SV_BUDGET_PAGE(work, label, file)                                                              \
    BENCHMARK_CAPTURE(BM_BudgetPage, work##_##label, Work::work, std::string(file))                  \
        ->Unit(benchmark::kMillisecond)                                                                \
        ->Iterations(1)

SV_BUDGET_PAGE(Open, WidePdf, "wide.pdf");
SV_BUDGET_PAGE(ReadDemo, WidePdf, "wide.pdf");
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
SV_BUDGET_PAGE(Open, Wide30000Pdf, "wide-30000.pdf");
SV_BUDGET_PAGE(ReadDemo, Wide30000Pdf, "wide-30000.pdf");
SV_BUDGET_PAGE(Read, Wide30000Pdf, "wide-30000.pdf");
SV_BUDGET_PAGE(Read, LargeGlyphsPdf, "large-glyphs.pdf");
SV_BUDGET_PAGE(Read, ZigzagFilledPdf, "zigzag-filled.pdf");
SV_BUDGET_PAGE(Read, ZigzagStrokedPdf, "zigzag-stroked.pdf");
SV_BUDGET_PAGE(Read, TilingPatternA0Pdf, "tiling-a0.pdf");
SV_BUDGET_PAGE(Read, PatchMeshPdf, "patch-mesh.pdf");
SV_BUDGET_PAGE(Read, Type3GlyphsPdf, "type3-glyphs.pdf");
SV_BUDGET_PAGE(Read, DoublingFormsPdf, "doubling-forms.pdf");
SV_BUDGET_PAGE(Read, ManyScansJpeg, "many-scans.jpg");

}  // namespace
}  // namespace sv::vx
