// The session report over a pass of many barcodes: the preset fields (file, page, barcode count,
// value, type, format) at one row per barcode, written as comma-separated text and as XML.
// Counters: rows per second and the peak resident memory of the run (VmHWM, reset before it).
#include "sessioncore/RunState.h"
#include "sessioncore/SessionResults.h"
#include "foundation/UtilXmlAPI.h"
#include "foundation/clsXmlSettings.h"
#include "processing/MacroCatalogue.h"
#include "processing/MacroContext.h"
#include "processing/clsMacros.h"
#include "reports/SessionReport.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

namespace {

// With 50 pages a file this makes 100 barcodes a file, so 10,000 barcodes need 100 files and
// 100,000 need 1,000.
constexpr int kBarcodesPerPage = 2;
constexpr int kPagesPerFile = 50;

// A results document of one pass with the given number of barcodes.
sv::XmlDoc MakeResults(int barcodes) {
    sv::XmlDoc doc = sv::NewXmlDocument("SortivoResults");
    pugi::xml_node session = doc->document_element().append_child("session");
    session.append_attribute("sessionId").set_value("2026-12-14_10-00-00");
    session.append_attribute("pass").set_value("1");
    int made = 0;
    // The barcode count ends this loop, not a file count, so zero barcodes give a session without
    // files. A file once begun gets all its 50 pages: 101 barcodes would give a second file with
    // one barcode on page 1 and 49 pages with empty results.
    for (int f = 0; made < barcodes; ++f) {
        pugi::xml_node file = session.append_child("file");
        const std::string path = "/in/batch/scan" + std::to_string(f) + ".tif";
        file.append_attribute("path").set_value(path.c_str());
        file.append_attribute("images").set_value(kPagesPerFile);
        file.append_attribute("pass").set_value("1");
        for (int p = 1; p <= kPagesPerFile; ++p) {
            pugi::xml_node image = file.append_child("image");
            image.append_attribute("path").set_value((path + "?image=" + std::to_string(p)).c_str());
            pugi::xml_node results = image.append_child("Results");
            results.append_attribute("type").set_value("Barcode");
            for (int b = 1; b <= kBarcodesPerPage && made < barcodes; ++b, ++made) {
                pugi::xml_node barcode = results.append_child("Barcode");
                barcode.append_attribute("index").set_value(b);
                barcode.append_attribute("type").set_value("Code128");
                barcode.append_attribute("format").set_value("Ascii");
                // The value holds a comma and double quotes, so the comma-separated output meets
                // its own special characters in each row's value.
                barcode.text().set(("INV-" + std::to_string(made) + ", \"A\"").c_str());
            }
        }
    }
    return doc;
}

// Takes the number after the six characters of "VmHWM:"; stol skips the blanks before it and stops
// at the unit. Without such a line the result is 0.
long PeakKb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    }
    return 0;
}

// On Linux, writing 5 here lowers the peak mark to the present resident size. Without it, an
// earlier and larger run would hide this one's peak.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

void BM_SessionReport(benchmark::State& state) {
    const int barcodes = static_cast<int>(state.range(0));
    const auto format = static_cast<std::int32_t>(state.range(1));
    sv::test::TempDir tmp;
    sv::clsXmlSettings settings;
    settings.doc = sv::OpenXml("<Sortivo><Project><Output><Root>" + tmp.path() + "</Root></Output></Project></Sortivo>");
    sv::MacroContext ctx;
    sv::clsMacros table(ctx, settings);
    sv::BuildMacroTable(table);
    sv::RunState run(settings);
    long peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh document for each iteration: the check below looks for a report node in it, and
        // one left by an earlier iteration would satisfy that check.
        sv::XmlDoc doc = MakeResults(barcodes);
        ResetPeak();
        // Read after the document is built and the mark reset, so the difference taken later is
        // what the report adds on top of its input.
        const long before = PeakKb();
        state.ResumeTiming();
        sv::SessionReport report;
        report.format = format;
        sv::ReportRun reportRun{run, table};
        report.ProcessResults(doc, "Bench", reportRun);
        state.PauseTiming();
        // Keeps the largest growth of the iterations, not the last or the mean.
        peak = std::max(peak, PeakKb() - before);
        if (!sv::SelectSingleNode(doc->document_element(), "//report").node()) state.SkipWithError("no report written");
        // The timer must run again here, because the next iteration begins by pausing it.
        state.ResumeTiming();
    }
    // kIsRate divides the total by the run's time; three iterations of 10,000 barcodes count as
    // 30,000 rows.
    state.counters["rows/s"] = benchmark::Counter(static_cast<double>(barcodes) * static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate);
    state.counters["peak_extra_MB"] = static_cast<double>(peak) / 1024.0;
}

}  // namespace

// Runs six cases, each barcode count with each format code; the first list arrives as range(0),
// the second as range(1).
BENCHMARK(BM_SessionReport)
    ->ArgsProduct({{10000, 50000, 100000}, {102, 101}})
    ->ArgNames({"barcodes", "format"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
