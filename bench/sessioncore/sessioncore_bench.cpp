// What the engine core costs per page: writing a `Barcode` element (text and binary values),
// and one status event (imageMeasured runs for every page read; a phase change also goes to a
// status pipe client).
#include "sessioncore/EngineServices.h"
#include "sessioncore/ResultsElements.h"
#include "sessioncore/RunState.h"
#include "foundation/clsXmlSettings.h"
#include "sessioncore/StatusEvents.h"
#include "platform/ipc/clsNamedPipeMsgServer.h"
#include "platform/vexilon/barcodes/SymbologyTypes.h"
#include "platform/vexilon/objects/BarcodeResult.h"
#include "tests/support/PlainProcessing.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

using sv::test::PlainProcessing;

class QuietPanel : public sv::IStatusPanel {
public:
    void UpdateStatus(const sv::XmlDoc& doc) override { benchmark::DoNotOptimize(doc.get()); }
    void DisplayText(const std::string&, bool) override {}
};

sv::vx::BarcodeResult MakeBarcode(const std::string& text) {
    sv::vx::BarcodeHit hit;
    hit.type = sv::vx::sym::kCode128;
    hit.text = text;
    hit.data = text;
    hit.rect = {120, 340, 820, 460};
    hit.encoding = sv::vx::enc::kText;
    hit.moduleSize = 3.2;
    return sv::vx::BarcodeResult(hit);
}

void AddBarcodes(benchmark::State& state, const std::string& value) {
    sv::RunState run(sv::gSettings());
    PlainProcessing processing(1);
    run.gEngineServices().processing = &processing;
    const sv::vx::BarcodeResult barcode = MakeBarcode(value);
    sv::XmlDoc doc = sv::NewXmlDocument("SortivoResults");
    pugi::xml_node image = doc->document_element().append_child("image");
    int index = 0;
    for (auto _ : state) {
        if (index % 64 == 0) {  // a page's worth, then a fresh page, so the document stays small
            state.PauseTiming();
            doc = sv::NewXmlDocument("SortivoResults");
            image = doc->document_element().append_child("image");
            sv::AddResultsNode(run, image, "Barcode");
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(sv::AddBarcodeNode(run, barcode, ++index));
    }
}

void BM_AddBarcodeNodeText(benchmark::State& state) { AddBarcodes(state, "INV-2026-0000123456"); }
BENCHMARK(BM_AddBarcodeNodeText);

void BM_AddBarcodeNodeBinary(benchmark::State& state) {
    AddBarcodes(state, std::string("\x01\x02\xC8\xFF binary payload of a 2-D code", 36));
}
BENCHMARK(BM_AddBarcodeNodeBinary);

// One imageMeasured event with a Status panel connected, no pipe client.
void BM_ImageMeasuredEvent(benchmark::State& state) {
    sv::RunState run(sv::gSettings());
    QuietPanel panel;
    run.gEngineServices().statusPanel = &panel;
    ResetStatusDocument(run);
    run.gSessionTimer().Start();
    sv::XmlDoc page = sv::NewXmlDocument("image");
    pugi::xml_node image = page->document_element();
    sv::SetAttribute(image, "path", "/in/batch/scan-0001.tif?image=12");
    sv::SetAttribute(image.append_child("Results"), "count", "2");
    pugi::xml_node root = run.gStatusDoc()->document_element();
    sv::SetAttribute(root, "InputPageCount", "1000000000");
    for (auto _ : state) sv::RaiseImageMeasured(run, image, 14.25);
}
BENCHMARK(BM_ImageMeasuredEvent);

// One phase change written to a connected status pipe client, which reads it.
void BM_PhaseChangeToPipe(benchmark::State& state) {
    sv::test::TempDir runtime;
    ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    sv::RunState run(sv::gSettings());
    std::string name = "bench";
    if (!sv::OpenStatusPipe(run, name)) {
        state.SkipWithError("no status pipe");
        return;
    }
    sv::ipc::clsNamedPipeMsgClient client;
    client.CreatePipeFile(name);
    ResetStatusDocument(run);
    for (auto _ : state) {
        RaisePhaseChange(run, "READING BARCODES", "");
        benchmark::DoNotOptimize(client.ReadMessage());
    }
}
BENCHMARK(BM_PhaseChangeToPipe);

}  // namespace
