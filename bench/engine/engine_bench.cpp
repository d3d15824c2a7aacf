// What reading costs per page through the page processor: a separation job (Code 128 only, 1-bit
// A4 300-dpi pages as offices print them with a separator every five pages, the first barcode
// ends a page; at any angle, and along the rows and columns only) and a reporting job (five
// symbologies, every barcode of a page), each without a script and with one enhancement script
// on every page; and the memory of a 1,000-page pass (resident size after the first 100 pages
// and at the end, and the peak), which must stay flat.
#include "engine/ScriptLibrary.h"
#include "engine/clsProcBarcode.h"
#include "engine/clsScript.h"
#include "sessioncore/EngineServices.h"
#include "sessioncore/RunState.h"
#include "sessioncore/SdkObjects.h"
#include "sessioncore/StatusEvents.h"
#include "foundation/UtilXmlAPI.h"
#include "foundation/clsXmlSettings.h"
#include "platform/vexilon/barcodes/SymbologyTypes.h"
#include "platform/vexilon/objects/ReaderObject.h"
#include "tests/support/BarcodePages.h"
#include "tests/support/Fixtures.h"
#include "tests/support/PlainProcessing.h"
#include "tests/support/TempDir.h"

#include "bench/engine/BenchMemory.h"
#include "bench/engine/SessionBench.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>

namespace {

using namespace sv;
using ZXing::BarcodeFormat;

constexpr int kPagesPerFile = 10;

using test::PlainProcessing;

// The input files, made once: the separation job's pages (SessionBench.h); report pages hold
// Code 128, Code 39, EAN-13, QR and DataMatrix symbols among text.
struct Inputs {
    test::TempDir temp;
    std::string separation;
    std::string reporting;

    Inputs() {
        std::vector<vx::Raster> rep;
        for (int i = 0; i < kPagesPerFile; ++i) {
            vx::test::PageCanvas r(300);
            r.AddTextClutter(static_cast<unsigned>(i + 50), 2000, 3300);
            r.Place(vx::test::ZxSymbol(BarcodeFormat::Code128, "R128-" + std::to_string(i)), 700, 400, 3);
            r.Place(vx::test::ZxSymbol(BarcodeFormat::Code39, "C39" + std::to_string(i)), 1700, 400, 3);
            r.Place(vx::test::ZxSymbol(BarcodeFormat::EAN13, std::string("5901234123457")), 700, 1000, 3);
            r.Place(vx::test::ZxSymbol(BarcodeFormat::QRCode, "QR page " + std::to_string(i)), 1240, 1400, 8);
            r.Place(vx::test::ZxSymbol(BarcodeFormat::DataMatrix, "DM" + std::to_string(i)), 1240, 1750, 10);
            rep.push_back(r.Finish(1));
        }
        vx::test::TiffOptions g4;
        g4.compression = 4;
        separation = temp.File("separation.tif");
        reporting = temp.File("reporting.tif");
        vx::test::WriteTiff(separation, bench::SeparationPages(), g4);
        vx::test::WriteTiff(reporting, rep, g4);
    }
};

const Inputs& TheInputs() {
    static const Inputs inputs;
    return inputs;
}

// A run state for a run: shared objects, a run active, a project of the Separate profile, a status document that
// has counted many pages.
void PrepareEngine(RunState& run, PlainProcessing& processing) {
    InitSdkObjects(run.gSdkObjects());
    run.gRunControl().SetStopEnabled(true);
    run.gEngineServices().processing = &processing;
    run.Settings().doc = NewXmlDocument("SortivoProject");
    pugi::xml_node root = run.Settings().doc->document_element().append_child("Root");
    root.append_child("Main").append_child("Profile").text().set("105");
    root.append_child("Doc").append_child("Profile").text().set("101");
    run.LoadProject();
    RaisePhaseChange(run, "");
    SetAttribute(run.gStatusDoc()->document_element(), "InputPageCount", "1000000");
}

XmlDoc ResultsOf(const std::string& file, int copies) {
    XmlDoc doc = NewXmlDocument("SortivoResults");
    pugi::xml_node session = doc->document_element().append_child("session");
    SetAttribute(session, "pass", "1");
    for (int c = 0; c < copies; ++c) {
        pugi::xml_node f = session.append_child("file");
        SetAttribute(f, "pass", "1");
        SetAttribute(f, "path", file);
        for (int p = 1; p <= kPagesPerFile; ++p)
            SetAttribute(f.append_child("image"), "path", file + "?image=" + std::to_string(p));
    }
    return doc;
}

std::shared_ptr<clsBarcodeReader> Reader(std::shared_ptr<vx::BarcodeReaderObject> reader, std::int32_t type = 0) {
    auto record = std::make_shared<clsBarcodeReader>();
    record->reader = std::move(reader);
    record->reader->settings.type = type;
    record->reader->settings.encodings = 3;
    record->nodeRoot = "Barcode";
    return record;
}

// The separation job reads at any angle (the readers' default) or, upright, along the page's
// rows and columns only.
std::shared_ptr<clsProcBarcode> Processor(RunState& run, bool reporting, const char* script, bool upright = false) {
    auto proc = std::make_shared<clsProcBarcode>(run);
    if (reporting) {
        proc->cReaders.push_back(Reader(vx::CreateReader1D(), vx::sym::kCode128 | vx::sym::kCode39 | vx::sym::kEan13));
        proc->cReaders.push_back(Reader(vx::CreateQrReader()));
        proc->cReaders.push_back(Reader(vx::CreateDataMatrixReader()));
    } else {
        proc->cReaders.push_back(Reader(vx::CreateReader1D(), vx::sym::kCode128));
        if (upright) proc->cReaders.back()->reader->settings.directions = vx::dir::kBoth;
        proc->maxBarcodesToRead = 1;
    }
    if (script != nullptr) proc->AddScriptsList(script, GetScriptsFolder());
    return proc;
}

void ReadPages(benchmark::State& state, bool reporting, const char* script, bool upright = false) {
    clsXmlSettings settings;
    RunState run(settings);
    PlainProcessing processing;
    PrepareEngine(run, processing);
    const Inputs& inputs = TheInputs();
    auto proc = Processor(run, reporting, script, upright);
    std::int64_t pages = 0, barcodes = 0;
    for (auto _ : state) {
        XmlDoc doc = ResultsOf(reporting ? inputs.reporting : inputs.separation, 1);
        proc->Process(doc, run.gRunControl());
        pages += kPagesPerFile;
        barcodes += static_cast<std::int64_t>(doc->select_nodes("//Barcode").size());
    }
    state.counters["pages/s"] = benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsRate);
    state.counters["barcodes/page"] = static_cast<double>(barcodes) / static_cast<double>(pages);
}

void BM_SeparationJob(benchmark::State& state) { ReadPages(state, false, nullptr); }
void BM_SeparationJobUpright(benchmark::State& state) { ReadPages(state, false, nullptr, true); }
void BM_SeparationJobWithDespeckle(benchmark::State& state) { ReadPages(state, false, "Despeckle.cbs"); }
void BM_ReportingJob(benchmark::State& state) { ReadPages(state, true, nullptr); }
void BM_ReportingJobWithDespeckle(benchmark::State& state) { ReadPages(state, true, "Despeckle.cbs"); }

void BM_ThousandPagesMemory(benchmark::State& state) {
    clsXmlSettings settings;
    RunState run(settings);
    PlainProcessing processing;
    PrepareEngine(run, processing);
    const Inputs& inputs = TheInputs();
    auto proc = Processor(run, false, nullptr);
    double after100 = 0, after1000 = 0;
    for (auto _ : state) {
        XmlDoc first = ResultsOf(inputs.separation, 10);
        proc->Process(first, run.gRunControl());
        after100 = bench::StatusMb("VmRSS");
        XmlDoc rest = ResultsOf(inputs.separation, 90);
        proc->Process(rest, run.gRunControl());
        after1000 = bench::StatusMb("VmRSS");
    }
    state.counters["rss_after_100_MB"] = after100;
    state.counters["rss_after_1000_MB"] = after1000;
    state.counters["peak_MB"] = bench::StatusMb("VmHWM");
}

}  // namespace

BENCHMARK(BM_ThousandPagesMemory)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SeparationJob)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SeparationJobUpright)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SeparationJobWithDespeckle)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReportingJob)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReportingJobWithDespeckle)->Unit(benchmark::kMillisecond)->MinTime(2.0);
