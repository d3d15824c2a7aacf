// One control of an option panel, report control, embedded editor or window, as a model: its
// name, binding text, kind and value. The binder (ControlBinder.h) moves values between fields
// and the project document; a view shows a field and sets it on the user's behalf. Setting a
// value that changes it notifies the field's listeners exactly as a user's change would, so a
// panel's rules also run while a project is loaded.
// Fields are made by their container (ControlContainer.h) and belong to the one thread of the
// program's windows: no field may be used from several threads.
#pragma once

#include "panels/ChangeListeners.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sv {

class ControlContainer;

enum class ControlKind {
    CheckBox,
    ComboBox,
    OptionButton,
    TextBox,
    EmbeddedEditor,  // a control of class "euc...": its own controls are bound below it
    Other            // labels, frames, buttons, list boxes: never bound
};

// States of a check box.
inline constexpr std::int32_t kUnchecked = 0;
inline constexpr std::int32_t kChecked = 1;
inline constexpr std::int32_t kGrayed = 2;

// The error a control raises for a value it cannot take, and for an operation of another kind.
inline constexpr std::int32_t kErrInvalidPropertyValue = 380;
inline constexpr std::int32_t kErrNotSupported = 438;

// One list item of a combo box: the code that is stored and the text the list shows.
struct ComboItem {
    std::int32_t code = 0;
    std::string text;
    bool operator==(const ComboItem&) const = default;
};

// A design-time list item: "[101]Single folder" gives code 101 and the text "Single folder"; an
// item that does not begin with a number in square brackets keeps its whole text and code 0.
ComboItem ParseComboItem(std::string_view item);

class ControlField {
public:
    using Listener = std::function<void(ControlField&)>;

    ControlField(const ControlField&) = delete;
    ControlField& operator=(const ControlField&) = delete;

    ControlKind Kind() const { return kind_; }
    const std::string& Name() const { return name_; }
    // The binding text, tag[value] items such as "Node[Doc\FileMode]title[...]".
    const std::string& Tag() const { return tag_; }
    // The position in its control array (option buttons); -1 for a control of no array.
    std::int32_t Index() const { return index_; }
    // The container that holds this field.
    ControlContainer& Owner() const { return *owner_; }
    // The embedded editor's own controls; nullptr for every other kind.
    ControlContainer* Editor() const { return editor_; }

    // Check box: kUnchecked, kChecked or kGrayed; another state raises kErrInvalidPropertyValue.
    std::int32_t CheckState() const;
    void SetCheckState(std::int32_t state);

    // Combo box: its items, and the selected position (-1 for none). Replacing the items clears
    // the selection without notifying; a position outside the list raises kErrInvalidPropertyValue.
    const std::vector<ComboItem>& Items() const;
    void SetItems(const std::vector<std::string>& designItems);
    // Items shown as they are ("[1]a" stays that text, code 0): lists of names, not of codes.
    void SetItemTexts(const std::vector<std::string>& texts);
    // Items a combo takes into its list when a stored code names one of them and the list lacks it
    // (a value the list does not offer but must keep); by default none, and the combo keeps its item.
    const std::vector<ComboItem>& KeptItems() const { return keptItems_; }
    void SetKeptItems(std::vector<ComboItem> items) { keptItems_ = std::move(items); }
    // Appends an item (used for a kept item the stored value names).
    void AddItem(ComboItem item);
    std::int32_t ListIndex() const;
    void SetListIndex(std::int32_t index);
    // The selected item; nullptr when none is selected.
    const ComboItem* SelectedItem() const;

    // Option button: selecting one clears the other buttons of its array in the same container.
    bool OptionValue() const;
    void SetOptionValue(bool selected);

    // Text box.
    const std::string& Text() const;
    void SetText(const std::string& text);

    // The value as it is written for the field: "0", "1" or "2"; the selected item's code ("" for
    // none); "True" or "False"; the text. Empty for editors and other controls.
    std::string ValueText() const;
    // The value the field was made with, in the same form: its design-time default.
    const std::string& DefaultText() const { return defaultText_; }

    // Called after every change of the value (also for a button cleared by its array's choice):
    // for as long as the field, or through SubscribeChange for as long as the subscription (a view
    // keeps it, so its listener goes with the view).
    void OnChange(Listener listener);
    [[nodiscard]] ChangeListeners::Subscription SubscribeChange(Listener listener);
    std::size_t ChangeListenerCount() const { return listeners_.Count(); }

    // A field that shares its setting with another control of its container's element leaves the
    // setting to that control: it writes only while the element does not exist yet, so the result
    // does not depend on the order the fields are walked.
    bool YieldsSetting() const { return yieldsSetting_; }
    void SetYieldsSetting(bool yields) { yieldsSetting_ = yields; }
    // A text box of a setting a project may leave out (its reader then takes its own default): an
    // empty text writes no element, and a document without the element loads an empty text, so a
    // project goes back as it came.
    bool OptionalSetting() const { return optionalSetting_; }
    void SetOptionalSetting(bool optional) { optionalSetting_ = optional; }

    // What a view shows of the field; a model's rules set them, nothing is notified.
    bool Visible() const { return visible_; }
    void SetVisible(bool visible) { visible_ = visible; }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }

private:
    friend class ControlContainer;
    ControlField(ControlContainer& owner, ControlKind kind, std::string name, std::string tag, std::int32_t index);

    void Require(ControlKind kind) const;
    void Changed();

    ControlContainer* owner_;
    ControlKind kind_;
    std::string name_;
    std::string tag_;
    std::int32_t index_;
    ControlContainer* editor_ = nullptr;

    std::int32_t checkState_ = kUnchecked;
    std::vector<ComboItem> items_;
    std::int32_t listIndex_ = -1;
    bool optionValue_ = false;
    std::string text_;
    std::vector<ComboItem> keptItems_;
    bool yieldsSetting_ = false;
    bool optionalSetting_ = false;
    bool visible_ = true;
    bool enabled_ = true;

    std::string defaultText_;
    ChangeListeners listeners_;
};

}  // namespace sv
