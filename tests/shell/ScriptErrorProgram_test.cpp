// An enhancement script that fails on a page, through the program itself, as a process run (-p)
// and as a monitoring run (-sx): the page is an exception naming the script's error, its file is
// not taken apart as if the page had no barcode and stays in the input folder although
// post-processing deletes inputs, the other file's documents are written, and the run ends with 1.
#include "tests/shell/DemoJob.h"
#include "tests/shell/ServingProgram.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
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

}  // namespace
}  // namespace sv
