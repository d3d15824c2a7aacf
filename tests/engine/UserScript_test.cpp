// A user's enhancement script from the script library, run by the page processor through a
// whole session: it reads each page's barcode itself, sorts the value with a RegExp kept in a
// small class and, by Select Case on the kind, hides a draft's separator from the readers.
#include "tests/engine/SessionFixture.h"

#include "engine/ReadingPhase.h"
#include "engine/clsProcBarcode.h"
#include "foundation/UtilStrings.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <sys/stat.h>

namespace sv::test {
namespace {

const char* const kUserScript = R"(Option Explicit
Class ValueRule
  Private mRe
  Private Sub Class_Initialize()
    Set mRe = New RegExp
    mRe.Pattern = "^([A-Z]+)-(\d{4})$"
  End Sub
  Public Function Kind(value)
    Kind = "none"
    If mRe.Test(value) Then Kind = LCase(mRe.Execute(value)(0).SubMatches(0))
  End Function
End Class

Dim gRule
Set gRule = New ValueRule

Sub Enhance()
  Dim code, t
  Set Reader1D.Image = Proc.xImage
  Reader1D.AutoDetect1D = True
  Set code = Reader1D.FirstBarcode()
  If code Is Nothing Then Exit Sub
  Select Case gRule.Kind(code.Text)
    Case "inv", "ord"
    Case "tmp"
      ' A draft's separator: the readers see only a blank corner of the page.
      Set t = VxServer.CreateTools()
      Set t.Image = Proc.xImage
      t.Crop 0, 0, 16, 16
    Case Else
  End Select
End Sub
)";

TEST_F(SessionTest, AUserScriptWithRegExpAClassAndSelectCaseShapesTheDocuments) {
    DocumentProject(101, 3);  // separate at Code 128 separators
    dir.Write("Scripts/Raw/UserRule.vbs", kUserScript);
    LibraryScripts panel("UserRule.vbs", dir.File("Scripts"));
    run.gReadingPanels().scripts = &panel;
    MakeInput("a.tif", {"C:INV-0001", "", "C:TMP-0002", "", "C:ORD-0003", ""});

    const XmlDoc doc = RunSession();
    using Pages = std::map<std::string, std::vector<std::string>>;
    EXPECT_EQ(Documents(doc), (Pages{{"INV-0001.tif", {"a.tif#1", "a.tif#2", "a.tif#3", "a.tif#4"}},
                                    {"ORD-0003.tif", {"a.tif#5", "a.tif#6"}}}));
    EXPECT_TRUE(ExceptionTexts(doc).empty());
}

// A script whose "Enhance" fails on a page reads nothing with its entry. Where no entry kept a
// barcode on the page, the page is an exception of the page naming the script's error, read here
// or in worker processes alike: the failing script may be the one that would have read the page's
// separator, so its file is not taken apart as if the page had none (its pages would go into the
// document before it) and its input stays; the other files are filed as ever. Where another entry
// read a barcode on the page, the page is read. The scripts fail on the separator BETA.
std::string FailOnBeta(const std::string& failure) {
    return "Sub Enhance()\n  Dim code\n  Set Reader1D.Image = Proc.xImage\n  Reader1D.AutoDetect1D = True\n"
           "  Set code = Reader1D.FirstBarcode()\n  If code Is Nothing Then Exit Sub\n"
           "  If code.Text = \"BETA\" Then " + failure + "\nEnd Sub\n";
}

TEST_F(SessionTest, AScriptErrorOnAPageNoEntryReadIsAnExceptionOfThePage) {
    const struct {
        const char* name;
        std::string failure;
        const char* error;
        const char* list;
    } cases[] = {
        {"Raise.vbs", "Err.Raise 5", "Raise.vbs: Script error 5 at line:col=7:", "Raise.vbs"},
        {"Divide.vbs", "x = 1 / 0", "Divide.vbs: Script error 11 at line:col=7:", "Divide.vbs"},
        {"Called.vbs", "Err.Raise 1234, \"Route\", \"no page for this route\"",
         "Called.vbs: Script error 1234 at line:col=7:", "Called.vbs"},
        {"Raise.vbs", "Err.Raise 5", nullptr, "Raise.vbs No_Script"},
    };
    using Pages = std::map<std::string, std::vector<std::string>>;
    for (const auto& c : cases) {
        for (const int workers : {0, 2}) {
            SCOPED_TRACE(std::string(c.list) + ", workers " + std::to_string(workers));
            SetUp();
            DocumentProject(101, 3);
            dir.Write(std::string("Scripts/Raw/") + c.name, FailOnBeta(c.failure));
            LibraryScripts panel(c.list, dir.File("Scripts"));
            run.gReadingPanels().scripts = &panel;
            MakeInput("a.tif", {"C:ALPHA", "", "C:BETA", ""});
            MakeInput("b.tif", {"", "C:GAMMA", ""});
            run.gReadingWorkers() = workers;
            if (workers > 0) run.gReadingWorkerProgram() = SV_PROGRAM;
            const XmlDoc doc = RunSession();
            run.gReadingPanels().scripts = nullptr;

            EXPECT_TRUE(run.gFatalError().empty()) << run.gFatalError();
            const std::vector<std::string> lines = SplitByDelimiter(run.gCmdErrors(), "\r\n", false);
            if (c.error == nullptr) {
                EXPECT_EQ(Documents(doc), (Pages{{"ALPHA.tif", {"a.tif#1", "a.tif#2"}},
                                                 {"BETA.tif", {"a.tif#3", "a.tif#4"}},
                                                 {"GAMMA.tif", {"b.tif#2", "b.tif#3"}}}));
                EXPECT_EQ(FilesIn(processed), (std::vector<std::string>{"a.tif", "b.tif"}));
                EXPECT_THAT(lines, ::testing::ElementsAre(::testing::EndsWith("b.tif page 1: No barcode on expected DocumentID page")));
                continue;
            }
            // a.tif is an input exception: none of its pages is in a document, and it stays.
            EXPECT_EQ(Documents(doc), (Pages{{"GAMMA.tif", {"b.tif#2", "b.tif#3"}}}));
            EXPECT_EQ(FilesIn(processed), std::vector<std::string>{"b.tif"});
            EXPECT_EQ(FilesIn(in), std::vector<std::string>{"a.tif"});
            EXPECT_EQ(FilesIn(exc), (std::vector<std::string>{"a.tif", "a.tif.txt", "b.P1-1.tif"}));
            const pugi::xml_node page3 = doc->select_node("//image[@path=concat(../@path, '?image=3')]").node();
            ASSERT_TRUE(page3);
            EXPECT_FALSE(page3.child("Results"));
            EXPECT_EQ(std::string(page3.child("Exception").text().get()).rfind(c.error, 0), 0u)
                << page3.child("Exception").text().get();
            // One line a problem: the script's error on its page, and b.tif's first page.
            ASSERT_EQ(lines.size(), 2u) << run.gCmdErrors();
            EXPECT_THAT(lines[0], ::testing::HasSubstr(std::string("a.tif page 3: ") + c.error));
            EXPECT_THAT(lines[1], ::testing::EndsWith("b.tif page 1: No barcode on expected DocumentID page"));
        }
    }
}

// A script error that ends the session (a procedure or, under Option Explicit, a variable the
// script does not define, also InputBox, which a session has none of) is said once, on the page it
// was on, naming the script, whether the pages are read here or in worker processes: the reading
// ends there, no document is written and every input stays. The fatal error is that line.
TEST_F(SessionTest, AScriptErrorThatEndsTheSessionNamesTheScriptAndItsPage) {
    const struct {
        const char* name;
        const char* text;
        const char* error;
    } scripts[] = {
        {"Undefined.vbs", "Sub Enhance()\n  x = NoSuchFunction(3)\nEnd Sub\n", "Undefined.vbs: Script error 13 at line:col=2:"},
        {"Explicit.vbs", "Option Explicit\nSub Enhance()\n  notDeclared = 1\nEnd Sub\n",
         "Explicit.vbs: Script error 500 at line:col=3:"},
        {"Ask.vbs", "Sub Enhance()\n  x = InputBox(\"Batch?\")\nEnd Sub\n", "Ask.vbs: Script error 13 at line:col=2:"},
    };
    for (const auto& script : scripts) {
        for (const int workers : {0, 2}) {
            SCOPED_TRACE(std::string(script.name) + ", workers " + std::to_string(workers));
            SetUp();
            DocumentProject(101, 3);
            dir.Write(std::string("Scripts/Raw/") + script.name, script.text);
            LibraryScripts panel(script.name, dir.File("Scripts"));
            run.gReadingPanels().scripts = &panel;
            const std::string a = MakeInput("a.tif", {"C:ALPHA", "", "C:BETA"});
            MakeInput("b.tif", {"C:GAMMA", ""});
            run.gReadingWorkers() = workers;
            if (workers > 0) run.gReadingWorkerProgram() = SV_PROGRAM;
            const XmlDoc doc = RunSession();
            run.gReadingPanels().scripts = nullptr;

            const std::vector<std::string> lines = SplitByDelimiter(run.gCmdErrors(), "\r\n", false);
            ASSERT_EQ(lines.size(), 1u) << run.gCmdErrors();
            EXPECT_EQ(lines[0].rfind(a + " page 1: " + script.error, 0), 0u) << lines[0];
            EXPECT_EQ(run.gFatalError(), lines[0]);
            const pugi::xml_node page1 = doc->select_node("//image[@path=concat(../@path, '?image=1')]").node();
            ASSERT_TRUE(page1);
            EXPECT_EQ(std::string(page1.child("Exception").attribute("status").value()), "fatal");
            EXPECT_EQ(ExceptionTexts(doc).size(), 1u);
            EXPECT_STREQ(run.gStatusDoc()->document_element().attribute("ExceptionsCount").value(), "1");
            EXPECT_TRUE(Documents(doc).empty());
            EXPECT_EQ(FilesIn(in), (std::vector<std::string>{"a.tif", "b.tif"}));
        }
    }
}

// A script the project names that cannot be loaded (a syntax error, a statement of its own that
// fails as it loads, a file that is not there or cannot be read, a name outside the scripts folder)
// would have the pages read without it, split and filed wrongly. The session reads nothing, though
// a plain read comes first in the list, and every input stays where it was; its one line names the
// script.
TEST_F(SessionTest, AScriptThatCannotBeLoadedReadsNothingAndKeepsTheInputs) {
    const char* const kPipe = "a pipe";
    const struct {
        const char* name;
        const char* text;  // null: no such file; kPipe: a pipe in its place, which is never waited on
        std::string line;
    } cases[] = {
        {"Syntax.vbs", "Sub Enhance()\n  x = \nEnd Sub\n", "Script Syntax.vbs was not loaded: Script error "},
        {"Raises.vbs", "Err.Raise 5\nSub Enhance()\nEnd Sub\n", "Script Raises.vbs was not loaded: Script error 5 "},
        {"Missing.vbs", nullptr, "Script file or folder does not exists: "},
        {"../Raw/Outside.vbs", nullptr, "Script name refused (not a file name inside the scripts folder): ../Raw/Outside.vbs"},
        {"Pipe.vbs", kPipe, "Script Pipe.vbs was not loaded: Not a regular file: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        DocumentProject(101, 3);
        dir.Folder("Scripts/Raw");
        if (c.text == kPipe) {
            ASSERT_EQ(::mkfifo(dir.File(std::string("Scripts/Raw/") + c.name).c_str(), 0600), 0);
        } else if (c.text != nullptr) {
            dir.Write(std::string("Scripts/Raw/") + c.name, c.text);
        }
        LibraryScripts panel(std::string("No_Script ") + c.name, dir.File("Scripts"));
        run.gReadingPanels().scripts = &panel;
        MakeInput("a.tif", {"C:ALPHA", ""});
        const XmlDoc doc = RunSession();
        run.gReadingPanels().scripts = nullptr;

        const std::vector<std::string> lines = SplitByDelimiter(run.gCmdErrors(), "\r\n", false);
        ASSERT_EQ(lines.size(), 1u) << run.gCmdErrors();
        EXPECT_EQ(lines[0].rfind(c.line, 0), 0u) << lines[0];
        EXPECT_TRUE(lines[0].ends_with(" in session")) << lines[0];
        EXPECT_TRUE(doc->select_nodes("//image").empty());
        EXPECT_TRUE(Documents(doc).empty());
        EXPECT_EQ(FilesIn(in), std::vector<std::string>{"a.tif"});
        EXPECT_TRUE(FilesIn(processed).empty());
    }
}

// A script that loads but has no "Enhance" (empty, blank, its procedure named otherwise) prepares no
// page: one line names it, and the other entries of the list read and file the pages.
TEST_F(SessionTest, AScriptWithoutEnhanceIsSaidByName) {
    const std::pair<const char*, const char*> cases[] = {
        {"Empty.vbs", ""}, {"Blank.vbs", "\r\n  \n"}, {"Other.vbs", "Sub Prepare()\nEnd Sub\n"},
        {"Lower.vbs", "Sub enhance()\nEnd Sub\n"}};
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        SetUp();
        DocumentProject(101, 3);
        const std::string path = dir.Write(std::string("Scripts/Raw/") + name, text);
        LibraryScripts panel(std::string("No_Script ") + name, dir.File("Scripts"));
        run.gReadingPanels().scripts = &panel;
        MakeInput("a.tif", {"C:ALPHA", ""});
        const XmlDoc doc = RunSession();
        run.gReadingPanels().scripts = nullptr;

        const bool blank = std::string(text).find_first_not_of(" \r\n") == std::string::npos;
        EXPECT_EQ(run.gCmdErrors(), "Script " + std::string(name) + (blank ? " is empty" : " has no procedure Enhance") +
                                        ": its entry reads nothing (" + path + ") in session");
        EXPECT_EQ(Documents(doc), (std::map<std::string, std::vector<std::string>>{{"ALPHA.tif", {"a.tif#1", "a.tif#2"}}}));
        EXPECT_EQ(FilesIn(processed), std::vector<std::string>{"a.tif"});
    }
}

// The project's time limit of a script bounds each run of "Enhance", here and in worker processes
// alike, and the page's line says that limit.
TEST_F(SessionTest, TheProjectsScriptTimeLimitEndsARunawayScript) {
    for (const int workers : {0, 2}) {
        SCOPED_TRACE("workers " + std::to_string(workers));
        SetUp();
        DocumentProject(101, 3);
        Set("Scripts\\TimeLimit", "300");
        dir.Write("Scripts/Raw/Forever.vbs", "Sub Enhance()\n  Do\n  Loop\nEnd Sub\n");
        LibraryScripts panel("Forever.vbs", dir.File("Scripts"));
        run.gReadingPanels().scripts = &panel;
        const std::string a = MakeInput("a.tif", {"C:ALPHA"});
        run.gReadingWorkers() = workers;
        if (workers > 0) run.gReadingWorkerProgram() = SV_PROGRAM;
        RunSession();
        run.gReadingPanels().scripts = nullptr;

        const std::vector<std::string> lines = SplitByDelimiter(run.gCmdErrors(), "\r\n", false);
        ASSERT_FALSE(lines.empty()) << run.gCmdErrors();
        EXPECT_EQ(lines[0], a + " page 1: Forever.vbs: Script error 18 at line:col=2:2  Dscr: Script time-out: the script "
                                "ran longer than 300 ms and was stopped")
            << run.gCmdErrors();
    }
}

// A stored time limit the script host cannot keep (beyond 32 bits, none, not a number) is one line
// naming it; the session reads with the default limit and files the pages.
TEST_F(SessionTest, AScriptTimeLimitOutOfRangeIsSaidAndTheDefaultBoundsTheScript) {
    for (const char* stored : {"2147483648", "-5", "abc"}) {
        SCOPED_TRACE(stored);
        SetUp();
        DocumentProject(101, 3);
        Set("Scripts\\TimeLimit", stored);
        dir.Write("Scripts/Raw/Pass.vbs", "Sub Enhance()\nEnd Sub\n");
        LibraryScripts panel("Pass.vbs", dir.File("Scripts"));
        run.gReadingPanels().scripts = &panel;
        MakeInput("a.tif", {"C:ALPHA", ""});
        const XmlDoc doc = RunSession();
        run.gReadingPanels().scripts = nullptr;

        EXPECT_EQ(run.gFatalError(), "");
        EXPECT_EQ(run.gCmdErrors(), "The script time limit (Scripts\\TimeLimit) is no number of milliseconds from 1 to "
                                    "2147483647: \"" + std::string(stored) +
                                        "\"; scripts have the default of 5000 ms in session");
        EXPECT_EQ(Documents(doc), (std::map<std::string, std::vector<std::string>>{{"ALPHA.tif", {"a.tif#1", "a.tif#2"}}}));
    }
}

// Barcode Reporting takes such a page as it takes any page it could not read: the file is not
// reported and stays, and the script's error is its one line.
TEST_F(SessionTest, ReportingLeavesAFileWithAPageTheScriptFailedOn) {
    ReportingProject();
    dir.Write("Scripts/Raw/Raise.vbs", FailOnBeta("Err.Raise 5"));
    LibraryScripts panel("Raise.vbs", dir.File("Scripts"));
    run.gReadingPanels().scripts = &panel;
    MakeInput("a.tif", {"C:ALPHA", "C:BETA"});
    MakeInput("b.tif", {"C:GAMMA"});
    const XmlDoc doc = RunSession();
    run.gReadingPanels().scripts = nullptr;

    const pugi::xpath_node report = doc->select_node("//session/report[@type='SessionReport']");
    ASSERT_TRUE(report);
    const std::string rows = test::ReadText(report.node().attribute("path").value());
    EXPECT_NE(rows.find("GAMMA"), std::string::npos) << rows;
    EXPECT_EQ(rows.find("ALPHA"), std::string::npos) << rows;
    EXPECT_EQ(FilesIn(processed), std::vector<std::string>{"b.tif"});
    EXPECT_EQ(FilesIn(in), std::vector<std::string>{"a.tif"});
    const std::vector<std::string> lines = SplitByDelimiter(run.gCmdErrors(), "\r\n", false);
    ASSERT_EQ(lines.size(), 1u) << run.gCmdErrors();
    EXPECT_THAT(lines[0], ::testing::HasSubstr("a.tif page 2: Raise.vbs: Script error 5 "));
}

}  // namespace
}  // namespace sv::test
