#include "shell/SessionServiceTarget.h"

#include "engine/RunContext.h"
#include "processing/MacroCatalogue.h"
#include "processing/SourceList.h"
#include "shell/EngineSession.h"
#include "shell/MainForm.h"
#include "shell/ServiceCommands.h"
#include "shell/SvAutomation.h"
#include "tests/shell/FakeServiceTarget.h"
#include "tests/support/TempDir.h"
#include "tests/support/XdgFolders.h"

#include <gtest/gtest.h>

#include <string>

namespace sv {
namespace {

// The main window's model of a start that only serves requests: no window, so no idle timer
// refreshes the Monitor command from the sources.
class HiddenProgram {
public:
    HiddenProgram() {
        test::UseTestXdgFolders();
        test::EnsureCoreApplication();
        settings.doc = form.context.configDoc;
        form.Load();
        BuildMacroTable(run.gMacros());
        form.project.SaveConfigLocal();
    }

    clsXmlSettings settings;
    RunContext run{settings};
    EngineSessionRunner runner{run};
    MainForm form{run, runner};
    SessionServiceTarget target{form.commands, form.project, [this] { return form.InputSource(); }};
};

// The rule is checked when Monitor is asked: an input source that is an existing folder now, as
// the panels hold it (set by a client, or by a project it configured), also with no window.
TEST(SessionServiceTarget, MonitorIsAllowedExactlyWhenASourceIsAnExistingFolderNow) {
    test::TempDir job;
    const std::string folder = job.Folder("scans");
    const std::string file = job.Write("scans/page.tif", "not read");
    HiddenProgram program;
    SV sv(program.target);

    const struct {
        std::string source;
        bool allowed;
    } cases[] = {
        {"", false},
        {"\"" + folder + "\"", true},
        {"\"" + job.File("missing") + "\"", false},
        {"\"" + file + "\"", false},
        {"\"" + file + "\" \"" + folder + "\"", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        sv.SetSource(c.source);
        EXPECT_EQ(sv.Monitor(), c.allowed);
        EXPECT_EQ(sv.LastError(), c.allowed ? "" : kNoInputFolder);
        EXPECT_EQ(sv.state(), c.allowed ? SVState::startMonitoring : SVState::stopped);
        program.run.gState() = SVState::stopped;  // the queued start taken back
    }

    // A configured project's folder counts at once.
    sv.SetSource("\"" + folder + "\"");
    const std::string project = job.File("job.svp");
    program.form.project.SaveConfigToFile(project);
    sv.SetSource("");
    EXPECT_FALSE(sv.Monitor());
    ASSERT_TRUE(sv.Configure(project));
    EXPECT_TRUE(sv.Monitor());
    program.run.gState() = SVState::stopped;

    // The "monitor" service command follows the same rule.
    ServiceCommands commands(program.target, [](const std::string&, const std::string&) {}, 1);
    sv.SetSource("");
    commands.Execute("monitor", "");
    EXPECT_EQ(program.target.PendingRequest(), "");
    sv.SetSource("\"" + folder + "\"");
    commands.Execute("monitor", "");
    EXPECT_EQ(program.target.PendingRequest(), kPendingMonitor);
}

}  // namespace
}  // namespace sv
