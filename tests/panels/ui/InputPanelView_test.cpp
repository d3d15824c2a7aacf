// The Input panel's view: the widgets show the model's fields and rules and set them.
#include "panels/ui/InputPanelView.h"

#include "panels/ControlBinder.h"
#include "panels/ProjectDocument.h"
#include "panels/oucInput.h"

#include "tests/panels/ui/ViewTestSupport.h"
#include "tests/support/Screenshots.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace sv {
namespace {

// Clicks and types into the real widgets and then reads the model, or sets the model and reads the
// widgets, so both directions of the binding are covered. The fixture builds project, services,
// model and view in turn, each from the one before. Requests the view makes of the rest of the
// program end in callbacks that only record them, and a test then plays the part of the menu or
// editor itself. The last two tests make their own model, one to destroy the view first and one
// for a screenshot.
PanelServices With(ProjectContext& project) {
    PanelServices services;
    services.project = &project;
    return services;
}

// Saves the whole panel to a fresh document and reads one node back, so a test sees the value as a
// project would store it. The path is relative to Root, such as "Output/PostProc".
std::string Setting(ControlContainer& panel, const std::string& path) {
    XmlDoc doc = NewProjectDocument();
    SaveSettingsToDoc(panel, doc, kProjectRootPath);
    return GetXmlValue(doc->document_element(), "Root/" + path);
}

class InputPanelViewTest : public ::testing::Test {
protected:
    // Members are initialized in the order they are declared, so services_ is ready for model_ and
    // model_ for view_. Services() runs before menus_, edits_ and saveHook_ exist; its lambdas
    // only keep this, so they must not be called until construction is over.
    InputPanelViewTest() : model_(services_), view_(model_, Services()) {
        view_.resize(640, 520);
        view_.show();
    }
    PanelViewServices Services() {
        PanelViewServices services;
        services.showMacroMenu = [this](const MacroMenuRequest& request) { menus_.push_back(request); };
        services.editTemplate = [this](const TemplateEditRequest& request) { edits_.push_back(request); };
        services.saveConfig = [this] {
            ++saves_;
            // The hook lets a test look at the model at the moment of saving. The check is needed
            // because calling an empty std::function throws.
            if (saveHook_) saveHook_();
        };
        return services;
    }
    template <class W>
    W* Find(const char* name) {
        return test::FindIn<W>(view_, name);
    }
    void Choose(const char* combo, int index) { test::Choose(Find<QComboBox>(combo), index); }

    ProjectContext project_;
    PanelServices services_ = With(project_);
    oucInput model_;
    InputPanelView view_;
    std::vector<MacroMenuRequest> menus_;
    std::vector<TemplateEditRequest> edits_;
    int saves_ = 0;
    std::function<void()> saveHook_;
};

TEST_F(InputPanelViewTest, SourcesShowInTheListWithTheirTitle) {
    EXPECT_EQ(Find<QLabel>("lblInputSrc")->text(), "Input source");
    EXPECT_TRUE(Find<QLineEdit>("txtSource_")->isHidden());

    // The source menu works on the hidden source box; what a command puts there reaches the model.
    QTest::mouseClick(Find<QToolButton>("cmdList"), Qt::LeftButton);
    ASSERT_EQ(menus_.size(), 1U);
    EXPECT_EQ(menus_[0].list, "<$SF><$SD><$SM><$SEP><$CPY><$PST>");
    EXPECT_NE(menus_[0].bindingText.find("dirtitle[Please choose image folder]"), std::string::npos);
    // The working configuration is saved once the chosen command has put its sources in.
    EXPECT_EQ(saves_, 0);
    menus_[0].box->setText(R"("/scans/a" "/scans/b" "/scans/c")");
    ASSERT_TRUE(menus_[0].afterCommand);
    std::string savedSources;
    // Reads the sources inside the save, because a look after the command has returned could not
    // tell a save that came too early.
    saveHook_ = [&] { savedSources = model_.GetSourceText(); };
    menus_[0].afterCommand();
    EXPECT_EQ(saves_, 1);
    EXPECT_EQ(savedSources, R"("/scans/a" "/scans/b" "/scans/c")") << "the save sees the chosen sources";
    EXPECT_EQ(model_.GetSourceText(), R"("/scans/a" "/scans/b" "/scans/c")");
    auto* list = Find<QComboBox>("cmbSources");
    // Three quoted paths become three entries without their quotes, and the first one is current.
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->currentText(), "/scans/a");
    EXPECT_EQ(Find<QLabel>("lblInputSrc")->text(), "Input Sources - 3 sources");

    // With the sources emptied the title has a capital S, unlike the text before any source was
    // set.
    model_.SetSourceText("");
    EXPECT_EQ(list->count(), 0);
    EXPECT_EQ(Find<QLabel>("lblInputSrc")->text(), "Input Source");
}

TEST_F(InputPanelViewTest, WidgetsSetTheSettingsAndFollowTheRules) {
    auto* folder = Find<QLineEdit>("txtDirProc_");
    auto* edit = Find<QPushButton>("cmdEditDirProc");
    EXPECT_FALSE(folder->isEnabled());
    EXPECT_FALSE(edit->isEnabled());
    // Checked apart from the enabled state, since a disabled box would refuse typing anyway.
    EXPECT_TRUE(folder->isReadOnly());

    // The setting holds a code and not the list index: index 1 is saved as 101, and index 2
    // further down as 102.
    Choose("cmbInputProc", 1);
    EXPECT_EQ(Setting(model_, "Output/PostProc"), "101");
    EXPECT_TRUE(folder->isEnabled());
    EXPECT_TRUE(edit->isEnabled());
    QTest::mouseClick(edit, Qt::LeftButton);
    ASSERT_EQ(edits_.size(), 1U);
    // Compares addresses: the request must hand on the model's own control, so that whatever is
    // written there shows in the view.
    EXPECT_EQ(edits_[0].box, &model_.Control("txtDirProc_"));
    EXPECT_EQ(edits_[0].caption, "Folder to move input files after processing");
    EXPECT_EQ(edits_[0].fileMode, 0);
    // A match is only accepted at position 0, so this tests how the list begins and leaves its
    // tail open.
    EXPECT_EQ(edits_[0].folderList.rfind("<$CL><$DD><OutputRoot>", 0), 0U) << edits_[0].folderList;
    // Takes the editor's part by writing the result to the control; the widget must follow.
    model_.Control("txtDirProc_").SetText("<OutputRoot>/Done/");
    EXPECT_EQ(folder->text(), "<OutputRoot>/Done/");

    Choose("cmbInputProc", 2);
    EXPECT_EQ(Setting(model_, "Output/PostProc"), "102");
    EXPECT_FALSE(folder->isEnabled());
    EXPECT_EQ(Setting(model_, "Output/PostProcFolder"), "<OutputRoot>/Done/") << "a disabled box keeps its value";

    // Each click toggles its box, so the saved values also tell the starting states: JPEG was off
    // and PDF was on.
    QTest::mouseClick(Find<QCheckBox>("chkJPEG"), Qt::LeftButton);
    QTest::mouseClick(Find<QCheckBox>("chkPDF"), Qt::LeftButton);
    EXPECT_EQ(Setting(model_, "Input/Jpeg"), "1");
    EXPECT_EQ(Setting(model_, "Input/Pdf"), "0");
    QTest::keyClicks(Find<QLineEdit>("txtOtherExt_"), "*.png");
    EXPECT_EQ(Setting(model_, "Input/IncludeMask"), "*.png");
    Choose("cmbInputSort", 1);
    EXPECT_EQ(Setting(model_, "Input/Sort"), "101");
    EXPECT_TRUE(Find<QLineEdit>("txtMonitorAge_")->isHidden());
}

TEST_F(InputPanelViewTest, ALoadedProjectSetsTheWidgets) {
    const XmlDoc doc = OpenXml(R"(<Sortivo><Root><Input><Tiff>0</Tiff><Subfolders>1</Subfolders><Source>"/in"</Source>
        </Input><Output><PostProc>101</PostProc></Output></Root></Sortivo>)", true);
    // Loading alone must bring the rules into force: code 101 selects the move option, and that
    // enables the folder box without a click.
    ASSERT_TRUE(LoadSettingsFromDoc(model_, doc, kProjectRootPath));
    EXPECT_FALSE(Find<QCheckBox>("chkTIFF")->isChecked());
    EXPECT_TRUE(Find<QCheckBox>("chkSubdirs")->isChecked());
    EXPECT_EQ(Find<QComboBox>("cmbInputProc")->currentText(), "Move to processed folder");
    EXPECT_TRUE(Find<QLineEdit>("txtDirProc_")->isEnabled());
    EXPECT_EQ(Find<QComboBox>("cmbSources")->currentText(), "/in");
}

TEST(InputPanelViewLifetimeTest, TheModelOutlivesItsView) {
    ProjectContext project;
    PanelServices services = With(project);
    oucInput model(services);
    { InputPanelView view(model, {}); }
    model.SetSourceText("\"/after\"");  // must not reach the gone view
    // One quoted path gives one entry, so the model still rebuilds its list with no view attached.
    EXPECT_EQ(model.Control("cmbSources").Items().size(), 1U);
}

TEST(ScreensTest, InputPanel) {
    ProjectContext project;
    PanelServices services = With(project);
    oucInput model(services);
    // Everything is set before the view exists, so the picture also depends on the view taking
    // over the model's present state when it is built.
    model.SetSourceText(R"("/home/user/scans/incoming" "/home/user/scans/fax/2026-12-15.tif")");
    model.Control("cmbInputProc").SetListIndex(1);
    InputPanelView view(model, {});
    view.resize(640, 520);
    EXPECT_TRUE(test::SaveScreenshot(view, "input-panel"));
}

}  // namespace
}  // namespace sv
