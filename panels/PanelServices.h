// What the panel models and their editors reach outside themselves: the project flags (while a
// project loads, editors do not write back and panels do not rebuild the project document), the
// settings reader, the option-panel registry (the Output panel's document name box and the Reports
// panel's definitions, which a field rename rewrites), the name prompt and new field identities. The main window fills it once
// (AddPanelFactories); tests fill it with fakes.
// Belongs to the thread of the windows.
#pragma once

#include "foundation/clsXmlSettings.h"
#include "panels/ProjectDocument.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace sv {

class OptionForms;
class RunState;
class frmPreferences;

// The name prompt (frmEnterName): the kind of name ("Field": "Enter Field Name") and the preset
// text; the text typed, or nothing when cancelled or closed.
using NamePrompt = std::function<std::optional<std::string>(const std::string& kind, const std::string& preset)>;

struct PanelServices {
    ProjectContext* project = nullptr;         // nullptr: no load is ever in progress
    const clsXmlSettings* settings = nullptr;  // nullptr: no project (every setting its default)
    OptionForms* forms = nullptr;              // nullptr: no Output or Reports panel to rewrite
    NamePrompt askName;                        // empty: every prompt is cancelled
    std::function<std::int32_t()> newNameId;   // a new field's identity; empty: NewNameID
    RunState* run = nullptr;                   // the session the Status panel shows; nullptr: none
    const frmPreferences* preferences = nullptr;  // the user's preferences; nullptr: the design values
    // The Status panel's "View All": the exceptions dump of a results document written and opened
    // (the main window fills it); empty: nothing.
    std::function<void(const XmlDoc&)> showExceptions;
    // The main window's rebuild of the project document from the panels, which the panels ask
    // for before they validate so that the checks read current values; empty: none.
    std::function<void()> rebuildProject;

    const clsXmlSettings& Settings() const {
        static const clsXmlSettings kNoProject;
        return settings != nullptr ? *settings : kNoProject;
    }
    bool Loading() const { return project != nullptr && project->loadingConfig; }
    // UpdateConfigDoc: the project document rebuilt from the panels (nothing without a rebuild).
    void UpdateConfigDoc() const {
        if (rebuildProject) rebuildProject();
    }
};

}  // namespace sv
