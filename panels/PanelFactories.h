// The factories of the option-panel models, registered with the registry under their classes so
// that the main window creates them by class name ("oucInput"), each recording its design-time
// values in the defaults document. The services belong to the caller and must outlive the panels.
#pragma once

#include "panels/PanelServices.h"
#include "panels/clsOptionForms.h"

namespace sv {

void AddPanelFactories(OptionForms& forms, PanelServices& services);

}  // namespace sv
