#include "reports/SvReports.h"

#include "ReportsFixture.h"
#include "sessioncore/SessionResults.h"
#include "reports/ReportFactory.h"
#include "reports/BarcodeValueReport.h"
#include "reports/SessionReport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace sv::test {
namespace {

using Names = std::vector<std::string>;

TEST(SvReports, DefinitionsAreSortedAndFoundByExactName) {
    SvReports reports;
    EXPECT_TRUE(reports.DefinitionNames().empty());
    EXPECT_EQ(reports.ProposeReportName("Session Logs"), "Session Logs");
    ASSERT_TRUE(reports.NewReport("<$RLOG>", "beta"));
    ASSERT_TRUE(reports.NewReport("$RSES", "Alpha"));
    ASSERT_TRUE(reports.NewReport("$RBCV", "alpha"));
    EXPECT_FALSE(reports.NewReport("$RXXX", "x"));
    EXPECT_EQ(reports.DefinitionNames(), (Names{"Alpha", "alpha", "beta"}));
    EXPECT_EQ(reports.DefinitionType("alpha"), "$RBCV");
    EXPECT_EQ(reports.DefinitionType("ALPHA"), "");
    EXPECT_EQ(reports.selectedText, "\"beta\" \"Alpha\" \"alpha\"");
    EXPECT_TRUE(reports.reportsText.starts_with("<?xml"));
    EXPECT_EQ(reports.reportsText.find('\n'), std::string::npos);
    // A new definition holds its runner's defaults below the settings group of its type.
    const XmlDoc doc = reports.OpenReportDefinitions();
    EXPECT_EQ(GetXmlValue(doc->document_element(), "Report[@name='beta']/Output/LogFolder"), "<OutputRoot>/");
    EXPECT_EQ(GetXmlValue(doc->document_element(), "Report[@name='beta']/Output/IfExists"), "101");

    ASSERT_TRUE(reports.NewReport("$RLOG", "Session Logs"));
    ASSERT_TRUE(reports.NewReport("$RLOG", "Session Logs_0"));
    EXPECT_EQ(reports.ProposeReportName("Session Logs"), "Session Logs_1");

    // Rename takes the place of the old definition (and leaves it unchecked); Duplicate adds a
    // checked copy; Remove drops every definition of the name and its check.
    EXPECT_FALSE(reports.RenameReport("beta", "beta"));
    EXPECT_FALSE(reports.RenameReport("beta", " "));
    ASSERT_TRUE(reports.RenameReport("beta", "Gamma"));
    EXPECT_EQ(reports.DefinitionType("Gamma"), "$RLOG");
    EXPECT_EQ(reports.SelectedNames(), (Names{"beta", "Alpha", "alpha", "Session Logs", "Session Logs_0"}));
    ASSERT_TRUE(reports.DuplicateReport("Gamma", "Copy of Gamma"));
    EXPECT_EQ(reports.DefinitionNames(), (Names{"Alpha", "alpha", "Copy of Gamma", "Gamma", "Session Logs", "Session Logs_0"}));
    reports.RemoveReport("alpha");
    EXPECT_EQ(reports.DefinitionType("alpha"), "");
    EXPECT_EQ(reports.DefinitionType("Alpha"), "$RSES");
    EXPECT_EQ(reports.SelectedNames(), (Names{"beta", "Alpha", "Session Logs", "Session Logs_0", "Copy of Gamma"}));
}

TEST(SvReports, AStoredRunnerKeepsItsDefinitionsPlace) {
    SvReports reports;
    ASSERT_TRUE(reports.NewReport("$RSES", "Alpha"));
    ASSERT_TRUE(reports.NewReport("$RBCV", "alpha"));
    std::unique_ptr<ReportRunner> runner = reports.CreateRunner("Alpha");
    dynamic_cast<SessionReport&>(*runner).format = 103;
    reports.StoreRunner("Alpha", *runner);
    EXPECT_EQ(reports.DefinitionNames(), (Names{"Alpha", "alpha"})) << "equal but for case: the order stays";
    EXPECT_EQ(dynamic_cast<SessionReport&>(*reports.CreateRunner("Alpha")).format, 103);
    EXPECT_EQ(reports.DefinitionType("Alpha"), "$RSES");
}

// Two definitions naming <BcValue1-Acct>: Daily in its file name (stored encoded), Values in
// its folder name.
SvReports ReportsNamingAcct() {
    SvReports reports;
    EXPECT_TRUE(reports.NewReport("$RSES", "Daily"));
    EXPECT_TRUE(reports.NewReport("$RBCV", "Values"));
    auto daily = reports.CreateRunner("Daily");
    dynamic_cast<SessionReport&>(*daily).fileName = "<OutputRoot>|<BcValue1-Acct>_x|.csv ";
    reports.StoreRunner("Daily", *daily);
    auto values = reports.CreateRunner("Values");
    dynamic_cast<BarcodeValueReport&>(*values).folderName = "/v/<BcValue1-Acct>";
    reports.StoreRunner("Values", *values);
    return reports;
}

// A rewrite reaches every text of every definition as its runner reads it (encoded ones
// included), stores a text that no longer survives as element text encoded, and leaves the
// stored text alone when nothing changes.
TEST(SvReports, RewriteTextsReachesEveryTextAsTheRunnersReadIt) {
    SvReports reports = ReportsNamingAcct();
    ASSERT_NE(reports.reportsText.find("@@@"), std::string::npos);

    const auto rename = [](std::string to) {
        return [to](const std::string& text) {
            std::string out = text;
            for (std::size_t at = out.find("<BcValue1-Acct>"); at != std::string::npos; at = out.find("<BcValue1-Acct>"))
                out.replace(at, 15, to);
            return out;
        };
    };
    ASSERT_TRUE(reports.RewriteTexts(rename("<BcValue1-Caf\xC3\xA9>")));
    EXPECT_EQ(dynamic_cast<SessionReport&>(*reports.CreateRunner("Daily")).fileName, "<OutputRoot>|<BcValue1-Caf\xC3\xA9>_x|.csv ");
    EXPECT_EQ(dynamic_cast<BarcodeValueReport&>(*reports.CreateRunner("Values")).folderName, "/v/<BcValue1-Caf\xC3\xA9>");
    EXPECT_EQ(reports.reportsText.find("\xC3"), std::string::npos);  // the new folder name is stored encoded
    EXPECT_EQ(reports.DefinitionNames(), (Names{"Daily", "Values"}));

    const std::string before = reports.reportsText;
    EXPECT_FALSE(reports.RewriteTexts(rename("unused")));
    EXPECT_EQ(reports.reportsText, before);

    reports.reportsText = "<SvReports><Report";
    EXPECT_THROW(reports.RewriteTexts(rename("x")), SvError);
    EXPECT_EQ(reports.reportsText, "<SvReports><Report");
}

// The read-only walk sees the texts a rewrite reaches (an encoded one decoded), names each
// definition once in stored order, and changes nothing.
TEST(SvReports, DefinitionsWithTextReadTheTextsAsTheRunnersDo) {
    SvReports reports = ReportsNamingAcct();
    ASSERT_TRUE(reports.NewReport("$RSES", "Plain"));
    const std::string before = reports.reportsText;
    ASSERT_EQ(before.find("|<BcValue1-Acct>"), std::string::npos);

    const auto holding = [](std::string part) {
        return [part](const std::string& text) { return text.find(part) != std::string::npos; };
    };
    EXPECT_EQ(reports.DefinitionsWithText(holding("|<BcValue1-Acct>_x|")), Names{"Daily"});
    EXPECT_EQ(reports.DefinitionsWithText(holding("<BcValue1-")), (Names{"Daily", "Values"}));
    EXPECT_TRUE(reports.DefinitionsWithText(holding("<BcValue2-")).empty());
    EXPECT_EQ(reports.reportsText, before);

    reports.reportsText = "<SvReports><Report";
    EXPECT_THROW(reports.DefinitionsWithText(holding("x")), SvError);
}

TEST(SvReports, RunnersTravelThroughTheirDefinitions) {
    SvReports reports;
    ASSERT_TRUE(reports.NewReport("$RSES", "Daily"));
    std::unique_ptr<ReportRunner> runner = reports.CreateRunner("Daily");
    ASSERT_TRUE(runner);
    auto& session = dynamic_cast<SessionReport&>(*runner);
    session.fields = "fil#path";
    session.format = 101;
    reports.StoreRunner("Daily", session);
    std::unique_ptr<ReportRunner> again = reports.CreateRunner("Daily");
    EXPECT_EQ(dynamic_cast<SessionReport&>(*again).fields, "fil#path");
    EXPECT_FALSE(dynamic_cast<SessionReport&>(*again).headerEnabled);  // Update ran
    EXPECT_FALSE(reports.CreateRunner("daily"));

    for (const std::string& code : ReportTypeCodes(true)) {
        const auto created = CreateReportRunner(code);
        ASSERT_TRUE(created) << code;
        EXPECT_EQ(created->TypeCode(), code);
    }
    EXPECT_EQ(ReportTypeCodes(false), (Names{"$RLOG", "$RSES", "$RBCV"}));
    EXPECT_FALSE(CreateReportRunner("Sortivo.rucLOG"));
}

TEST_F(ReportsTest, SelectedReportsRunAndAreChecked) {
    SvReports reports;
    ASSERT_TRUE(reports.NewReport("$RLOG", "Logs"));
    ASSERT_TRUE(reports.NewReport("$RSES", "Daily"));
    // A definition of an unknown type and a selected name without definition are passed over.
    reports.reportsText.insert(reports.reportsText.find("</SvReports>"), "<Report name=\"Odd\" type=\"$RXYZ\"/>");
    reports.SetSelectedNames({"Ghost", "Odd", "Daily", "Logs"});
    EXPECT_EQ(reports.ValidateReports(table), "");
    ReportRun run{state, table};
    reports.ProcessResults(results, run);
    EXPECT_EQ(ReportElements(),
              "SessionReport|Daily|$TMP/out/Reports/2026-12-14_10-00-00.svs.csv|$TMP/out/Reports/2026-12-14_10-00-00.svs.csv\n"
              "SessionLog|Logs|$TMP/out/$Session.svr.xml|$TMP/out/$Session.svr.xml\n");
    EXPECT_EQ(ctx.gReportName, "Logs");

    // The first message of a selected report ends the checks.
    std::unique_ptr<ReportRunner> daily = reports.CreateRunner("Daily");
    dynamic_cast<SessionReport&>(*daily).fields = "";
    reports.StoreRunner("Daily", *daily);
    EXPECT_EQ(reports.ValidateReports(table), "No fields specified for report 'Daily'");

    // Definitions that do not parse are an error the user sees.
    reports.reportsText = "<SvReports><Report";
    EXPECT_NE(reports.ValidateReports(table).find("The report definitions cannot be read: "), std::string::npos);
    reports.ProcessResults(results, run);
    EXPECT_NE(SessionExceptions().find("Reports: The report definitions cannot be read: "), std::string::npos);
    EXPECT_EQ(CaughtError([&] { reports.DefinitionNames(); }).number(), 4002);
}

// A name that a selection written by hand holds twice selects its report once: run twice, a
// report that appends had every row twice.
TEST_F(ReportsTest, AReportNamedTwiceInTheSelectionRunsOnce) {
    SvReports reports;
    ASSERT_TRUE(reports.NewReport("$RSES", "Daily"));
    ASSERT_TRUE(reports.NewReport("$RLOG", "Logs"));
    std::unique_ptr<ReportRunner> daily = reports.CreateRunner("Daily");
    dynamic_cast<SessionReport&>(*daily).ifExists = kReportIfExistsAppend;
    reports.StoreRunner("Daily", *daily);
    const std::string file = tmp.path() + "/out/Reports/2026-12-14_10-00-00.svs.csv";
    ReportRun run{state, table};
    reports.selectedText = "\"Daily\"";
    reports.ProcessResults(results, run);
    const std::string once = ReadText(file);
    ASSERT_FALSE(once.empty());

    std::filesystem::remove(file);
    RemoveNodes(GetSessionNode(results), "report");
    reports.selectedText = "\"Daily\" \"Logs\" \"Daily\" \"Logs\"";
    EXPECT_EQ(reports.SelectedNames(), (Names{"Daily", "Logs"}));
    reports.ProcessResults(results, run);
    EXPECT_EQ(ReadText(file), once);
    EXPECT_EQ(SessionExceptions(), "");
}

// A selected report of an older project whose name the selection cannot hold never runs: the
// first pass says so, in the words of the Reports panel, and the others, before and after it, run.
TEST_F(ReportsTest, ASelectedReportTheSelectionCannotHoldIsSaidInTheFirstPass) {
    struct Case {
        const char* name;
        const char* problem;
    };
    const char* quote = "Name can not contain a double quote (\"): the reports to run are listed by name between "
                        "double quotes";
    const Case cases[] = {
        {"-Night", "Name can not begin with \"-\": the list of reports to run would skip it"},
        {"Say \"hi\"", quote},
        {"B\"x", quote},  // an odd count of quotes in the selection
        {"\"B", quote},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RemoveNodes(GetSessionNode(results), "Exception");
        RemoveNodes(GetSessionNode(results), "report");
        SvReports reports;
        ASSERT_TRUE(reports.NewReport("$RLOG", "Logs"));
        ASSERT_TRUE(reports.NewReport("$RLOG", c.name));
        ASSERT_TRUE(reports.NewReport("$RSES", "Tally"));
        // as an older project stored it
        reports.selectedText = "\"Logs\" \"" + std::string(c.name) + "\" \"Tally\"";
        EXPECT_EQ(reports.UnreadableSelectedNames(), Names{c.name});
        EXPECT_EQ(reports.SelectedNames(), (Names{"Logs", "Tally"}));
        EXPECT_EQ(reports.ValidateReports(table), "");
        ReportRun run{state, table};
        reports.ProcessResults(results, run);
        EXPECT_EQ(ReportElements(),
                  "SessionLog|Logs|$TMP/out/$Session.svr.xml|$TMP/out/$Session.svr.xml\n"
                  "SessionReport|Tally|$TMP/out/Reports/2026-12-14_10-00-00.svs.csv|"
                  "$TMP/out/Reports/2026-12-14_10-00-00.svs.csv\n");
        RemoveNodes(GetSessionNode(results), "report");
        const std::string said = "Reports: Report '" + std::string(c.name) + "' can not be checked. " + c.problem +
                                 ". Rename it to run it.";
        EXPECT_EQ(SessionExceptions(), said);
        EXPECT_EQ(SvReports::SelectionRefusal(c.name, "\n"),
                  "Report '" + std::string(c.name) + "' can not be checked.\n" + c.problem + ".\nRename it to run it.");
        NextPass("2");
        reports.ProcessResults(results, run);
        EXPECT_EQ(SessionExceptions(), said) << "said once";
        NextPass("1");
    }
    // A name the selection holds is not said.
    SvReports plain;
    ASSERT_TRUE(plain.NewReport("$RLOG", "-Night"));
    plain.selectedText = "";
    EXPECT_EQ(plain.UnreadableSelectedNames(), Names{});
}

TEST_F(ReportsTest, DefinitionsComeFromTheProjectDocument) {
    settings.doc = OpenXml(
        "<Sortivo><Project><Reports><Reports1>&lt;?xml version='1.0' encoding='ISO-8859-1'?&gt;"
        "<SvReports><Report name='Logs' type='$RLOG'><Output><LogFolder>/x/</LogFolder></Output></Report></SvReports>"
        "</Reports1><Selected>\"Logs\"</Selected></Reports></Project></Sortivo>");
    const SvReports reports = SvReports::FromSettings(ReportsSettings::Load(settings));
    EXPECT_EQ(reports.DefinitionNames(), Names{"Logs"});
    EXPECT_EQ(reports.SelectedNames(), Names{"Logs"});
    EXPECT_EQ(reports.DefinitionType("Logs"), "$RLOG");
}

}  // namespace
}  // namespace sv::test
