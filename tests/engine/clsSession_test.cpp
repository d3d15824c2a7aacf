// The session run itself: the checks before the first pass, the fatal errors that end a session,
// the command-line entry and its exit code, the steps a phase value runs, and the status counts.
#include "tests/engine/SessionFixture.h"

#include "sessioncore/ExceptionRecords.h"
#include "sessioncore/ResultsElements.h"
#include "sessioncore/RunState.h"
#include "sessioncore/SessionResults.h"
#include "sessioncore/StatusEvents.h"
#include "foundation/UtilXmlAPI.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace sv::test {
namespace {

using Names = std::vector<std::string>;

std::string StatusMessage(RunState& run, const char* type) {
    if (!run.gStatusDoc()) return "";
    for (pugi::xml_node m : run.gStatusDoc()->document_element().children("Message"))
        if (std::string(m.attribute("type").value()) == type) return m.text().get();
    return "";
}

std::string StatusCount(RunState& run, const char* name) {
    return run.gStatusDoc() ? run.gStatusDoc()->document_element().attribute(name).value() : "";
}

TEST_F(SessionTest, AFailedCheckEndsTheSessionBeforeAnyPassWithItsMessage) {
    const struct {
        const char* name;
        std::function<void(SessionTest&)> setUp;
        std::string message;
    } cases[] = {
        {"no sources", [](SessionTest& t) { t.Set("Input\\Source", "  "); }, "Input sources list is empty"},
        {"no barcode selected", [](SessionTest& t) { t.Set("Barcode1\\Type", "101"); }, "No Barcodes are selected"},
        {"the barcode settings", [](SessionTest& t) { t.Set("Doc\\FileName", t.out + "|<BcValue2>|.tif"); }, ""},
        {"a selected report that cannot run",
         [](SessionTest& t) {
             t.Set("Reports\\Reports1", "<SvReports><Report name='Broken' type='$RSES'><ReportBcs><Fields/></ReportBcs></Report></SvReports>");
             t.Set("Reports\\Selected", "\"Broken\"");
         },
         "No fields specified for report 'Broken'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        DocumentProject(101, 3);
        MakeInput("a.tif", {"C:DOC1"});
        c.setUp(*this);

        const XmlDoc doc = RunSession();
        ASSERT_TRUE(doc);
        ASSERT_FALSE(run.gFatalError().empty());
        if (!c.message.empty()) {
            EXPECT_EQ(run.gFatalError(), c.message);
        }
        EXPECT_EQ(run.gLastError(), run.gFatalError());
        EXPECT_EQ(StatusMessage(run, "sessionFatalException"), "FATAL EXCEPTION: " + run.gFatalError());
        // Recorded on the session, logged, and nothing read or moved.
        const pugi::xml_node session = GetSessionNode(doc);
        EXPECT_EQ(GetXmlValue(session, "Exception"), run.gFatalError());
        EXPECT_EQ(GetXmlValue(session, "Exception/@source"), "Sortivo");
        EXPECT_TRUE(OpenXml(run.gSession().SessionLogFile(doc)));
        EXPECT_EQ(doc->select_nodes("//file").size(), 0u);
        EXPECT_EQ(FilesIn(in), Names{"a.tif"});
        EXPECT_EQ(run.gState(), SVState::stopped);
        EXPECT_FALSE(run.gRunControl().StopEnabled());
    }
}

TEST_F(SessionTest, APassCountsItsPagesForTheStatusAndLeavesNoReadingStateBehind) {
    DocumentProject(101, 3);
    MakeInput("a.tif", {"C:DOC1", "", ""});
    MakeInput("b.pdf", {"C:DOC2"});
    const XmlDoc doc = RunSession();
    EXPECT_EQ(run.gFatalError(), "");
    EXPECT_EQ(StatusCount(run, "InputFileCount"), "2");
    EXPECT_EQ(StatusCount(run, "InputPageCount"), "4");
    EXPECT_EQ(StatusCount(run, "MeasuredPageCount"), "4");
    EXPECT_EQ(StatusCount(run, "Phase"), "DONE");
    EXPECT_NE(StatusMessage(run, "passSummary").find("RESULTS SUMMARY"), std::string::npos);
    EXPECT_FALSE(run.Cursor().imageNode);
    EXPECT_FALSE(run.Cursor().resultsNode);
    EXPECT_EQ(GetAttribute(GetSessionNode(doc), "pass"), "1");
}

TEST_F(SessionTest, TheMacrosWalkTheSessionWhileItRunsAndHoldNoElementAfterIt) {
    DocumentProject(101, 3);
    MakeInput("a.tif", {"C:DOC1", ""});
    pugi::xml_node walked;
    XmlDoc walkedDoc;
    run.gSessionHooks().doExecEnd = [&] {
        walked = run.gMacroContext().Nodes().gNodeSession;
        walkedDoc = run.gMacroContext().Nodes().document;
    };
    const XmlDoc doc = RunSession();
    EXPECT_EQ(walked, GetSessionNode(doc));
    EXPECT_EQ(walkedDoc, doc);
    // The walk ended with the session: the run context keeps no element of its results.
    const MacroCursor& after = run.gMacroContext().Nodes();
    for (std::int32_t type = kMacroNodeBarcode1; type <= kMacroNodeResults; ++type) EXPECT_FALSE(after.NodeByType(type));
    EXPECT_FALSE(after.document);
    EXPECT_THROW(run.gMacroContext().Walk(), SvError);
    EXPECT_EQ(run.gMacros().Expand("[<InpFile>]", false), "[]");
    EXPECT_FALSE(run.Cursor().imageNode);
}

TEST_F(SessionTest, TheReadingPhaseAloneReadsButWritesNoDocumentReportOrMove) {
    DocumentProject(101, 3);
    MakeInput("a.tif", {"C:DOC1", ""});
    XmlDoc doc;
    std::string sources;
    run.gSession().BuildSources(sources);
    run.gSession().DoExecPhase(false, doc, 4, false);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->select_nodes("//Barcode").size(), 1u);
    EXPECT_EQ(doc->select_nodes("//document").size(), 0u);
    EXPECT_EQ(FilesIn(in), Names{"a.tif"});
    EXPECT_EQ(FilesIn(out), Names{});
    // Neither logged (no logging bit: no project element) nor summarised (not a full pass).
    EXPECT_EQ(doc->select_nodes("//project").size(), 0u);
    EXPECT_EQ(StatusMessage(run, "passSummary"), "");
}

// An output root that cannot be a folder's name is named in the message, with the reason.
TEST_F(SessionTest, AnOutputRootThatCannotBeMadeIsNamedInItsMessage) {
    DocumentProject(101, 3);
    MakeInput("a.tif", {"C:DOC1"});
    Set("Output\\Root", out + "/.hidden/");
    const XmlDoc doc = RunSession();
    EXPECT_EQ(run.gFatalError(), "Output root folder: " + out + "/.hidden/: Name should not start with a dot(.)");
    EXPECT_EQ(FilesIn(in), Names{"a.tif"});
}

TEST_F(SessionTest, TheCommandLineRunEndsWithTheExitCodeOfWhatItRecorded) {
    int exits = 0;
    run.gSessionHooks().exitWithErrors = [&] { ++exits; };
    DocumentProject(101, 3);
    MakeInput("a.tif", {"C:DOC1"});

    CommandLineRun idle;
    EXPECT_EQ(run.gSession().DoExecExternal(idle), 0);
    EXPECT_FALSE(run.gSession().SessionDoc());

    CommandLineRun monitoring{true, true, true};  // a monitoring run option, but the only source is a file
    Set("Input\\Source", in + "/a.tif");
    EXPECT_EQ(run.gSession().DoExecExternal(monitoring), 0);
    EXPECT_FALSE(monitoring.autoRun);
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(GetAttribute(GetSessionNode(run.gSession().SessionDoc()), "pass"), "1");
    EXPECT_EQ(run.gCmdErrors(), "");

    // A fatal error is never exit code 0: here the input folder names no file types.
    MakeInput("b.tif", {"C:DOC2"});
    Set("Input\\Source", in);
    Set("Input\\Tiff", "0");
    Set("Input\\Pdf", "0");
    Set("Input\\Jpeg", "0");
    CommandLineRun again{true, false, true};
    EXPECT_EQ(run.gSession().DoExecExternal(again), 1);
    EXPECT_EQ(exits, 2);
    EXPECT_FALSE(run.gFatalError().empty());
    EXPECT_NE(run.gCmdErrors().find(run.gFatalError()), std::string::npos);

    // So is a source text whose macro is unknown: no session runs at all.
    Set("Input\\Source", "<NoSuchMacro>");
    CommandLineRun unknown{true, false, false};
    EXPECT_EQ(run.gSession().DoExecExternal(unknown), 1);
    EXPECT_NE(run.gLastError().find("Unknown Macro"), std::string::npos);
    EXPECT_EQ(exits, 2);
}

// The -r results file is a copy of the stored session: one that cannot be written is one error line
// naming it and why, and the pass goes on as without it: its documents stay, its inputs are
// post-processed and its session is stored (saying so).
TEST_F(SessionTest, AResultsFileThatCannotBeWrittenIsOneErrorAndThePassGoesOn) {
    DocumentProject(101, 3);
    MakeInput("a.tif", {"C:DOC1", ""});
    const std::string blocked = dir.Folder("results-is-a-folder");
    const std::string outside = dir.path();
    run.gSessionHooks().resultFileOption = [&] { return blocked; };
    const XmlDoc doc = RunSession();
    EXPECT_EQ(run.gFatalError(), "");
    using Pages = std::map<std::string, std::vector<std::string>>;
    EXPECT_EQ(Documents(doc), (Pages{{"DOC1.tif", {"a.tif#1", "a.tif#2"}}}));
    EXPECT_EQ(FilesIn(processed), std::vector<std::string>{"a.tif"});
    const std::string line = "Results file cannot be written: " + blocked + " (Is a directory) in session";
    EXPECT_EQ(run.gCmdErrors(), line);
    const XmlDoc stored = OpenXml(run.gSession().SessionLogFile(doc));
    ASSERT_TRUE(stored);
    EXPECT_EQ(ExceptionTexts(stored), std::vector<std::string>{"Results file cannot be written: " + blocked + " (Is a directory)"});
    EXPECT_EQ(FilesIn(outside).size(), 0u);  // no temporary file left beside the folder

    const std::string results = root + "/results.xml";
    run.gSessionHooks().resultFileOption = [&] { return results; };
    const XmlDoc again = RunSession();
    EXPECT_EQ(run.gFatalError(), "");
    EXPECT_EQ(ReadText(results), ReadText(run.gSession().SessionLogFile(again)));
}

}  // namespace
}  // namespace sv::test
