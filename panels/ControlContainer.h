// A model that holds bound controls: an option panel, a report control, an embedded editor or
// a window's own controls. It owns its fields (and the containers of its embedded editors) and
// answers GetControls() in the order the controls were made, which is the order the binder walks.
// One thread only, like the fields it holds.
#pragma once

#include "panels/ControlField.h"
#include "processing/SettingsDocs.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sv {

class ControlContainer : public ISettingsContainer {
public:
    // className: "oucInput", "rucSES", "eucBarcodeDef", "frmSV"... (the prefix tells the kind).
    explicit ControlContainer(std::string className);
    ~ControlContainer() override;
    ControlContainer(const ControlContainer&) = delete;
    ControlContainer& operator=(const ControlContainer&) = delete;

    const std::string& ClassName() const { return className_; }
    // The name the container goes by in its window ("oucInput1"); empty until it is placed.
    const std::string& ControlName() const { return controlName_; }
    void SetControlName(std::string name) { controlName_ = std::move(name); }

    // The bound controls through the binder (ControlBinder.h), for the settings documents of the
    // processing layer (CreateSettingsDoc, OpenSettingsDoc).
    void SaveSettingsToDoc(const XmlDoc& doc, const std::string& rootPath) override;
    bool LoadSettingsFromDoc(const XmlDoc& doc, const std::string& rootPath) override;

    // The container's own controls, in the order they were made (an embedded editor's controls
    // are reached through its field).
    const std::vector<ControlField*>& GetControls() const { return controls_; }

    // The control of that exact name (and array index, when index is not -1); nullptr when none.
    ControlField* FindControl(std::string_view name, std::int32_t index = -1) const;
    // The same for a control the model made itself: one that is missing raises std::logic_error.
    ControlField& Control(std::string_view name, std::int32_t index = -1) const;

    // Making controls; the value given is also the field's design-time default. The binding text
    // is the tag[value] text whose Node[path] item names the setting.
    ControlField& AddCheckBox(std::string name, std::string tag, std::int32_t state = kUnchecked);
    // designItems are "[code]text" items; selected is the list position chosen at design time.
    ControlField& AddComboBox(std::string name, std::string tag, const std::vector<std::string>& designItems,
                              std::int32_t selected = 0);
    ControlField& AddOptionButton(std::string name, std::int32_t index, std::string tag, bool selected = false);
    // A text box is bound only when its name ends with "_".
    ControlField& AddTextBox(std::string name, std::string tag, std::string text = {});
    // A label, frame, button or list box: kept in the collection, never bound.
    ControlField& AddOther(std::string name, std::string tag = {});
    // An embedded editor: its container, owned from now on, is bound below the element of its
    // Node path (below this container's element when it has none).
    template <class Editor>
    Editor& AddEditor(std::string name, std::string tag, std::unique_ptr<Editor> editor) {
        Editor& ref = *editor;
        AdoptEditor(std::move(name), std::move(tag), std::move(editor));
        return ref;
    }

private:
    ControlField& Add(ControlKind kind, std::string name, std::string tag, std::int32_t index);
    void AdoptEditor(std::string name, std::string tag, std::unique_ptr<ControlContainer> editor);

    std::string className_;
    std::string controlName_;
    std::vector<std::unique_ptr<ControlField>> fields_;
    std::vector<std::unique_ptr<ControlContainer>> editors_;
    std::vector<ControlField*> controls_;
};

}  // namespace sv
