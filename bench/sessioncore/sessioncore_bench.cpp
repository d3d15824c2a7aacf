// What the engine core costs per page: one status event (imageMeasured runs for every page read;
// a phase change also goes to a status pipe client).
#include "sessioncore/EngineServices.h"
#include "sessioncore/RunState.h"
#include "foundation/clsXmlSettings.h"
#include "sessioncore/StatusEvents.h"
#include "platform/ipc/clsNamedPipeMsgServer.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

class QuietPanel : public sv::IStatusPanel {
public:
    void UpdateStatus(const sv::XmlDoc& doc) override { benchmark::DoNotOptimize(doc.get()); }
    void DisplayText(const std::string&, bool) override {}
};

// One imageMeasured event with a Status panel connected, no pipe client.
void BM_ImageMeasuredEvent(benchmark::State& state) {
    sv::clsXmlSettings settings;
    sv::RunState run(settings);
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
    sv::clsXmlSettings settings;
    sv::RunState run(settings);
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
