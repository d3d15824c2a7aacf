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
        gSessionTimer().SetClock([this] { return now; });
        gSessionTimer().Start();
    }

    static pugi::xml_node Root() { return gStatusDoc()->document_element(); }
    static std::string Attr(const char* name) { return GetAttribute(Root(), name); }

    // The root of the document as the panel saw it at its last update.
    pugi::xml_node Shown() {
        shown = ParsedXml(panel.xml.back());
        return shown->document_element();
    }

    double now = 1000.0;
    XmlDoc shown;
};

TEST_F(StatusEventsTest, FirstEventMakesAResetDocument) {
    gSessionId() = "2026-03-09_07-05-02";
    RaiseStateUpdate(SVState::running);
    ASSERT_TRUE(gStatusDoc());
    EXPECT_STREQ(Root().name(), "Status");
    for (const char* counter : {"InputFileCount", "InputPageCount", "ExceptionsCount", "MeasuredPageCount",
                                "MeasureTime", "Pass"})
        EXPECT_EQ(Attr(counter), "0") << counter;
    EXPECT_EQ(Attr("SessionId"), "2026-03-09_07-05-02");
    EXPECT_EQ(Attr("State"), "running");
    EXPECT_EQ(Attr("Event"), "stateUpdate");
    EXPECT_FALSE(Attr("Time").empty());
    EXPECT_EQ(gState(), SVState::running);
    EXPECT_EQ(panel.events, (std::vector<std::string>{"stateUpdate"}));
}

TEST_F(StatusEventsTest, StateUpdateWithZeroAnnouncesTheStateUnchanged) {
    gState() = SVState::monitoring;
    RaiseStateUpdate(0);
    EXPECT_EQ(gState(), SVState::monitoring);
    EXPECT_EQ(Attr("State"), "monitoring");
    gState() = SVState::stopped;  // as the session end does before its update
    RaiseStateUpdate(0);
    EXPECT_EQ(Attr("State"), "stopped");
}

TEST_F(StatusEventsTest, TerminatingAlsoChangesThePhase) {
    RaiseStateUpdate(SVState::terminating);
    EXPECT_EQ(panel.events, (std::vector<std::string>{"stateUpdate", "phaseChange"}));
    EXPECT_EQ(GetAttribute(ParsedXml(panel.xml[0])->document_element(), "State"), "terminating");
    EXPECT_EQ(Attr("Phase"), "TERMINATING");
    EXPECT_EQ(gState(), SVState::terminating);
}

TEST_F(StatusEventsTest, SuppressedEventsChangeNothing) {
    RaiseStateUpdate(SVState::running);
    const std::string before = XmlText(gStatusDoc());
    panel.events.clear();
    gSuppressEvents() = true;
    pugi::xml_document page;
    pugi::xml_node image = page.append_child("image");
    RaiseStateUpdate(SVState::terminating);
    RaisePhaseChange("READING BARCODES", "/r.xml");
    RaiseMessageEvent("passSummary", "text", true);
    RaiseNewException("bad page");
    RaiseNewDocument(false, "/out/a.pdf");
    RaiseImageMeasured(image, 5);
    EXPECT_EQ(XmlText(gStatusDoc()), before);
    EXPECT_EQ(gState(), SVState::running);
    EXPECT_TRUE(panel.events.empty());
}

TEST_F(StatusEventsTest, PhaseChangeSetsOrRemovesThePhaseAndCarriesTheReportDuringItsSend) {
    RaisePhaseChange(statusphase::kDone, "/data/Sessions/s.svr.xml");
    EXPECT_EQ(GetXmlValue(Shown(), "Report"), "/data/Sessions/s.svr.xml");
    EXPECT_EQ(GetAttribute(Shown(), "Phase"), "DONE");
    EXPECT_FALSE(Root().child("Report"));
    RaisePhaseChange("", "");
    EXPECT_FALSE(Root().attribute("Phase"));
    EXPECT_FALSE(Shown().child("Report"));
}

TEST_F(StatusEventsTest, MessagesAccumulateOrReplaceByType) {
    RaiseMessageEvent("passSummary", "one", false);
    RaiseMessageEvent("passSummary", "two", false);
    RaiseMessageEvent("passExceptions", "EXCEPTIONS:", false);
    EXPECT_EQ(SelectNodes(Root(), "Message[@type='passSummary']").size(), 2u);
    RaiseMessageEvent("passSummary", "three", true);
    EXPECT_EQ(SelectNodes(Root(), "Message[@type='passSummary']").size(), 1u);
    EXPECT_EQ(GetXmlValue(Root(), "Message[@type='passSummary']"), "three");
    RaiseMessageEvent("passSummary", "", false);  // an empty text removes the type
    EXPECT_EQ(SelectNodes(Root(), "Message").size(), 1u);
    EXPECT_EQ(Attr("Event"), "message");
    EXPECT_EQ(SetStatusMessage("x", "X", false).text().as_string(), std::string("X"));
    RemoveStatusMessages();
    EXPECT_FALSE(Root().child("Message"));
}

TEST_F(StatusEventsTest, ExceptionsAreCountedAndAnEmptyTextKeepsTheLastOne) {
    RaiseNewException("first");
    RaiseNewException("");
    EXPECT_EQ(Attr("ExceptionsCount"), "2");
    EXPECT_EQ(Attr("LastException"), "first");
}

TEST_F(StatusEventsTest, DocumentsAreCountedFromTheFirstAndShowTheirPathOnlyDuringTheEvent) {
    RaiseStateUpdate(SVState::running);
    EXPECT_FALSE(Root().attribute("DocumentsCount"));
    RaiseNewDocument(false, "/out/a.pdf");
    EXPECT_EQ(panel.events.back(), "newDocument");
    EXPECT_EQ(GetXmlValue(Shown(), "Path"), "/out/a.pdf");
    EXPECT_FALSE(Root().child("Path"));
    RaiseNewDocument(false, "/out/b.pdf");
    RaiseNewDocument(true, "/out/Exceptions/c.pdf");
    EXPECT_EQ(panel.events.back(), "newExceptionDocument");
    EXPECT_EQ(Attr("DocumentsCount"), "2");
    EXPECT_EQ(Attr("ExceptionDocumentsCount"), "1");
}

TEST_F(StatusEventsTest, ImageMeasuredCountsAndReportsProgress) {
    RaiseStateUpdate(SVState::running);
    SetAttribute(Root(), "InputPageCount", "6");
    SetAttribute(Root(), "MeasuredPageCount", "2");
    SetAttribute(Root(), "MeasureTime", "12.");
    SetAttribute(Root(), "BarcodesCount", "4");
    XmlDoc results = ParsedXml("<image path='/in/a.tif?image=3'><Results count='2'/><Results count='x'/>"
                               "<Results count='1'/><Results/></image>");
    now += 90;
    RaiseImageMeasured(results->document_element(), 0.25);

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
    RaiseImageMeasured(results->document_element(), 0);
    EXPECT_EQ(GetXmlValue(Shown(), "Message").find("Remaining"), std::string::npos);
    EXPECT_NE(GetXmlValue(Shown(), "Message").find("Processed 100% (6 of 6 pages)"), std::string::npos);
    SetAttribute(Root(), "InputPageCount", "1000");
    SetAttribute(Root(), "MeasuredPageCount", "0");
    SetAttribute(Root(), "MeasureTime", "0");
    RaiseImageMeasured(results->document_element(), 0.001);
    EXPECT_NE(GetXmlValue(Shown(), "Message").find("Processed 0% (1 of 1000 pages)"), std::string::npos);
    EXPECT_NE(GetXmlValue(Shown(), "Message").find("per page: 0 mSec"), std::string::npos);
    EXPECT_EQ(Attr("MeasureTime"), "0");  // not a bare separator, which would not read back
}

TEST_F(StatusEventsTest, ImageMeasuredTimeSumsUseTheTwoDecimalPattern) {
    const std::pair<double, const char*> cases[] = {{12, "12."}, {0.25, ".25"}, {3.14159, "3.14"}};
    pugi::xml_document page;
    for (const auto& [ms, text] : cases) {
        ResetStatusDocument();
        SetAttribute(Root(), "InputPageCount", "2");
        RaiseImageMeasured(page.append_child("image"), ms);
        EXPECT_EQ(Attr("MeasureTime"), text) << ms;
    }
}

TEST_F(StatusEventsTest, ImageMeasuredWithoutAPageCountOrWithBadCountersRaises) {
    pugi::xml_document page;
    pugi::xml_node image = page.append_child("image");
    EXPECT_EQ(CaughtError([&] { RaiseImageMeasured(image, 1); }).number(), 11);
    SetAttribute(Root(), "InputPageCount", "3");
    SetAttribute(Root(), "MeasureTime", "slow");
    EXPECT_NE(CaughtError([&] { RaiseImageMeasured(image, 1); }).description().find("MeasureTime"),
              std::string::npos);
}

TEST_F(StatusEventsTest, ReportProgressKeepsTheEventAndSaysWhenItAborts) {
    gRunControl().SetStopEnabled(true);
    RaisePhaseChange("Report: Session log", "");
    XmlDoc results = ParsedXml("<file path='/in/a.tif' images='4'/>");
    RaiseReportProgress("Session log", 1, 3, results->document_element());
    RaiseReportProgress("Session log", 2, 3, results->document_element());
    EXPECT_EQ(Attr("Event"), "phaseChange");
    EXPECT_EQ(Attr("Path"), "/in/a.tif");
    EXPECT_EQ(Attr("Page"), "4");
    EXPECT_EQ(SelectNodes(Root(), "Message").size(), 1u);
    EXPECT_EQ(GetXmlValue(Root(), "Message[@type='reportGenrearor']"),
              "Generating report Session log\nProcessed 2 files of 3");

    gRunControl().SetStopEnabled(false);  // Stop pressed
    RaiseReportProgress("Session log", 3, 3, results->document_element());
    EXPECT_EQ(GetXmlValue(Root(), "Message"), "Generating report Session log\nProcessed 3 files of 3\nABORTING REPORT");
}

TEST_F(StatusEventsTest, LoadFromResultsCountsTheDocumentAndSendsNothing) {
    RaiseMessageEvent("passSummary", "old", false);
    panel.events.clear();
    XmlDoc results = ParsedXml(
        "<SortivoResults><session sessionId='2026-01-02_03-04-05'>"
        "<folder><file><image><Results><Barcode/><Barcode/></Results></image><image/></file></folder>"
        "<file><image><Exception>e</Exception></image></file><Exception>f</Exception>"
        "</session></SortivoResults>");
    LoadStatusFromResults(results, "Report: Pages");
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
    RaiseStateUpdate(SVState::running);
    RaisePhaseChange("READING BARCODES", "");
    RaiseNewException("bad");
    RaiseNewDocument(false, "/out/a.pdf");
    RaiseMessageEvent("passSummary", "s", false);
    SetAttribute(Root(), "Path", "/in/a.tif");
    const std::string time = Attr("Time");
    gSessionId() = "next";
    ResetStatusDocument();
    EXPECT_EQ(Attr("State"), "running");
    EXPECT_EQ(Attr("Event"), "message");
    EXPECT_EQ(Attr("Time"), time);
    EXPECT_EQ(Attr("Path"), "/in/a.tif");
    EXPECT_EQ(Attr("SessionId"), "next");
    EXPECT_EQ(Attr("ExceptionsCount"), "0");
    for (const char* gone : {"LastException", "DocumentsCount", "Phase"}) EXPECT_FALSE(Root().attribute(gone)) << gone;
    EXPECT_FALSE(Root().first_child());
}

TEST_F(StatusEventsTest, ASessionWithNoPanelRunsTheSame) {
    gEngineServices() = EngineServices{};
    RaiseStateUpdate(SVState::running);
    RaisePhaseChange("READING BARCODES", "/r.xml");
    RaiseNewException("bad");
    EXPECT_EQ(Attr("ExceptionsCount"), "1");
    EXPECT_EQ(Attr("Phase"), "READING BARCODES");
}

TEST_F(StatusEventsTest, AFailingPanelDoesNotFailTheEvent) {
    panel.fail = true;
    RaiseNewException("bad");
    RaiseNewException("worse");
    EXPECT_EQ(Attr("ExceptionsCount"), "2");
    EXPECT_EQ(panel.events.size(), 2u);
}

}  // namespace
}  // namespace sv::test
