// The Profile panel of Document Processing: the document profile (Rename, Separate, Separate with
// input files that need not begin with a barcode page, Assemble), the use of a second barcode and
// whether barcode values also name folders. Three hidden combos hold the settings; the option
// buttons and the check box shown are kept in step with them both ways. The panel also carries the
// post-processing of input files after each pass (ProcessResults, PostProcessing.h).
// One thread, like every control model.
#pragma once

#include "panels/PanelServices.h"
#include "panels/OptionPanel.h"

namespace sv {

class RunState;
struct PreparedInputs;

class oucProfile : public OptionPanel {
public:
    explicit oucProfile(PanelServices& services);

    // Runs the enabling rule.
    void AfterLoad() override;
    // Moves or deletes the input files of the pass whose pages are all dealt with, as prepared
    // (PrepareInputFiles, PostProcessing.h).
    void ProcessResults(RunState& runState, const PreparedInputs& prepared);


private:
    void OptionsToSettings();
    void SettingsToOptions();
    void EnableRule();
    void SelectCode(const char* combo, std::int32_t code);
    std::int32_t Code(const char* combo) const;
    std::int32_t SelectedIndex(const char* buttons) const;

    PanelServices& services_;
    bool inOptionsToSettings_ = false;
    bool inSettingsToOptions_ = false;
    bool inEnableRule_ = false;
};

}  // namespace sv
