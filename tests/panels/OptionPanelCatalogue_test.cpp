/*
 * Checks the fixed table of option panels and the tree built from it. A processing mode is turned
 * into a goal, the goal selects which panels appear as nodes, and a key that the new goal's tree
 * lacks is replaced by the Input panel's. The tests compare keys and captions, so renaming or
 * reordering a panel has to be matched here.
 */
#include "panels/OptionPanelCatalogue.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace sv {
namespace {

using ::testing::ElementsAreArray;

// Looks up each node's key in the panel table and returns the table's caption, not the node's own.
// A key missing from the table adds nothing, so the list comes out too short and the comparison
// fails.
std::vector<std::string> Captions(const std::vector<OptionTreeNode>& nodes) {
    std::vector<std::string> captions;
    for (const OptionTreeNode& node : nodes) {
        for (const OptionPanelInfo& panel : kOptionPanels) {
            if (panel.key == node.key) captions.emplace_back(panel.caption);
        }
    }
    return captions;
}

TEST(OptionPanelCatalogueTest, TheNinePanelsInRegistryOrder) {
    std::vector<std::string> keys;
    for (const OptionPanelInfo& panel : kOptionPanels) {
        keys.emplace_back(panel.key);
        // The control name must be the class name followed by "1", for instance oucInput1 for
        // oucInput.
        EXPECT_EQ(std::string(panel.className) + "1", panel.controlName);
    }
    EXPECT_THAT(keys, ElementsAreArray({"oInput", "oProfile", "oBarcodeDocs", "oBarcodeFlags", "oBarcodeRead", "oOutput",
                                        "oReports", "oBarcodeScripts", "oStatus"}));
}

TEST(OptionPanelCatalogueTest, TheTreeFollowsTheProcessingGoal) {
    // With configOnly set, the Status panel is left out; the other nodes depend on the goal alone.
    const struct {
        std::int32_t mode;
        bool configOnly;
        std::vector<std::string> captions;
    } cases[] = {
        {1, false, {"Input", "Profile", "Barcodes", "Output", "Reports", "Imaging Scripts", "Status"}},
        {4, true, {"Input", "Profile", "Barcodes", "Output", "Reports", "Imaging Scripts"}},
        {5, false, {"Input", "Barcodes", "Output", "Reports", "Imaging Scripts", "Status"}},
        {5, true, {"Input", "Barcodes", "Output", "Reports", "Imaging Scripts"}},
        {0, false, {"Input", "Output", "Reports", "Imaging Scripts", "Status"}},
        {6, true, {"Input", "Output", "Reports", "Imaging Scripts"}},
    };
    for (const auto& c : cases) {
        EXPECT_THAT(Captions(OptionTreeNodes(GoalOfProcessingMode(c.mode), c.configOnly)), ElementsAreArray(c.captions))
            << "mode " << c.mode << (c.configOnly ? " -uc" : "");
    }
    const auto documents = OptionTreeNodes(ProcessingGoal::DocumentProcessing, false);
    // Document processing and barcode reporting both show a node called "Barcodes", but each leads
    // to a different panel, so the keys are compared here as well.
    EXPECT_EQ(documents[2], (OptionTreeNode{"oBarcodeDocs", "Barcodes"}));
    EXPECT_EQ(OptionTreeNodes(ProcessingGoal::BarcodeReporting, false)[1], (OptionTreeNode{"oBarcodeRead", "Barcodes"}));
    // The node has the shorter text "Scripts", while the panel's own caption is "Imaging Scripts".
    EXPECT_EQ(documents[5], (OptionTreeNode{"oBarcodeScripts", "Scripts"}));
}

// The key decides, not the visible name: oBarcodeDocs and oBarcodeRead share a node text, yet
// neither stands in for the other when the goal changes. An empty key also gives Input.
TEST(OptionPanelCatalogueTest, APanelThatLeavesTheTreeGivesWayToInput) {
    const struct {
        const char* current;
        ProcessingGoal goal;
        const char* shown;
    } cases[] = {
        {"oProfile", ProcessingGoal::BarcodeReporting, "oInput"},
        {"oBarcodeDocs", ProcessingGoal::None, "oInput"},
        {"oBarcodeRead", ProcessingGoal::DocumentProcessing, "oInput"},
        {"oOutput", ProcessingGoal::BarcodeReporting, "oOutput"},
        {"oProfile", ProcessingGoal::DocumentProcessing, "oProfile"},
        {"oBarcodeRead", ProcessingGoal::BarcodeReporting, "oBarcodeRead"},
        {"", ProcessingGoal::DocumentProcessing, "oInput"},
    };
    for (const auto& c : cases) EXPECT_EQ(OptionTreeKey(c.current, c.goal), c.shown) << c.current;
}

}  // namespace
}  // namespace sv
