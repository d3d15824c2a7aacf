// The session log report (type "$RLOG"): at the end of every pass the whole session results
// document is saved as "$Session.svr.xml" in the folder its template gives, by its if-exists
// rule (overwrite, merge the session into the file, a unique name, or an exception), and the
// file is registered as a `report` of type "SessionLog", unless the session was merged into a
// log that was there already. One thread.
#pragma once

#include "reports/ReportRunner.h"

namespace sv {

inline constexpr const char* kSessionLogFileName = "$Session.svr.xml";

class SessionLogReport final : public ReportRunner {
public:
    // The folder template of a new definition, and what the editor's Default gives:
    // "<OutputRoot>/".
    static std::string DefaultLogFolder();

    // Settings of the definition's `Output` group.
    std::string logFolder;  // folder template; DefaultLogFolder() by default
    std::int32_t ifExists = kReportIfExistsOverwrite;

    SessionLogReport();

    std::string TypeCode() const override { return "$RLOG"; }
    std::int32_t HelpContextNmb() const override { return 80; }
    void LoadSettings(pugi::xml_node report) override;
    void SaveSettings(pugi::xml_node report) const override;
    std::string ValidateReport(const std::string& reportName, clsMacros& table) override;
    void ProcessResults(const XmlDoc& doc, const std::string& reportName, ReportRun& run) override;

private:
    // `step`: the step of the session journal's plan the log is (one a repair found written is not
    // written again).
    void WriteLog(const XmlDoc& doc, pugi::xml_node session, const std::string& reportName, const std::string& step,
                  ReportRun& run) const;
};

}  // namespace sv
