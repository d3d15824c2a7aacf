// The Reports panel's settings without its window: the report definitions text (Reports\Reports1)
// and the selection text (Reports\Selected) as two hidden bound boxes, so a loaded project's
// reports survive every rebuild of the project document from the panels. The report definitions
// themselves are read from the settings (SvReports). The window's panel replaces this model.
// One thread, like every control model.
#pragma once

#include "panels/OptionPanel.h"

namespace sv {

inline constexpr const char* kReportsPanelClass = "oucReports";

class ReportsSettingsPanel : public OptionPanel {
public:
    ReportsSettingsPanel();
};

}  // namespace sv
