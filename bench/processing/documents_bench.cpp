// The documents phase on A4 G4 scans: 10 input files of 100 pages each, a barcode on every 10th
// page, split into 100 documents of 10 pages. Reported: time per page, the same split made by
// tiffcp (one call per document) for comparison, and the process's peak memory after runs of
// 250 and 1,000 pages (it should not grow with the pages: no page is decoded when formats match);
// the 1,000 pages again with each document's write recorded in a session journal, as a session does.
#include "sessioncore/RunState.h"
#include "foundation/UtilFileSystem.h"
#include "foundation/UtilXmlAPI.h"
#include "foundation/clsXmlSettings.h"
#include "processing/DocumentsPhase.h"
#include "processing/PageCopy.h"
#include "processing/MacroCatalogue.h"
#include "processing/clsMacros.h"
#include "sessioncore/SessionJournal.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace sv;

constexpr int kPagesPerFile = 100;
constexpr int kPagesPerDocument = 10;

// The process's peak resident memory since the last ResetPeakRss (VmHWM), in MB.
double PeakRssMb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    }
    return 0.0;
}

void ResetPeakRss() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Ten input files made once: copies of one 100-page A4 G4 TIFF of text-like pages.
struct Inputs {
    Inputs() {
        std::vector<vx::Raster> pages;
        for (int i = 0; i < kPagesPerFile; ++i) pages.push_back(vx::test::MakePattern(2480, 3508, 1, 300, i + 1));
        const std::string first = dir.path() + "/in/scan00.tif";
        CreateFolderPath(dir.path() + "/in", false);
        vx::test::WriteTiff(first, pages, vx::test::TiffOptions{4});
        files.push_back(first);
        for (int f = 1; f < 10; ++f) {
            files.push_back(dir.path() + "/in/scan0" + std::to_string(f) + ".tif");
            std::filesystem::copy_file(first, files.back());
        }
    }
    test::TempDir dir;
    std::vector<std::string> files;
};

Inputs& SharedInputs() {
    static Inputs inputs;
    return inputs;
}

std::string ResultsXml(int fileCount) {
    std::string xml = "<SortivoResults><session pass='1'><folder path='" + SharedInputs().dir.path() + "/in'>";
    for (int f = 0; f < fileCount; ++f) {
        const std::string& path = SharedInputs().files[static_cast<std::size_t>(f)];
        xml += "<file path='" + path + "' pass='1' images='100'>";
        for (int p = 1; p <= kPagesPerFile; ++p) {
            xml += "<image path='" + path + "?image=" + std::to_string(p) + "'><Results type='Barcode' count='";
            if (p % kPagesPerDocument == 1) {
                xml += "1'><Barcode id='primary' format='Ascii'>D" + std::to_string(f) + "_" + std::to_string(p) +
                       "</Barcode></Results></image>";
            } else {
                xml += "0'/></image>";
            }
        }
        xml += "</file>";
    }
    return xml + "</folder></session></SortivoResults>";
}

// journaled: the documents phase of a session, each document's write recorded in its journal.
void RunPhase(benchmark::State& state, int fileCount, bool journaled = false) {
    const Inputs& inputs = SharedInputs();
    const std::string out = inputs.dir.path() + "/out";
    clsXmlSettings settings;
    settings.doc = OpenXml("<Sortivo><Project><Main><Profile>105</Profile></Main><Doc><Profile>101</Profile>"
                           "<FileMode>101</FileMode><FileName>" + out + "|&lt;BcValue1&gt;|.tif</FileName>"
                           "<IfExists>203</IfExists></Doc><Input><Sort>100</Sort></Input></Project></Sortivo>");
    MacroContext ctx;
    clsMacros table{ctx, settings};
    BuildMacroTable(table);
    RunState run(settings);
    const std::string xml = ResultsXml(fileCount);
    std::unique_ptr<SessionJournal> journal;
    if (journaled) journal = SessionJournal::Create(inputs.dir.path() + "/journal", "bench");
    PageCopyOptions options;
    options.journal = journal.get();
    ResetPeakRss();
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(out);
        const XmlDoc results = OpenXml(xml);
        state.ResumeTiming();
        CreateDocuments(run, results, table, options);
        if (journal) journal->EndPass();
    }
    state.SetItemsProcessed(state.iterations() * fileCount * kPagesPerFile);
    state.counters["peak_rss_MB"] = PeakRssMb();
}

void BM_DocumentsPhase250Pages(benchmark::State& state) { RunPhase(state, 3); }
void BM_DocumentsPhase1000Pages(benchmark::State& state) { RunPhase(state, 10); }
void BM_DocumentsPhase1000PagesJournaled(benchmark::State& state) { RunPhase(state, 10, true); }
BENCHMARK(BM_DocumentsPhase250Pages)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_DocumentsPhase1000Pages)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_DocumentsPhase1000PagesJournaled)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// The same 100 documents made by tiffcp, one call per document.
void BM_TiffcpSameSplit(benchmark::State& state) {
    const Inputs& inputs = SharedInputs();
    const std::string out = inputs.dir.path() + "/tiffcp";
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(out);
        CreateFolderPath(out, false);
        state.ResumeTiming();
        for (std::size_t f = 0; f < inputs.files.size(); ++f) {
            for (int first = 0; first < kPagesPerFile; first += kPagesPerDocument) {
                std::string command = "tiffcp '" + inputs.files[f];
                for (int p = first; p < first + kPagesPerDocument; ++p) command.append(",").append(std::to_string(p));
                command += "' '" + out + "/D" + std::to_string(f) + "_" + std::to_string(first + 1) + ".tif'";
                if (std::system(command.c_str()) != 0) {
                    state.SkipWithError("tiffcp failed");
                    return;
                }
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * 10 * kPagesPerFile);
}
BENCHMARK(BM_TiffcpSameSplit)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace
