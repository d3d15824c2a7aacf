// The input and output pages reports (types "$RIMP" and "$RDOC"): one row per input page that
// went through the documents phase with the output pages made from it, or one row per page of
// every output document with the input page it came from; columns are fields of the groups
// "dip" and "dpg", written through the report writer. One thread.
#pragma once

#include "reports/ReportRunner.h"

namespace sv {

class PagesReport final : public ReportRunner {
public:
    enum class Kind { InputPages, OutputPages };

    // Settings of the definition's `ReportPages` group.
    std::int32_t format = 102;  // 102 comma-separated, 103 tab-separated, 101 XML
    std::string fields;
    bool header = true;
    std::string fileName;
    std::string fileNameDef;
    std::int32_t ifExists = kReportIfExistsOverwrite;

    bool headerEnabled = true;  // set by Update

    // Applies the creation preset (SINP or SDOC).
    explicit PagesReport(Kind kind);

    Kind ReportKind() const { return kind_; }
    std::string TypeCode() const override { return kind_ == Kind::InputPages ? "$RIMP" : "$RDOC"; }
    std::int32_t HelpContextNmb() const override { return kind_ == Kind::InputPages ? 83 : 84; }
    // "DocumentInputReport" or "DocumentReport": the report kind and the source of its exceptions.
    std::string ReportType() const;
    void LoadSettings(pugi::xml_node report) override;
    void SaveSettings(pugi::xml_node report) const override;
    void Update() override;
    std::string ValidateReport(const std::string& reportName, clsMacros& table) override;
    void ProcessResults(const XmlDoc& doc, const std::string& reportName, ReportRun& run) override;
    // SINP (input pages); PDOC and SDOC (output pages).
    bool PresetReport(const std::string& id) override;
    // The preset ids of this kind, in menu order.
    std::vector<std::string> PresetIds() const;

    static const std::vector<ReportComboItem>& FormatItems();
    static std::string CurrentPagesExt(std::int32_t code);

private:
    // False when the run was stopped.
    bool WalkInputPages(const XmlDoc& doc, const std::string& reportName, ReportRun& run,
                        const std::vector<std::string>& names, const clsReport& tmpl, cReports& reports) const;
    bool WalkOutputPages(const XmlDoc& doc, const std::string& reportName, ReportRun& run,
                         const std::vector<std::string>& names, const clsReport& tmpl, cReports& reports) const;

    Kind kind_;
};

}  // namespace sv
