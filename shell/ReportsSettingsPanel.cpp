#include "shell/ReportsSettingsPanel.h"

#include "panels/OptionPanelCatalogue.h"

namespace sv {

namespace {
constexpr std::int32_t kReportsNodeColor = 0;
constexpr std::int32_t kReportsHelpTopic = 0;
}  // namespace

ReportsSettingsPanel::ReportsSettingsPanel()
    : OptionPanel(kReportsPanelClass, kReportsPanelKey, "Reports", kReportsNodeColor, kReportsHelpTopic) {
    AddTextBox("txtReports_", "Node[Reports\\Reports1]");
    AddTextBox("txtSelected_", "Node[Reports\\Selected]");
}

}  // namespace sv
