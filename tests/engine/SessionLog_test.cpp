// The session log text, its file name and the plain copy into a folder; and the script test run.
#include "tests/engine/SessionFixture.h"

#include "sessioncore/DataFolders.h"
#include "sessioncore/RunState.h"
#include "sessioncore/SessionResults.h"
#include "foundation/SvError.h"
#include "foundation/UtilXmlAPI.h"
#include "tests/support/MessageBoxCapture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sv::test {
namespace {

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST(SessionLogText, BreaksLinesBeforeTheElementsAndDeclaresTheEncodingOnce) {
    const XmlDoc doc = OpenXml(
        "<?xml version='1.0' encoding='ISO-8859-1' standalone='yes'?><SortivoResults><session sessionId='s'>"
        "<folder path='/in'><file path='/in/a.tif'><image path='/in/a.tif?image=1'><Results type='Barcode'>"
        "<Barcode>A&lt;file</Barcode></Results></image></file></folder><report path='r'/><project/></session>"
        "</SortivoResults>");
    ASSERT_TRUE(doc);
    const std::string text = SessionLogText(doc);
    EXPECT_EQ(Count(text, "<?xml"), 1u);
    EXPECT_EQ(Count(text, "encoding="), 1u);
    EXPECT_EQ(Count(text, "standalone"), 0u);
    for (const char* broken : {"\r\n<session", "\r\n<folder", "\r\n<file", "\r\n  <image", "\r\n    <Results",
                               "\r\n      <Barcode", "\r\n<report", "\r\n<project"})
        EXPECT_EQ(Count(text, broken), 1u) << broken;
    EXPECT_EQ(Count(text, "A&lt;file"), 1u);  // text that only looks like an element stays
    // The text still parses to the same elements.
    const XmlDoc again = OpenXml(text);
    ASSERT_TRUE(again);
    EXPECT_EQ(GetXmlValue(again->document_element(), "//Barcode"), "A<file");
}

TEST_F(SessionTest, TheLogFileIsNamedBySessionAndComputer) {
    const XmlDoc doc = OpenXml("<SortivoResults><session sessionId='2026-03-09_14-30-00' computer='SCANPC'/></SortivoResults>");
    EXPECT_EQ(run.gSession().SessionLogFile(doc), GetSessionsFolder() + "2026-03-09_14-30-00.SCANPC.svr.xml");
    SetAttribute(GetSessionNode(doc), "computer", "");
    RemoveAttribute(GetSessionNode(doc), "computer");
    EXPECT_EQ(run.gSession().SessionLogFile(doc), GetSessionsFolder() + "2026-03-09_14-30-00.svr.xml");
}

TEST_F(SessionTest, LoggingToAFolderSavesTheDocumentUnchanged) {
    const XmlDoc doc = OpenXml("<SortivoResults><session sessionId='s'><file path='/a.tif'/></session></SortivoResults>");
    const std::string folder = root + "/logs/deeper";
    run.gSession().DoLoggingToFolder(doc, folder, true);
    const XmlDoc saved = OpenXml(folder + "/$Session.svr.xml");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->select_nodes("//project").size(), 0u);
    EXPECT_EQ(GetXmlValue(saved->document_element(), "session/file/@path"), "/a.tif");
    // A folder that cannot be made is skipped quietly.
    const std::string file = dir.Write("plain-file", "x");
    EXPECT_NO_THROW(run.gSession().DoLoggingToFolder(doc, file + "/sub", true));
}

TEST_F(SessionTest, TheScriptTestRunReadsOnlyAndAsksOnceWhenNoScriptHelps) {
    DocumentProject(101, 3);
    MakeInput("a.tif", {"C:CLEAN-1", ""});
    MessageBoxCapture boxes;
    boxes.AnswerWith(MsgAnswer::Yes);
    EXPECT_EQ(run.gSession().FindScripts(), "No_Script");
    EXPECT_FALSE(run.gScriptTestMode());
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(boxes.Texts()[0],
              "No scripts improving recognition are identified\n\nDo you want to clear any selected scripts?");
    // Image list and reading only: nothing written, nothing moved, but logged.
    const XmlDoc doc = run.gSession().SessionDoc();
    ASSERT_TRUE(doc);
    EXPECT_NE(ReadText(run.gSession().SessionLogFile(doc)).find(">CLEAN-1</Barcode>"), std::string::npos);
    EXPECT_EQ(doc->select_nodes("//document").size(), 0u);
    EXPECT_EQ(FilesIn(in), std::vector<std::string>{"a.tif"});
    EXPECT_TRUE(OpenXml(run.gSession().SessionLogFile(doc)));

    boxes.Clear();
    boxes.AnswerWith(MsgAnswer::No);
    EXPECT_EQ(run.gSession().FindScripts(), "");
    EXPECT_EQ(boxes.Texts().size(), 1u);

    // An error on the way still ends the script test mode.
    Set("Input\\Source", "<NoSuchMacro>");
    EXPECT_THROW(run.gSession().FindScripts(), SvError);
    EXPECT_FALSE(run.gScriptTestMode());
}

}  // namespace
}  // namespace sv::test
