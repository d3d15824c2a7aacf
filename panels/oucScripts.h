// The Imaging Scripts panel: the ordered selection of recognition-enhancement scripts pages are
// read with, out of the scripts the scripts folder holds ("No_Script" is the plain read), and the
// blank-page list stored beside it. The settings are two texts of names separated by blanks; the
// lists are rebuilt from them each time the panel opens, keeping only known names. The scripts'
// time limit (Scripts\TimeLimit) is kept as the project has it, shown nowhere. Script names
// are plain file names inside the scripts folders: a name that leads elsewhere is refused.
// One thread, like every control model.
#pragma once

#include "panels/OptionPanel.h"
#include "sessioncore/ProjectSettings.h"

#include <array>
#include <string>
#include <vector>

namespace sv {


// Why a script name from a project cannot be used ("" when it can): it must be a plain file name.
std::string CheckScriptName(const std::string& name);

class oucScripts : public OptionPanel {
public:
    // The scripts of the two folders are listed once, at creation (empty folders: the scripts
    // folder and the blank-page scripts folder beside the program).
    explicit oucScripts(const std::string& scriptsFolder = {}, const std::string& blankScriptsFolder = {});

    // Rebuilds both lists from the two settings.
    void AfterLoad() override;

    struct Entry {
        std::string name;
        bool marked = false;
        // A name from the project that is no plain file name: listed (marked) so the user sees
        // and removes it, never written into the setting and so never run.
        bool refused = false;
    };
    // Index 0: the reading lists; 1: the blank-page lists.
    std::vector<Entry>& Available(int index) { return available_[index]; }
    std::vector<Entry>& Selected(int index) { return selected_[index]; }

    // Appends the name to the selected list (an empty name clears it), then UpdateTB.
    void AddS(int index, const std::string& name);
    // Refills the available list with the known names not selected, then UpdateTB.
    void UpdateLstA(int index);
    // Writes the selected list into its setting; an empty list writes "No_Script".
    void UpdateTB(int index);

    // The buttons: add the marked available entries, remove the marked selected ones, move the
    // marked selected entries up or down, clear the reading selection.
    void AddMarked(int index);
    void RemoveMarked(int index);
    void MoveMarked(bool up);
    void ClearSelection();
    // Enables the buttons as the lists say.
    void RefreshButtons();

    // The Script Wizard's question before its test run (OK runs it).
    std::string ScriptWizardQuestion() const;
    // The test run's confirmed proposal becomes the reading selection; "" changes nothing.
    void TakeWizardResult(const std::string& scripts);

private:
    // The lists of both kinds from the setting texts (AfterLoad, and the constructor, which must
    // not call the overridable AfterLoad).
    void ShowSelectedScripts();
    ControlField& TextBox(int index) const;

    std::array<std::vector<std::string>, 2> known_;
    std::array<std::vector<Entry>, 2> available_;
    std::array<std::vector<Entry>, 2> selected_;
    std::string scriptsFolder_;
};

}  // namespace sv
