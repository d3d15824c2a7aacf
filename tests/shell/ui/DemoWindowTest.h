// The program as the window start makes it (no options: the main window with the working
// configuration), started in this process on the offscreen platform beside a fresh demo job.
#pragma once

#include "shell/Program.h"
#include "shell/RunPlan.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/WindowStart.h"

#include "tests/support/TempDir.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

namespace sv::test {

// The files below the folder by path below it: documents (.tif, .pdf) with their page counts,
// other files with 0.
std::map<std::string, int> FilesBelow(const std::filesystem::path& folder);

#if defined(SV_DEMO_JOB)

class DemoWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(QProcess::execute(SV_DEMO_JOB, {QString::fromStdString(job_.path())}), 0);
        RunPlan plan;
        plan.mode = RunMode::Interactive;
        plan.load = PlanLoad::WorkingState;
        plan.bConfigLoaded = true;
        plan.bShowWindow = true;
        program_.Start(plan, &windows_);
        ASSERT_NE(windows_.Window(), nullptr);
    }
    void TearDown() override { windows_.CloseMainWindow(); }

    MainWindow& Window() { return *windows_.Window(); }

    TempDir job_;
    Program program_;
    QtWindowLayer windows_;
};

#endif

}  // namespace sv::test
