// What the session benchmarks share: the separation job (its ten-page input file, a Code 128
// separator page every five pages among pages as offices print them, A4 300-dpi G4, and the
// project that splits the pages into documents at each separator) and a session over a fresh
// input tree, timed.
#pragma once

#include "engine/RunContext.h"
#include "engine/clsSession.h"
#include "foundation/UtilXmlAPI.h"
#include "foundation/clsXmlSettings.h"
#include "panels/ProjectDocument.h"
#include "processing/MacroCatalogue.h"
#include "reports/SvReports.h"
#include "sessioncore/SdkObjects.h"
#include "tests/support/BarcodePages.h"
#include "tests/support/OfficePages.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TempDir.h"
#include "tests/support/XdgFolders.h"

#include "bench/engine/TreeMemory.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace sv::bench {

inline constexpr int kPagesPerFile = 10;

// Sets a project setting by its path below the project root ("Input\\Source").
inline void Set(clsXmlSettings& settings, const std::string& path, const std::string& value) {
    std::string xpath = path;
    std::replace(xpath.begin(), xpath.end(), '\\', '/');
    EnsureElementPath(settings.doc->document_element().first_child(), xpath, false).text().set(value.c_str());
}

// The ten pages of a separation file: letters, forms, tables and pages of mixed fonts in turn
// (OfficePages.h), each with words of its own, a Code 128 separator ("DOC-<n>") on every fifth.
inline std::vector<vx::Raster> SeparationPages() {
    constexpr vx::test::OfficePage kinds[] = {vx::test::OfficePage::Letter, vx::test::OfficePage::Form,
                                              vx::test::OfficePage::Table, vx::test::OfficePage::MixedFonts};
    std::vector<vx::Raster> pages;
    for (int i = 0; i < kPagesPerFile; ++i)
        pages.push_back(vx::test::OfficePageWith(kinds[i % std::size(kinds)], static_cast<unsigned>(i + 1),
                                                 i % 5 == 0 ? "DOC-" + std::to_string(i) : "", 1));
    return pages;
}

// The bytes of a G4 TIFF file holding the pages.
inline std::string G4TiffBytes(const std::vector<vx::Raster>& pages) {
    test::TempDir temp;
    vx::test::TiffOptions g4;
    g4.compression = 4;
    const std::string path = temp.File("pages.tif");
    vx::test::WriteTiff(path, pages, g4);
    return test::ReadText(path);
}

// One separation file's bytes, made once.
inline const std::string& SeparationFileBytes() {
    static const std::string bytes = G4TiffBytes(SeparationPages());
    return bytes;
}

// The name of the input file of that number: scan00000.tif, scan00001.tif, ...
inline std::string ScanName(int file) {
    char name[32];
    std::snprintf(name, sizeof name, "scan%05d.tif", file);
    return name;
}

// Writes `files` copies of the bytes into the folder, named from ScanName(first) on.
inline void WriteScans(const std::string& folder, const std::string& bytes, int files, int first = 0) {
    for (int f = first; f < first + files; ++f) test::WriteText(folder + "/" + ScanName(f), bytes);
}

// A separation project over the tree's "in" folder: documents written below "out", exceptions
// into "exc", inputs moved to "processed"; the barcode orientation "Any Angle" (7, the panels'
// default) or "Horizontal or Vertical" (3).
inline void PrepareSeparationProject(RunContext& run, const std::string& root, int orientation) {
    test::UseTestXdgFolders();  // the stored sessions go to a temporary data folder
    clsXmlSettings& settings = run.Settings();
    settings.doc = NewProjectDocument();
    EnsureElementPath(settings.doc->document_element(), kProjectRootPath, false);
    InitSdkObjects(run.gSdkObjects());
    BuildMacroTable(run.gMacros());
    Set(settings, "Main\\Profile", "105");
    Set(settings, "Doc\\Profile", "101");
    Set(settings, "Doc\\FileMode", "101");
    Set(settings, "Doc\\FileName", root + "/out|<InpFile>_<BcValue1>|.tif");
    Set(settings, "Doc\\IfExists", "100");
    Set(settings, "Doc\\SecondaryBc", "101");
    Set(settings, "Barcode1\\Type", "3");
    Set(settings, "Barcode1\\Orientation", std::to_string(orientation));
    Set(settings, "Input\\Source", root + "/in");
    Set(settings, "Input\\Tiff", "1");
    Set(settings, "Input\\Sort", "100");
    Set(settings, "Input\\Exception", "101");
    Set(settings, "Output\\Root", root + "/out");
    Set(settings, "Output\\ExceptionFolder", root + "/exc");
    Set(settings, "Output\\PostProc", "101");
    Set(settings, "Output\\PostProcFolder", root + "/processed");
    SvReports reports;
    reports.NewReport("$RSES", "Daily");
    Set(settings, "Reports\\Reports1", reports.reportsText);
    Set(settings, "Reports\\Selected", reports.selectedText);
}

// The counters of runs of `pages` pages each: pages per second (wall) and the processor time
// per page of the process and its workers (what a worker costs beside the reading in process,
// and whether the pages get dearer as the workers share the machine).
inline void SetPageCounters(benchmark::State& state, int pages, double seconds, double cpuSeconds) {
    const double total = static_cast<double>(pages) * static_cast<double>(state.iterations());
    state.counters["pages/s"] = total / seconds;
    state.counters["cpu_ms/page"] = 1e3 * cpuSeconds / total;
}

// A session over a fresh input tree: `files` copies of the bytes in its "in" folder and the
// separation project over it, read by `workers` reading worker processes (0: in this process;
// -1: the default count, as the program takes it).
class TreeSession {
public:
    TreeSession(const std::string& bytes, int files, int orientation, int workers) {
        std::filesystem::create_directories(In());
        WriteScans(In(), bytes, files);
        PrepareSeparationProject(run_, tree_.path(), orientation);
        run_.gReadingWorkers() = workers;
        if (workers != 0) run_.gReadingWorkerProgram() = SV_PROGRAM;
    }

    RunContext& Run() { return run_; }
    clsXmlSettings& Settings() { return settings_; }
    const std::string& Root() const { return tree_.path(); }
    std::string In() const { return tree_.path() + "/in"; }

    // Runs the session (its sources built first, untimed); returns its wall time in seconds.
    // With treePeakMb, raises it to the peak resident memory of this process and its workers.
    double Exec(XmlDoc& doc, bool monitoring, double* treePeakMb = nullptr) {
        std::string sources;
        run_.gSession().BuildSources(sources);
        std::optional<TreePeakSampler> sampler;
        if (treePeakMb != nullptr) sampler.emplace();
        const double cpuBefore = TreeCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        run_.gSession().DoExec(false, doc, monitoring);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpuSeconds_ = TreeCpuSeconds() - cpuBefore;
        if (sampler) {
            sampler->Stop();
            *treePeakMb = std::max(*treePeakMb, sampler->PeakMb());
        }
        return seconds;
    }
    // The processor time the last Exec took in this process and its workers (which end with
    // the session), in seconds.
    double CpuSeconds() const { return cpuSeconds_; }

private:
    test::TempDir tree_;
    clsXmlSettings settings_;
    RunContext run_{settings_};
    double cpuSeconds_ = 0;
};

}  // namespace sv::bench
