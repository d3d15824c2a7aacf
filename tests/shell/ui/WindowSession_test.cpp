// The demo job run from the main window in this process: the window opens the demo project
// through its File menu, its Start button runs the session, the Status panel follows it, and the
// documents are those of the program's -p run over the same job.
#include "shell/Program.h"

#include "foundation/ui/FileDialogRunner.h"
#include "panels/OptionPanelCatalogue.h"
#include "panels/oucStatus.h"
#include "platform/vexilon/codecs/PageLoader.h"
#include "shell/RunPlan.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/WindowStart.h"

#include "tests/shell/ProgramRun.h"
#include "tests/shell/ui/DemoWindowTest.h"
#include "tests/support/MessageBoxCapture.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TempDir.h"

#include <QAction>
#include <QFileDialog>
#include <QProcess>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace sv {
namespace {

#if defined(SV_PROGRAM) && defined(SV_DEMO_JOB)

// The documents below <job>/out by path below it, with their page counts.
std::map<std::string, int> DocumentsOf(const std::string& job) {
    std::map<std::string, int> documents;
    const std::filesystem::path out = job + "/out";
    if (!std::filesystem::exists(out)) return documents;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(out)) {
        const std::string extension = entry.path().extension().string();
        if (extension != ".tif" && extension != ".pdf") continue;
        documents[entry.path().lexically_relative(out).string()] = vx::PageCount(entry.path().string());
    }
    return documents;
}

// What the Status panel showed, each time it changed.
struct StatusShown {
    std::string phase;
    int files = 0;
    int pages = 0;
    int documents = 0;
    int exceptions = 0;
};

int Number(const std::string& text) { return text.empty() ? 0 : std::stoi(text); }

using WindowSessionTest = test::DemoWindowTest;

TEST_F(WindowSessionTest, StartRunsTheDemoProjectAndTheStatusPanelFollowsTheSession) {
    test::MessageBoxCapture boxes;
    OpenProject(job_.File("demo.svp"));
    ASSERT_EQ(program_.form.project.GetConfigFileName(), job_.File("demo.svp")) << ::testing::PrintToString(boxes.Texts());
    EXPECT_NE(Window().windowTitle().toStdString().find("[demo.svp]"), std::string::npos);

    auto* status = program_.form.PanelOf<oucStatus>(kStatusPanelKey);
    ASSERT_NE(status, nullptr);
    Window().SetForm(kStatusPanelKey);  // the view exists, so the record below is not replaced
    std::vector<StatusShown> shown;
    const std::function<void()> repaint = status->onShown;
    status->onShown = [&] {
        shown.push_back({status->Control("lblPhase").Text(), Number(status->Control("txtTF").Text()),
                         Number(status->Control("txtTP").Text()), Number(status->Control("txtPD").Text()),
                         Number(status->Control("txtPE").Text())});
        if (repaint) repaint();
    };

    QAction* start = Window().ToolbarButton("Start");
    ASSERT_TRUE(start->isEnabled());
    start->trigger();
    status->onShown = repaint;

    EXPECT_TRUE(boxes.Requests().empty()) << ::testing::PrintToString(boxes.Texts());
    EXPECT_TRUE(start->isEnabled()) << "the session is over";
    EXPECT_FALSE(Window().ToolbarButton("Cancel")->isEnabled());
    EXPECT_EQ(program_.form.forms.Current()->Key, kStatusPanelKey);
    ASSERT_FALSE(shown.empty());
    std::vector<std::string> phases;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (!shown[i].phase.empty() && (phases.empty() || phases.back() != shown[i].phase)) {
            phases.push_back(shown[i].phase);
        }
        if (i == 0) continue;
        EXPECT_GE(shown[i].pages, shown[i - 1].pages) << i;
        EXPECT_GE(shown[i].documents, shown[i - 1].documents) << i;
    }
    EXPECT_EQ(phases, (std::vector<std::string>{"BUILDING IMAGE LIST", "READING BARCODES", "CREATE DOCUMENT",
                                                "Report: Session report", "Report: Output pages",
                                                "POST-PROCESSING INPUT FILES", "DONE"}));
    const StatusShown& last = shown.back();
    EXPECT_EQ(last.files, 2);
    EXPECT_EQ(last.pages, 14);
    EXPECT_EQ(last.documents, 5);
    EXPECT_EQ(last.exceptions, 0);
    EXPECT_EQ(status->Control("txtEX").Text(), "");

    // The same job run by the program with -p writes the same documents.
    test::TempDir other;
    ASSERT_EQ(QProcess::execute(SV_DEMO_JOB, {QString::fromStdString(other.path())}), 0);
    const test::ProgramRun program;
    const test::RunResult result = program.Run({"-c" + other.File("demo.svp"), "-p"});
    EXPECT_EQ(result.exitCode, 0) << result.errorOutput;
    const std::map<std::string, int> documents = DocumentsOf(job_.path());
    EXPECT_EQ(documents.size(), 5u);
    EXPECT_EQ(documents, DocumentsOf(other.path()));
}

// The shot runs again on a real X server (`make screens`).
using ScreensWindowSession = WindowSessionTest;

TEST_F(ScreensWindowSession, TheStatusPanelAfterTheDemoSession) {
    test::MessageBoxCapture boxes;
    OpenProject(job_.File("demo.svp"));
    Window().resize(1000, 700);
    Window().ToolbarButton("Start")->trigger();
    ASSERT_EQ(program_.form.forms.Current()->Key, kStatusPanelKey);
    EXPECT_TRUE(test::SaveScreenshot(Window(), "main-window-after-demo-session"));
}

#endif

}  // namespace
}  // namespace sv
