// The Output panel's view: frames and enabled states as the model's refresh sets them, the
// replacement and digit rules seen in the boxes, and what the Edit and help buttons hand on.
#include "panels/ui/OutputPanelView.h"

#include "panels/oucOutput.h"
#include "tests/panels/PanelFixture.h"
#include "tests/panels/ui/ViewTestSupport.h"
#include "tests/support/Screenshots.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace sv {
namespace {

// Puts profile and file mode into a settings store, then calls Make to build the model over that
// store and the view over the model. Building this late lets a test choose its settings first, and
// lets one test go through several combinations. Input goes in through the widgets, and results
// are read from the widgets and from the model's controls. Requests for the template editor, the
// help and the macro menu are collected in vectors, so a test can check what was asked for and in
// which order.
class OutputPanelViewTest : public ::testing::Test {
protected:
    // The starting values equal the first row of the table in the profile test; a test that needs
    // others sets them before Make.
    OutputPanelViewTest() {
        settings_.Set("Main\\Profile", "105");
        settings_.Set("Doc\\Profile", "101");
        settings_.Set("Doc\\FileMode", "101");
    }
    // The model and its view over the settings as they are now.
    void Make() {
        model_ = std::make_unique<oucOutput>(settings_.services);
        PanelViewServices services;
        services.editTemplate = [this](const TemplateEditRequest& request) { edits_.push_back(request); };
        services.showHelp = [this](std::int32_t topic) { topics_.push_back(topic); };
        services.showMacroMenu = [this](const MacroMenuRequest& request) { menus_.push_back(request); };
        view_ = std::make_unique<OutputPanelView>(*model_, services);
        view_->resize(680, 560);
        view_->show();
    }
    template <class W>
    W* Find(const char* name) {
        return test::FindIn<W>(*view_, name);
    }
    void Choose(const char* combo, int index) { test::Choose(Find<QComboBox>(combo), index); }

    test::PanelSettings settings_;
    std::unique_ptr<oucOutput> model_;
    std::unique_ptr<OutputPanelView> view_;
    std::vector<TemplateEditRequest> edits_;
    std::vector<std::int32_t> topics_;
    std::vector<MacroMenuRequest> menus_;
};

TEST_F(OutputPanelViewTest, FramesAndStatesFollowTheProfile) {
    // Each row gives three stored codes and what they must lead to. Row two changes only the file
    // mode, to 103, and only removeFolderId turns true. Row three keeps the document frames but
    // switches removeSep off. Row four has main profile 104, which hides both document frames and
    // moves the help topic from 55 to 56.
    const struct {
        const char* name;
        const char* mainProfile;
        const char* docProfile;
        const char* fileMode;
        bool documentFrames;
        bool removeSep;
        bool removeFolderId;
        std::int32_t help;
    } cases[] = {
        {"separate, single folder", "105", "101", "101", true, true, false, 55},
        {"separate, folder ID page", "105", "101", "103", true, true, true, 55},
        {"assemble", "105", "103", "101", true, false, false, 55},
        {"barcode reporting", "104", "101", "101", false, true, false, 56},
    };
    for (const auto& c : cases) {
        // Names the row in a failure message, since the checks are the same for each one.
        SCOPED_TRACE(c.name);
        // All three settings are written in each round because the store keeps its values: row
        // three needs file mode 101 again after the 103 of row two.
        settings_.Set("Main\\Profile", c.mainProfile);
        settings_.Set("Doc\\Profile", c.docProfile);
        settings_.Set("Doc\\FileMode", c.fileMode);
        Make();
        // isVisible is also false for a child of a window that is not shown, so these checks rely
        // on Make having shown the view.
        EXPECT_TRUE(Find<QGroupBox>("frmFolders")->isVisible());
        EXPECT_EQ(Find<QGroupBox>("frmFile")->isVisible(), c.documentFrames);
        EXPECT_EQ(Find<QGroupBox>("frmDocExceptions")->isVisible(), c.documentFrames);
        EXPECT_FALSE(Find<QGroupBox>("frmImageProcessing")->isVisible());
        EXPECT_EQ(Find<QCheckBox>("chkRemoveSep")->isEnabled(), c.removeSep);
        // Shares its expected value with the check box above: the two are enabled and disabled
        // together.
        EXPECT_EQ(Find<QComboBox>("cmbIfDocExists")->isEnabled(), c.removeSep);
        EXPECT_EQ(Find<QCheckBox>("chkRemoveFolderId")->isEnabled(), c.removeFolderId);
        EXPECT_EQ(model_->HelpContextNmb(), c.help);
    }
}

TEST_F(OutputPanelViewTest, TheBoxesShowTheModelsRules) {
    Make();
    auto* replacement = Find<QLineEdit>("txtInvalidChrReplace_");
    EXPECT_FALSE(replacement->isEnabled());
    Choose("cmbInvalidChr", 1);
    EXPECT_EQ(model_->Control("cmbInvalidChr").ValueText(), "104");
    EXPECT_TRUE(replacement->isEnabled());

    // Text on the left is typed, text on the right must remain. The star and the angle brackets
    // are dropped. The colon stays in "C:", right after a single first letter, but goes in
    // "ab:c:", where it comes later.
    const struct {
        const char* typed;
        const char* shown;
    } texts[] = {{"a*b", "ab"}, {"C:", "C:"}, {"ab:c:", "abc"}, {"<->", "-"}};
    for (const auto& t : texts) {
        // Emptied first, because the keys would otherwise add to the text of the row before.
        replacement->clear();
        QTest::keyClicks(replacement, t.typed);
        EXPECT_EQ(replacement->text().toStdString(), t.shown) << t.typed;
        EXPECT_EQ(model_->Control("txtInvalidChrReplace_").Text(), t.shown);
    }
    Choose("cmbInvalidChr", 2);
    EXPECT_FALSE(replacement->isEnabled());

    auto* digits = Find<QLineEdit>("txtUniqueNameLength_");
    EXPECT_TRUE(digits->isHidden());
    // The results keep to 1 through 10: "12a" comes down to 10, while "0" and "abc" come up to 1.
    // The box is hidden, so the text is set directly and not typed.
    for (const auto& [given, kept] : {std::pair{"12a", "10"}, {"0", "1"}, {"abc", "1"}, {"7", "7"}}) {
        digits->setText(QString::fromUtf8(given));
        EXPECT_EQ(digits->text().toStdString(), kept) << given;
    }

    auto* root = Find<QLineEdit>("txtDefaultFolder_");
    // Colours are compared with one another and not with fixed values, so the test does not depend
    // on the palette in use. The editable root folder box is the reference.
    const auto base = [](const QWidget* box) { return box->palette().color(QPalette::Base); };
    EXPECT_NE(base(Find<QLineEdit>("txtFileOut_")), base(root)) << "a locked box looks locked";
    EXPECT_EQ(base(replacement), base(Find<QLineEdit>("txtFileOut_"))) << "so does a disabled one";
    // Moves the cursor to the end without selecting, so "/x" is added to the default folder and
    // does not replace it.
    root->end(false);
    QTest::keyClicks(root, "/x");
    EXPECT_EQ(model_->Control("txtDefaultFolder_").Text(), "<MyDocuments>/Sortivo/<SessionID>/x");
    Choose("cmbIfDocExists", 3);
    EXPECT_EQ(Find<QComboBox>("cmbIfDocExists")->currentText(), "Overwrite (only for testing)");
    EXPECT_EQ(model_->Control("cmbIfDocExists").ValueText(), "203");
}

TEST_F(OutputPanelViewTest, ButtonsHandTheModelsListsOn) {
    // Must be stored before Make, as the model is built over the settings as they are then. The
    // file name request carries this 102 and the matching default template, while the folder
    // request further down carries 0.
    settings_.Set("Doc\\FileMode", "102");
    Make();
    QTest::mouseClick(Find<QPushButton>("cmdEdit"), Qt::LeftButton);
    ASSERT_EQ(edits_.size(), 1U);
    EXPECT_EQ(edits_[0].box, &model_->Control("txtFileOut_"));
    EXPECT_EQ(edits_[0].caption, "Document file name");
    EXPECT_EQ(edits_[0].fileMode, 102);
    EXPECT_EQ(edits_[0].defaultTemplate, DefaultDocumentTemplate(FileMode::MultiFolder));
    EXPECT_NE(edits_[0].folderList.find("<BcValue1>"), std::string::npos);
    EXPECT_EQ(edits_[0].defaultExt, "<InpExt>");

    QTest::mouseClick(Find<QPushButton>("cmdEditDirExc"), Qt::LeftButton);
    // The vector keeps growing over the test, so the second click's request is at index 1. The
    // size is asserted because reading past the end is undefined.
    ASSERT_EQ(edits_.size(), 2U);
    EXPECT_EQ(edits_[1].caption, "Folder to move files with exceptions after processing");
    EXPECT_EQ(edits_[1].fileMode, 0);

    QTest::mouseClick(Find<QToolButton>("cmdDefaultFolder"), Qt::LeftButton);
    ASSERT_EQ(menus_.size(), 1U);
    EXPECT_EQ(menus_[0].list, "<$DD><$SD><ProjFolder><SessionID>");
    EXPECT_EQ(menus_[0].defaultFolder, "<MyDocuments>/Sortivo/<SessionID>");

    for (const char* help : {"cmdNoDocIdHelp", "cmdIfDocExistsHlp", "cmdInvalidChrHelp"}) {
        QTest::mouseClick(Find<QToolButton>(help), Qt::LeftButton);
    }
    // The order is that of the clicks, which ties each topic to its own button.
    EXPECT_EQ(topics_, (std::vector<std::int32_t>{71, 70, 72}));
}

TEST(ScreensTest, OutputPanel) {
    // Naming std::pair in the first element gives the list its type; the bare braces after it
    // could not be deduced alone.
    for (const auto& [shot, mainProfile] : {std::pair{"output-panel", "105"}, {"output-panel-reporting", "104"}}) {
        // Store, model and view are new in each round, so nothing carries over from one picture to
        // the next.
        test::PanelSettings settings;
        settings.Set("Main\\Profile", mainProfile);
        settings.Set("Doc\\Profile", "101");
        settings.Set("Doc\\FileMode", "101");
        oucOutput model(settings.services);
        OutputPanelView view(model, {});
        view.resize(680, 560);
        EXPECT_TRUE(test::SaveScreenshot(view, shot));
    }
}

}  // namespace
}  // namespace sv
