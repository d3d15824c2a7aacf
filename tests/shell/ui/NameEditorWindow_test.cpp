// The name-template editor in the main window: the Output panel's Edit opens it on the document
// name box and OK writes the template into the project; the sample data travel with the project
// file, and a project saved by the window loads and saves again byte for byte.
#include "shell/ui/MainWindow.h"

#include "editors/FileNameEditor.h"
#include "editors/eucMacroTextBox.h"
#include "engine/RunContext.h"
#include "foundation/UtilXmlAPI.h"
#include "panels/OptionPanelCatalogue.h"
#include "panels/ui/OutputPanelView.h"
#include "processing/MacroCatalogue.h"
#include "reports/DesktopOpener.h"
#include "shell/MainForm.h"
#include "shell/ProjectFiles.h"

#include "tests/support/MessageBoxCapture.h"
#include "tests/support/TempDir.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

namespace sv {
namespace {

// Stands in for the session runner with empty overrides, so a MainForm can be built here without
// sources being built or a job being run.
class EditorTestSession : public ISessionRunner {
public:
    void BuildSources() override {}
    void DoExec(bool) override {}
};

class EditorTestOpener : public IDesktopOpener {
public:
    bool Open(const std::string&) override { return true; }
};

// Member order matters: run_ is built from settings_, and form_ from run_ and session_, so each
// must be declared before its user. window_ comes last because it is given form_, the macro table
// and opener_, and has to go before them.
class NameEditorWindowTest : public ::testing::Test {
protected:
    NameEditorWindowTest() : form_(run_, session_) {
        BuildMacroTable(run_.gMacros());
        form_.Load();
        form_.project.SaveConfigLocal();
        window_ = std::make_unique<MainWindow>(form_, run_.gMacros(), opener_);
    }
    ~NameEditorWindowTest() override {
        window_.reset();
    }

    // Takes the path below the Root element, so "Doc/FileName" is looked up as
    // "Root/Doc/FileName".
    std::string Setting(const XmlDoc& doc, const std::string& path) const {
        return GetXmlValue(doc->document_element(), "Root/" + path);
    }

    test::TempDir temp_;
    clsXmlSettings settings_;  // the project of the program under test
    RunContext run_{settings_};
    EditorTestSession session_;
    MainForm form_;
    EditorTestOpener opener_;
    test::MessageBoxCapture boxes_;
    std::unique_ptr<MainWindow> window_;
};

TEST_F(NameEditorWindowTest, TheOutputPanelsEditOpensTheEditorAndOkWritesTheTemplate) {
    window_->show();
    window_->SetForm(kOutputPanelKey);
    auto* view = dynamic_cast<OutputPanelView*>(window_->CurrentPanelView());
    ASSERT_NE(view, nullptr);
    FileNameEditor& editor = window_->NameEditor();
    std::string caption;
    // Replaces the modal loop: the lambda runs inside the later click on cmdEdit, drives the
    // dialog and returns, so the test never waits for a user. It must be set before that click.
    editor.runModal = [&](QDialog& dialog) {
        dialog.show();
        frmFileNameEditor& w = editor.Window();
        caption = w.windowTitle().toStdString();
        // Appends to the text already in the box, so the check below searches for a fragment
        // instead of comparing the whole template.
        w.eucFile().setText(w.eucFile().text() + "-<InpPage>");
        editor.Model().SampleControls().Control(kSampleValueBox).SetText("INV-7");
        QTest::mouseClick(&w.cmdUpdate(), Qt::LeftButton);
        return dialog.result();
    };
    auto* edit = view->findChild<QPushButton*>(QStringLiteral("cmdEdit"));
    ASSERT_NE(edit, nullptr);
    QTest::mouseClick(edit, Qt::LeftButton);
    EXPECT_EQ(caption, "File Name Editor - Document file name");
    EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{});

    const XmlDoc project = form_.project.SaveConfigToDoc();
    const std::string nameTemplate = Setting(project, "Doc/FileName");
    // The bar after the macro is part of the stored setting, not of the text typed above.
    EXPECT_NE(nameTemplate.find("-<InpPage>|"), std::string::npos) << nameTemplate;
    EXPECT_EQ(Setting(project, "Sample/BarcodeValue"), "INV-7");
}

TEST_F(NameEditorWindowTest, SampleDataTravelWithTheProjectFile) {
    const std::string first = temp_.File("first.svp");
    // The sample controls are reached through the model, so no editor dialog has to be shown.
    ControlContainer& sample = window_->NameEditor().Model().SampleControls();
    sample.Control(kSamplePageBox).SetText("3");
    sample.Control(kSampleValue2Box).SetText("SEC-9");
    form_.project.SaveProject(first);

    // Both values are changed after the save, so the checks below pass only if loading really puts
    // back "3" and "SEC-9".
    sample.Control(kSamplePageBox).SetText("1");
    sample.Control(kSampleValue2Box).SetText("other");
    ASSERT_TRUE(form_.project.LoadConfigFromFile(first, false));
    EXPECT_EQ(sample.Control(kSamplePageBox).Text(), "3");
    EXPECT_EQ(sample.Control(kSampleValue2Box).Text(), "SEC-9");

    // A project the window saved loads and saves again unchanged, the editor never opened.
    const std::string second = temp_.File("second.svp");
    form_.project.SaveProject(second);
    XmlDoc a, b;
    ASSERT_TRUE(LoadProjectFile(a, first));
    ASSERT_TRUE(LoadProjectFile(b, second));
    // Compares the text of the two parsed documents, so a setting lost, added or altered by the
    // load and second save shows up as a difference.
    EXPECT_EQ(XmlText(a), XmlText(b));
}

}  // namespace
}  // namespace sv
