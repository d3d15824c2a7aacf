// The main window's project work without its window: loading a project file or the working
// configuration "$Config.svp" into every panel, building the project document back from the
// panels and handing it to the settings reader, writing the working configuration when the
// program saves its working state, Save Project, the default configuration of one panel or of
// all, the recent-projects list, and the snapshot behind the modified mark. The window supplies
// its own bound controls, the name editor's, and hooks for the option tree, the File menu and its
// caption.
// One thread: a ProjectConfig and everything it is given belong to the thread of the windows.
#pragma once

#include "foundation/MruList.h"
#include "foundation/UtilXmlAPI.h"
#include "foundation/clsXmlSettings.h"
#include "panels/OptionPanelCatalogue.h"
#include "panels/clsOptionForms.h"
#include "processing/TemplateValidation.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace sv {

inline constexpr const char* kWorkingConfigName = "$Config.svp";
inline constexpr const char* kInvalidProjectFile = "Invalid Sortivo project file: ";
inline constexpr const char* kMissingProjectFile = "Configuration file does not exists: ";
inline constexpr const char* kUnreadableProjectFile = "Configuration file cannot be opened: ";
inline constexpr const char* kKeepFoldersQuestion = "Do want to use Input/Output path from project file?";
inline constexpr const char* kLoadingProjectTitle = "Loading project";
// The panels whose settings a load keeps when the user answers No to kKeepFoldersQuestion: the
// panels of the input and output folders the question names.
inline constexpr std::array<const char*, 2> kKeptFolderPanels{kInputPanelKey, kOutputPanelKey};

// The working configuration (gLocalConfigPath): the program's data folder followed by "$Config.svp".
std::string WorkingConfigPath();

struct ProjectConfigHooks {
    // A load has set the panels: rebuild the option tree for the processing goal of this document.
    std::function<void(const XmlDoc& loaded)> buildOptionsTree;
    // The recent-projects list changed: refresh the File menu from it.
    std::function<void()> recentProjectsChanged;
    // The project file name or the modified mark changed: renew the caption.
    std::function<void()> captionChanged;
};

class ProjectConfig final {
public:
    // forms: the registry (its context holds the project and defaults documents); settings: the
    // settings reader the engine reads; recentProjects: the list of the File menu; lastError: where
    // a failed load leaves its reason (gLastError).
    ProjectConfig(OptionForms& forms, clsXmlSettings& settings, MruList& recentProjects, std::string& lastError,
                  std::string workingConfigPath = WorkingConfigPath());
    ProjectConfig(const ProjectConfig&) = delete;
    ProjectConfig& operator=(const ProjectConfig&) = delete;

    ControlContainer* mainWindow = nullptr;  // the main window's own bound controls (Main\...)
    ControlContainer* nameEditor = nullptr;  // the name-template editor's sample data (Sample\...)
    ProjectConfigHooks hooks;
    bool cmdLineMode = false;   // gCmdLineMode: -uc or a run option
    bool configLoaded = false;  // gConfigLoaded: a configuration was loaded or an interactive start tried

    // Attaches the name editor made after a document was loaded (the window of a -uy, -uc or
    // interactive start): its sample data becomes that of the document last loaded, as a load with
    // the editor there gives it. nullptr detaches it.
    void AttachNameEditor(ControlContainer* editor);

    const std::string& WorkingConfig() const { return workingConfigPath_; }
    // The project file last loaded or saved (lastConfigFileName); empty when none.
    const std::string& GetConfigFileName() const { return lastConfigFileName_; }
    // The modified mark: the panels no longer match the snapshot.
    bool GetModified() const { return bModified_; }
    // The project document as the project file was last loaded or saved; nullptr until then.
    const XmlDoc& DocSnapshot() const { return docSnapshot_; }

    // Loads a document into the main window, every registered panel and the name editor. sFile is
    // a project file, "" for the working configuration, or "*" for the working configuration and
    // then the most recent project of the recent-projects list that still exists. A panel setting
    // the document lacks gets the panel's recorded default. False when the file is missing or is
    // not a project (no Root); nothing is changed then.
    bool LoadConfig(const std::string& sFile);

    // Loads a project file with the recent-projects list, the keep-folders question (asked when
    // bAsk, outside the configure-only mode, and only while input sources are set) and the reason
    // of a failure in lastError. A load asked for while one runs is refused.
    bool LoadConfigFromFile(const std::string& sFile, bool bAsk);

    // A new project document built from the main window, every panel (after its BeforeSave) and
    // the name editor. The same values always give the same document.
    XmlDoc SaveConfigToDoc();
    // The project document := SaveConfigToDoc(); the settings reader reads it from now on.
    void SaveConfigLocal();
    // Writes the working configuration when forced, or outside command-line mode once a
    // configuration was loaded (so a process that loaded none never overwrites it).
    void SaveConfig(bool bForce);
    // SaveConfigLocal, then the project file written (the recent projects are stored as they
    // change, not here). A file that cannot be written raises; the old file stays as it was.
    void SaveConfigToFile(const std::string& path);
    // Save Project to a chosen path: the working configuration, the project file, the snapshot and
    // the recent-projects list.
    void SaveProject(const std::string& path);

    // Puts a project path at the top of the recent-projects list, except a file directly in the
    // service folder (GetServiceFolder) or one with the extension "xml" (letter case ignored).
    void UpdateMruFilesSV(const std::string& path, std::int32_t page = 0);

    // Default Configuration: the panel shown (allPanels false; nothing when none is shown) or every
    // registered panel takes its recorded defaults, which go into the project document at once.
    void DefaultConfiguration(bool allPanels);

    // A copy of doc becomes the snapshot of the project file at path; the modified mark is cleared.
    void SetProjectSnapshot(const XmlDoc& doc, const std::string& path);
    // The idle check: rebuilds the document from the panels, sets the modified mark by comparing it
    // with the snapshot, and gives the settings reader the rebuilt settings when they differ.
    // Nothing before a snapshot exists.
    void UpdateModified();

private:
    void ReloadRecentProjects();
    void AddRecentProject(const std::string& path, std::int32_t page);
    void RemoveRecentProject(const std::string& path);
    void LoadMostRecentProject();

    OptionForms& forms_;
    ProjectContext& context_;
    clsXmlSettings& settings_;
    MruList& recent_;
    std::string& lastError_;
    std::string workingConfigPath_;
    ControlContainer noControls_{"frmSV"};

    std::string lastConfigFileName_;
    XmlDoc docSnapshot_;
    XmlDoc loadedDoc_;  // the document LoadConfig last loaded
    bool bModified_ = false;
    bool loadingFile_ = false;  // LoadConfigFromFile runs
};

}  // namespace sv
