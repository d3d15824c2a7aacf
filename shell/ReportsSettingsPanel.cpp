/*
 * Keeps the report model and two bound text boxes in step, the boxes being what project documents
 * load and save. Text set from outside flows through Reload into the model, and Commit carries the
 * model's texts back, with writing_ telling the two directions apart.
 */
#include "shell/ReportsSettingsPanel.h"

#include "panels/OptionPanelCatalogue.h"
#include "processing/ProcessingMode.h"

namespace sv {

namespace {
constexpr std::int32_t kReportsNodeColor = 0xC00000;
constexpr std::int32_t kReportsHelpTopic = 57;
}  // namespace

ReportsSettingsPanel::ReportsSettingsPanel(const clsMacros& macros, PanelServices& services)
    : OptionPanel(kReportsPanelClass, kReportsPanelKey, "Reports", kReportsNodeColor, kReportsHelpTopic),
      services_(services),
      model_(macros) {
    // Without a prompt in the services the answer is nullopt, the same as no name given.
    model_.askName = [this](const std::string& kind, const std::string& preset) -> std::optional<std::string> {
        return services_.askName ? services_.askName(kind, preset) : std::nullopt;
    };
    AddTextBox(kReportsDefinitionsBox, "Node[Reports\\Reports1]");
    AddTextBox("txtSelected_", "Node[Reports\\Selected]");
    // A text set from outside (a project loaded into the boxes) replaces the model's.
    for (const char* name : {kReportsDefinitionsBox, "txtSelected_"}) {
        Control(name).OnChange([this](ControlField&) {
            if (!writing_) Reload();
        });
    }
}

void ReportsSettingsPanel::Reload() {
    model_.Reload(Control(kReportsDefinitionsBox).Text(), Control("txtSelected_").Text());
    if (onReload) onReload();
}

void ReportsSettingsPanel::Commit() {
    // Without this flag, setting the first box would trigger Reload, which would replace the model
    // with the new definitions and the old selection before the second box is written.
    writing_ = true;
    Control(kReportsDefinitionsBox).SetText(model_.reports.reportsText);
    Control("txtSelected_").SetText(model_.reports.selectedText);
    writing_ = false;
}

void ReportsSettingsPanel::AfterLoad() {
    model_.documentProcessing = GetProcessingMode(services_.Settings()) != kModeReporting;
    Reload();
}

void ReportsSettingsPanel::BeforeSave() {
    if (services_.Loading()) return;
    // The shown report's edits must enter the model first, or Commit would write texts that lack
    // them.
    model_.StoreShownReport();
    Commit();
}

}  // namespace sv
