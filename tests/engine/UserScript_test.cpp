// A user's enhancement script from the script library, run by the page processor through a
// whole session: it reads each page's barcode itself, sorts the value with a RegExp kept in a
// small class and, by Select Case on the kind, hides a draft's separator from the readers.
#include "tests/engine/SessionFixture.h"

#include "engine/ReadingPhase.h"
#include "engine/clsProcBarcode.h"

#include <gmock/gmock.h>

#include <algorithm>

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

// A script whose "Enhance" fails reads nothing with its entry, but the page was read all the same:
// it is a page without barcodes, which the documents phase places as it places any such page,
// whether the pages are read here or in worker processes. The scripts fail wherever the page
// carries no barcode; c.tif has none, so every entry fails on all its pages.
const char* const kFailWithoutBarcode = "Sub Enhance()\n  Set Reader1D.Image = Proc.xImage\n  Reader1D.AutoDetect1D = True\n"
                                        "  If Reader1D.FirstBarcode() Is Nothing Then ";

TEST_F(SessionTest, APageOnWhichEveryScriptFailsIsAPageWithoutBarcodes) {
    const struct {
        const char* name;
        std::string failure;
    } scripts[] = {
        {"Raise.vbs", "Err.Raise 5"},
        {"Divide.vbs", "x = 1 / 0"},
        {"Called.vbs", "Err.Raise 1234, \"Route\", \"no page for this route\""},
    };
    using Pages = std::map<std::string, std::vector<std::string>>;
    for (const auto& script : scripts) {
        for (const int workers : {0, 2}) {
            SCOPED_TRACE(std::string(script.name) + ", workers " + std::to_string(workers));
            SetUp();
            DocumentProject(101, 3);
            dir.Write(std::string("Scripts/Raw/") + script.name, kFailWithoutBarcode + script.failure + "\nEnd Sub\n");
            LibraryScripts panel(script.name, dir.File("Scripts"));
            run.gReadingPanels().scripts = &panel;
            MakeInput("a.tif", {"C:ALPHA", "", "C:BETA", ""});
            MakeInput("b.tif", {"", "C:GAMMA", ""});
            MakeInput("c.tif", {"", ""});
            run.gReadingWorkers() = workers;
            if (workers > 0) run.gReadingWorkerProgram() = SV_PROGRAM;
            const XmlDoc doc = RunSession();
            run.gReadingPanels().scripts = nullptr;

            EXPECT_TRUE(run.gFatalError().empty()) << run.gFatalError();
            EXPECT_EQ(Documents(doc), (Pages{{"ALPHA.tif", {"a.tif#1", "a.tif#2"}},
                                             {"BETA.tif", {"a.tif#3", "a.tif#4"}},
                                             {"GAMMA.tif", {"b.tif#2", "b.tif#3"}}}));
            std::vector<std::string> excepted;
            for (const auto& [name, pages] : Documents(doc, "docExcept"))
                excepted.insert(excepted.end(), pages.begin(), pages.end());
            std::sort(excepted.begin(), excepted.end());
            EXPECT_EQ(excepted, (std::vector<std::string>{"b.tif#1", "c.tif#1", "c.tif#2"}));
            EXPECT_THAT(ExceptionTexts(doc), ::testing::Each(std::string("No barcode on expected DocumentID page")));
            // Each page without barcode shows the failed entry as a read that found nothing.
            for (const pugi::xpath_node& image : doc->select_nodes("//image[@bcCount='0']")) {
                const pugi::xml_node results = image.node().find_child_by_attribute("Results", "type", "Barcode");
                EXPECT_EQ(std::string(results.attribute("script").value()), script.name);
                EXPECT_EQ(std::string(results.attribute("count").value()), "0");
            }
        }
    }
}

// A script error that ends the session (a procedure or, under Option Explicit, a variable the
// script does not define) is recorded on the session, whether the pages are read here or in
// worker processes: the stored results and the session's exception count name it.
TEST_F(SessionTest, AScriptErrorThatEndsTheSessionIsRecordedOnIt) {
    const struct {
        const char* name;
        const char* text;
        const char* error;
    } scripts[] = {
        {"Undefined.vbs", "Sub Enhance()\n  x = NoSuchFunction(3)\nEnd Sub\n", "Script error 13 "},
        {"Explicit.vbs", "Option Explicit\nSub Enhance()\n  notDeclared = 1\nEnd Sub\n", "Script error 500 "},
    };
    for (const auto& script : scripts) {
        for (const int workers : {0, 2}) {
            SCOPED_TRACE(std::string(script.name) + ", workers " + std::to_string(workers));
            SetUp();
            DocumentProject(101, 3);
            dir.Write(std::string("Scripts/Raw/") + script.name, script.text);
            LibraryScripts panel(script.name, dir.File("Scripts"));
            run.gReadingPanels().scripts = &panel;
            MakeInput("a.tif", {"C:ALPHA", ""});
            run.gReadingWorkers() = workers;
            if (workers > 0) run.gReadingWorkerProgram() = SV_PROGRAM;
            const XmlDoc doc = RunSession();
            run.gReadingPanels().scripts = nullptr;

            EXPECT_EQ(run.gFatalError().rfind(script.error, 0), 0u) << run.gFatalError();
            EXPECT_THAT(ExceptionTexts(doc), ::testing::ElementsAre(run.gFatalError()));
            EXPECT_STREQ(run.gStatusDoc()->document_element().attribute("ExceptionsCount").value(), "1");
        }
    }
}

// Barcode Reporting reports such a file and post-processes it as it does any file read to its end.
TEST_F(SessionTest, ReportingTakesUpAFileWhosePagesTheScriptFailedOn) {
    ReportingProject();
    dir.Write("Scripts/Raw/Raise.vbs", kFailWithoutBarcode + std::string("Err.Raise 5\nEnd Sub\n"));
    LibraryScripts panel("Raise.vbs", dir.File("Scripts"));
    run.gReadingPanels().scripts = &panel;
    MakeInput("a.tif", {"C:V-128", ""});
    const XmlDoc doc = RunSession();
    run.gReadingPanels().scripts = nullptr;

    const pugi::xpath_node report = doc->select_node("//session/report[@type='SessionReport']");
    ASSERT_TRUE(report);
    EXPECT_NE(test::ReadText(report.node().attribute("path").value()).find("V-128"), std::string::npos);
    EXPECT_EQ(FilesIn(processed), std::vector<std::string>{"a.tif"});
    EXPECT_TRUE(ExceptionTexts(doc).empty());
}

}  // namespace
}  // namespace sv::test
