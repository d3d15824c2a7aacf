/*
 * Raises status events on a run and checks two views of the outcome: the live status document the
 * run keeps, read through Root() and Attr(), and the XML text the panel recorded at each update,
 * read through Shown(). The views can differ, because some nodes are in the document just while it
 * is being sent. Counters are kept as attribute text in that document, so a test sets up a
 * situation by writing attributes and then raising the next event. A hand-moved clock makes the
 * progress times exact.
 */
#include "sessioncore/StatusEvents.h"

#include "sessioncore/RunState.h"
#include "tests/sessioncore/SessionCoreFixture.h"
#include "tests/support/XmlAssertions.h"

namespace sv::test {
namespace {

class StatusEventsTest : public SessionCoreTest {
protected:
    void SetUp() override {
        SessionCoreTest::SetUp();
        ConnectServices();
        // The clock is replaced before Start(), so the timer begins at 1000. The lambda reads the
        // member at each call, so adding to now later moves the timer by just that much.
        run.gSessionTimer().SetClock([this] { return now; });
        run.gSessionTimer().Start();
    }

    // Needs an existing document, so an event or a reset has to come first. The root is looked up
    // again at each call, so no node is held across a reset.
    pugi::xml_node Root() { return run.gStatusDoc()->document_element(); }
    std::string Attr(const char* name) { return GetAttribute(Root(), name); }

    // The root of the document as the panel saw it at its last update.
    pugi::xml_node Shown() {
        // The parsed copy is a member because a pugi node is valid only while its document lives.
        // A further call replaces it, so nodes from an earlier Shown() must not be used after
        // that. At least one update must have been recorded, or back() has nothing to return.
        shown = ParsedXml(panel.xml.back());
        return shown->document_element();
    }

    // In seconds: adding 90 shows as "1m : 30s" in the progress text.
    double now = 1000.0;
    XmlDoc shown;
};

TEST_F(StatusEventsTest, FirstEventMakesAResetDocument) {
    run.gSessionId() = "2026-03-09_07-05-02";
    RaiseStateUpdate(run, SVState::running);
    ASSERT_TRUE(run.gStatusDoc());
    EXPECT_STREQ(Root().name(), "Status");
    // These counters are present as "0" from the start, unlike DocumentsCount, which is missing
    // until the first document.
    for (const char* counter : {"InputFileCount", "InputPageCount", "ExceptionsCount", "MeasuredPageCount",
                                "MeasureTime", "Pass"})
        EXPECT_EQ(Attr(counter), "0") << counter;
    EXPECT_EQ(Attr("SessionId"), "2026-03-09_07-05-02");
    EXPECT_EQ(Attr("State"), "running");
    EXPECT_EQ(Attr("Event"), "stateUpdate");
    EXPECT_FALSE(Attr("Time").empty());
    EXPECT_EQ(run.gState(), SVState::running);
    EXPECT_EQ(panel.events, (std::vector<std::string>{"stateUpdate"}));
}

TEST_F(StatusEventsTest, StateUpdateWithZeroAnnouncesTheStateUnchanged) {
    run.gState() = SVState::monitoring;
    // Zero stands for no new state: the attribute is filled from the state the run holds at that
    // moment.
    RaiseStateUpdate(run, 0);
    EXPECT_EQ(run.gState(), SVState::monitoring);
    EXPECT_EQ(Attr("State"), "monitoring");
    run.gState() = SVState::stopped;  // as the session end does before its update
    RaiseStateUpdate(run, 0);
    EXPECT_EQ(Attr("State"), "stopped");
}

TEST_F(StatusEventsTest, TerminatingAlsoChangesThePhase) {
    RaiseStateUpdate(run, SVState::terminating);
    EXPECT_EQ(panel.events, (std::vector<std::string>{"stateUpdate", "phaseChange"}));
    // The first of the two sends already carries the new state; the phase follows with the second.
    EXPECT_EQ(GetAttribute(ParsedXml(panel.xml[0])->document_element(), "State"), "terminating");
    EXPECT_EQ(Attr("Phase"), "TERMINATING");
    EXPECT_EQ(run.gState(), SVState::terminating);
}

TEST_F(StatusEventsTest, SuppressedEventsChangeNothing) {
    RaiseStateUpdate(run, SVState::running);
    // Comparing the whole serialized text also catches a changed Time, Event or message, not just
    // the counters.
    const std::string before = XmlText(run.gStatusDoc());
    panel.events.clear();
    run.gSuppressEvents() = true;
    pugi::xml_document page;
    pugi::xml_node image = page.append_child("image");
    RaiseStateUpdate(run, SVState::terminating);
    RaisePhaseChange(run, "READING BARCODES", "/r.xml");
    RaiseMessageEvent(run, "passSummary", "text", true);
    RaiseNewException(run, "bad page");
    RaiseNewDocument(run, false, "/out/a.pdf");
    // InputPageCount is still 0 here, which raises an error when events are on. That nothing is
    // thrown shows suppression takes effect before the counters are used.
    RaiseImageMeasured(run, image, 5);
    EXPECT_EQ(XmlText(run.gStatusDoc()), before);
    EXPECT_EQ(run.gState(), SVState::running);
    EXPECT_TRUE(panel.events.empty());
}

TEST_F(StatusEventsTest, PhaseChangeSetsOrRemovesThePhaseAndCarriesTheReportDuringItsSend) {
    RaisePhaseChange(run, statusphase::kDone, "/data/Sessions/s.svr.xml");
    EXPECT_EQ(GetXmlValue(Shown(), "Report"), "/data/Sessions/s.svr.xml");
    EXPECT_EQ(GetAttribute(Shown(), "Phase"), "DONE");
    EXPECT_FALSE(Root().child("Report"));
    RaisePhaseChange(run, "", "");
    // The attribute must be gone, not merely empty: the handle would still test true for an empty
    // value.
    EXPECT_FALSE(Root().attribute("Phase"));
    EXPECT_FALSE(Shown().child("Report"));
}

TEST_F(StatusEventsTest, MessagesAccumulateOrReplaceByType) {
    RaiseMessageEvent(run, "passSummary", "one", false);
    RaiseMessageEvent(run, "passSummary", "two", false);
    RaiseMessageEvent(run, "passExceptions", "EXCEPTIONS:", false);
    EXPECT_EQ(SelectNodes(Root(), "Message[@type='passSummary']").size(), 2u);
    // The last argument chooses replacing over appending: two passSummary messages become the
    // single "three".
    RaiseMessageEvent(run, "passSummary", "three", true);
    EXPECT_EQ(SelectNodes(Root(), "Message[@type='passSummary']").size(), 1u);
    EXPECT_EQ(GetXmlValue(Root(), "Message[@type='passSummary']"), "three");
    RaiseMessageEvent(run, "passSummary", "", false);  // an empty text removes the type
    // The one left is the passExceptions message, so removal touches just the type named.
    EXPECT_EQ(SelectNodes(Root(), "Message").size(), 1u);
    EXPECT_EQ(Attr("Event"), "message");
    EXPECT_EQ(SetStatusMessage(run, "x", "X", false).text().as_string(), std::string("X"));
    // Two types are present at this point, passExceptions and x, and both go.
    RemoveStatusMessages(run);
    EXPECT_FALSE(Root().child("Message"));
}

TEST_F(StatusEventsTest, ExceptionsAreCountedAndAnEmptyTextKeepsTheLastOne) {
    RaiseNewException(run, "first");
    RaiseNewException(run, "");
    EXPECT_EQ(Attr("ExceptionsCount"), "2");
    EXPECT_EQ(Attr("LastException"), "first");
}

TEST_F(StatusEventsTest, DocumentsAreCountedFromTheFirstAndShowTheirPathOnlyDuringTheEvent) {
    RaiseStateUpdate(run, SVState::running);
    // A reader of the document has to take a missing DocumentsCount as no documents yet.
    EXPECT_FALSE(Root().attribute("DocumentsCount"));
    RaiseNewDocument(run, false, "/out/a.pdf");
    EXPECT_EQ(panel.events.back(), "newDocument");
    EXPECT_EQ(GetXmlValue(Shown(), "Path"), "/out/a.pdf");
    EXPECT_FALSE(Root().child("Path"));
    RaiseNewDocument(run, false, "/out/b.pdf");
    // The flag selects both the event name and the counter, so DocumentsCount stays at 2.
    RaiseNewDocument(run, true, "/out/Exceptions/c.pdf");
    EXPECT_EQ(panel.events.back(), "newExceptionDocument");
    EXPECT_EQ(Attr("DocumentsCount"), "2");
    EXPECT_EQ(Attr("ExceptionDocumentsCount"), "1");
}

TEST_F(StatusEventsTest, ImageMeasuredCountsAndReportsProgress) {
    RaiseStateUpdate(run, SVState::running);
    // Two of six pages are done, so this image is the third: 3/6 gives 50%. The 90 s spent on 3
    // pages make 30 s a page, hence 90 s for the 3 pages left. The measure time becomes 12 + 0.25
    // = 12.25, and divided by 3 pages it shows as 4 mSec. The barcodes become 4 + 2 + 1 = 7.
    SetAttribute(Root(), "InputPageCount", "6");
    SetAttribute(Root(), "MeasuredPageCount", "2");
    // A trailing point without decimals is a form the code itself writes, so it must also read
    // back as 12.
    SetAttribute(Root(), "MeasureTime", "12.");
    SetAttribute(Root(), "BarcodesCount", "4");
    XmlDoc results = ParsedXml("<image path='/in/a.tif?image=3'><Results count='2'/><Results count='x'/>"
                               "<Results count='1'/><Results/></image>");
    now += 90;
    RaiseImageMeasured(run, results->document_element(), 0.25);

    pugi::xml_node shownRoot = Shown();
    EXPECT_EQ(GetXmlValue(shownRoot, "Message[@type='imageMeasured']"),
              "\nProcessed 50% (3 of 6 pages)\n"
              "Total test time: 1m : 30s\n"
              "  Measure time per page: 4 mSec\n"
              "  Remaining test time: 1m : 30s");
    EXPECT_EQ(GetXmlValue(shownRoot, "Path"), "/in/a.tif?image=3");
    EXPECT_EQ(Attr("MeasuredPageCount"), "3");
    EXPECT_EQ(Attr("MeasureTime"), "12.25");
    EXPECT_EQ(Attr("BarcodesCount"), "7");  // numeric counts only
    EXPECT_FALSE(Root().child("Message"));  // gone after its send
    EXPECT_FALSE(Root().child("Path"));

    // The last page has no remaining time; a tiny share still shows a number.
    SetAttribute(Root(), "MeasuredPageCount", "5");
    RaiseImageMeasured(run, results->document_element(), 0);
    EXPECT_EQ(GetXmlValue(Shown(), "Message").find("Remaining"), std::string::npos);
    EXPECT_NE(GetXmlValue(Shown(), "Message").find("Processed 100% (6 of 6 pages)"), std::string::npos);
    SetAttribute(Root(), "InputPageCount", "1000");
    SetAttribute(Root(), "MeasuredPageCount", "0");
    SetAttribute(Root(), "MeasureTime", "0");
    // One page of 1000 is 0.1%, shown as 0%, and 0.001 is too small for two decimals.
    RaiseImageMeasured(run, results->document_element(), 0.001);
    EXPECT_NE(GetXmlValue(Shown(), "Message").find("Processed 0% (1 of 1000 pages)"), std::string::npos);
    EXPECT_NE(GetXmlValue(Shown(), "Message").find("per page: 0 mSec"), std::string::npos);
    EXPECT_EQ(Attr("MeasureTime"), "0");  // not a bare separator, which would not read back
}

TEST_F(StatusEventsTest, ImageMeasuredTimeSumsUseTheTwoDecimalPattern) {
    // The pattern writes no padding zeros on either side of the point, so whole numbers end in it
    // and fractions begin with it.
    const std::pair<double, const char*> cases[] = {{12, "12."}, {0.25, ".25"}, {3.14159, "3.14"}};
    pugi::xml_document page;
    for (const auto& [ms, text] : cases) {
        // The reset sets the time sum back to 0, so each case shows its own value and not a
        // running total. It also clears the page count, which is why that is set again in each
        // round.
        ResetStatusDocument(run);
        SetAttribute(Root(), "InputPageCount", "2");
        RaiseImageMeasured(run, page.append_child("image"), ms);
        EXPECT_EQ(Attr("MeasureTime"), text) << ms;
    }
}

TEST_F(StatusEventsTest, ImageMeasuredWithoutAPageCountOrWithBadCountersRaises) {
    pugi::xml_document page;
    pugi::xml_node image = page.append_child("image");
    // The failed call still leaves a status document behind, which the next lines edit through
    // Root().
    EXPECT_EQ(CaughtError([&] { RaiseImageMeasured(run, image, 1); }).number(), 11);
    SetAttribute(Root(), "InputPageCount", "3");
    SetAttribute(Root(), "MeasureTime", "slow");
    // The error text names the attribute that could not be read, so a bad counter can be found.
    EXPECT_NE(CaughtError([&] { RaiseImageMeasured(run, image, 1); }).description().find("MeasureTime"),
              std::string::npos);
}

TEST_F(StatusEventsTest, ReportProgressKeepsTheEventAndSaysWhenItAborts) {
    // With false, the progress text gains the line ABORTING REPORT, as the last part of this test
    // shows.
    run.gRunControl().SetStopEnabled(true);
    RaisePhaseChange(run, "Report: Session log", "");
    XmlDoc results = ParsedXml("<file path='/in/a.tif' images='4'/>");
    RaiseReportProgress(run, "Session log", 1, 3, results->document_element());
    RaiseReportProgress(run, "Session log", 2, 3, results->document_element());
    // The event name stays that of the phase change. The status pipe relies on this: it passes on
    // report progress only while the document still says phaseChange.
    EXPECT_EQ(Attr("Event"), "phaseChange");
    // Path and Page come from the file node's path and images attributes, and here they stay in
    // the document after the call, unlike the path of a measured image.
    EXPECT_EQ(Attr("Path"), "/in/a.tif");
    EXPECT_EQ(Attr("Page"), "4");
    EXPECT_EQ(SelectNodes(Root(), "Message").size(), 1u);
    EXPECT_EQ(GetXmlValue(Root(), "Message[@type='reportGenrearor']"),
              "Generating report Session log\nProcessed 2 files of 3");

    run.gRunControl().SetStopEnabled(false);  // Stop pressed
    RaiseReportProgress(run, "Session log", 3, 3, results->document_element());
    EXPECT_EQ(GetXmlValue(Root(), "Message"), "Generating report Session log\nProcessed 3 files of 3\nABORTING REPORT");
}

TEST_F(StatusEventsTest, LoadFromResultsCountsTheDocumentAndSendsNothing) {
    RaiseMessageEvent(run, "passSummary", "old", false);
    // Clearing the record here makes the final check cover the load alone.
    panel.events.clear();
    // Nodes count at any depth: one file lies in a folder and one directly in the session, and one
    // exception belongs to an image and the other to the session. That gives 2 files, 3 images, 2
    // barcodes and 2 exceptions.
    XmlDoc results = ParsedXml(
        "<SortivoResults><session sessionId='2026-01-02_03-04-05'>"
        "<folder><file><image><Results><Barcode/><Barcode/></Results></image><image/></file></folder>"
        "<file><image><Exception>e</Exception></image></file><Exception>f</Exception>"
        "</session></SortivoResults>");
    LoadStatusFromResults(run, results, "Report: Pages");
    EXPECT_EQ(Attr("InputFileCount"), "2");
    EXPECT_EQ(Attr("InputPageCount"), "3");
    EXPECT_EQ(Attr("BarcodesCount"), "2");
    EXPECT_EQ(Attr("ExceptionsCount"), "2");
    EXPECT_EQ(Attr("SessionId"), "2026-01-02_03-04-05");
    EXPECT_EQ(Attr("Phase"), "Report: Pages");
    EXPECT_FALSE(Root().child("Message"));
    EXPECT_TRUE(panel.events.empty());
}

TEST_F(StatusEventsTest, ResetKeepsStateEventAndTime) {
    RaiseStateUpdate(run, SVState::running);
    RaisePhaseChange(run, "READING BARCODES", "");
    RaiseNewException(run, "bad");
    RaiseNewDocument(run, false, "/out/a.pdf");
    RaiseMessageEvent(run, "passSummary", "s", false);
    // Path is written directly because the document events remove theirs after the send; a reset
    // leaves it alone.
    SetAttribute(Root(), "Path", "/in/a.tif");
    const std::string time = Attr("Time");
    // The reset takes the session id afresh from the run.
    run.gSessionId() = "next";
    ResetStatusDocument(run);
    EXPECT_EQ(Attr("State"), "running");
    EXPECT_EQ(Attr("Event"), "message");
    EXPECT_EQ(Attr("Time"), time);
    EXPECT_EQ(Attr("Path"), "/in/a.tif");
    EXPECT_EQ(Attr("SessionId"), "next");
    EXPECT_EQ(Attr("ExceptionsCount"), "0");
    // These are removed rather than set to zero.
    for (const char* gone : {"LastException", "DocumentsCount", "Phase"}) EXPECT_FALSE(Root().attribute(gone)) << gone;
    EXPECT_FALSE(Root().first_child());
}

TEST_F(StatusEventsTest, ASessionWithNoPanelRunsTheSame) {
    // Empty services replace the connected ones, so there is no panel to call, yet the document
    // must still be updated.
    run.gEngineServices() = EngineServices{};
    RaiseStateUpdate(run, SVState::running);
    RaisePhaseChange(run, "READING BARCODES", "/r.xml");
    RaiseNewException(run, "bad");
    EXPECT_EQ(Attr("ExceptionsCount"), "1");
    EXPECT_EQ(Attr("Phase"), "READING BARCODES");
}

TEST_F(StatusEventsTest, AFailingPanelDoesNotFailTheEvent) {
    panel.fail = true;
    RaiseNewException(run, "bad");
    RaiseNewException(run, "worse");
    EXPECT_EQ(Attr("ExceptionsCount"), "2");
    // A panel that failed once is still called for the next event.
    EXPECT_EQ(panel.events.size(), 2u);
}

}  // namespace
}  // namespace sv::test
