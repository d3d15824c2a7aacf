#include "reports/SessionLogReport.h"

#include "ReportsFixture.h"
#include "sessioncore/SessionResults.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace sv::test {
namespace {

class SessionLogTest : public ReportsTest {
protected:
    void Run(SessionLogReport& report, const std::string& name = "Logs") {
        ReportRun run{state, table};
        run.write.xmlRetrySeconds = 0;
        ctx.gReportName = name;
        report.ProcessResults(results, name, run);
    }
    std::string LogPath(const std::string& file = "$Session.svr.xml") const { return tmp.File("out/" + file); }
    // The sessionId of every session of a saved log, in order.
    static std::string SessionIds(const std::string& path) {
        std::string ids;
        const XmlDoc log = OpenXml(path, true, 0.0);
        for (const pugi::xpath_node& s : SelectNodes(log->document_element(), "//session")) {
            ids += GetAttribute(s.node(), "sessionId", "") + ";";
        }
        return ids;
    }
    // The sessionId and computer of every session of a saved log, in order.
    static std::string SessionKeys(const std::string& path) {
        std::string keys;
        const XmlDoc log = OpenXml(path, true, 0.0);
        for (const pugi::xpath_node& s : SelectNodes(log->document_element(), "//session"))
            keys += GetAttribute(s.node(), "sessionId", "") + "@" + GetAttribute(s.node(), "computer", "") + ";";
        return keys;
    }
};

TEST_F(SessionLogTest, DefaultsWriteTheResultsIntoTheOutputRoot) {
    SessionLogReport report;
    EXPECT_EQ(report.logFolder, "<OutputRoot>/");
    EXPECT_EQ(report.ValidateReport("Logs", table), "");
    Run(report);
    EXPECT_EQ(SessionIds(LogPath()), "2026-12-14_10-00-00;");
    EXPECT_EQ(ReportElements(), "SessionLog|Logs|$TMP/out/$Session.svr.xml|$TMP/out/$Session.svr.xml\n");
    EXPECT_EQ(SessionExceptions(), "");

    // A folder named after the definition.
    SessionLogReport named;
    named.logFolder = "<OutputRoot>/<ReportName>";
    Run(named, "Night logs");
    EXPECT_TRUE(std::filesystem::exists(LogPath("Night logs/$Session.svr.xml")));
}

TEST_F(SessionLogTest, IfExistsModesByPass) {
    const std::string other =
        "<SortivoResults><session sessionId='A'/><session sessionId='2026-12-14_10-00-00' computer='station2'/>"
        "<session sessionId='2026-12-14_10-00-00' computer='scanhost' old='1'/></SortivoResults>";
    {  // Append: a later pass replaces the session's earlier state (its id and computer) by its
       // current one, at the end; the session of that id from another computer stays. The log
       // holds other sessions: it is not registered as this session's output.
        tmp.Write("out/$Session.svr.xml", other);
        SessionLogReport report;
        report.ifExists = kReportIfExistsAppend;
        NextPass("2");
        Run(report);
        NextPass("1");
        EXPECT_EQ(SessionKeys(LogPath()), "A@;2026-12-14_10-00-00@station2;2026-12-14_10-00-00@scanhost;");
        EXPECT_FALSE(SelectSingleNode(OpenXml(LogPath(), true, 0.0)->document_element(), "//session[@old]").node());
        EXPECT_EQ(ReportElements(), "");
        // A first pass replaces nothing: a session of its id and computer in the log is another
        // program's (two users of one computer whose sessions started in the same second).
        tmp.Write("out/$Session.svr.xml", other);
        Run(report);
        EXPECT_EQ(SessionKeys(LogPath()), "A@;2026-12-14_10-00-00@station2;2026-12-14_10-00-00@scanhost;"
                                          "2026-12-14_10-00-00@scanhost;");
    }
    std::filesystem::remove(LogPath());
    {  // Append with no log yet: a plain copy, registered; the next pass merges into it and the
       // registration stays the one of pass 1.
        SessionLogReport report;
        report.ifExists = kReportIfExistsAppend;
        NextPass("1");
        Run(report);
        NextPass("2");
        Run(report);
        EXPECT_EQ(SessionIds(LogPath()), "2026-12-14_10-00-00;");
        EXPECT_EQ(ReportElements(), "SessionLog|Logs|$TMP/out/$Session.svr.xml|$TMP/out/$Session.svr.xml\n");
        NextPass("1");
    }
    RemoveNodes(GetSessionNode(results), "report");
    {  // Unique names: the first free one in pass 1, the same file again in pass 2.
        tmp.Write("out/$Session.svr._0001_.xml", "x");
        SessionLogReport report;
        report.ifExists = kReportIfExistsUnique;
        Run(report);
        EXPECT_EQ(ReportElements(), "SessionLog|Logs|$TMP/out/$Session.svr._0002_.xml|$TMP/out/$Session.svr.xml\n");
        NextPass("2");
        Run(report);
        EXPECT_FALSE(std::filesystem::exists(LogPath("$Session.svr._0003_.xml")));
        EXPECT_EQ(SessionIds(LogPath("$Session.svr._0002_.xml")), "2026-12-14_10-00-00;");
    }
    RemoveNodes(GetSessionNode(results), "report");
    {  // An exception in pass 1 only; nothing written.
        tmp.Write("out/$Session.svr.xml", "old");
        SessionLogReport report;
        report.ifExists = kReportIfExistsException;
        NextPass("1");
        Run(report);
        NextPass("2");
        Run(report);
        EXPECT_EQ(SessionExceptions(), "SessionLog: Log file already exists: $TMP/out/$Session.svr.xml");
        EXPECT_EQ(ReadText(LogPath()), "old");
        EXPECT_EQ(ReportElements(), "");
    }
}

TEST_F(SessionLogTest, FailuresAreExceptionsAndLeaveFilesAsTheyWere) {
    tmp.Write("out/$Session.svr.xml", "not xml");
    SessionLogReport append;
    append.ifExists = kReportIfExistsAppend;
    Run(append);
    EXPECT_EQ(ReadText(LogPath()), "not xml");
    EXPECT_NE(SessionExceptions().find("SessionLog: "), std::string::npos);
    EXPECT_EQ(ReportElements(), "");
    // One line of the error file: what could not be done, the file once and why.
    EXPECT_EQ(state.gCmdErrors(), "Session log could not be appended to: " + LogPath() +
                                      " (No document element found at line 1, char 8) in session");

    // A folder that is empty or the file-system root is refused.
    for (const char* folder : {"", "/", "<InpFolder>"}) {
        RemoveNodes(GetSessionNode(results), "Exception");
        SessionLogReport report;
        report.logFolder = folder;
        Run(report);
        EXPECT_NE(SessionExceptions(), "") << folder;
        EXPECT_EQ(ReportElements(), "") << folder;
    }
    EXPECT_FALSE(std::filesystem::exists("/$Session.svr.xml"));
    // An unknown macro in the folder template.
    RemoveNodes(GetSessionNode(results), "Exception");
    SessionLogReport unknown;
    unknown.logFolder = "<Nowhere>/";
    Run(unknown);
    EXPECT_EQ(SessionExceptions(), "SessionLog: Unknown Macro: <Nowhere>");
}

}  // namespace
}  // namespace sv::test
