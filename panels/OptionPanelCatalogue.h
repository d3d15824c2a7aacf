// The nine option panels as data: their classes, control names, keys, captions and tree images in
// the order they are created and registered, and the rule that decides which of them the option
// tree offers for a processing goal. Constant data and pure functions: safe from any thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sv {

inline constexpr const char* kInputPanelKey = "oInput";
inline constexpr const char* kProfilePanelKey = "oProfile";
inline constexpr const char* kBarcodeDocsPanelKey = "oBarcodeDocs";
inline constexpr const char* kBarcodeFlagsPanelKey = "oBarcodeFlags";
inline constexpr const char* kBarcodeReadPanelKey = "oBarcodeRead";
inline constexpr const char* kOutputPanelKey = "oOutput";
inline constexpr const char* kReportsPanelKey = "oReports";
inline constexpr const char* kScriptsPanelKey = "oBarcodeScripts";
inline constexpr const char* kStatusPanelKey = "oStatus";

// The Input panel's box of input sources.
inline constexpr const char* kSourceTextBox = "txtSource_";
// The Reports panel's hidden box of the report definitions text (Reports\Reports1).
inline constexpr const char* kReportsDefinitionsBox = "txtReports_";

// When a panel has a node in the option tree.
enum class TreePlacement {
    Always,
    DocumentProcessing,  // only while the goal is document processing
    BarcodeReporting,    // only while the goal is barcode reporting
    NotConfigureOnly,    // except in the configure-only mode (-uc)
    Never                // registered and bound, never offered
};

struct OptionPanelInfo {
    std::string_view className;    // "oucInput"; created as "Sortivo." + className
    std::string_view controlName;  // "oucInput1"
    std::string_view key;          // "oInput"
    std::string_view caption;      // "Input"
    std::string_view treeImage;    // key of the tree's image list ("" for none)
    TreePlacement placement;
};

// The nine panels in the order of creation and registration.
inline constexpr std::array<OptionPanelInfo, 9> kOptionPanels{{
    {"oucInput", "oucInput1", kInputPanelKey, "Input", "Input", TreePlacement::Always},
    {"oucProfile", "oucProfile1", kProfilePanelKey, "Profile", "Profile", TreePlacement::DocumentProcessing},
    {"oucBarcodeDocs", "oucBarcodeDocs1", kBarcodeDocsPanelKey, "Barcodes", "Barcodes", TreePlacement::DocumentProcessing},
    {"oucBarcodeFlags", "oucBarcodeFlags1", kBarcodeFlagsPanelKey, "Barcode Flags", "", TreePlacement::Never},
    {"oucBarcodeRead", "oucBarcodeRead1", kBarcodeReadPanelKey, "Barcodes", "Barcodes", TreePlacement::BarcodeReporting},
    {"oucOutput", "oucOutput1", kOutputPanelKey, "Output", "Output", TreePlacement::Always},
    {"oucReports", "oucReports1", kReportsPanelKey, "Reports", "Reports", TreePlacement::Always},
    {"oucScripts", "oucScripts1", kScriptsPanelKey, "Imaging Scripts", "Scripts", TreePlacement::Always},
    {"oucStatus", "oucStatus1", kStatusPanelKey, "Status", "Status", TreePlacement::NotConfigureOnly},
}};

// The processing goal that decides the tree.
enum class ProcessingGoal { None, DocumentProcessing, BarcodeReporting };

// The goal of a processing mode (GetProcessingMode, processing/ProcessingMode.h: the document
// profiles Rename to Assemble are document processing, Barcode Reporting its own goal).
ProcessingGoal GoalOfProcessingMode(std::int32_t processingMode);

// One node of the option tree: the panel's key and the image shown beside it.
struct OptionTreeNode {
    std::string_view key;
    std::string_view imageKey;
    bool operator==(const OptionTreeNode&) const = default;
};

// The nodes of the option tree, top to bottom, for a goal and the configure-only mode.
std::vector<OptionTreeNode> OptionTreeNodes(ProcessingGoal goal, bool configOnlyMode);

// The key of the panel to show after the tree is rebuilt: the current key while its panel still
// belongs to the goal's tree, else "oInput" (also when no panel was current).
std::string OptionTreeKey(const std::string& currentKey, ProcessingGoal goal);

}  // namespace sv
