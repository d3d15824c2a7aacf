// Building documents as the documents phase does, side by side with the standard tools on the
// same A4 300-dpi G4 pages. Each benchmark times our way and the tool's way in turn, three
// rounds, and reports the medians and their ratio ("x_tool": ours / tool; "x_at_once" for the
// appends against one append of all pages). A tool that is not installed is reported as 0.
//
//   TiffOnePagePerAppend  1,000 pages into one TIFF, one AppendPages call per page
//   TenPdfsIntoOne        ten 100-page scanned PDFs into one      (qpdf --empty --pages)
//   TiffIntoPdf           a 1,000-page G4 TIFF into a PDF           (tiff2pdf)
//                         also each in a fresh process: wall, CPU and peak memory ("fresh_")
//   PagesInOrder          every page of the 1,000-page TIFF decoded (libtiff, in order)
//   AppendCommandAtPage   one "AppendPages[" command adding a one-page scan to a TIFF as its
//                         page 1 (a new file), 2 or 1,000 (tiffcp -a, in a process of its own)

#include "platform/vexilon/codecs/DocumentWriter.h"
#include "platform/vexilon/codecs/ImageDocument.h"
#include "platform/vexilon/codecs/PageAppend.h"
#include "platform/vexilon/codecs/PageLoader.h"
#include "platform/vexilon/codecs/PdfReader.h"
#include "tests/support/Fixtures.h"
#include "BenchPages.h"

#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
namespace vt = sv::vx::test;
using sv::vx::DocumentWriter;
using sv::vx::ImageDocument;

constexpr int kPages = 1000;
constexpr int kPdfs = 10;

// Set in a copy of this program started to make one PDF in a fresh process: "<tiff>|<pdf>".
constexpr const char* kConvertVariable = "SV_BENCH_TIFF_TO_PDF";

// The copy's whole work, done before any benchmark starts: every page of the TIFF into the PDF.
const bool kConvertedInCopy = [] {
    const char* job = std::getenv(kConvertVariable);
    if (!job) return false;
    const std::string text = job;
    const std::string in = text.substr(0, text.find('|')), out = text.substr(text.find('|') + 1);
    try {
        ImageDocument source(in);
        DocumentWriter doc(out, DocumentWriter::Start::New, {});
        doc.AppendPages(source, 1, source.PageCount());
        doc.Commit();
    } catch (...) {
        std::_Exit(1);
    }
    std::_Exit(0);
}();

// What a finished process cost: wall time, CPU time (user + system) and peak resident memory.
struct ProcessCost {
    double wallMs = 0, cpuMs = 0, peakMb = 0;
};

ProcessCost RunProcess(const std::vector<std::string>& args, const std::string& extraEnv = "") {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) env.push_back(*e);
    if (!extraEnv.empty()) env.push_back(const_cast<char*>(extraEnv.c_str()));
    env.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), env.data()) != 0)
        throw std::runtime_error("cannot start " + args[0]);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("failed: " + args[0]);
    ProcessCost cost;
    cost.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    cost.cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                 (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    cost.peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return cost;
}

struct Inputs {
    vt::TempDir dir;
    std::string tiff;               // kPages G4 pages
    std::vector<std::string> pdfs;  // kPdfs scanned PDFs of kPages / kPdfs pages

    Inputs() {
        tiff = dir.File("pages.tif");
        const std::string seed = dir.File("seed.tif");
        {
            DocumentWriter doc(seed, DocumentWriter::Start::New, {});
            for (unsigned s = 1; s <= 8; ++s) doc.AppendPage(sv::vx::bench::TextPage(s), nullptr);
            doc.Commit();
        }
        DocumentWriter doc(tiff, DocumentWriter::Start::New, {});
        ImageDocument in(seed);
        for (int p = 0; p < kPages; p += 8) doc.AppendPages(in, 1, std::min(8, kPages - p));
        doc.Commit();
        const int perPdf = kPages / kPdfs;
        for (int i = 0; i < kPdfs; ++i) {
            pdfs.push_back(dir.File("scan" + std::to_string(i) + ".pdf"));
            DocumentWriter pdf(pdfs.back(), DocumentWriter::Start::New, {});
            pdf.AppendPages(tiff, 1 + i * perPdf, perPdf);
            pdf.Commit();
        }
    }
    std::string Out(const std::string& name) const { return dir.File(name); }
};

const Inputs& Files() {
    static const Inputs inputs;
    return inputs;
}

double Seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool HaveTool(const char* name) {
    return std::system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) == 0;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Runs ours and theirs in turn, three rounds; ours' median is the benchmark's time.
void SideBySide(benchmark::State& state, const char* ratioName, const std::function<void()>& ours,
                const std::function<void()>& theirs) {
    std::vector<double> a, b;
    for (auto _ : state) {
        for (int round = 0; round < 3; ++round) {
            a.push_back(Seconds(ours));
            if (theirs) b.push_back(Seconds(theirs));
        }
        state.SetIterationTime(Median(a));
    }
    state.counters["ours_ms"] = Median(a) * 1e3;
    state.counters["tool_ms"] = b.empty() ? 0 : Median(b) * 1e3;
    state.counters[ratioName] = b.empty() ? 0 : Median(a) / Median(b);
}

// Our way of making `out` (TIFF or PDF by its name) from every page of the TIFF.
std::function<void()> AllPagesInto(const std::string& out) {
    return [out] {
        DocumentWriter doc(out, DocumentWriter::Start::New, {});
        doc.AppendPages(Files().tiff, 1, kPages);
        doc.Commit();
    };
}

std::function<void()> Tool(const std::string& command) {
    return [command] {
        if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) throw std::runtime_error("failed: " + command);
    };
}

void BM_TiffOnePagePerAppend(benchmark::State& state) {
    const Inputs& f = Files();
    const std::string out = f.Out("appended.tif");
    SideBySide(
        state, "x_at_once",
        [&] {
            DocumentWriter doc(out, DocumentWriter::Start::New, {});
            ImageDocument in(f.tiff);
            for (int p = 1; p <= kPages; ++p) doc.AppendPages(in, p, 1);
            doc.Commit();
        },
        AllPagesInto(out));
    state.counters["out_MB"] = static_cast<double>(fs::file_size(out)) / 1e6;
}

void BM_TiffAtOnceVsTiffcp(benchmark::State& state) {
    const Inputs& f = Files();
    const std::string out = f.Out("atonce.tif");
    SideBySide(
        state, "x_tool", AllPagesInto(out),
        HaveTool("tiffcp") ? Tool("tiffcp " + f.tiff + " " + f.Out("tiffcp.tif")) : nullptr);
}

void BM_TenPdfsIntoOne(benchmark::State& state) {
    const Inputs& f = Files();
    const std::string out = f.Out("joined.pdf");
    std::string qpdf = "qpdf --empty --pages";
    for (const auto& p : f.pdfs) qpdf += " " + p;
    qpdf += " -- " + f.Out("qpdf.pdf");
    SideBySide(
        state, "x_tool",
        [&] {
            DocumentWriter doc(out, DocumentWriter::Start::New, {});
            for (const auto& p : f.pdfs) doc.AppendPages(p, 1, kPages / kPdfs);
            doc.Commit();
        },
        HaveTool("qpdf") ? Tool(qpdf) : nullptr);
    state.counters["out_MB"] = static_cast<double>(fs::file_size(out)) / 1e6;
    if (fs::exists(f.Out("qpdf.pdf")))
        state.counters["tool_out_MB"] = static_cast<double>(fs::file_size(f.Out("qpdf.pdf"))) / 1e6;
    state.counters["pages"] = sv::vx::PageCount(out);
}

void BM_TiffIntoPdf(benchmark::State& state) {
    const Inputs& f = Files();
    const std::string out = f.Out("fromtiff.pdf");
    SideBySide(
        state, "x_tool", AllPagesInto(out),
        HaveTool("tiff2pdf") ? Tool("tiff2pdf -o " + f.Out("tiff2pdf.pdf") + " " + f.tiff) : nullptr);
    state.counters["out_MB"] = static_cast<double>(fs::file_size(out)) / 1e6;
    if (fs::exists(f.Out("tiff2pdf.pdf")))
        state.counters["tool_out_MB"] = static_cast<double>(fs::file_size(f.Out("tiff2pdf.pdf"))) / 1e6;
    // The G4 data goes through as it is: the pages read back equal the TIFF's.
    ImageDocument pdf(out), tiff(f.tiff);
    long different = 0;
    for (int p : {1, 2, 500, kPages}) different += vt::CountDifferentPixels(pdf.ReadPage(p).raster, tiff.ReadPage(p).raster);
    state.counters["pixels_differing"] = static_cast<double>(different);

    // Both in fresh processes, three rounds in turn: the medians and their ratios.
    if (!HaveTool("tiff2pdf")) return;
    std::vector<ProcessCost> ours, tool;
    for (int round = 0; round < 3; ++round) {
        ours.push_back(RunProcess({"/proc/self/exe"}, std::string(kConvertVariable) + "=" + f.tiff + "|" + out));
        tool.push_back(RunProcess({"tiff2pdf", "-o", f.Out("tiff2pdf.pdf"), f.tiff}));
    }
    const auto median = [](const std::vector<ProcessCost>& v, double ProcessCost::*field) {
        std::vector<double> x;
        for (const auto& c : v) x.push_back(c.*field);
        return Median(x);
    };
    for (const auto& [name, field] : {std::pair{"wall", &ProcessCost::wallMs}, std::pair{"cpu", &ProcessCost::cpuMs},
                                      std::pair{"peak", &ProcessCost::peakMb}}) {
        const double a = median(ours, field), b = median(tool, field);
        const std::string unit = field == &ProcessCost::peakMb ? "_MB" : "_ms";
        state.counters[std::string("fresh_ours_") + name + unit] = a;
        state.counters[std::string("fresh_tool_") + name + unit] = b;
        state.counters[std::string("fresh_x_") + name] = a / b;
    }
}

void BM_PagesInOrder(benchmark::State& state) {
    const Inputs& f = Files();
    SideBySide(
        state, "x_libtiff",
        [&] {
            ImageDocument doc(f.tiff);
            for (int p = 1; p <= doc.PageCount(); ++p) benchmark::DoNotOptimize(doc.ReadPage(p).raster.data.data());
        },
        [&] {
            TIFF* t = TIFFOpen(f.tiff.c_str(), "r");
            std::vector<std::uint8_t> buf;
            do {
                buf.resize(static_cast<std::size_t>(TIFFStripSize(t)));
                for (std::uint32_t s = 0; s < TIFFNumberOfStrips(t); ++s)
                    TIFFReadEncodedStrip(t, s, buf.data(), static_cast<tmsize_t>(buf.size()));
                benchmark::DoNotOptimize(buf.data());
            } while (TIFFReadDirectory(t));
            TIFFClose(t);
        });
}

// One "AppendPages[" command adds a one-page scan to a TIFF holding range(0) - 1 pages: a
// script that appends page by page pays this per page. The destination is put back between
// rounds.
void BM_AppendCommandAtPage(benchmark::State& state) {
    const Inputs& f = Files();
    const int page = static_cast<int>(state.range(0));
    const std::string scan = f.Out("scan.tif"), base = f.Out("base" + std::to_string(page) + ".tif");
    for (const auto& [path, pages] : {std::pair{scan, 1}, std::pair{base, page - 1}}) {
        if (pages == 0 || fs::exists(path)) continue;
        DocumentWriter doc(path, DocumentWriter::Start::New, {});
        doc.AppendPages(f.tiff, 1, pages);
        doc.Commit();
    }
    const std::string dest = f.Out("dest.tif"), toolDest = f.Out("tooldest.tif");
    const std::string command = dest + "?src=" + scan + "?page=1?pages=1";
    const bool tool = HaveTool("tiffcp");
    std::vector<double> a, b;
    for (auto _ : state) {
        for (int round = 0; round < 9; ++round) {
            // As after an earlier append: the file is on the disk, nothing left to sync.
            const auto reset = [&](const std::string& to) {
                if (page == 1) {
                    fs::remove(to);  // the first page makes the file
                    return;
                }
                fs::copy_file(base, to, fs::copy_options::overwrite_existing);
                const int fd = ::open(to.c_str(), O_RDONLY);
                ::fsync(fd);
                ::close(fd);
            };
            reset(dest);
            a.push_back(Seconds([&] {
                if (!sv::vx::RunAppendPagesCommand(command, {}).empty()) throw std::runtime_error("append failed");
            }));
            if (!tool) continue;
            reset(toolDest);
            b.push_back(Seconds(Tool("tiffcp -a " + scan + " " + toolDest)));
        }
        state.SetIterationTime(Median(a));
    }
    state.counters["pages_after"] = sv::vx::PageCount(dest);
    state.counters["ours_ms"] = Median(a) * 1e3;
    state.counters["tool_ms"] = b.empty() ? 0 : Median(b) * 1e3;
    state.counters["x_tool"] = b.empty() ? 0 : Median(a) / Median(b);
}

BENCHMARK(BM_AppendCommandAtPage)->Arg(1)->Arg(2)->Arg(kPages)->ArgName("page")->Unit(benchmark::kMillisecond)
    ->Iterations(1)->UseManualTime();
BENCHMARK(BM_TiffOnePagePerAppend)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_TiffAtOnceVsTiffcp)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_TenPdfsIntoOne)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_TiffIntoPdf)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_PagesInOrder)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}  // namespace
