// What a PDF page's drawing will cost the renderer, measured before it is rendered, beside what
// rendering it costs: the ordinary pages (a letter, a form, a table, technical drawings of A4 to
// A0, maps, a chart, a hatched plan, a scan with its text, Type 3 text, an annotated form) at
// 300 dpi, each measured ("Measure": the walk's own time, counters "work" in the renderer's units,
// "of_limit" the share of the page's limit it takes) and rendered ("Render": the processor time of
// this thread and of the render helper, counter "ms_per_unit" the render's nanoseconds for each
// unit of measured work, about 1 where the weights hold). The hostile pages are only measured: they
// are refused before rendering.
#include "bench/platform/vexilon/CpuTime.h"
#include "platform/vexilon/PageBudget.h"
#include "platform/vexilon/codecs/PageLoader.h"
#include "platform/vexilon/drawing/PdfDrawingCost.h"
#include "platform/vexilon/codecs/PdfFileSource.h"
#include "platform/vexilon/codecs/PdfPageImages.h"

#include "tests/platform/vexilon/BudgetPages.h"
#include "tests/platform/vexilon/DrawingKindPages.h"
#include "tests/platform/vexilon/OrdinaryPdfPages.h"
#include "tests/support/Fixtures.h"

#include <benchmark/benchmark.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>

namespace sv::vx {
namespace {

// Each page's file, written on first use.
const std::string& DrawnPage(const std::string& name) {
    static test::TempDir dir;
    static std::map<std::string, std::string> files;
    if (auto it = files.find(name); it != files.end()) return it->second;
    const std::string path = dir.File("page.pdf." + std::to_string(files.size()));
    bool written = false;
    for (const test::OrdinaryPdfPage& page : test::OrdinaryPdfPages()) {
        if (page.name == name) page.write(path), written = true;
    }
    if (!written) {
        static const std::map<std::string, std::function<void(const std::string&)>> kHostile = {
            {"fine dashes", [](const std::string& p) { test::WriteFineDashesPdf(p, 1000); }},
            {"large glyphs", [](const std::string& p) { test::WriteLargeGlyphsPdf(p, 3000, 1400); }},
            {"zigzag", [](const std::string& p) { test::WriteZigzagPdf(p, 2000, true); }},
            {"tiling A0", [](const std::string& p) { test::WriteTilingPatternPdf(p, 1); }},
            {"doubling forms", [](const std::string& p) { test::WriteDoublingFormsPdf(p, 100); }},
        };
        kHostile.at(name)(path);
    }
    return files.emplace(name, path).first->second;
}

PdfDrawingCost MeasureFirstPage(const std::string& path, PdfDrawingLimits& limits) {
    QPDF pdf;
    ReadPdfWithQpdf(pdf, path);
    QPDFPageObjectHelper page = QPDFPageDocumentHelper(pdf).getAllPages().at(0);
    limits = PdfDrawingLimitsOf(page, 300, 300);
    return MeasurePdfPageDrawing(page, 300, 300, limits);
}

void BM_Measure(benchmark::State& state, const std::string& name) {
    const std::string& path = DrawnPage(name);
    PdfDrawingCost cost;
    PdfDrawingLimits limits;
    for (auto _ : state) cost = MeasureFirstPage(path, limits);
    state.counters["work"] = cost.work;
    state.counters["of_limit"] = cost.work / limits.work;
    state.counters["over"] = cost.over ? 1 : 0;
}

void BM_Render(benchmark::State& state, const std::string& name) {
    const std::string& path = DrawnPage(name);
    PdfDrawingLimits limits;
    const double work = MeasureFirstPage(path, limits).work;
    double ms = 0;
    for (auto _ : state) {
        const double start = bench::ThreadAndHelperMs();
        {
            PageBudget budget;
            budget.SetTime(kNoPageTimeLimit);
            benchmark::DoNotOptimize(LoadPage(path, 1, {}, nullptr, budget).raster.width);
        }
        ms += bench::ThreadAndHelperMs() - start;
    }
    ms /= static_cast<double>(state.iterations());
    state.counters["cpu_ms"] = ms;
    state.counters["ms_per_unit"] = work > 0 ? ms * 1e6 / work : 0;
}

#define SV_DRAWN_PAGE(label, name)                                                                 \
    BENCHMARK_CAPTURE(BM_Measure, label, std::string(name))->Unit(benchmark::kMillisecond);         \
    BENCHMARK_CAPTURE(BM_Render, label, std::string(name))->Unit(benchmark::kMillisecond)->Iterations(1)

SV_DRAWN_PAGE(Letter, "letter");
SV_DRAWN_PAGE(Form, "form");
SV_DRAWN_PAGE(Table, "table");
SV_DRAWN_PAGE(DrawingA4, "drawing A4");
SV_DRAWN_PAGE(DrawingA3, "drawing A3");
SV_DRAWN_PAGE(MapA4, "map A4");
SV_DRAWN_PAGE(MapA3, "map A3");
SV_DRAWN_PAGE(Chart, "chart");
SV_DRAWN_PAGE(HatchedPlanA2, "hatched plan A2");
SV_DRAWN_PAGE(ScannedWithText, "scanned with text");
SV_DRAWN_PAGE(Type3Text, "Type 3 text");
SV_DRAWN_PAGE(AnnotatedForm, "annotated form");
SV_DRAWN_PAGE(DrawingA0, "drawing A0");

#define SV_HOSTILE_PAGE(label, name) \
    BENCHMARK_CAPTURE(BM_Measure, label, std::string(name))->Unit(benchmark::kMillisecond)

SV_HOSTILE_PAGE(FineDashes, "fine dashes");
SV_HOSTILE_PAGE(LargeGlyphs, "large glyphs");
SV_HOSTILE_PAGE(Zigzag, "zigzag");
SV_HOSTILE_PAGE(TilingA0, "tiling A0");
SV_HOSTILE_PAGE(DoublingForms, "doubling forms");

// The kinds of the renderer's work, one row of DrawingKinds() each: each at the size it was seen at
// ("100"), at a quarter of it ("25") and at the largest size the measure accepts ("edge", found by
// bisection with the measure alone before anything is timed), measured, then rendered as the
// readers have a page opened where the measure accepts it. Counters: "size", "refused" (1: the
// measure refuses it, and nothing is rendered), "of_limit", "measure_ms" (the walk's own
// processor time), "cpu_ms" (the render's, this thread's and the helper's, in grey, the measure it
// makes before included), "measure_share" (measure_ms of cpu_ms, at most a tenth), "pdftoppm_ms"
// (the tool on the same page, where it is accepted, in black and white where the page is rendered
// so), "letters" (the page's pixels in letter pages), "ns_per_unit" (the render's nanoseconds for
// each unit of measured work: about the same for every kind where the weights hold), "letter_ms"
// (`pdftoppm -r 300 -gray` of the plain letter, 60 lines of text, in the same run) and "x_letter":
// cpu_ms against letter_ms for each letter of the page's pixels, which for a page the measure
// accepts is to stay within 25.
double LetterPdftoppmMs() {
    static const double ms = [] {
        test::TempDir dir;
        const std::string path = dir.File("letter.pdf");
        test::WriteLetterPdf(path);
        std::vector<double> runs;
        for (int i = 0; i < 5; ++i) runs.push_back(bench::PdftoppmMs(path, dir.File("out")));
        std::sort(runs.begin(), runs.end());
        return runs[runs.size() / 2];
    }();
    return ms;
}

// Which size of a kind a row renders.
enum class KindSize { Seen, Quarter, Edge };

// Pages rendered as the barcode readers have them: in grey, as the tool renders them too.
PdfOptions ForReading() {
    PdfOptions options;
    options.forReading = true;
    return options;
}

void BM_Kind(benchmark::State& state, const test::DrawingKind& kind, KindSize which) {
    test::TempDir dir;
    const std::string path = dir.File("page.pdf");
    const int size = which == KindSize::Seen      ? kind.seen
                     : which == KindSize::Quarter ? std::max(1, kind.seen / 4)
                                                  : test::LargestAcceptedSize(kind, path);
    if (size == 0) {
        state.SkipWithError("the measure refuses even the smallest page of the kind");
        return;
    }
    kind.write(path, size);
    PdfDrawingLimits limits;
    PdfDrawingCost cost;
    const double measureStart = bench::ThreadAndHelperMs();
    cost = MeasureFirstPage(path, limits);
    const double measureMs = bench::ThreadAndHelperMs() - measureStart;
    double letters = 1;
    bool blackAndWhite = false;
    {
        QPDF pdf;
        ReadPdfWithQpdf(pdf, path);
        const PdfDeviceBox box = PdfPageDeviceBox(QPDFPageDocumentHelper(pdf).getAllPages().at(0), 300, 300);
        letters = std::max(box.width * box.height / (2550.0 * 3300.0), 1.0);
        blackAndWhite = PdfRendersInBlackAndWhite(box.width * box.height);
    }
    double ms = 0;
    bool refused = false;
    for (auto _ : state) {
        const double start = bench::ThreadAndHelperMs();
        try {
            PageBudget budget;
            budget.SetTime(kNoPageTimeLimit);
            benchmark::DoNotOptimize(LoadPage(path, 1, ForReading(), nullptr, budget).raster.width);
        } catch (const std::exception&) {
            refused = true;
        }
        ms += bench::ThreadAndHelperMs() - start;
    }
    ms /= static_cast<double>(state.iterations());
    // A refused page is not run through the tool either: some take it minutes.
    const double tool = refused ? 0 : bench::PdftoppmMs(path, dir.File("out"), blackAndWhite ? "-mono" : "-gray");
    state.counters["size"] = size;
    state.counters["refused"] = refused ? 1 : 0;
    state.counters["of_limit"] = cost.work / limits.work;
    state.counters["measure_ms"] = measureMs;
    state.counters["cpu_ms"] = ms;
    state.counters["measure_share"] = ms > 0 ? measureMs / ms : 0;
    state.counters["pdftoppm_ms"] = tool;
    state.counters["letters"] = letters;
    state.counters["ns_per_unit"] = !refused && cost.work > 0 ? ms * 1e6 / cost.work : 0;
    state.counters["letter_ms"] = LetterPdftoppmMs();
    state.counters["x_letter"] = LetterPdftoppmMs() > 0 ? ms / LetterPdftoppmMs() / letters : 0;
}

// Every page of every PDF file under the folder $SV_DRAWING_CORPUS (the ordinary pages that
// `limits-corpus pages` writes: letters, book, kinds) measured at 300 dpi: "pages", "refused" (the
// measure passes a limit: none may be) and "most_of_limit", the largest share of its limit a page
// takes. Skipped without the variable.
void BM_MeasureCorpus(benchmark::State& state) {
    const char* folder = std::getenv("SV_DRAWING_CORPUS");
    if (folder == nullptr) {
        state.SkipWithError("SV_DRAWING_CORPUS names no folder");
        return;
    }
    double pages = 0, refused = 0, most = 0;
    for (auto _ : state) {
        pages = refused = most = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            if (entry.path().extension() != ".pdf") continue;
            QPDF pdf;
            try {
                ReadPdfWithQpdf(pdf, entry.path().string());
            } catch (const std::exception&) {
                continue;
            }
            for (QPDFPageObjectHelper page : QPDFPageDocumentHelper(pdf).getAllPages()) {
                const PdfDrawingLimits limits = PdfDrawingLimitsOf(page, 300, 300);
                const PdfDrawingCost cost = MeasurePdfPageDrawing(page, 300, 300, limits);
                pages += 1;
                if (cost.over) refused += 1, state.SetLabel("refused: " + entry.path().string());
                most = std::max(most, cost.work / limits.work);
            }
        }
    }
    state.counters["pages"] = pages;
    state.counters["refused"] = refused;
    state.counters["most_of_limit"] = most;
}
BENCHMARK(BM_MeasureCorpus)->Iterations(1)->Unit(benchmark::kMillisecond);

void RegisterKinds() {
    for (const test::DrawingKind& kind : test::DrawingKinds()) {
        for (const auto& [which, label] : {std::pair{KindSize::Seen, "100"}, std::pair{KindSize::Quarter, "25"},
                                           std::pair{KindSize::Edge, "edge"}}) {
            const std::string name = "BM_Kind/" + kind.name + "/" + label;
            benchmark::RegisterBenchmark(name.c_str(), [kind, which = which](benchmark::State& s) { BM_Kind(s, kind, which); })
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
        }
    }
}
const bool kKindsRegistered = (RegisterKinds(), true);

}  // namespace
}  // namespace sv::vx
