// The Reports panel's model: the report definitions text (Reports\Reports1) and the selection
// text (Reports\Selected) as two hidden bound boxes, so a loaded project's reports survive every
// rebuild of the project document from the panels, and the panel's rules (ReportsPanelModel)
// over them. The window's Reports view edits through it; a run without a window has it alone.
// One thread, like every control model.
#pragma once

#include "panels/OptionPanel.h"
#include "panels/PanelServices.h"
#include "reports/ReportsPanelModel.h"

#include <functional>

namespace sv {

class clsMacros;

inline constexpr const char* kReportsPanelClass = "oucReports";

class ReportsSettingsPanel : public OptionPanel {
public:
    // The macro table gives the report types their default names; the table and the services
    // (the name prompt, the goal in the settings) must outlive the panel.
    ReportsSettingsPanel(const clsMacros& macros, PanelServices& services);

    ReportsPanelModel& Model() { return model_; }
    const PanelServices& Services() const { return services_; }
    // Writes the model's two texts into the bound boxes (after every change a view made).
    void Commit();
    // The goal of the settings, then the boxes' texts into the model (the report shown again).
    void AfterLoad() override;
    // The values of the report being edited into its definition, then into the boxes. Nothing
    // is written while a project loads.
    void BeforeSave() override;

    // Called after the model took new texts from the boxes (a loaded project); the view refreshes.
    std::function<void()> onReload;

private:
    void Reload();

    PanelServices& services_;
    ReportsPanelModel model_;
    bool writing_ = false;
};

}  // namespace sv
