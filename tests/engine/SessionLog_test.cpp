// The session log text, its file name and the plain copy into a folder; and the script test run.
#include "tests/engine/SessionFixture.h"

#include "engine/SessionIdClaim.h"
#include "sessioncore/DataFolders.h"
#include "sessioncore/RunState.h"
#include "sessioncore/SessionResults.h"
#include "foundation/SvError.h"
#include "foundation/UtilFileSystem.h"
#include "foundation/UtilXmlAPI.h"
#include "tests/support/MessageBoxCapture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace sv::test {
namespace {

// The search resumes one character after each hit, so overlapping matches are counted too: "aa"
// occurs twice in "aaa".
std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST(SessionLogText, BreaksLinesBeforeTheElementsAndDeclaresTheEncodingOnce) {
    // The input declares both an encoding and standalone, so the counts below show that the old
    // declaration is replaced rather than kept beside a new one.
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
    // Each fragment holds the line break and the exact indent, so a count of one checks both. An
    // image stands two spaces in, its Results four and the Barcode six, while folder and file
    // start at the margin.
    for (const char* broken : {"\r\n<session", "\r\n<folder", "\r\n<file", "\r\n  <image", "\r\n    <Results",
                               "\r\n      <Barcode", "\r\n<report", "\r\n<project"})
        EXPECT_EQ(Count(text, broken), 1u) << broken;
    EXPECT_EQ(Count(text, "A&lt;file"), 1u);  // text that only looks like an element stays
    // The text still parses to the same elements.
    const XmlDoc again = OpenXml(text);
    ASSERT_TRUE(again);
    // The parser turns the escaped text back into a plain "<", so the value is compared unescaped
    // here, while the raw text above is searched for "&lt;".
    EXPECT_EQ(GetXmlValue(again->document_element(), "//Barcode"), "A<file");
}

TEST_F(SessionTest, TheLogFileIsNamedBySessionAndComputer) {
    const XmlDoc doc = OpenXml("<SortivoResults><session sessionId='2026-03-09_14-30-00' computer='SCANPC'/></SortivoResults>");
    EXPECT_EQ(run.gSession().SessionLogFile(doc), GetSessionsFolder() + "2026-03-09_14-30-00.SCANPC.svr.xml");
    SetAttribute(GetSessionNode(doc), "computer", "");
    RemoveAttribute(GetSessionNode(doc), "computer");
    // Without a computer attribute both the name and its dot drop out, leaving no empty part
    // between the id and the extension.
    EXPECT_EQ(run.gSession().SessionLogFile(doc), GetSessionsFolder() + "2026-03-09_14-30-00.svr.xml");
}

TEST_F(SessionTest, LoggingToAFolderSavesTheDocumentUnchanged) {
    const XmlDoc doc = OpenXml("<SortivoResults><session sessionId='s'><file path='/a.tif'/></session></SortivoResults>");
    const std::string folder = root + "/logs/deeper";
    // Nothing in this test creates the two levels below root, so the call has to make the whole
    // path before it can save.
    run.gSession().DoLoggingToFolder(doc, folder, true);
    const XmlDoc saved = OpenXml(folder + "/$Session.svr.xml");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->select_nodes("//project").size(), 0u);
    EXPECT_EQ(GetXmlValue(saved->document_element(), "session/file/@path"), "/a.tif");
    // A folder that cannot be made is skipped quietly.
    const std::string file = dir.Write("plain-file", "x");
    // A path below a regular file can't become a folder, whatever rights the test runs with, which
    // makes the failure dependable.
    EXPECT_NO_THROW(run.gSession().DoLoggingToFolder(doc, file + "/sub", true));
}

// Works out the id expected for a given second, in local time, so the tests can name stored files
// before a claim is made. The result, such as 2026-03-09_14-30-00, has 19 characters and fits the
// buffer; the count strftime returns sets the string's length.
std::string IdAt(std::time_t time) {
    std::tm local{};
    localtime_r(&time, &local);
    char text[32];
    return std::string(text, std::strftime(text, sizeof text, "%Y-%m-%d_%H-%M-%S", &local));
}

TEST(SessionIdClaim, ATakenSecondMovesTheIdOnAndTheClaimIsAFile) {
    TempDir dir;
    const std::string folder = dir.path() + "/Sessions/";
    const std::time_t start = 1'765'000'000;
    struct Case {
        std::vector<int> taken;  // seconds after start whose stored file exists for this computer
        int expected;
    };
    // The id moves to the first free second counting from the start. With 0, 1 and 2 taken it
    // lands on 3; with only 1 taken, the start itself is free and stays.
    for (const Case& c : {Case{{}, 0}, Case{{0}, 1}, Case{{0, 1, 2}, 3}, Case{{1}, 0}}) {
        TempDir fresh;
        const std::string sessions = fresh.path() + "/Sessions/";
        for (int s : c.taken) fresh.Write("Sessions/" + StoredSessionFileName(IdAt(start + s), "PC"), "<taken/>");
        const SessionClaim claim = ClaimSessionId(sessions, fresh.path() + "/Journal/", start, "PC");
        const std::string& id = claim.id;
        EXPECT_EQ(id, IdAt(start + c.expected)) << c.expected;
        // A new claim's stored file reads as empty until results are written, and that emptiness
        // is what ReleaseUnusedClaim goes by.
        EXPECT_EQ(ReadText(sessions + StoredSessionFileName(id, "PC")), "");
        ASSERT_TRUE(claim.journal) << "the claim is held";
        EXPECT_TRUE(SessionJournal::IsHeld(fresh.path() + "/Journal/" + id + ".PC.svj"));
        // Passing over a taken second must leave the other session's file as it was.
        for (int s : c.taken) EXPECT_EQ(ReadText(sessions + StoredSessionFileName(IdAt(start + s), "PC")), "<taken/>");
    }
    // Another computer's session of the same second does not take the id; a folder made on demand.
    dir.Write("Sessions/" + StoredSessionFileName(IdAt(start), "OTHER"), "<taken/>");
    // The computer name is part of the stored file name, so OTHER's file for this second doesn't
    // collide with PC's and the id doesn't move.
    EXPECT_EQ(ClaimSessionId(folder, dir.path() + "/Journal/", start, "PC").id, IdAt(start));
    // A folder that cannot be made gives the start's id, unclaimed.
    const std::string plain = dir.Write("plain-file", "x");
    // Both folders lie below a plain file, so neither can be made.
    const SessionClaim unclaimed = ClaimSessionId(plain + "/Sessions/", plain + "/Journal/", start, "PC");
    EXPECT_EQ(unclaimed.id, IdAt(start));
    // An id is returned even when claiming fails, so only the journal tells a caller whether the
    // id is really held.
    EXPECT_FALSE(unclaimed.journal);
}

TEST(SessionIdClaim, OnlyAnEmptyClaimIsReleased) {
    TempDir dir;
    const std::string unused = dir.Write("a.svr.xml", "");
    const std::string written = dir.Write("b.svr.xml", "<SortivoResults/>");
    ReleaseUnusedClaim(unused);
    ReleaseUnusedClaim(written);
    // Releasing a path that doesn't exist must pass without an error.
    ReleaseUnusedClaim(dir.File("missing.svr.xml"));
    EXPECT_FALSE(IsExistingFile(unused));
    EXPECT_EQ(ReadText(written), "<SortivoResults/>");
}

// Sessions started in the same second (two runs side by side) each keep their stored results.
TEST_F(SessionTest, ASessionStartedInATakenSecondStoresBesideTheOther) {
    DocumentProject(101, 3);
    MakeInput("a.tif", {"C:DOC1"});
    const std::time_t now = std::time(nullptr);
    std::vector<std::string> taken;
    CreateFolderPath(GetSessionsFolder(), false);
    // The session reads the clock itself, a little after now, so three seconds in a row are
    // blocked. If it starts at now + 1, it has to pass over now + 2 and store under now + 3.
    for (int s = 0; s < 3; ++s) {
        taken.push_back(GetSessionsFolder() + StoredSessionFileName(IdAt(now + s), GetComputerNameText()));
        WriteText(taken.back(), "<SortivoResults/>");
    }
    const XmlDoc doc = RunSession();
    ASSERT_TRUE(doc);
    const std::string stored = run.gSession().SessionLogFile(doc);
    for (const std::string& other : taken) {
        EXPECT_NE(stored, other);
        EXPECT_EQ(ReadText(other), "<SortivoResults/>");
    }
    const XmlDoc reopened = OpenXml(stored);
    ASSERT_TRUE(reopened);
    // The id moved on by the claim must also be the one written inside the document, or file name
    // and content would disagree.
    EXPECT_EQ(GetXmlValue(reopened->document_element(), "session/@sessionId"), run.gSessionId());
    for (const std::string& other : taken) std::remove(other.c_str());
}

TEST_F(SessionTest, TheScriptTestRunReadsOnlyAndAsksOnceWhenNoScriptHelps) {
    DocumentProject(101, 3);
    MakeInput("a.tif", {"C:CLEAN-1", ""});
    MessageBoxCapture boxes;
    // The answer has to be set before FindScripts runs, because the question comes up during that
    // call.
    boxes.AnswerWith(MsgAnswer::Yes);
    // Yes to clearing the scripts gives "No_Script"; No, further down, gives an empty string.
    EXPECT_EQ(run.gSession().FindScripts(), "No_Script");
    EXPECT_FALSE(run.gScriptTestMode());
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(boxes.Texts()[0],
              "No scripts improving recognition are identified\n\nDo you want to clear any selected scripts?");
    // Image list and reading only: nothing written, nothing moved, but logged.
    const XmlDoc doc = run.gSession().SessionDoc();
    ASSERT_TRUE(doc);
    // Finding the value as element text shows that the page was really read and that the result
    // reached the log on disk.
    EXPECT_NE(ReadText(run.gSession().SessionLogFile(doc)).find(">CLEAN-1</Barcode>"), std::string::npos);
    EXPECT_EQ(doc->select_nodes("//document").size(), 0u);
    EXPECT_EQ(FilesIn(in), std::vector<std::string>{"a.tif"});
    EXPECT_TRUE(OpenXml(run.gSession().SessionLogFile(doc)));

    // Earlier texts are dropped so that the count below covers the second run alone.
    boxes.Clear();
    boxes.AnswerWith(MsgAnswer::No);
    EXPECT_EQ(run.gSession().FindScripts(), "");
    EXPECT_EQ(boxes.Texts().size(), 1u);

    // An error on the way still ends the script test mode.
    Set("Input\\Source", "<NoSuchMacro>");
    EXPECT_THROW(run.gSession().FindScripts(), SvError);
    // The flag must be reset on the throwing path as well, or a later ordinary run would still be
    // in script test mode.
    EXPECT_FALSE(run.gScriptTestMode());
}

}  // namespace
}  // namespace sv::test
