/*
 * Moves project settings between XML documents, the option panels, the settings reader and the
 * recent-projects list. A load runs from LoadConfigFromFile through LoadConfig, which fills the
 * panels and hands one shared document to context_.configDoc, settings_.doc and loadedDoc_. A save
 * goes the other way: SaveConfigToDoc reads the panels into a new document, which SaveConfigLocal
 * makes current before it is written. The snapshot is a separate copy that UpdateModified compares
 * with the panels as text. DoEvents runs during a load, so events can arrive halfway; loadingFile_
 * turns away a second LoadConfigFromFile.
 */
#include "shell/ProjectConfig.h"

#include "sessioncore/DataFolders.h"
#include "foundation/DoEvents.h"
#include "foundation/FlagScope.h"
#include "foundation/MessageBox.h"
#include "foundation/RegularFile.h"
#include "foundation/SvError.h"
#include "foundation/UtilFileSystem.h"
#include "foundation/UtilRegSettings.h"
#include "foundation/clsDictionary.h"
#include "panels/ControlBinder.h"
#include "shell/ProjectFiles.h"

namespace sv {

namespace {

constexpr std::int32_t kRecentProjectSlots = 10;
constexpr const char* kAllRecentFiles = "*";

bool SameText(const std::string& a, const std::string& b) {
    return ToLowerText(a) == ToLowerText(b);
}

// The folder is cut off first, so a dot in a folder name makes no extension: "/data.v2/job" leaves
// "job" and gives an empty result, while "a.tar.XML" gives "XML". Without a separator find_last_of
// returns npos, and npos + 1 wraps to 0, which keeps the whole path.
std::string ExtensionOf(const std::string& path) {
    const std::string name = path.substr(path.find_last_of("/\\") + 1);
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

}  // namespace

std::string WorkingConfigPath() {
    return GetAppDataFolder() + kWorkingConfigName;
}

ProjectConfig::ProjectConfig(OptionForms& forms, clsXmlSettings& settings, MruList& recentProjects,
                             std::string& lastError, std::string workingConfigPath)
    : forms_(forms),
      context_(forms.Context()),
      settings_(settings),
      recent_(recentProjects),
      lastError_(lastError),
      workingConfigPath_(std::move(workingConfigPath)) {}

void ProjectConfig::ReloadRecentProjects() {
    recent_.Load(gRegAppName());
    if (hooks.recentProjectsChanged) hooks.recentProjectsChanged();
}

// Both change the list as the settings hold it now, which a command-line run has not read
// before its project is added (and another program may have changed since): the rest of the
// list is kept.
void ProjectConfig::AddRecentProject(const std::string& path, std::int32_t page) {
    recent_.Load(gRegAppName());
    // Stored only when Add returns true; the hook below runs either way.
    if (recent_.Add(path, page)) recent_.Save(gRegAppName());
    if (hooks.recentProjectsChanged) hooks.recentProjectsChanged();
}

void ProjectConfig::RemoveRecentProject(const std::string& path) {
    recent_.Load(gRegAppName());
    if (recent_.Remove(path, 0)) recent_.Save(gRegAppName());
    if (hooks.recentProjectsChanged) hooks.recentProjectsChanged();
}

bool ProjectConfig::LoadConfig(const std::string& sFile) {
    const FlagScope loading(context_.loadingConfig);
    gMruMax() = kRecentProjectSlots;
    ReloadRecentProjects();

    const bool thenRecent = sFile == kAllRecentFiles;
    const std::string& source = sFile.empty() || thenRecent ? workingConfigPath_ : sFile;
    XmlDoc doc;
    // The document stays local until the window has accepted it, so a failure here or just below
    // leaves configDoc, settings_.doc and loadedDoc_ as they were.
    if (!IsExistingFile(source) || !LoadProjectFile(doc, source)) return false;

    // Without a window the empty container still goes through the call, because its result decides
    // whether the document counts as a project.
    ControlContainer& window = mainWindow != nullptr ? *mainWindow : noControls_;
    if (!LoadSettingsFromDoc(window, doc, kProjectRootPath)) return false;
    for (const auto& entry : forms_.Entries()) {
        if (entry->uc == nullptr) continue;
        // A setting the project lacks (a project older than the panel) takes the panel's default
        // instead of whatever the panel showed before.
        LoadSettingsFromDoc(*entry->uc, context_.defaultsDoc, kProjectRootPath);
        LoadSettingsFromDoc(*entry->uc, doc, kProjectRootPath);
        // Waiting events are handled between panels, at a moment when some panels hold the new
        // project and the rest still hold the old one.
        DoEvents();
    }
    if (hooks.buildOptionsTree) hooks.buildOptionsTree(doc);
    if (nameEditor != nullptr) LoadSettingsFromDoc(*nameEditor, doc, kProjectRootPath);
    // The three handles share one document, so the in-place reset in UpdateModified shows through
    // each of them that still points to it.
    loadedDoc_ = doc;
    context_.configDoc = doc;
    settings_.doc = doc;
    configLoaded = true;

    // The working configuration is fully in place by now, so it remains if the recent project
    // fails to load, and the result is true in either case.
    if (thenRecent) LoadMostRecentProject();
    return true;
}

void ProjectConfig::AttachNameEditor(ControlContainer* editor) {
    nameEditor = editor;
    // An editor attached before any load is filled later by LoadConfig, which finds it in
    // nameEditor.
    if (editor == nullptr || !loadedDoc_) return;
    const FlagScope loading(context_.loadingConfig);
    LoadSettingsFromDoc(*editor, loadedDoc_, kProjectRootPath);
}

// Looks at entry 1 on each pass, since removing a missing path lets the next one move up: with A
// and B missing and C present, the third pass loads C. The first file that exists ends the search
// even if its load fails. The slot count bounds the loop should a removal not take hold.
void ProjectConfig::LoadMostRecentProject() {
    for (std::int32_t attempt = 0; attempt < kRecentProjectSlots; ++attempt) {
        const std::string path = recent_.Entry(1);
        if (path.empty()) return;
        if (IsExistingFile(path)) {
            LoadConfigFromFile(path, false);
            return;
        }
        RemoveRecentProject(path);
    }
}

bool ProjectConfig::LoadConfigFromFile(const std::string& sFile, bool bAsk) {
    // A request delivered by DoEvents during a load ends here, with lastError_ left to the load
    // that is running.
    if (loadingFile_) return false;
    const FlagScope loadingFile(loadingFile_);

    bool keepFolders = false;
    // A source text made only of blanks counts as no sources, so no question is shown and the
    // folders come from the file.
    if (bAsk && !context_.configOnlyMode && GetSourceText(forms_).find_first_not_of(' ') != std::string::npos) {
        MessageBoxRequest question;
        question.text = kKeepFoldersQuestion;
        question.title = kLoadingProjectTitle;
        question.buttons = MsgButtons::YesNo;
        question.icon = MsgIcon::Question;
        question.defaultAnswer = MsgAnswer::Yes;
        keepFolders = ShowMessageBox(question) == MsgAnswer::No;
    }
    lastError_.clear();

    std::string reason = kMissingProjectFile;
    const bool exists = IsExistingFile(sFile);
    // Only an existing file is asked for its error. A missing one leaves why empty and goes on to
    // the end, where it is dropped from the recent projects.
    if (const std::string why = exists ? RegularFileError(sFile) : std::string(); !why.empty()) {
        // Not an invalid project: one the user may not read, which stays in the recent projects.
        lastError_ = kUnreadableProjectFile + sFile + ": " + why;
        return false;
    }
    if (exists) {
        // Holds the folder panels' values across LoadConfig, which overwrites the panels; they are
        // read back from here once it has succeeded.
        const XmlDoc kept = NewProjectDocument();
        if (keepFolders) {
            for (const char* key : kKeptFolderPanels) {
                if (const clsOptionForms* entry = forms_.GetOptionsCls(key); entry != nullptr && entry->uc != nullptr) {
                    SaveSettingsToDoc(*entry->uc, kept, kProjectRootPath);
                }
            }
        }
        // LoadConfig rereads the list from the settings, so the entry has to be stored before it.
        // A load that fails takes the path out again below.
        UpdateMruFilesSV(sFile);
        if (LoadConfig(sFile)) {
            DoEvents();
            if (keepFolders) {
                for (const char* key : kKeptFolderPanels) {
                    if (const clsOptionForms* entry = forms_.GetOptionsCls(key); entry != nullptr && entry->uc != nullptr) {
                        LoadSettingsFromDoc(*entry->uc, kept, kProjectRootPath);
                    }
                }
            }
            // The snapshot is taken from the loaded document, not from the panels, so kept folders
            // that differ from the file's make the next UpdateModified set the modified mark.
            SetProjectSnapshot(context_.configDoc, sFile);
            return true;
        }
        reason = kInvalidProjectFile;
    }
    RemoveRecentProject(sFile);
    lastError_ = reason + sFile;
    return false;
}

XmlDoc ProjectConfig::SaveConfigToDoc() {
    XmlDoc doc = NewProjectDocument();
    SaveSettingsToDoc(mainWindow != nullptr ? *mainWindow : noControls_, doc, kProjectRootPath);
    for (const auto& entry : forms_.Entries()) {
        if (entry->uc == nullptr) continue;
        try {
            entry->uc->BeforeSave();
        } catch (const std::exception&) {
            // The panel is saved with the values its controls hold.
        }
        SaveSettingsToDoc(*entry->uc, doc, kProjectRootPath);
    }
    if (nameEditor != nullptr) SaveSettingsToDoc(*nameEditor, doc, kProjectRootPath);
    return doc;
}

void ProjectConfig::SaveConfigLocal() {
    // The project document and the reader move to the new document together; loadedDoc_ stays with
    // the one last loaded.
    context_.configDoc = SaveConfigToDoc();
    settings_.doc = context_.configDoc;
}

void ProjectConfig::SaveConfig(bool bForce) {
    if (bForce || (!cmdLineMode && configLoaded)) SaveConfigToFile(workingConfigPath_);
}

void ProjectConfig::SaveConfigToFile(const std::string& path) {
    SaveConfigLocal();
    // The recent projects are not written here: each change was stored as it was made, and the
    // list read then would undo what another program (a command-line run) added since.
    if (!SaveProjectFile(context_.configDoc, path)) {
        RaiseError(err::kGeneral, "SaveProjectFile", "The project file could not be written: " + path);
    }
}

void ProjectConfig::SaveProject(const std::string& path) {
    // Leaves a freshly built configDoc, which is the document written next. If the working
    // configuration cannot be written, the raise comes before the project file, the snapshot and
    // the recent projects are touched.
    SaveConfig(true);
    if (!SaveProjectFile(context_.configDoc, path)) {
        RaiseError(err::kGeneral, "SaveProjectFile", "The project file could not be written: " + path);
    }
    SetProjectSnapshot(context_.configDoc, path);
    UpdateMruFilesSV(path);
}

void ProjectConfig::UpdateMruFilesSV(const std::string& path, std::int32_t page) {
    const std::string serviceFolder = GetServiceFolder();
    // The whole parent folder is compared, so a file in a subfolder of the service folder is still
    // listed.
    const bool inServiceFolder = SameText(GetParentFolderName(path) + "/", serviceFolder);
    if (inServiceFolder || SameText(ExtensionOf(path), "xml")) return;
    AddRecentProject(path, page);
}

void ProjectConfig::DefaultConfiguration(bool allPanels) {
    std::vector<OptionPanel*> panels;
    if (allPanels) {
        for (const auto& entry : forms_.Entries()) {
            if (entry->uc != nullptr) panels.push_back(entry->uc);
        }
    } else if (const clsOptionForms* current = forms_.Current(); current != nullptr && current->uc != nullptr) {
        panels.push_back(current->uc);
    }
    for (OptionPanel* panel : panels) {
        // Defaults go into the panel before the panel is written out; in the reverse order the
        // document would receive the old values.
        LoadSettingsFromDoc(*panel, context_.defaultsDoc, kProjectRootPath);
        SaveSettingsToDoc(*panel, context_.configDoc, kProjectRootPath);
    }
}

void ProjectConfig::SetProjectSnapshot(const XmlDoc& doc, const std::string& path) {
    // Copying through text gives the snapshot its own tree, which a later in-place reset of the
    // reader's document cannot alter.
    docSnapshot_ = OpenXml(XmlText(doc), true);
    lastConfigFileName_ = path;
    bModified_ = false;
    if (hooks.captionChanged) hooks.captionChanged();
}

void ProjectConfig::UpdateModified() {
    if (!docSnapshot_) return;
    // This also runs BeforeSave on every registered panel, so that method must tolerate being
    // called at each check.
    const XmlDoc fresh = SaveConfigToDoc();
    const std::string freshText = XmlText(fresh);
    const bool modified = XmlText(docSnapshot_) != freshText;
    if (!settings_.doc) {
        settings_.doc = fresh;
    } else if (XmlText(settings_.doc) != freshText) {
        // In place: whoever shares the reader's document (the project document) sees the edit too.
        settings_.doc->reset(*fresh);
    }
    // The caption is renewed only when the mark flips: a first edit calls the hook, further edits
    // do not, and undoing them all calls it once more.
    if (modified != bModified_) {
        bModified_ = modified;
        if (hooks.captionChanged) hooks.captionChanged();
    }
}

}  // namespace sv
