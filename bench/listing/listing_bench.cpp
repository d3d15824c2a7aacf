// Listing a tree of 10,000 small TIFF files in 100 folders, as a session lists it. The split:
// BM_FileSystemAndPageCounts is the folder reading, open test and page-count question alone;
// BM_DocumentBuilding lists with the answers already known (folder walk, tree and document);
// BM_ListTree is the whole listing, with the time spent in page-count questions as a counter.
// BM_ListTreeVsTiffinfo times the whole listing and `find` + `tiffinfo` reading every file's
// directories in turn, three rounds, and reports the medians and their ratio ("x_tool"; 0 when
// tiffinfo is not installed). BM_LongIncludeMask lists 26 files in one folder under an include
// mask of 3 MB (its argument: 0 ASCII letters, 1 letters with accents), with the answers known.
#include "listing/IImageInfo.h"
#include "listing/VxItems.h"
#include "listing/FolderEntries.h"
#include "tests/support/Fixtures.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

namespace vt = sv::vx::test;

constexpr int kFolders = 100;
constexpr int kFilesPerFolder = 100;

const vt::TempDir& Tree() {
    static vt::TempDir dir;
    static const std::string made = vt::WriteTiffTree(dir.File("in"), kFolders, kFilesPerFolder);
    return dir;
}

const char* kSessionConfig =
    "<VxItemsListConfig name=\"std\"><SubDirLevels>0</SubDirLevels><IncludeFiles>*.tif;*.tiff</IncludeFiles>"
    "<InfoFlags TiffInfo=\"0\" FileInfo=\"0\" IclInfo=\"0\" IclItemInfo=\"0\" IclImageInfo=\"0\" TimeInfo=\"0\"/>"
    "</VxItemsListConfig>";

// Times the questions put to another image object.
class TimedImage final : public sv::IImageInfo {
public:
    explicit TimedImage(std::shared_ptr<sv::IImageInfo> inner) : inner_(std::move(inner)) {}
    std::string RunCommand(const std::string& command) override {
        const auto start = std::chrono::steady_clock::now();
        std::string answer = inner_->RunCommand(command);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return answer;
    }
    void PdfOptions(const sv::vx::PdfOptions& o) override { inner_->PdfOptions(o); }
    double seconds = 0;

private:
    std::shared_ptr<sv::IImageInfo> inner_;
};

// Answers from memory, learnt once from the real image object.
class KnownAnswers final : public sv::IImageInfo {
public:
    std::string RunCommand(const std::string& command) override {
        auto it = answers.find(command);
        if (it != answers.end()) return it->second;
        return answers[command] = real_->RunCommand(command);
    }
    void PdfOptions(const sv::vx::PdfOptions&) override {}
    std::unordered_map<std::string, std::string> answers;

private:
    std::shared_ptr<sv::IImageInfo> real_ = sv::MakeVexilonImageInfo();
};

void BM_ListTree(benchmark::State& state) {
    const std::string source = Tree().File("in");
    auto timed = std::make_shared<TimedImage>(sv::MakeVexilonImageInfo());
    sv::VxItems lister(timed);
    lister.ConfigureFromXml(kSessionConfig);
    for (auto _ : state) benchmark::DoNotOptimize(lister.BuildList(source, 1, 0, ""));
    state.counters["files"] = kFolders * kFilesPerFolder;
    state.counters["questions_s"] = benchmark::Counter(timed->seconds, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ListTree)->Unit(benchmark::kMillisecond)->Iterations(3);

double Median3(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void BM_ListTreeVsTiffinfo(benchmark::State& state) {
    const std::string source = Tree().File("in");
    sv::VxItems lister(sv::MakeVexilonImageInfo());
    lister.ConfigureFromXml(kSessionConfig);
    const bool haveTool = std::system("command -v tiffinfo >/dev/null 2>&1") == 0;
    const std::string tool = "find '" + source + "' -name '*.tif' -exec tiffinfo {} + >/dev/null 2>&1";
    std::vector<double> ours, theirs;
    for (auto _ : state) {
        for (int round = 0; round < 3; ++round) {
            auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(lister.BuildList(source, 1, 0, ""));
            ours.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            if (!haveTool) continue;
            start = std::chrono::steady_clock::now();
            if (std::system(tool.c_str()) != 0) state.SkipWithError("tiffinfo failed");
            theirs.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        state.SetIterationTime(Median3(ours));
    }
    state.counters["ours_ms"] = Median3(ours) * 1e3;
    state.counters["tool_ms"] = theirs.empty() ? 0 : Median3(theirs) * 1e3;
    state.counters["x_tool"] = theirs.empty() ? 0 : Median3(ours) / Median3(theirs);
}
BENCHMARK(BM_ListTreeVsTiffinfo)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

void BM_FileSystemAndPageCounts(benchmark::State& state) {
    const std::string source = Tree().File("in");
    auto image = sv::MakeVexilonImageInfo();
    for (auto _ : state) {
        std::size_t answers = 0;
        for (const sv::FolderEntry& folder : sv::ListFolderEntries(source)) {
            const std::string path = source + "/" + folder.name + "/";
            for (const std::string& name : sv::ListNormalFiles(path)) {
                answers += image->RunCommand("TiffInfoXml[" + path + name + "]").size();
                answers += image->RunCommand("IclInfoXml[" + path + name + "]").size();
            }
        }
        benchmark::DoNotOptimize(answers);
    }
}
BENCHMARK(BM_FileSystemAndPageCounts)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DocumentBuilding(benchmark::State& state) {
    const std::string source = Tree().File("in");
    auto known = std::make_shared<KnownAnswers>();
    sv::VxItems lister(known);
    lister.ConfigureFromXml(kSessionConfig);
    lister.BuildList(source, 1, 0, "");  // learn the answers
    for (auto _ : state) benchmark::DoNotOptimize(lister.BuildList(source, 1, 0, ""));
}
BENCHMARK(BM_DocumentBuilding)->Unit(benchmark::kMillisecond)->Iterations(3);

// A mask of about 3 MB that matches none of the tree's names: "*", then pairs of a letter and "?".
std::string LongMask(bool accents) {
    std::string mask = "*";
    const std::string pair = accents ? "\xC3\x84?" : "A?";  // "Ä?" or "A?"
    while (mask.size() < (3u << 20)) mask += pair;
    return mask + ".tif";
}

void BM_LongIncludeMask(benchmark::State& state) {
    static vt::TempDir dir;
    static const std::string made = vt::WriteTiffTree(dir.File("few"), 1, 26);
    const std::string source = dir.File("few");
    auto known = std::make_shared<KnownAnswers>();
    sv::VxItems lister(known);
    lister.ConfigureFromXml("<VxItemsListConfig name=\"std\"><SubDirLevels>0</SubDirLevels><IncludeFiles>" +
                            LongMask(state.range(0) != 0) + ";*.tif</IncludeFiles></VxItemsListConfig>");
    lister.BuildList(source, 1, 0, "");  // learn the answers
    for (auto _ : state) benchmark::DoNotOptimize(lister.BuildList(source, 1, 0, ""));
    state.counters["files"] = 26;
}
BENCHMARK(BM_LongIncludeMask)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
