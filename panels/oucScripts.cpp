/*
 * Keeps, for the reading scripts and the blank-page scripts, a selected list, an available list
 * and a setting text in step. The text is the stored form: opening the panel or taking a wizard
 * result parses it into the selected list, and edits flow back the other way. After a change of
 * membership UpdateLstA derives the available list as the known names not selected, then UpdateTB
 * writes the text. A selection edited through Selected() therefore reaches the setting only once
 * one of these two has run. Button states are not derived by either and need RefreshButtons.
 */
#include "panels/oucScripts.h"

#include "foundation/MessageBox.h"
#include "panels/PanelControls.h"
#include "processing/OutputFolders.h"
#include "processing/ScriptOptimizer.h"

#include <algorithm>
#include <sstream>

namespace sv {

namespace {

// The plain read comes first and does not depend on the folder's content. Without it a stored
// "No_Script" would count as an unknown name and be dropped from the selected list.
std::vector<std::string> KnownNames(const std::string& folder) {
    std::vector<std::string> names{kNoScript};
    for (const ScriptTally& script : LoadScripts(folder)) names.push_back(script.shortName);
    return names;
}

bool Marked(const oucScripts::Entry& entry) {
    return entry.marked;
}

}  // namespace

// Tests the form of the name only, not whether such a script exists. For example "sub/a" and ".."
// give a message, while "a..b" passes.
std::string CheckScriptName(const std::string& name) {
    if (name.find_first_of("/\\") != std::string::npos || name == "." || name == "..") {
        return "Script name is not a plain file name in the scripts folder: " + name;
    }
    return {};
}

oucScripts::oucScripts(const std::string& scriptsFolder, const std::string& blankScriptsFolder)
    : OptionPanel("oucScripts", "oBarcodeScripts", "Imaging Scripts", 192, 54) {
    AddOther("frameBarcodes");
    AddOther("cmdAdd", "").SetEnabled(false);
    AddOther("cmdDelete", "").SetEnabled(false);
    AddOther("cmdMoveUp");
    AddOther("cmdMoveDown");
    AddOther("cmdScriptsClear");
    AddOther("cmdFindScripts");
    AddOther("frameBlankPage").SetVisible(false);
    AddOther("cmdAddBlank");
    AddOther("cmdDeleteBlank");
    AddTextBox("txtScript_", "Node[Scripts\\Read]", kNoScript).SetVisible(false);
    AddTextBox("txtScriptBlank_", "Node[Scripts\\BlankPage]", kNoScript).SetVisible(false);
    // The milliseconds each call into a script may take; no control shows it, and a project
    // without it keeps the reader's default.
    ControlField& timeLimit = AddTextBox("txtScriptTimeLimit_", "Node[Scripts\\TimeLimit]");
    timeLimit.SetVisible(false);
    timeLimit.SetOptionalSetting(true);
    SelectCombosDefaultInControls(*this);
    scriptsFolder_ = scriptsFolder.empty() ? GetScriptsFolder() : scriptsFolder;
    // Both known lists must be filled before ShowSelectedScripts runs, because it drops names it
    // cannot find there and writes the shortened selection back to the setting.
    known_[0] = KnownNames(scriptsFolder_);
    known_[1] = KnownNames(blankScriptsFolder.empty() ? GetBlankScriptsFolder() : blankScriptsFolder);
    ShowSelectedScripts();
}

ControlField& oucScripts::TextBox(int index) const {
    return Control(index == 0 ? "txtScript_" : "txtScriptBlank_");
}

void oucScripts::AfterLoad() { ShowSelectedScripts(); }

void oucScripts::ShowSelectedScripts() {
    for (int index = 0; index < 2; ++index) {
        std::istringstream names(TextBox(index).Text());
        selected_[index].clear();
        for (std::string name; names >> name;) {
            if (const std::string problem = CheckScriptName(name); !problem.empty()) {
                ShowMessage(problem);
                // Pushed before the lookup in the known names, so the entry stays visible. Being
                // marked already, it enables the delete button, and RemoveMarked takes it out
                // without a further click.
                selected_[index].push_back({name, true, true});
                continue;
            }
            // A plain name that is not known vanishes without a message, and the UpdateLstA below
            // also removes it from the setting. Order and duplicates in the text are kept.
            if (std::find(known_[index].begin(), known_[index].end(), name) != known_[index].end()) {
                selected_[index].push_back({name, false});
            }
        }
        UpdateLstA(index);
    }
    RefreshButtons();
}

// Leaves the available list and the buttons as they were; a caller that shows them has to run
// UpdateLstA and RefreshButtons afterwards.
void oucScripts::AddS(int index, const std::string& name) {
    if (name.empty()) {
        selected_[index].clear();
    } else {
        selected_[index].push_back({name, false});
    }
    UpdateTB(index);
}

void oucScripts::UpdateLstA(int index) {
    available_[index].clear();
    for (const std::string& name : known_[index]) {
        const bool chosen = std::any_of(selected_[index].begin(), selected_[index].end(),
                                        [&](const Entry& entry) { return entry.name == name; });
        if (!chosen) available_[index].push_back({name, false});
    }
    UpdateTB(index);
}

void oucScripts::UpdateTB(int index) {
    std::string text;
    for (const Entry& entry : selected_[index]) {
        // The list "A", a refused "../x", "B" is written as "A B". If only refused entries remain,
        // the text is empty and "No_Script" is written, although the list itself is not empty.
        if (!entry.refused) text += (text.empty() ? "" : " ") + entry.name;
    }
    TextBox(index).SetText(text.empty() ? kNoScript : text);
}

void oucScripts::AddMarked(int index) {
    std::vector<Entry>& available = available_[index];
    // From the last marked entry to the first, as the list box hands them over.
    for (auto it = available.rbegin(); it != available.rend(); ++it) {
        if (it->marked) selected_[index].push_back({it->name, false});
    }
    UpdateLstA(index);
    RefreshButtons();
}

void oucScripts::RemoveMarked(int index) {
    std::erase_if(selected_[index], Marked);
    UpdateLstA(index);
    RefreshButtons();
}

void oucScripts::MoveMarked(bool up) {
    std::vector<Entry>& list = selected_[0];
    if (list.size() < 2) return;
    if (up) {
        // Walking downwards moves a marked entry one place per call, since it lands on an index
        // already passed: A, B*, C* becomes B*, A, C* and then B*, C*, A.
        for (std::size_t i = 1; i < list.size(); ++i) {
            if (list[i].marked) std::swap(list[i], list[i - 1]);
        }
    } else {
        // The mirrored walk starts at the last entry but one, so that i + 1 stays inside the list.
        // With three entries i takes the values 1 and 0; the size test above keeps size() - 1 from
        // wrapping.
        for (std::size_t i = list.size() - 1; i-- > 0;) {
            if (list[i].marked) std::swap(list[i], list[i + 1]);
        }
    }
    UpdateTB(0);
}

void oucScripts::ClearSelection() {
    TextBox(0).SetText("");
    selected_[0].clear();
    UpdateLstA(0);
    RefreshButtons();
}

void oucScripts::RefreshButtons() {
    Control("frameBlankPage").SetVisible(false);
    // Reads the folder again on each call, unlike the known names, which stay as they were at
    // construction.
    Control("cmdFindScripts").SetEnabled(!LoadScripts(scriptsFolder_).empty());
    const auto anyMarked = [](const std::vector<Entry>& list) { return std::any_of(list.begin(), list.end(), Marked); };
    Control("cmdAdd").SetEnabled(anyMarked(available_[0]));
    Control("cmdDelete").SetEnabled(anyMarked(selected_[0]));
    Control("cmdScriptsClear").SetEnabled(!selected_[0].empty());
    Control("cmdAddBlank").SetEnabled(anyMarked(available_[1]));
    Control("cmdDeleteBlank").SetEnabled(anyMarked(selected_[1]));
    const bool movable = selected_[0].size() > 1 && anyMarked(selected_[0]);
    Control("cmdMoveUp").SetEnabled(movable);
    Control("cmdMoveDown").SetEnabled(movable);
}

std::string oucScripts::ScriptWizardQuestion() const {
    return "This procedure identifies the best scripts to read your barcodes\r\n"
           "Candidate scripts are located in '" + scriptsFolder_ + "' folder\r\n"
           "If Koreth support provided additional scripts copy them in this folder\r\n"
           "\r\n"
           "Configure Input, Barcode Types and Barcode Filtering panels before execution.\r\n"
           "For faster script selection use only input files with missed barcodes, if known\r\n"
           "If configured, click OK";
}

void oucScripts::TakeWizardResult(const std::string& scripts) {
    if (scripts.empty()) return;
    // The proposal passes through the same parsing as a loaded project, so unknown names in it are
    // dropped.
    TextBox(0).SetText(scripts);
    ShowSelectedScripts();
}

}  // namespace sv
