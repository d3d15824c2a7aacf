/*
 * Builds the main window's model in two stages and gives other code access to its panels. The
 * constructor binds the controls, loads the preferences and registers the panel factories; Load
 * then creates the panels through those factories. Since Load reads the configure-only flag from
 * the context, that flag must be set between the two. Panels are found by key afterwards, and a
 * panel that was not created gives a null pointer.
 */
#include "shell/MainForm.h"

#include "engine/ReadingPhase.h"
#include "engine/RunContext.h"
#include "sessioncore/RunState.h"
#include "foundation/MessageBox.h"
#include "foundation/SvError.h"
#include "panels/OptionPanelCatalogue.h"
#include "panels/PanelControls.h"
#include "panels/PanelFactories.h"
#include "panels/oucBarcodeDocs.h"
#include "panels/oucBarcodeFlags.h"
#include "panels/oucBarcodeRead.h"
#include "processing/SourceList.h"
#include "shell/ReportsSettingsPanel.h"

namespace sv {

// Members are built in the order the class declares them, not as listed here: project uses forms
// and recentProjects, and commands uses project and preferences, so those must stay declared
// earlier.
MainForm::MainForm(RunContext& runContext, ISessionRunner& session)
    : run(runContext),
      project(forms, runContext.Settings(), recentProjects, runContext.gLastError()),
      commands(project, session, runContext, preferences) {
    preferences.Load();
    // A stored preference the sessions cannot take is said once, as the program starts.
    if (const std::string problem = preferences.PageTimeLimitProblem(); !problem.empty())
        runContext.AddCommandLineError(problem);
    controls.AddComboBox("cmbMode", "Node[Main\\Profile]", {kGoalDocuments, kGoalReports});
    controls.AddTextBox("txtLastResultFile_", "Node[Main\\LastConfig]");
    controls.AddCheckBox("chkServiceEnabled", "Node[Main\\SrvEnable]");
    controls.AddCheckBox("chkDumpIntermediate", "Node[Main\\DumpIntermidiate]");
    // The project work and the panel services keep addresses of this form's members, which is one
    // reason the form cannot be copied.
    project.mainWindow = &controls;
    panelServices.settings = &runContext.Settings();
    panelServices.run = &runContext;
    panelServices.preferences = &preferences;
    // Lets a panel have the project document rebuilt without knowing the form.
    panelServices.rebuildProject = [this] { project.SaveConfigLocal(); };
    AddPanelFactories(forms, panelServices);
    forms.AddFactory(kReportsPanelClass, [this](ProjectContext&) {
        return std::make_unique<ReportsSettingsPanel>(run.gMacros(), panelServices);
    });
}

void MainForm::Load() {
    if (loaded_) return;
    // Set before the work, so a call arriving while the panels are being made returns at once.
    loaded_ = true;
    try {
        gMruMax() = 10;
        // The table's order is the order of creation.
        for (const OptionPanelInfo& info : kOptionPanels) {
            // The configure-only window runs no session, so it has no Status panel.
            if (info.key == kStatusPanelKey && context.configOnlyMode) continue;
            forms.CreateOptionPanel(std::string(info.className));
        }
        SelectCombosDefaultInControls(controls);
        commands.toolbarsLoaded = true;
        if (commands.hooks.writeServiceStatus) commands.hooks.writeServiceStatus("status", "");
    } catch (...) {
        ShowMessage(CurrentErrorAsSvError().description());
        // Callers learn of the failure only through Loaded(), since the exception ends here;
        // Program::Start then ends the process.
        loaded_ = false;
    }
}

void MainForm::Activate() {
    controls.Control("chkDumpIntermediate").SetCheckState(kUnchecked);
}

IInputSourceText* MainForm::InputSource() const {
    return PanelOf<IInputSourceText>(kInputPanelKey);
}

void MainForm::ConnectReadingPanels(ReadingPanels& panels) const {
    panels.barcodeRead = PanelOf<oucBarcodeRead>(kBarcodeReadPanelKey);
    const oucBarcodeDocs* docs = PanelOf<oucBarcodeDocs>(kBarcodeDocsPanelKey);
    // The reading phase gets the address of the panel's own definition, not a copy, so the panel
    // must outlive its use.
    panels.barcodeDocs = docs != nullptr ? &docs->Definition() : nullptr;
    panels.barcodeFlags = PanelOf<oucBarcodeFlags>(kBarcodeFlagsPanelKey);
    panels.scripts = nullptr;  // the scripts of Scripts\Read, configured by the reading phase itself
}

}  // namespace sv
