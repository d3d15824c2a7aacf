// The cost of the main window's 200 ms idle check (the project document rebuilt from every panel
// and compared with the snapshot of the last loaded or saved project): on a project like the
// demo's and on one with 50 report definitions.
#include "engine/RunContext.h"
#include "panels/OptionPanelCatalogue.h"
#include "processing/SourceList.h"
#include "shell/MainForm.h"

#include "tests/support/XdgFolders.h"

#include <benchmark/benchmark.h>

#include <string>

namespace sv {
namespace {

class NoSession : public ISessionRunner {
public:
    void BuildSources() override {}
    void DoExec(bool) override {}
};

// The definitions text of n session reports, as the Reports panel stores it.
std::string ReportDefinitions(int n) {
    std::string text = "<SvReports>";
    for (int i = 0; i < n; ++i) {
        text += "<Report name=\"Barcodes " + std::to_string(i) +
                "\" type=\"$RSES\"><ReportBcs><Format>102</Format><Header>1</Header><IfExists>101</IfExists>"
                "<FileName>&lt;OutputRoot&gt;/Reports|&lt;SessionID&gt;-" +
                std::to_string(i) +
                "|&lt;DfltExt&gt;</FileName><Fields>fil#path inp#page bcp#val bcp#type</Fields></ReportBcs></Report>";
    }
    return text + "</SvReports>";
}

void IdleCheck(benchmark::State& state) {
    test::UseTestXdgFolders();
    clsXmlSettings settings;
    RunContext run(settings);
    NoSession session;
    MainForm form(run, session);
    form.Load();
    form.InputSource()->SetSourceText("\"/srv/scans/in\" ");
    if (state.range(0) > 0) {
        form.PanelOf<ControlContainer>(kReportsPanelKey)->Control("txtReports_").SetText(
            ReportDefinitions(static_cast<int>(state.range(0))));
    }
    form.project.SetProjectSnapshot(form.project.SaveConfigToDoc(), "/jobs/bench.svp");
    for (auto _ : state) {
        form.project.UpdateModified();
        benchmark::DoNotOptimize(form.project.GetModified());
    }
    state.counters["ticks_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(IdleCheck)->Arg(0)->Arg(50)->ArgName("reports")->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sv
