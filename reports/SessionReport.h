// The session report (type "$RSES"): one row per session, input file, input page or barcode of
// the current pass, whose columns are fields of the groups "ses", "fil", "inp" and "bcp", written
// as comma- or tab-separated text or XML (root `BsSessionReport`) to the files its name template
// gives per row, through the report writer. One thread.
#pragma once

#include "reports/ReportRunner.h"

namespace sv {

class SessionReport final : public ReportRunner {
public:
    // Settings of the definition's `ReportBcs` group.
    std::int32_t format = 102;           // 102 comma-separated, 103 tab-separated, 101 XML
    bool header = true;                  // column headers
    std::string fileName;                // output name template "folder|file|extension"
    std::string fileNameDef;             // the editor's default template
    std::string fields;                  // field macro names separated by blanks
    std::int32_t binaryFormat = 100;     // 100 AsciiHex ... 104 Replace
    std::string invalidChrReplace = "?"; // replacement text of binary format 104
    bool noBcImage = true;               // include pages without barcode
    std::int32_t ifExists = kReportIfExistsOverwrite;

    // Control states that Update sets.
    bool headerEnabled = true;
    bool replaceEnabled = false;

    SessionReport();

    std::string TypeCode() const override { return "$RSES"; }
    std::int32_t HelpContextNmb() const override { return 81; }
    void LoadSettings(pugi::xml_node report) override;
    void SaveSettings(pugi::xml_node report) const override;
    void Update() override;
    std::string ValidateReport(const std::string& reportName, clsMacros& table) override;
    void ProcessResults(const XmlDoc& doc, const std::string& reportName, ReportRun& run) override;
    // "PSTD", the standard report.
    bool PresetReport(const std::string& id) override;

    static const std::vector<ReportComboItem>& FormatItems();
    static const std::vector<ReportComboItem>& BinaryFormatItems();
    // The default extension of a format code (".svs.csv"); "" for an unknown code.
    static std::string CurrentBcpExt(std::int32_t code);
    // The row level of a field list: 4 session, 3 file, 2 page, 1 barcode; 100 when no field
    // begins with "ses", "fil", "inp" or "bcp".
    static std::int32_t RowLevel(const std::vector<std::string>& fieldNames);

private:
    void Walk(const XmlDoc& doc, const std::string& reportName, ReportRun& run, const std::vector<std::string>& names,
              cReports& reports, bool& stopped) const;
};

}  // namespace sv
