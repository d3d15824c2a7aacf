// The status events on a real status pipe: what a monitoring program reading it receives.
#include "sessioncore/RunState.h"
#include "sessioncore/StatusEvents.h"
#include "platform/ipc/clsNamedPipeMsgClient.h"
#include "platform/ipc/clsNamedPipeMsgServer.h"
#include "tests/sessioncore/SessionCoreFixture.h"
#include "tests/support/XmlAssertions.h"

namespace sv::test {
namespace {

// Each test starts with the pipe status-test open on the run and connects its own client under
// that name.
class StatusPipeTest : public SessionCoreTest {
protected:
    void SetUp() override {
        SessionCoreTest::SetUp();
        ConnectServices();
        // A variable and not a literal, because OpenStatusPipe trims the name in place.
        std::string name = "status-test";
        ASSERT_TRUE(OpenStatusPipe(run, name));
    }

    // Every message waiting at the client, parsed as XML documents in their declared encoding.
    static std::vector<XmlDoc> Received(ipc::clsNamedPipeMsgClient& client) {
        std::vector<XmlDoc> docs;
        // An empty string means nothing is waiting and ends the loop, so the events must be raised
        // before this is called.
        for (std::string m = client.ReadMessage(); !m.empty(); m = client.ReadMessage()) {
            XmlDoc doc = std::make_shared<pugi::xml_document>();
            // EXPECT and not ASSERT, since ASSERT needs a function returning void. A message that
            // fails to parse is still added, so the counts in the tests stay true to what arrived.
            EXPECT_TRUE(doc->load_buffer(m.data(), m.size())) << m;
            docs.push_back(doc);
        }
        return docs;
    }

    static std::string Attr(const XmlDoc& doc, const char* name) { return GetAttribute(doc->document_element(), name); }
};

TEST_F(StatusPipeTest, BlankNamesOpenNothingAndBadNamesAreRefused) {
    std::string blank = "   ";
    EXPECT_FALSE(OpenStatusPipe(run, blank));
    // A blank name is reported by the return value alone, while a bad one raises an error.
    EXPECT_EQ(blank, "");
    std::string padded = "  monitor-2 ";
    // The pipe from SetUp is still open here; the new name takes its place.
    EXPECT_TRUE(OpenStatusPipe(run, padded));
    EXPECT_EQ(padded, "monitor-2");
    EXPECT_EQ(run.gStatusPipe().PipeName(), "monitor-2");
    // Copied by value because the call needs a string it can change, and list elements are const.
    for (std::string bad : {"../x", "a/b", ".."})
        EXPECT_NE(CaughtError([&] { OpenStatusPipe(run, bad); }).description().find("plain name"), std::string::npos) << bad;
}

TEST_F(StatusPipeTest, OnlyPhaseChangesReachThePipeAndOnlyAfterTheClientConnected) {
    // Not kept for later clients: the two messages counted below are the phase changes raised
    // after the connection.
    RaisePhaseChange(run, statusphase::kBuildingImageList, "");  // before any client
    ipc::clsNamedPipeMsgClient client;
    ASSERT_TRUE(client.CreatePipeFile("status-test"));
    RaiseStateUpdate(run, SVState::running);
    RaiseMessageEvent(run, statusmsg::kPassSummary, "summary", false);
    RaisePhaseChange(run, statusphase::kReadingBarcodes, "");
    // Sends nothing itself, but its count travels with the next phase change, as the state set
    // above does with the first.
    RaiseNewException(run, "bad page");
    RaisePhaseChange(run, statusphase::kDone, "/data/Sessions/s.svr.xml");

    const std::vector<XmlDoc> got = Received(client);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(Attr(got[0], "Phase"), "READING BARCODES");
    EXPECT_EQ(Attr(got[0], "State"), "running");
    EXPECT_EQ(Attr(got[1], "Phase"), "DONE");
    EXPECT_EQ(Attr(got[1], "ExceptionsCount"), "1");
    EXPECT_EQ(GetXmlValue(got[1]->document_element(), "Report"), "/data/Sessions/s.svr.xml");
}

TEST_F(StatusPipeTest, TerminatingAndReportProgressAfterAPhaseChangeReachThePipe) {
    ipc::clsNamedPipeMsgClient client;
    ASSERT_TRUE(client.CreatePipeFile("status-test"));
    run.gRunControl().SetStopEnabled(true);
    // Raises a state update and then a phase change; the second is what reaches the pipe.
    RaiseStateUpdate(run, SVState::terminating);
    RaisePhaseChange(run, "Report: Session log", "");
    XmlDoc file = ParsedXml("<file path='/in/a.tif' images='2'/>");
    RaiseReportProgress(run, "Session log", 1, 1, file->document_element());
    RaiseMessageEvent(run, "passSummary", "s", false);
    RaiseReportProgress(run, "Session log", 1, 1, file->document_element());  // after a message: not sent

    const std::vector<XmlDoc> got = Received(client);
    // The terminating phase, the report phase and the first progress, which went out because the
    // event was still phaseChange.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(Attr(got[0], "Phase"), "TERMINATING");
    EXPECT_EQ(Attr(got[0], "State"), "terminating");
    EXPECT_EQ(Attr(got[2], "Path"), "/in/a.tif");
    EXPECT_EQ(GetXmlValue(got[2]->document_element(), "Message[@type='reportGenrearor']"),
              "Generating report Session log\nProcessed 1 files of 1");
}

TEST_F(StatusPipeTest, TheNextClientIsServedOnceTheFirstHasLeft) {
    auto first = std::make_unique<ipc::clsNamedPipeMsgClient>();
    ASSERT_TRUE(first->CreatePipeFile("status-test"));
    RaisePhaseChange(run, "ONE", "");
    EXPECT_EQ(Received(*first).size(), 1u);
    // Destroying the client closes its end, and the poll lets the server notice this without an
    // event being raised.
    first.reset();
    PollStatusPipe(run);

    ipc::clsNamedPipeMsgClient second;
    ASSERT_TRUE(second.CreatePipeFile("status-test"));
    PollStatusPipe(run);
    RaisePhaseChange(run, "TWO", "");
    const std::vector<XmlDoc> got = Received(second);
    // Just TWO arrives; nothing of the first client's traffic is left over for the second.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(Attr(got[0], "Phase"), "TWO");
}

TEST_F(StatusPipeTest, ALongDocumentInItsDeclaredEncodingArrivesWhole) {
    ipc::clsNamedPipeMsgClient client;
    ASSERT_TRUE(client.CreatePipeFile("status-test"));
    // The literal is split because a hex escape takes in all hex digits that follow, and the "e"
    // would become part of it. The two bytes are one UTF-8 character, so the comparison also
    // checks the conversion to the declared encoding and back.
    const std::string text = "Fehler in Stra\xC3\x9F" "e " + std::string(5000, 'x');
    // The text waits in the document and is sent with the phase change that follows.
    RaiseMessageEvent(run, statusmsg::kPassExceptions, text, false);
    RaisePhaseChange(run, "DONE", "");
    const std::vector<XmlDoc> got = Received(client);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(GetXmlValue(got[0]->document_element(), "Message"), text);
}

TEST_F(StatusPipeTest, NoPipeAndNoListenerIsNoError) {
    run.gStatusPipe().ClosePipe();
    RaisePhaseChange(run, "DONE", "");
    // The document is updated even with the pipe closed.
    EXPECT_EQ(GetAttribute(run.gStatusDoc()->document_element(), "Phase"), "DONE");
}

}  // namespace
}  // namespace sv::test
