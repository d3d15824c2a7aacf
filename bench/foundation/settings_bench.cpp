// A run's work on the user's settings file as the file grows: the program holds it read for the
// run (UserSettingsHold), reads its preferences, some there and some not (each name in another
// letter case than the file's), and saves its recent projects at once. Each value read costs the
// same however large the file: what grows with it is reading and writing the file once each.
#include "foundation/UserSettingsFile.h"
#include "foundation/UserSettingsHold.h"
#include "foundation/UtilRegSettings.h"
#include "tests/support/TempDir.h"
#include "tests/support/XdgFolders.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace sv;

void BM_RunsSettingsWork(benchmark::State& state) {
    const int values = static_cast<int>(state.range(0));
    const std::string app = "BenchApp" + std::to_string(values);
    std::filesystem::create_directories(test::UseTestXdgFolders().config + "/Koreth");
    std::string text = "[Configuration]\n";
    for (int i = 0; i < values; ++i) text += "key" + std::to_string(i) + "=value " + std::to_string(i) + "\n";
    const std::string path = UserSettingsFile(kRegOrganisation, app);
    for (auto _ : state) {
        state.PauseTiming();
        test::WriteText(path, text);
        state.ResumeTiming();
        UserSettingsHold hold(kRegOrganisation, app);
        for (int i = 0; i < 30; ++i)
            benchmark::DoNotOptimize(GetRegSetting(app, "Configuration", "KEY" + std::to_string(i * 7 % (2 * values + 1)), ""));
        std::vector<std::pair<std::string, std::string>> recent;
        for (int slot = 1; slot <= 10; ++slot) recent.emplace_back("MRU " + std::to_string(slot), "/jobs/p" + std::to_string(slot) + ".svp");
        SaveRegSettings(app, "Recent Files", recent);
    }
}
BENCHMARK(BM_RunsSettingsWork)->RangeMultiplier(10)->Range(100, 100000)->Unit(benchmark::kMillisecond);

}  // namespace
