// The main window's model (the process's one `gMainForm`): its own bound controls (goal, last
// result file, service and dump boxes), the option panels and their registry, the project work,
// and the session commands. The window, when it exists, is a view over it; a run without a window
// (-p, -sx, a hidden start serving requests) uses the model alone.
//
// Load() is the window's one-time set-up: the option panels in their fixed order (the Status panel
// ninth, but not in the configure-only mode), the goal combo prepared, the commands ready and the
// first status file written. The Status panel is fed only while a window shows it.
//
// Threads: the user-interface thread only.
#pragma once

#include "foundation/MruList.h"
#include "panels/ControlContainer.h"
#include "panels/PanelServices.h"
#include "panels/clsOptionForms.h"
#include "panels/frmPreferences.h"
#include "shell/ProjectConfig.h"
#include "shell/SessionCommands.h"

#include <string>

namespace sv {

class IInputSourceText;
class RunContext;
struct ReadingPanels;

// The goal combo's items: code in brackets, then the label.
inline constexpr const char* kGoalDocuments = "[105]Document Processing";
inline constexpr const char* kGoalReports = "[104]Barcode Reporting";

class MainForm {
public:
    // runContext: the session state the window shows and drives; session: how its commands run a
    // session. Both must outlive the form.
    MainForm(RunContext& runContext, ISessionRunner& session);
    MainForm(const MainForm&) = delete;
    MainForm& operator=(const MainForm&) = delete;

    // The run context: the session (gSession), its hooks into the window (gSessionHooks), the
    // live status document (gStatusDoc), the run controls and the reading panels.
    RunContext& run;
    ProjectContext context;
    PanelServices panelServices;
    OptionForms forms{context};
    ControlContainer controls{"frmSV"};  // cmbMode, txtLastResultFile_, chkServiceEnabled, chkDumpIntermediate
    // The user's preferences (the Preferences window's model), loaded with the form.
    frmPreferences preferences;
    MruList recentProjects;  // the one recent-projects list: the project work keeps and stores it, the File menu shows it
    ProjectConfig project;
    SessionCommands commands;

    // The one-time set-up; a second call does nothing. An error shows its description, clears
    // Loaded() and ends the set-up (the caller then ends the program).
    void Load();
    // The window's activation: the dump box is cleared, so a project document rebuilt from the
    // window always holds 0 for Main\DumpIntermidiate.
    void Activate();
    // gMainWindowLoaded: the load has begun and did not fail.
    bool Loaded() const { return loaded_; }

    // The panel of the key as the given class (or interface); nullptr when there is none.
    template <class Panel>
    Panel* PanelOf(const char* key) const {
        const clsOptionForms* entry = forms.GetOptionsCls(key);
        return entry != nullptr ? dynamic_cast<Panel*>(entry->uc) : nullptr;
    }
    // The Input panel's source text (oucInput); nullptr when it was not created.
    IInputSourceText* InputSource() const;
    // Points the reading phase at the barcode panels of this window.
    void ConnectReadingPanels(ReadingPanels& panels) const;

private:
    bool loaded_ = false;
};

}  // namespace sv
