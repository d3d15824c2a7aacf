// The option-panel registry: the main window's collection `Forms` of `clsOptionForms` entries,
// one per created panel, in the order of registration and keyed by the panel's key (without
// regard to letter case). Creating a panel records its design-time values into the defaults
// document; showing another panel saves the one that is left into the project document. The
// windows (tree, frame, caption) are views over this model.
// A registry and its panels belong to the thread of the windows.
#pragma once

#include "panels/OptionPanel.h"
#include "panels/ProjectDocument.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sv {

// Messages of the registry (each followed by the cause when one is known).
inline constexpr const char* kAddUcError = "AddUC ERROR";
inline constexpr const char* kAddFormError = "AddForm ERROR";
inline constexpr const char* kMissingKeyError = "AddForm ERROR: Missing Key for ";
inline constexpr const char* kNewFormError = "NewForm ERROR";
inline constexpr const char* kPanelClassPrefix = "Sortivo.";

// One registry entry: the panel and what was read from it when it was last opened.
class clsOptionForms {
public:
    explicit clsOptionForms(OptionPanel* panel) : uc(panel) {}

    OptionPanel* uc = nullptr;
    std::string Key;         // the panel's Key
    std::string Name;        // the panel's Caption
    std::int32_t color = 0;  // the panel's NodeColor

    // Reads Key, Name and color from the panel, then lets it refresh itself (AfterLoad) when a
    // project document exists and no session is to start by itself; errors of AfterLoad are ignored.
    void DoOpen(const ProjectContext& context);
    // Leaves the panel, saving it first when asked.
    void DoClose(bool bSave, ProjectContext& context);
    // BeforeSave (errors ignored), then the panel's controls into the project document under Root.
    void DoSave(ProjectContext& context);
};

// Makes the model of a panel class ("oucInput").
using OptionPanelFactory = std::function<std::unique_ptr<OptionPanel>(ProjectContext&)>;

class OptionForms {
public:
    explicit OptionForms(ProjectContext& context) : context_(context) {}
    OptionForms(const OptionForms&) = delete;
    OptionForms& operator=(const OptionForms&) = delete;

    ProjectContext& Context() const { return context_; }

    // The factory of a panel class, used by CreateOptionPanel.
    void AddFactory(const std::string& className, OptionPanelFactory factory);

    // Makes the panel of the class, names it after the class with "1" appended ("oucInput1"), and
    // registers it (NewOptionForm, AddUC). A panel that cannot be registered still exists. A class
    // without a factory raises error 1 (source "CreateOptionPanel").
    OptionPanel& CreateOptionPanel(const std::string& className);

    // The entry of a created panel, opened once, with the panel's design-time values recorded in
    // the defaults document under Root. A panel without a key gives no entry after the message
    // kMissingKeyError + caption; any error gives none after kNewFormError.
    std::unique_ptr<clsOptionForms> NewOptionForm(OptionPanel& panel);

    // Adds the entry under its key; no entry or a key already present shows kAddUcError (kAddFormError)
    // with the cause and answers false.
    bool AddUC(std::unique_ptr<clsOptionForms> entry);
    bool AddForm(std::unique_ptr<clsOptionForms> entry);

    // Removes the entry of the key (no error when there is none).
    void DeleteForm(const std::string& key);

    // The entry of the key, letter case ignored; nullptr when there is none.
    clsOptionForms* GetOptionsCls(const std::string& key) const;

    // The model half of showing a panel: the current panel is saved and left (not while a project
    // is being loaded), then the entry whose Key equals key exactly becomes current and is opened.
    // No such entry: the message "Option '<key>' dialog is not defined" and no panel is current.
    // Answers the new current entry.
    clsOptionForms* SetForm(const std::string& key);

    // The entry of the panel shown (oCurPanelForm); nullptr for none.
    clsOptionForms* Current() const { return current_; }

    // The entries in registry order.
    const std::vector<std::unique_ptr<clsOptionForms>>& Entries() const { return entries_; }

private:
    bool Add(std::unique_ptr<clsOptionForms> entry, const char* errorText);

    ProjectContext& context_;
    std::map<std::string, OptionPanelFactory> factories_;
    std::vector<std::unique_ptr<OptionPanel>> panels_;
    std::vector<std::unique_ptr<clsOptionForms>> entries_;
    clsOptionForms* current_ = nullptr;
};

// The text of the Input panel's source box (txtSource_); empty when there is no such panel or box.
std::string GetSourceText(const OptionForms& forms);

}  // namespace sv
