// Every help topic the option panels and their buttons open has its page.
#include "foundation/ui/HelpDisplay.h"

#include <gtest/gtest.h>

namespace sv {
namespace {

TEST(PanelHelpTest, EveryTopicOfThePanelsHasAPage) {
    // Input, Profile, both Barcodes panels, Imaging Scripts, Output, Output in Barcode Reporting,
    // and the Output panel's three exception buttons.
    for (const std::int32_t topic : {50, 51, 52, 53, 54, 55, 56, 70, 71, 72}) {
        EXPECT_NE(HelpTopicPage(DefaultHelpFile(), topic), "") << topic;
    }
}

}  // namespace
}  // namespace sv
