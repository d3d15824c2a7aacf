// The field names editor of one barcode definition: the list of its user-defined fields with Add,
// Rename and Delete, the field editor of the selected field, and the storage of all fields as the
// BcNames document in the hidden box bound at Names\Reports1. Every edit of the field editor is
// written into the document at once. Each field becomes the macro "BcValue<n>-<name>", n being
// nBcIndex; a rename carries the new macro name into the Output panel's document name template
// and into the texts of the Reports panel's report definitions.
// Names are found by value; names with "<", ">" or ":" are refused. A name another field uses
// (letter case ignored, as macro names are) replaces that field once the user says so; a field
// that a name template still names is deleted only after a question.
// One thread, like every control model.
#pragma once

#include "panels/PanelServices.h"
#include "panels/ControlContainer.h"
#include "panels/eucBcName.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sv {

inline constexpr const char* kNewFieldPrefix = "BarcodeField_";
inline constexpr const char* kOutputTemplateBox = "txtFileOut_";

class eucBcNameCombo : public ControlContainer {
public:
    explicit eucBcNameCombo(PanelServices& services);

    // The barcode number of the field macros (1 or 2), set by the panel.
    std::int32_t nBcIndex = 0;
    bool Visible() const { return visible_; }
    void SetVisible(bool visible) { visible_ = visible; }

    // Rebuilds the list from the stored document and shows its first field.
    void AfterLoad();
    void BeforeSave() {}
    // Shows or hides the list, the field editor and the buttons.
    void Update();
    // Refills the drop-down list from the name list.
    void UpdateLstA();

    // The buttons.
    void Add();
    void Rename();
    void Delete();

    eucBcName& FieldEditor() const { return *fieldEditor_; }
    ControlField& NameList() const { return *cmbName_; }
    const std::string& CurrentName() const { return currentName_; }
    const std::vector<std::string>& Names() const { return names_; }

private:
    XmlDoc ReadDoc() const;
    void WriteDoc(const XmlDoc& doc);
    void SaveFieldEditor();
    void ShowField(const std::string& name);
    void SelectionChanged();
    void Refresh();
    void SelectName(const std::string& name);
    std::string SelectedName() const;
    // The name the user gives; "" when cancelled.
    std::string AskName(const std::string& preset, bool checkExisting, const std::string& renamed = {});
    void RewriteOutputTemplate(const std::string& oldName, const std::string& newName);
    void RewriteReportTemplates(const std::string& oldName, const std::string& newName);

    PanelServices& services_;
    ControlField* cmbName_;
    ControlField* cmdRename_;
    ControlField* cmdDelete_;
    eucBcName* fieldEditor_;
    ControlField* txtSelected_;
    ControlField* txtReports_;
    bool fieldEditorVisible_ = false;
    bool visible_ = true;
    std::string currentName_;
    std::vector<std::string> names_;
    bool inSelection_ = false;
    bool inRefresh_ = false;

public:
    bool FieldEditorVisible() const { return fieldEditorVisible_; }
    ControlField& RenameButton() const { return *cmdRename_; }
    ControlField& DeleteButton() const { return *cmdDelete_; }
    ControlField& SelectedBox() const { return *txtSelected_; }
    ControlField& StoreBox() const { return *txtReports_; }
};

}  // namespace sv
