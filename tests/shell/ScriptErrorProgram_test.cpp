// An enhancement script that fails on a page, through the program itself, as a process run (-p)
// and as a monitoring run (-sx): the page is an exception naming the script's error, its file is
// not taken apart as if the page had no barcode and stays in the input folder although
// post-processing deletes inputs, the other file's documents are written, and the run ends with 1.
#include "tests/shell/DemoJob.h"
#include "tests/shell/ServingProgram.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <QThread>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace sv {
namespace {

namespace fs = std::filesystem;
using test::ReadText;
using test::ServingOptions;
using test::ServingProgram;
using test::TempDir;
using test::TextLines;
using test::WaitFor;

// Divides by zero on the 4th page it is given: a separator of the demo's invoices.
const char* const kDivideOnPage4 = "Dim n\r\nSub Enhance()\r\n  n = n + 1\r\n  If n = 4 Then x = 1 / 0\r\nEnd Sub\r\n";

std::vector<std::string> FilesBelow(const std::string& folder) {
    std::vector<std::string> files;
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(folder, error))
        if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), folder).string());
    std::sort(files.begin(), files.end());
    return files;
}

TEST(ScriptErrorProgram, APageTheScriptFailedOnIsAnExceptionAndItsFileStays) {
    for (const std::string option : {"-p", "-sx"}) {
        SCOPED_TRACE(option);
        TempDir dir;
        ASSERT_TRUE(test::WriteDemoJob(dir));
        // The program beside its own script library.
        const std::string program = dir.Folder("program") + "/sortivo";
        fs::copy_file(SV_PROGRAM, program);
        dir.Write("program/Scripts/Raw/Divide.vbs", kDivideOnPage4);
        const std::string project = test::DemoProjectWith(
            dir, "divide.svp", {{"Scripts", "<Read>Divide.vbs</Read>"}, {"Output", "<PostProc>102</PostProc>"}});
        const std::string in = dir.Folder("in");
        for (const char* file : {"invoices.tif", "orders.pdf"}) fs::copy_file(dir.File(std::string("scans/") + file), in + "/" + file);
        const std::string errors = dir.File("errors.txt");
        ServingOptions options;
        options.program = program;
        options.preferences["txtMonitorAge_"] = "0";
        ServingProgram run({"-c" + project, option, "-f" + in, "-e" + errors}, options);
        const std::string line = in + "/invoices.tif page 4: Divide.vbs: Script error 11 at line:col=4:16  Dscr: Division by zero";
        if (option == "-sx") {
            // Said once while the run goes on, however many passes follow.
            EXPECT_TRUE(WaitFor([&] { return fs::exists(dir.File("out/Output/ORD-2002.pdf")) && !fs::exists(in + "/orders.pdf"); }));
            EXPECT_TRUE(WaitFor([&] { return TextLines(ReadText(errors)) == std::vector<std::string>{line}; })) << ReadText(errors);
            run.Signal(SIGTERM);
        }
        EXPECT_EQ(run.Finish(), 1) << run.ErrorOutput();
        EXPECT_EQ(TextLines(ReadText(errors)), std::vector<std::string>{line});
        // No invoice document: its separator's pages were not filed into the one before it.
        EXPECT_EQ(FilesBelow(dir.File("out/Output")), (std::vector<std::string>{"ORD-2001.pdf", "ORD-2002.pdf"}));
        EXPECT_EQ(FilesBelow(in), std::vector<std::string>{"invoices.tif"});
    }
}

// The program beside its own script library, the demo's scans copied into an input folder and a
// project that reads with the script and deletes its inputs once filed.
struct ScriptJob {
    explicit ScriptJob(const std::string& script, const std::string& text, const std::string& scripts = {}) {
        if (!test::WriteDemoJob(dir)) throw std::runtime_error("the demo job could not be written");
        fs::copy_file(SV_PROGRAM, program);
        dir.Write("program/Scripts/Raw/" + script, text);
        project = test::DemoProjectWith(dir, "script.svp",
                                        {{"Scripts", "<Read>" + script + "</Read>" + scripts}, {"Output", "<PostProc>102</PostProc>"}});
        for (const char* file : {"invoices.tif", "orders.pdf"}) fs::copy_file(dir.File(std::string("scans/") + file), in + "/" + file);
        options.program = program;
        options.preferences["txtMonitorAge_"] = "0";
    }
    std::vector<std::string> Args(const std::string& option) const { return {"-c" + project, option, "-f" + in, "-e" + errors}; }
    std::vector<std::string> Lines() const { return TextLines(ReadText(errors)); }

    TempDir dir;
    std::string program = dir.Folder("program") + "/sortivo";
    std::string project;
    std::string in = dir.Folder("in");
    std::string errors = dir.File("errors.txt");
    ServingOptions options;
};

// A script that cannot be loaded reads nothing: a process run says it in one line, keeps every
// input and ends with 1; a monitoring run says it as it begins, leaves the files in their folder
// and, once the script is mended in its file, says that it no longer holds and files them.
TEST(ScriptErrorProgram, AScriptThatCannotBeLoadedKeepsTheInputsUntilItLoads) {
    const std::string broken = "Sub Enhance()\r\n  x = \r\nEnd Sub\r\n";
    for (const std::string option : {"-p", "-sx"}) {
        SCOPED_TRACE(option);
        ScriptJob job("Syntax.vbs", broken);
        ServingProgram run(job.Args(option), job.options);
        if (option == "-sx") {
            EXPECT_TRUE(WaitFor([&] { return job.Lines().size() == 1; })) << ReadText(job.errors);
            QThread::msleep(1500);  // a pass or more later, the files still wait
            EXPECT_EQ(FilesBelow(job.in), (std::vector<std::string>{"invoices.tif", "orders.pdf"}));
            job.dir.Write("program/Scripts/Raw/Syntax.vbs", "Sub Enhance()\r\nEnd Sub\r\n");
            EXPECT_TRUE(WaitFor([&] { return FilesBelow(job.in).empty(); })) << ReadText(job.errors);
            run.Signal(SIGTERM);
        }
        EXPECT_EQ(run.Finish(), 1) << run.ErrorOutput();
        const std::vector<std::string> lines = job.Lines();
        ASSERT_EQ(lines.size(), option == "-p" ? 1u : 2u) << ReadText(job.errors);
        EXPECT_EQ(lines[0].rfind("Script Syntax.vbs was not loaded: Script error ", 0), 0u) << lines[0];
        EXPECT_TRUE(lines[0].ends_with(" in session")) << lines[0];
        if (option == "-p") {
            EXPECT_EQ(FilesBelow(job.in), (std::vector<std::string>{"invoices.tif", "orders.pdf"}));
            EXPECT_FALSE(fs::exists(job.dir.File("out/Output")));
        } else {
            EXPECT_EQ(lines[1], "No longer so: " + lines[0]);
            EXPECT_TRUE(fs::exists(job.dir.File("out/Output/ORD-2001.pdf")));
        }
    }
}

// The project's time limit of a script (Scripts\TimeLimit, milliseconds) bounds each run of
// "Enhance", and the page's line says it.
TEST(ScriptErrorProgram, TheProjectsScriptTimeLimitBoundsEnhance) {
    ScriptJob job("Forever.vbs", "Sub Enhance()\r\n  Do\r\n  Loop\r\nEnd Sub\r\n", "<TimeLimit>300</TimeLimit>");
    fs::remove(job.in + "/orders.pdf");
    ServingProgram run(job.Args("-p"), job.options);
    EXPECT_EQ(run.Finish(), 1) << run.ErrorOutput();
    const std::vector<std::string> lines = job.Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], job.in + "/invoices.tif page 1: Forever.vbs: Script error 18 at line:col=2:2  Dscr: Script time-out: "
                                 "the script ran longer than 300 ms and was stopped")
        << ReadText(job.errors);
}

// A script error that ends the session (here a variable Option Explicit does not know) is one
// line naming the page it was on and the script.
TEST(ScriptErrorProgram, AScriptErrorThatEndsTheSessionNamesThePageAndTheScript) {
    ScriptJob job("Explicit.vbs", "Option Explicit\r\nSub Enhance()\r\n  y = 1\r\nEnd Sub\r\n");
    ServingProgram run(job.Args("-p"), job.options);
    EXPECT_EQ(run.Finish(), 1) << run.ErrorOutput();
    EXPECT_EQ(job.Lines(), std::vector<std::string>{job.in + "/invoices.tif page 1: Explicit.vbs: Script error 500 at "
                                                             "line:col=3:2  Dscr: Variable is undefined: 'y'"});
    EXPECT_EQ(FilesBelow(job.in), (std::vector<std::string>{"invoices.tif", "orders.pdf"}));
}

}  // namespace
}  // namespace sv
