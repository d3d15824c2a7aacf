// Option-panel models for tests of the binder, the registry and the project files: a panel that
// counts its AfterLoad and BeforeSave calls and can fail in them, and small Input, Profile,
// Output and Reports panels with a control of every kind at the paths the real panels use.
// Header only: the test programs that include it link sv_panels themselves.
#pragma once

#include "panels/OptionPanel.h"
#include "panels/clsOptionForms.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace sv::test {

class FakePanel : public OptionPanel {
public:
    FakePanel(std::string className, std::string key, std::string caption)
        : OptionPanel(std::move(className), std::move(key), std::move(caption), 0x8000, 50) {}

    int afterLoadCalls = 0;
    int beforeSaveCalls = 0;
    bool failInAfterLoad = false;
    bool failInBeforeSave = false;
    std::function<void(FakePanel&)> onBeforeSave;  // puts derived values into the controls

    void AfterLoad() override {
        ++afterLoadCalls;
        if (failInAfterLoad) throw std::runtime_error("AfterLoad failed");
    }
    void BeforeSave() override {
        ++beforeSaveCalls;
        if (onBeforeSave) onBeforeSave(*this);
        if (failInBeforeSave) throw std::runtime_error("BeforeSave failed");
    }
    // The control of that name (and index); throws when there is none.
    ControlField& Control(const std::string& name, std::int32_t index = -1) {
        ControlField* field = FindControl(name, index);
        if (field == nullptr) throw std::logic_error("no control " + name);
        return *field;
    }
};

// An embedded editor of barcode settings, bound below its own Node.
inline std::unique_ptr<ControlContainer> MakeBarcodeEditor() {
    auto editor = std::make_unique<ControlContainer>("eucBarcodeDef");
    editor->AddCheckBox("chkChecksum", "Node[Checksum]", kChecked);
    editor->AddComboBox("cmbType", "Node[Type]", {"[100]Code 39", "[101]Code 128", "[102]EAN-13"}, 1);
    return editor;
}

inline std::unique_ptr<FakePanel> MakeInputPanel() {
    auto panel = std::make_unique<FakePanel>("oucInput", "oInput", "Input");
    panel->AddOther("lblInputSrc", "Node[Input\\Title]");
    panel->AddTextBox("txtSource_", "Node[Input\\Source]title[Input source]");
    panel->AddCheckBox("chkPDF", "Node[Input\\Pdf]", kChecked);
    panel->AddCheckBox("chkSubdirs", "Node[Input\\Subfolders]", kUnchecked);
    panel->AddComboBox("cmbInputSort", "Node[Input\\Sort]", {"[100]name", "[101]date/time"});
    panel->AddTextBox("txtOtherExt_", "Node[Input\\IncludeMask]");
    return panel;
}

inline std::unique_ptr<FakePanel> MakeProfilePanel() {
    auto panel = std::make_unique<FakePanel>("oucProfile", "oProfile", "Profile");
    panel->AddComboBox("cmbMode", "Node[Doc\\Profile]", {"[100]Rename", "[101]Separate", "[102]SeparateCont", "[103]Assemble"});
    panel->AddOptionButton("optSplit", 0, "Node[Doc\\Split]", true);
    panel->AddOptionButton("optSplit", 1, "Node[Doc\\Split]");
    panel->AddOptionButton("optSplit", 2, "Node[Doc\\Split]");
    return panel;
}

inline std::unique_ptr<FakePanel> MakeOutputPanel() {
    auto panel = std::make_unique<FakePanel>("oucOutput", "oOutput", "Output");
    panel->AddTextBox("txtDefaultFolder_", "Node[Output\\Root]", "<MyDocuments>\\Sortivo\\<SessionID>");
    panel->AddComboBox("cmbFileMode", "Node[Doc\\FileMode]", {"[101]Single folder", "[102]Multiple folders"});
    panel->AddCheckBox("chkDeleteBlank", "Node[Doc\\DeleteBlankPage]", kUnchecked);
    return panel;
}

// As the binder reads an embedded document back: the declaration directly followed by the element.
inline constexpr const char* kReportsDesignText =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><SvReports><Report name=\"log\" type=\"$RLOG\"/></SvReports>";

inline std::unique_ptr<FakePanel> MakeReportsPanel() {
    auto panel = std::make_unique<FakePanel>("oucReports", "oReports", "Reports");
    panel->AddTextBox("txtReports_", "Node[Reports\\Reports1]", kReportsDesignText);
    panel->AddTextBox("txtSelected_", "Node[Reports\\Selected]", "\"log\"");
    panel->AddEditor("eucBarcode1", "Node[Barcode1]", MakeBarcodeEditor());
    return panel;
}

// The factories of the four test panels, registered under their classes.
inline void AddTestPanelFactories(OptionForms& forms) {
    forms.AddFactory("oucInput", [](ProjectContext&) { return MakeInputPanel(); });
    forms.AddFactory("oucProfile", [](ProjectContext&) { return MakeProfilePanel(); });
    forms.AddFactory("oucOutput", [](ProjectContext&) { return MakeOutputPanel(); });
    forms.AddFactory("oucReports", [](ProjectContext&) { return MakeReportsPanel(); });
}

// The panel of a registered key as the test panel it is.
inline FakePanel& PanelOf(const OptionForms& forms, const std::string& key) {
    const clsOptionForms* entry = forms.GetOptionsCls(key);
    if (entry == nullptr) throw std::logic_error("no panel " + key);
    return static_cast<FakePanel&>(*entry->uc);
}

}  // namespace sv::test
