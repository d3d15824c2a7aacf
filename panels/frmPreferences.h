// The user's preferences, which belong to the installation rather than to a project: the two
// prompts, the readable form of binary barcode values in results, the delay after scanning
// before a monitoring pass takes a file, and the processor time a page may take while it is
// opened and read (txtPageTimeLimit_, which the window does not show). They live in the user's
// settings (section "Configuration" of the form settings, one value per control). The window is a
// view of this model: OK stores the values, Cancel keeps them for this run only.
// The main window's model owns the program's one model (gPreferences); it belongs to the thread
// of the windows.
#pragma once

#include "panels/ControlContainer.h"
#include "sessioncore/EngineServices.h"

#include <string>

namespace sv {

// It is also the session engine's preferences service: the readable form of binary barcode values
// in the results document follows its list.
class frmPreferences : public ControlContainer, public IPreferences {
public:
    // Made with the design values; appName: the settings' application (the executable's base name
    // when empty).
    explicit frmPreferences(std::string appName = {});

    // Every control from the stored values; a value that is not stored leaves the design value.
    void Load();
    // Stores every control, then the window hides.
    void Ok();
    // The window hides; the values shown stay in effect, nothing is stored.
    void Cancel() {}

    bool PromptSaveConfig() const { return Control("chkPromptSaveConfig").CheckState() == kChecked; }
    bool PromptPreserveFolder() const { return Control("chkPromptPreserveFolder").CheckState() == kChecked; }
    // The code of the readable binary format: 0 None, 103 skip, 104 replace with "?", 100 ASCII and Hex.
    std::int32_t BinDataCode() const;
    int BinDataListCode() override { return BinDataCode(); }
    const std::string& MonitorAge() const { return Control("txtMonitorAge_").Text(); }
    // The seconds of processor time a page of up to ten million pixels may take (PageBudget.h): a
    // whole number; 0 turns the limit off, and less than the design value raises it to that.
    long long PageTimeLimit() override;
    // The line that says the stored page time limit is no whole number of seconds, naming it; ""
    // when it is one.
    std::string PageTimeLimitProblem() const;

private:
    std::string appName_;
};

}  // namespace sv
