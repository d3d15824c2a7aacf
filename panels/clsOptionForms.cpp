/*
 * Creates option panels from registered factories, keeps an entry for each one that registers and
 * moves their values into the project documents. CreateOptionPanel stores the panel first, then
 * opens an entry over it, which records the panel's values in the defaults document, and adds the
 * entry to the list. SetForm later saves the current entry to the project document before it opens
 * the next one. An entry holds only a plain pointer to its panel, so the panel must outlive it.
 */
#include "panels/clsOptionForms.h"

#include "foundation/MessageBox.h"
#include "foundation/SvError.h"
#include "foundation/clsDictionary.h"
#include "panels/ControlBinder.h"
#include "panels/OptionPanelCatalogue.h"

#include <exception>

namespace sv {

namespace {

constexpr std::int32_t kErrObjectNotSet = 91;
constexpr std::int32_t kErrDuplicateKey = 457;

bool SameKey(const std::string& a, const std::string& b) {
    return ToLowerText(a) == ToLowerText(b);
}

// The caller's text, then where the error came from and what it says.
void ShowErrorWithCause(const std::string& text, const SvError& cause) {
    ShowMessage(text + "\r\nError from " + cause.source() + "\r\n" + cause.description() + "\r\n");
}

}  // namespace

// Key, Name and color are read before the early return, because NewOptionForm checks the key even
// when AfterLoad is skipped.
void clsOptionForms::DoOpen(const ProjectContext& context) {
    Key = uc->Key();
    Name = uc->Caption();
    color = uc->NodeColor();
    if (!context.configDoc || context.autoRun) return;
    try {
        uc->AfterLoad();
    } catch (const std::exception&) {
        // A panel that cannot refresh itself is shown all the same.
    }
}

void clsOptionForms::DoClose(bool bSave, ProjectContext& context) {
    if (bSave) DoSave(context);
}

void clsOptionForms::DoSave(ProjectContext& context) {
    try {
        uc->BeforeSave();
    } catch (const std::exception&) {
        // The panel is saved with the values its controls hold.
    }
    SaveSettingsToDoc(*uc, context.configDoc, kProjectRootPath);
}

void OptionForms::AddFactory(const std::string& className, OptionPanelFactory factory) {
    factories_[className] = std::move(factory);
}

OptionPanel& OptionForms::CreateOptionPanel(const std::string& className) {
    const auto factory = factories_.find(className);
    if (factory == factories_.end() || !factory->second) {
        RaiseError(err::kGeneral, "CreateOptionPanel", "Option panel class is not available: " + std::string(kPanelClassPrefix) + className);
    }
    std::unique_ptr<OptionPanel> made = factory->second(context_);
    if (!made) {
        RaiseError(err::kGeneral, "CreateOptionPanel", "Option panel could not be created: " + std::string(kPanelClassPrefix) + className);
    }
    made->SetControlName(className + "1");
    // The panel is owned here before an entry points to it. The vector may grow later without
    // moving the panel itself, so the returned reference stays valid.
    panels_.push_back(std::move(made));
    OptionPanel& panel = *panels_.back();
    // The answer is not used: after a null entry Add shows its own message as well, and the caller
    // still gets the panel.
    AddUC(NewOptionForm(panel));
    return panel;
}

std::unique_ptr<clsOptionForms> OptionForms::NewOptionForm(OptionPanel& panel) {
    try {
        auto entry = std::make_unique<clsOptionForms>(&panel);
        entry->DoOpen(context_);
        // A panel without a key leaves here, before anything is written to the defaults document.
        if (entry->Key.empty()) {
            ShowMessage(kMissingKeyError + entry->Name);
            return nullptr;
        }
        SaveSettingsToDoc(panel, context_.defaultsDoc, kProjectRootPath);
        return entry;
    } catch (const std::exception&) {
        ShowErrorWithCause(kNewFormError, CurrentErrorAsSvError());
        return nullptr;
    }
}

// Takes the entry over in either case: a refused one is destroyed on return, but the panel it
// points to is not.
bool OptionForms::Add(std::unique_ptr<clsOptionForms> entry, const char* errorText) {
    if (!entry) {
        ShowErrorWithCause(errorText, SvError(kErrObjectNotSet, kAppErrorSource, "Object variable or With block variable not set"));
        return false;
    }
    if (GetOptionsCls(entry->Key) != nullptr) {
        ShowErrorWithCause(errorText, SvError(kErrDuplicateKey, kAppErrorSource, "This key is already associated with an element of this collection"));
        return false;
    }
    entries_.push_back(std::move(entry));
    return true;
}

bool OptionForms::AddUC(std::unique_ptr<clsOptionForms> entry) {
    return Add(std::move(entry), kAddUcError);
}

bool OptionForms::AddForm(std::unique_ptr<clsOptionForms> entry) {
    return Add(std::move(entry), kAddFormError);
}

void OptionForms::DeleteForm(const std::string& key) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (SameKey((*it)->Key, key)) {
            // Cleared before the erase destroys the entry, or the next SetForm would save through
            // a dangling pointer.
            if (current_ == it->get()) current_ = nullptr;
            entries_.erase(it);
            return;
        }
    }
}

clsOptionForms* OptionForms::GetOptionsCls(const std::string& key) const {
    for (const auto& entry : entries_) {
        if (SameKey(entry->Key, key)) return entry.get();
    }
    return nullptr;
}

clsOptionForms* OptionForms::SetForm(const std::string& key) {
    // The save comes before the lookup, so it happens for an unknown key too. While a project is
    // loading, it would overwrite the project document with what the controls still hold.
    if (current_ != nullptr && !context_.loadingConfig) current_->DoClose(true, context_);
    current_ = nullptr;
    for (const auto& entry : entries_) {
        if (entry->Key == key) {
            current_ = entry.get();
            current_->DoOpen(context_);
            return current_;
        }
    }
    ShowMessage("Option '" + key + "' dialog is not defined");
    return nullptr;
}

std::string GetSourceText(const OptionForms& forms) {
    const clsOptionForms* input = forms.GetOptionsCls(kInputPanelKey);
    if (input == nullptr || input->uc == nullptr) return {};
    const ControlField* source = input->uc->FindControl(kSourceTextBox);
    // A control of another kind under that name also gives empty text.
    return source != nullptr && source->Kind() == ControlKind::TextBox ? source->Text() : std::string();
}

}  // namespace sv
