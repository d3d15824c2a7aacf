/*
 * Checks the collection that makes option panels by class name, registers them under their keys
 * and decides when a panel's values are saved. Creating a panel writes its first values to the
 * defaults document. SetForm then saves the panel that is left to the project document and opens
 * the chosen one. Fake panels count the calls of AfterLoad and BeforeSave and can be told to fail,
 * and message boxes are captured so that their texts can be compared.
 */
#include "panels/clsOptionForms.h"

#include "panels/ControlBinder.h"
#include "tests/support/FakePanels.h"
#include "tests/support/MessageBoxCapture.h"
#include "tests/support/XmlAssertions.h"

#include <gtest/gtest.h>
#include <gmock/gmock.h>

namespace sv {
namespace {

using test::FakePanel;
using test::PanelOf;
using ::testing::ElementsAre;

class OptionFormsTest : public ::testing::Test {
protected:
    OptionFormsTest() { test::AddTestPanelFactories(forms); }

    // The default <missing> tells a setting that was not saved from one saved with some other
    // value, an empty one included.
    std::string Setting(const XmlDoc& doc, const std::string& path) {
        return GetXmlValue(doc->document_element(), "Root/" + path, "<missing>");
    }
    // Gives the keys in the order of the entries, so the tests also check the order of
    // registration.
    std::vector<std::string> Keys() const {
        std::vector<std::string> keys;
        for (const auto& entry : forms.Entries()) keys.push_back(entry->Key);
        return keys;
    }

    // Declared first, so that the capture is in place before the forms are built and outlives
    // them.
    test::MessageBoxCapture boxes;
    ProjectContext context;
    OptionForms forms{context};
};

TEST_F(OptionFormsTest, CreatingAPanelRegistersItAndRecordsItsDesignTimeValues) {
    for (const char* cls : {"oucInput", "oucProfile", "oucOutput", "oucReports"}) forms.CreateOptionPanel(cls);
    EXPECT_THAT(Keys(), ElementsAre("oInput", "oProfile", "oOutput", "oReports"));
    const clsOptionForms& input = *forms.GetOptionsCls("oInput");
    EXPECT_EQ(input.Name, "Input");
    EXPECT_EQ(input.color, 0x8000);
    EXPECT_EQ(input.uc->ControlName(), "oucInput1");
    EXPECT_EQ(PanelOf(forms, "oInput").afterLoadCalls, 1);
    EXPECT_EQ(PanelOf(forms, "oInput").beforeSaveCalls, 0);

    // The defaults hold every panel's values as they were made, whatever happens to the panels.
    PanelOf(forms, "oInput").Control("chkPDF").SetCheckState(kUnchecked);
    // The check box was cleared on the line before, yet the default is still 1, because it was
    // recorded when the panel was made. The project document has no value yet, since creating a
    // panel does not save to it.
    EXPECT_EQ(Setting(context.defaultsDoc, "Input/Pdf"), "1");
    EXPECT_EQ(Setting(context.defaultsDoc, "Output/Root"), "<MyDocuments>\\Sortivo\\<SessionID>");
    EXPECT_EQ(Setting(context.defaultsDoc, "Barcode1/Type"), "101");
    EXPECT_EQ(Setting(context.defaultsDoc, "Doc/Split0"), "True");
    EXPECT_EQ(Setting(context.configDoc, "Input/Pdf"), "<missing>");
    EXPECT_TRUE(boxes.Texts().empty());
}

TEST_F(OptionFormsTest, PanelsSkipAfterLoadWhenASessionStartsByItselfOrNoProjectExists) {
    // Each of the two conditions is tried alone: first a session that starts by itself with a
    // project present, then no project with autoRun off again.
    context.autoRun = true;
    forms.CreateOptionPanel("oucInput");
    EXPECT_EQ(PanelOf(forms, "oInput").afterLoadCalls, 0);
    context.autoRun = false;
    context.configDoc = nullptr;
    forms.CreateOptionPanel("oucOutput");
    EXPECT_EQ(PanelOf(forms, "oOutput").afterLoadCalls, 0);
}

TEST_F(OptionFormsTest, PanelsThatCannotBeRegisteredSayWhy) {
    // An empty key cannot be registered. OINPUT differs from oInput in letter case alone and
    // therefore clashes with it.
    forms.AddFactory("oucNoKey", [](ProjectContext&) { return std::make_unique<FakePanel>("oucNoKey", "", "Nameless"); });
    forms.AddFactory("oucTwin", [](ProjectContext&) { return std::make_unique<FakePanel>("oucTwin", "OINPUT", "Twin"); });
    forms.AddFactory("oucFailing", [](ProjectContext&) {
        auto panel = std::make_unique<FakePanel>("oucFailing", "oFailing", "Failing");
        panel->failInAfterLoad = true;
        return panel;
    });
    forms.CreateOptionPanel("oucInput");

    OptionPanel& nameless = forms.CreateOptionPanel("oucNoKey");
    EXPECT_EQ(nameless.ControlName(), "oucNoKey1") << "the panel exists unregistered";
    forms.CreateOptionPanel("oucTwin");
    forms.CreateOptionPanel("oucFailing");
    EXPECT_THAT(Keys(), ElementsAre("oInput", "oFailing")) << "an error of AfterLoad does not keep a panel out";
    // The boxes come in the order of the calls, and the failing panel adds none of its own.
    EXPECT_THAT(boxes.Texts(),
                ElementsAre("AddForm ERROR: Missing Key for Nameless",
                            "AddUC ERROR\r\nError from Sortivo\r\nObject variable or With block variable not set\r\n",
                            "AddUC ERROR\r\nError from Sortivo\r\nThis key is already associated with an element of this "
                            "collection\r\n"));
    EXPECT_EQ(Setting(context.defaultsDoc, "Doc/Split0"), "<missing>") << "nothing recorded for unregistered panels";

    // A class that is not available is an error thrown to the caller, not a message box, so there
    // is no panel to return.
    const SvError e = test::CaughtError([&] { forms.CreateOptionPanel("oucStatus"); });
    EXPECT_EQ(e.source(), "CreateOptionPanel");
    EXPECT_EQ(e.description(), "Option panel class is not available: Sortivo.oucStatus");
}

TEST_F(OptionFormsTest, KeysAreLookedUpWithoutRegardToCaseAndEntriesCanBeRemoved) {
    forms.CreateOptionPanel("oucInput");
    forms.CreateOptionPanel("oucOutput");
    EXPECT_EQ(forms.GetOptionsCls("OOUTPUT"), forms.GetOptionsCls("oOutput"));
    EXPECT_EQ(forms.GetOptionsCls("oReports"), nullptr);
    forms.SetForm("oOutput");
    // The entry removed is the one being shown, found here under another letter case, so no panel
    // is current afterwards. Removing an unknown key does nothing.
    forms.DeleteForm("ooutput");
    forms.DeleteForm("oNothing");
    EXPECT_THAT(Keys(), ElementsAre("oInput"));
    EXPECT_EQ(forms.Current(), nullptr);
}

TEST_F(OptionFormsTest, ShowingAnotherPanelSavesTheOneThatIsLeft) {
    forms.CreateOptionPanel("oucInput");
    forms.CreateOptionPanel("oucOutput");
    FakePanel& input = PanelOf(forms, "oInput");
    FakePanel& output = PanelOf(forms, "oOutput");
    // Changes a control from within BeforeSave. The new mask can reach the project document only
    // if BeforeSave runs before the values are written.
    input.onBeforeSave = [](FakePanel& panel) { panel.Control("txtOtherExt_").SetText("*.png"); };

    EXPECT_EQ(forms.SetForm("oInput"), forms.GetOptionsCls("oInput"));
    // One call came when the panel was created and one when it was shown; showing the first panel
    // saves nothing.
    EXPECT_EQ(input.afterLoadCalls, 2);
    input.Control("txtSource_").SetText("\"/scans/in\"");
    forms.SetForm("oOutput");
    EXPECT_EQ(input.beforeSaveCalls, 1);
    EXPECT_EQ(Setting(context.configDoc, "Input/Source"), "\"/scans/in\"");
    EXPECT_EQ(Setting(context.configDoc, "Input/IncludeMask"), "*.png");
    EXPECT_EQ(output.afterLoadCalls, 2);

    // The panel shown is saved and opened again when it is chosen again.
    output.Control("chkDeleteBlank").SetCheckState(kChecked);
    forms.SetForm("oOutput");
    EXPECT_EQ(output.beforeSaveCalls, 1);
    // The calls add up from creating the panel, showing it and showing it again. The repeated
    // choice also goes through one save, which is how the checked box gets into the project.
    EXPECT_EQ(output.afterLoadCalls, 3);
    EXPECT_EQ(Setting(context.configDoc, "Doc/DeleteBlankPage"), "1");

    // A failing BeforeSave does not keep the panel from being saved.
    output.failInBeforeSave = true;
    // Goes back from 1 to 0, so the value read below can only come from the save that followed the
    // failure.
    output.Control("chkDeleteBlank").SetCheckState(kUnchecked);
    forms.SetForm("oInput");
    EXPECT_EQ(Setting(context.configDoc, "Doc/DeleteBlankPage"), "0");
    EXPECT_TRUE(boxes.Texts().empty());
}

TEST_F(OptionFormsTest, WhileAProjectLoadsTheLeftPanelIsNotSaved) {
    forms.CreateOptionPanel("oucInput");
    forms.CreateOptionPanel("oucOutput");
    forms.SetForm("oInput");
    // Set once oInput is shown, so leaving that panel would normally save it. During loading its
    // controls may still hold the values of before, and saving would put them over the project's
    // settings.
    context.loadingConfig = true;
    forms.SetForm("oOutput");
    EXPECT_EQ(PanelOf(forms, "oInput").beforeSaveCalls, 0);
    EXPECT_EQ(Setting(context.configDoc, "Input/Pdf"), "<missing>");
}

TEST_F(OptionFormsTest, AnUnknownKeyLeavesNoPanelCurrent) {
    forms.CreateOptionPanel("oucInput");
    forms.SetForm("oInput");
    // GetOptionsCls ignores letter case but SetForm does not: oinput is not taken for oInput.
    EXPECT_EQ(forms.SetForm("oinput"), nullptr) << "keys of the tree are compared exactly";
    EXPECT_EQ(forms.Current(), nullptr);
    EXPECT_THAT(boxes.Texts(), ElementsAre("Option 'oinput' dialog is not defined"));
    EXPECT_EQ(PanelOf(forms, "oInput").beforeSaveCalls, 1) << "the panel left is saved all the same";
}

TEST_F(OptionFormsTest, SourceTextComesFromTheInputPanel) {
    // Without an input panel the text is empty and no error is raised.
    EXPECT_EQ(GetSourceText(forms), "");
    forms.CreateOptionPanel("oucInput");
    PanelOf(forms, "oInput").Control("txtSource_").SetText("\"/a\" \"/b\"");
    EXPECT_EQ(GetSourceText(forms), "\"/a\" \"/b\"");
}

}  // namespace
}  // namespace sv
