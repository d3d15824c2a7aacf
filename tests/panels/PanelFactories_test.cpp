/*
 * Registers the panel factories with the option forms, creates panels by class name and compares
 * them with the catalogue. Creating a panel also records its default settings in the project's
 * defaults document, which is read once all panels exist.
 */
#include "panels/PanelFactories.h"

#include "panels/OptionPanelCatalogue.h"

#include <gtest/gtest.h>

namespace sv {
namespace {

TEST(PanelFactoriesTest, EveryModelIsCreatedByClassAndRecordsItsDefaults) {
    ProjectContext project;
    clsXmlSettings settings;
    settings.doc = project.configDoc;
    PanelServices services;
    // The services only point to the settings, so the settings must live as long as the panels
    // made from them.
    services.settings = &settings;
    OptionForms forms(project);
    AddPanelFactories(forms, services);
    for (const OptionPanelInfo& info : kOptionPanels) {
        const std::string className(info.className);
        // Classes not named here are skipped, so a panel added to the catalogue is not checked
        // until its class joins this list.
        if (className != "oucInput" && className != "oucProfile" && className != "oucBarcodeDocs" &&
            className != "oucBarcodeFlags" && className != "oucBarcodeRead" && className != "oucOutput" &&
            className != "oucScripts" && className != "oucStatus") {
            continue;
        }
        OptionPanel& panel = forms.CreateOptionPanel(className);
        EXPECT_EQ(panel.Key(), info.key);
        EXPECT_EQ(panel.Caption(), info.caption);
        EXPECT_EQ(panel.ControlName(), info.controlName);
        // Creating a panel also makes it available under its key.
        EXPECT_NE(forms.GetOptionsCls(std::string(info.key)), nullptr);
    }
    // Read after the loop, since the panels' creation fills this document; no save takes place in
    // this test.
    const pugi::xml_node defaults = project.defaultsDoc->document_element();
    const struct {
        const char* path;
        const char* value;
    } recorded[] = {
        {"Root/Input/Pdf", "1"},          {"Root/Doc/Profile", "100"},   {"Root/Doc/SecondaryBc", "101"},
        {"Root/Barcode1/Type", "2"},      {"Root/Barcode2/Orientation", "7"}, {"Root/Barcode/Autodetect", "1"},
        {"Root/Barcode/Validation", "100"}, {"Root/Output/PostProc", "100"}, {"Root/Doc/IfExists", "100"}, {"Root/Scripts/Read", "No_Script"},
        {"Root/Doc/FileName", "<OutputRoot>/Output/|<BcValue1>|<InpExt>"},
    };
    for (const auto& r : recorded) EXPECT_EQ(GetXmlValue(defaults, r.path), r.value) << r.path;
}

}  // namespace
}  // namespace sv
