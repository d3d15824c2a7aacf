// The Input panel: which files a session reads (sources, file types and masks, sub-folders, sort
// order), what happens to an input file without readable pages, and what happens to the input
// files after processing (left, moved to the processed folder, deleted). Its source box is the
// program's source list on screen: the panel is the processing layer's IInputSourceText.
// One thread, like every control model.
#pragma once

#include "panels/PanelServices.h"
#include "panels/OptionPanel.h"
#include "processing/SourceList.h"

#include <functional>
#include <string>

namespace sv {

// The longest source shown whole in the source list; longer ones lose middle folders.
inline constexpr std::size_t kShownSourceLength = 95;

class oucInput : public OptionPanel, public IInputSourceText {
public:
    explicit oucInput(PanelServices& services);

    // Copies the Preferences' monitor age into the hidden box, so every save stores it.
    void BeforeSave() override;

    std::string GetSourceText() override;
    void SetSourceText(const std::string& text) override;

    // The title above the source list ("Input Source", "Input Sources - 3 sources").
    const std::string& SourceTitle() const { return sourceTitle_; }
    // The folder list the processed-folder editor offers.
    std::string ProcessedFolderMacroList() const;

    // The Preferences' "Monitor processing delay after scanning (min)"; empty: none to copy.
    std::function<std::string()> monitorAgePreference;


private:
    void ShowSources();
    void PostProcChanged();

    PanelServices& services_;
    std::string sourceTitle_ = "Input source";
};

}  // namespace sv
