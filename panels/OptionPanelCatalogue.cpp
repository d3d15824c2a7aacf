/*
 * Filters the constant panel table into the nodes of the option tree and settles which panel stays
 * current when the tree changes. A mode is first turned into a goal, and that goal then goes to
 * both tree functions, so that nodes and current key agree. No state is kept between calls.
 */
#include "panels/OptionPanelCatalogue.h"

#include "processing/ProcessingMode.h"

namespace sv {

ProcessingGoal GoalOfProcessingMode(std::int32_t processingMode) {
    // A range test, so the numeric value of a mode decides its goal.
    if (processingMode >= kModeRename && processingMode <= kModeAssemble) return ProcessingGoal::DocumentProcessing;
    if (processingMode == kModeReporting) return ProcessingGoal::BarcodeReporting;
    return ProcessingGoal::None;
}

std::vector<OptionTreeNode> OptionTreeNodes(ProcessingGoal goal, bool configOnlyMode) {
    std::vector<OptionTreeNode> nodes;
    for (const OptionPanelInfo& panel : kOptionPanels) {
        bool shown = false;
        switch (panel.placement) {
            case TreePlacement::Always: shown = true; break;
            case TreePlacement::DocumentProcessing: shown = goal == ProcessingGoal::DocumentProcessing; break;
            case TreePlacement::BarcodeReporting: shown = goal == ProcessingGoal::BarcodeReporting; break;
            case TreePlacement::NotConfigureOnly: shown = !configOnlyMode; break;
            case TreePlacement::Never: break;
        }
        if (shown) nodes.push_back({panel.key, panel.treeImage});
    }
    return nodes;
}

std::string OptionTreeKey(const std::string& currentKey, ProcessingGoal goal) {
    // Repeats the goal-bound placements of kOptionPanels by hand; a changed placement there needs
    // the same change here. With the goal BarcodeReporting, "oProfile" gives "oInput" and
    // "oBarcodeRead" stays.
    const bool documentPanel = currentKey == kBarcodeDocsPanelKey || currentKey == kProfilePanelKey;
    const bool reportingPanel = currentKey == kBarcodeReadPanelKey;
    if (currentKey.empty() || (documentPanel && goal != ProcessingGoal::DocumentProcessing) ||
        (reportingPanel && goal != ProcessingGoal::BarcodeReporting)) {
        return kInputPanelKey;
    }
    return currentKey;
}

}  // namespace sv
