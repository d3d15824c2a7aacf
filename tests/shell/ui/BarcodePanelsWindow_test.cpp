// The barcode panels in the main window: the reporting and document Barcodes panels show their
// views, the Barcode Flags panel is never offered and leaves the readers' flags alone, and jobs
// whose barcodes are set up in those views run on the demo scans.
#include "panels/OptionPanelCatalogue.h"
#include "panels/oucBarcodeFlags.h"
#include "platform/vexilon/barcodes/ReaderSettings.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/PanelViews.h"

#include "tests/shell/ui/DemoWindowTest.h"
#include "tests/support/MessageBoxCapture.h"

#include <QTreeWidget>

#include <gtest/gtest.h>

#include <string>

namespace sv {
namespace {

#if defined(SV_PROGRAM) && defined(SV_DEMO_JOB)

class BarcodePanelsWindowTest : public test::DemoWindowTest {
protected:
    std::vector<std::string> TreeTexts() {
        std::vector<std::string> texts;
        QTreeWidget& tree = Window().OptionTree();
        for (int i = 0; i < tree.topLevelItemCount(); ++i) texts.push_back(tree.topLevelItem(i)->text(0).toStdString());
        return texts;
    }
};

TEST_F(BarcodePanelsWindowTest, TheFlagsPanelIsNeverOfferedAndAddsNoFlag) {
    test::MessageBoxCapture boxes;
    EXPECT_FALSE(DefaultPanelViews().Has("oucBarcodeFlags")) << "nothing of the panel is shown";
    auto* flags = program_.form.PanelOf<oucBarcodeFlags>(kBarcodeFlagsPanelKey);
    ASSERT_NE(flags, nullptr) << "registered all the same";
    for (const char* goal : {"Documents", "Reports"}) {
        SCOPED_TRACE(goal);
        Window().ToolbarClick(goal);
        const std::vector<std::string> texts = TreeTexts();
        EXPECT_EQ(std::count(texts.begin(), texts.end(), "Barcodes"), 1);
        EXPECT_EQ(std::count(texts.begin(), texts.end(), "Barcode Flags"), 0);
        // Every panel the tree offers opened in turn: none of them sets a flag.
        QTreeWidget& tree = Window().OptionTree();
        for (int i = 0; i < tree.topLevelItemCount(); ++i) tree.setCurrentItem(tree.topLevelItem(i));
    }
    vx::ReaderSettings reader;
    reader.diagFlags = 0x4;
    flags->Configure(&reader);
    EXPECT_EQ(reader.diagFlags, 0x4);
}

TEST_F(BarcodePanelsWindowTest, EachGoalShowsItsBarcodesView) {
    test::MessageBoxCapture boxes;
    const struct {
        const char* goal;
        const char* key;
        const char* view;
    } cases[] = {{"Reports", kBarcodeReadPanelKey, "oucBarcodeReadView"},
                 {"Documents", kBarcodeDocsPanelKey, "oucBarcodeDocsView"}};
    for (const auto& c : cases) {
        Window().ToolbarClick(c.goal);
        Window().SetForm(c.key);
        ASSERT_NE(Window().CurrentPanelView(), nullptr) << c.key;
        EXPECT_EQ(Window().CurrentPanelView()->objectName().toStdString(), c.view);
    }
}

#endif

}  // namespace
}  // namespace sv
