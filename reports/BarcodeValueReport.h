// The barcode value files (type "$RBCV"): one file per barcode of the current pass holding only
// its value (the text of a text value, the bytes of a binary one), in a folder named per input
// file ("<InpFolder>/Reports" by default); each file written is registered as a `report` of
// type "BarcodeValueReport". One thread.
#pragma once

#include "reports/ReportRunner.h"

namespace sv {

class BarcodeValueReport final : public ReportRunner {
public:
    // The folder template of a new definition, and what the editor's Default gives.
    static constexpr const char* kDefaultFolder = "<InpFolder>/Reports";

    // Settings of the definition's `ReportBc` group.
    std::string folderName = kDefaultFolder;
    std::string fileName = "<InpFile>.p<InpPage>_b<BarcodeNmb>.dat";
    std::int32_t ifExists = kReportIfExistsOverwrite;  // 101, 103 or 100 (no append)

    std::string TypeCode() const override { return "$RBCV"; }
    std::int32_t HelpContextNmb() const override { return 82; }
    void LoadSettings(pugi::xml_node report) override;
    void SaveSettings(pugi::xml_node report) const override;
    std::string ValidateReport(const std::string& reportName, clsMacros& table) override;
    void ProcessResults(const XmlDoc& doc, const std::string& reportName, ReportRun& run) override;

    static const std::vector<ReportComboItem>& IfExistsItems();

private:
    // `step`: the step of the session journal's plan the file is (one a repair found written is
    // not written again).
    void WriteValueFile(const XmlDoc& doc, const std::string& folder, pugi::xml_node barcode,
                        const std::string& reportName, const std::string& step, ReportRun& run) const;
};

}  // namespace sv
