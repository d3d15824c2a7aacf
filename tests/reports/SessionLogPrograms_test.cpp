// Programs merging their sessions into one session log in Append mode at the same time: every
// session stays, also two sessions of one id from two computers (stations on one schedule).
// SV_TRIALS raises the number of trials (1 by default).
#include "reports/SessionLogReport.h"

#include "ReportsFixture.h"
#include "sessioncore/SessionResults.h"
#include "tests/support/StartLine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <unistd.h>

namespace sv::test {
namespace {

constexpr int kSessionsEach = 8;

class SessionLogProgramsTest : public ReportsTest {
protected:
    // A program of its own computer: sessions started at 04:00:00, 04:00:01, ... (as the other
    // program's), each merged into the log at its end.
    [[noreturn]] void RunProgram(const std::string& computer, StartLine& start) {
        start.Wait();
        try {
            SessionLogReport report;
            report.ifExists = kReportIfExistsAppend;
            pugi::xml_node session = GetSessionNode(results);
            session.attribute("computer").set_value(computer.c_str());
            for (int i = 0; i < kSessionsEach; ++i) {
                const std::string id = "2026-12-14_04-00-0" + std::to_string(i);
                session.attribute("sessionId").set_value(id.c_str());
                ReportRun run{state, table};
                ctx.gReportName = "Logs";
                report.ProcessResults(results, "Logs", run);
            }
        } catch (...) {
            ::_exit(2);
        }
        ::_exit(SessionExceptions().empty() ? 0 : 4);
    }
};

TEST_F(SessionLogProgramsTest, TwoStationsAppendingToOneLogAtOnceKeepEverySession) {
    const std::string log = tmp.File("out/$Session.svr.xml");
    const int trials = CountFromEnvironment("SV_TRIALS");
    int lost = 0;
    for (int trial = 0; trial < trials; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial + 1));
        std::filesystem::remove(log);
        StartLine start;
        std::vector<pid_t> programs;
        for (const char* computer : {"STATION1", "STATION2"}) {
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) RunProgram(computer, start);
            programs.push_back(child);
        }
        start.Go();
        for (const pid_t child : programs) EXPECT_EQ(ExitCodeOf(child), 0);
        std::map<std::string, int> sessions;
        const XmlDoc merged = OpenXml(log, true, 0.0);
        for (const pugi::xpath_node& s : SelectNodes(merged->document_element(), "//session"))
            ++sessions[GetAttribute(s.node(), "sessionId", "") + "@" + GetAttribute(s.node(), "computer", "")];
        EXPECT_EQ(sessions.size(), 2u * kSessionsEach);
        for (const auto& [key, count] : sessions) EXPECT_EQ(count, 1) << key;
        if (sessions.size() != 2u * kSessionsEach) ++lost;
    }
    if (trials > 1) std::cout << "trials with sessions lost: " << lost << " of " << trials << "\n";
}

}  // namespace
}  // namespace sv::test
