// What deleting stored sessions costs before it asks: finding which output files of the selected
// session other stored sessions list too, over a sessions folder of many sessions, each of a
// thousand pages in two hundred documents. Counter: the stored sessions read per second.
#include "foundation/UtilXmlAPI.h"
#include "reports/SharedOutputs.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr int kPages = 1000;
constexpr int kPagesPerDocument = 5;

// A stored session of its own output folder, with its pages read and written into documents.
std::string StoredResults(const std::string& out, int n) {
    const std::string id = "2026-12-14_10-" + std::to_string(10 + n / 60) + "-" + std::to_string(10 + n % 60);
    std::string xml = "<SortivoResults><session sessionId='" + id + "' computer='scanhost' pass='1'>";
    const std::string input = "/scans/in/batch" + std::to_string(n) + ".tif";
    xml += "<file path='" + input + "' pass='1' images='" + std::to_string(kPages) + "'>";
    for (int p = 1; p <= kPages; ++p) {
        xml += "<image path='" + input + "?image=" + std::to_string(p) + "'><Results type='Barcode' count='1'>"
               "<Barcode id='primary' index='1' type='Code128' format='Ascii'>INV" + std::to_string(p) +
               "</Barcode></Results></image>";
    }
    xml += "</file>";
    for (int d = 0; d < kPages / kPagesPerDocument; ++d) {
        const std::string doc = out + "/" + id + "/Output/INV" + std::to_string(d) + ".pdf";
        xml += "<document path='" + doc + "' images='" + std::to_string(kPagesPerDocument) + "' pass='1'>";
        for (int p = 1; p <= kPagesPerDocument; ++p) {
            xml += "<page path='" + doc + "?image=" + std::to_string(p) + "' source='" + input + "?image=" +
                   std::to_string(d * kPagesPerDocument + p) + "'/>";
        }
        xml += "</document>";
    }
    xml += "<report type='SessionReport' name='Session' path='" + out + "/" + id + "/Reports/" + id + ".svs.csv'/>";
    return xml + "</session></SortivoResults>";
}

void BM_SharedOutputsOfOneSession(benchmark::State& state) {
    const int sessions = static_cast<int>(state.range(0));
    sv::test::TempDir tmp;
    const std::string folder = tmp.Folder("Sessions");
    std::vector<std::string> paths;
    for (int n = 0; n < sessions; ++n) {
        const std::string path = folder + "/" + std::to_string(100000 + n) + ".scanhost.svr.xml";
        sv::test::WriteText(path, StoredResults(tmp.path() + "/out", n));
        paths.push_back(path);
    }
    for (auto _ : state) {
        const sv::SharedOutputs shared(folder, {paths.back()});
        benchmark::DoNotOptimize(&shared);
    }
    const double read = static_cast<double>(sessions) * static_cast<double>(state.iterations());
    state.counters["sessions/s"] = benchmark::Counter(read, benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_SharedOutputsOfOneSession)->Arg(50)->Arg(200)->ArgNames({"sessions"})->Unit(benchmark::kMillisecond);
