// The page processor's script lists: loading script files and folders into cScripts, and what a
// script may show through "Proc".
#include "engine/ScriptLibrary.h"
#include "engine/RunContext.h"
#include "engine/ScriptState.h"
#include "engine/clsProcBarcode.h"
#include "engine/clsScript.h"
#include "sessioncore/EngineServices.h"
#include "sessioncore/ExceptionRecords.h"
#include "sessioncore/LastingProblems.h"
#include "sessioncore/ResultsElements.h"
#include "sessioncore/SessionResults.h"
#include "foundation/MessageBox.h"
#include "foundation/SvError.h"
#include "foundation/UtilFileSystem.h"
#include "foundation/UtilStrings.h"
#include "processing/SourceList.h"

#include <algorithm>
#include <filesystem>

namespace sv {

namespace {

// Every "*.cbs" file of the folder (letter case of the extension ignored), by name.
std::vector<std::string> EncodedScriptsOf(const std::string& folder) {
    std::vector<std::string> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() > 4 && EqualsNoCase(name.substr(name.size() - 4), ".cbs") && entry.is_regular_file(ec))
            files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

// Every pass loads its scripts again (a script fixed meanwhile loads): one that stays unloadable is
// a lasting problem.
bool clsProcBarcode::RecordScriptProblem(const std::string& script, const std::string& text) {
    ++scriptsNotLoaded_;
    return !doc || AddLastingException(run_, GetSessionNode(doc), "script " + script, exsrc::kBarcodeReading, text);
}

void clsProcBarcode::RecordScriptLoaded(const std::string& script) {
    if (doc) EndLastingProblem(run_, "script " + script);
}

std::shared_ptr<clsScript> clsProcBarcode::LoadScript(const std::string& file, const std::string* given) {
    auto script = std::make_shared<clsScript>(run_);
    script->fileName = file;
    std::string text;
    try {
        text = given ? *given : ReadScriptFile(file);
        script->sourceText = text;
        script->SetStopHook(RunStop());
        script->InitScript(std::static_pointer_cast<automation::DispatchObject>(weak_from_this().lock()));
        script->AddScriptText(text);
        script->keepsPageState = ScriptKeepsPageState(text);
    } catch (...) {
        const SvError e = CurrentErrorAsSvError(exsrc::kBarcodeReading);
        // Recorded in every run, so a run with a window says it where a run without one does; the
        // window's box comes when the line does, not at every pass of a monitoring run.
        const bool said = RecordScriptProblem(file, "Script " + script->shortName() + " was not loaded: " + e.description());
        if (said && HasMessageBoxHandler()) ShowMessage(e.description());
        return nullptr;
    }
    RecordScriptLoaded(file);
    NoteScriptWithoutEnhance(*script, text);
    return script;
}

// A script that loads but has no "Enhance" (an empty file, a procedure of another name) prepares
// no page: its entry reads nothing. Said by name as a lasting problem, so once while it stays so.
void clsProcBarcode::NoteScriptWithoutEnhance(clsScript& script, const std::string& text) {
    if (!doc) return;
    const std::string subject = "procedure of script " + script.fileName;
    if (script.IsCalidProc(kEnhanceProcedure)) {
        EndLastingProblem(run_, subject);
        return;
    }
    const bool blank = text.find_first_not_of(" \t\r\n") == std::string::npos;
    AddLastingException(run_, GetSessionNode(doc), subject, exsrc::kBarcodeReading,
                        "Script " + script.shortName() + (blank ? " is empty" : " has no procedure " + std::string(kEnhanceProcedure)) +
                            ": its entry reads nothing (" + script.fileName + ")");
}

bool clsProcBarcode::AddScriptsPath(const std::string& sPath) {
    if (IsExistingFile(sPath)) {
        std::shared_ptr<clsScript> script = LoadScript(sPath);
        if (!script) return false;
        cScripts.push_back(std::move(script));
        return true;
    }
    if (IsExistingFolder(sPath)) {
        RecordScriptLoaded(sPath);
        bool any = false;
        for (const std::string& file : EncodedScriptsOf(sPath)) {
            if (std::shared_ptr<clsScript> script = LoadScript(file)) {
                cScripts.push_back(std::move(script));
                any = true;
            }
        }
        return any;
    }
    RecordScriptProblem(sPath, "Script file or folder does not exists: " + sPath);
    return false;
}

bool clsProcBarcode::AddScriptText(const std::string& file, const std::string& text) {
    std::shared_ptr<clsScript> script = LoadScript(file, &text);
    if (!script) return false;
    cScripts.push_back(std::move(script));
    return true;
}

bool clsProcBarcode::AddScripts(const std::string& sPath) {
    const std::string text = run_.gProcessing().ExpandMacros(sPath, false);
    bool result = false;
    for (const std::string& path : SplitFileList(text)) result = AddScriptsPath(path);
    return result;
}

bool clsProcBarcode::AddScriptsList(const std::string& sScripts, std::string sFolder) {
    if (sFolder.empty()) sFolder = GetScriptsFolder();
    std::shared_ptr<clsScript> noScript;
    bool result = false;
    std::size_t start = 0;
    while (start <= sScripts.size()) {
        std::size_t end = sScripts.find(' ', start);
        if (end == std::string::npos) end = sScripts.size();
        const std::string name = sScripts.substr(start, end - start);
        start = end + 1;
        if (name.empty()) continue;
        if (name == kNoScript) {
            if (!noScript) noScript = std::make_shared<clsScript>(run_);
            cScripts.push_back(noScript);
            continue;
        }
        if (!IsPlainScriptName(name)) {
            RecordScriptProblem(name, "Script name refused (not a file name inside the scripts folder): " + name);
            result = false;
            continue;
        }
        const std::string folder = AddBackslash(ToSlashPath(sFolder));
        result = AddScriptsPath(IsPlainScriptPath(name) ? folder + kRawScriptsFolder + "/" + name : folder + name);
    }
    return result;
}

void clsProcBarcode::xTestMessage(const std::string& str) {
    if (HasMessageBoxHandler()) {
        ShowMessage(str);
        return;
    }
    pugi::xml_node node = currentImage_;
    if (!node && doc) node = GetSessionNode(doc);
    if (node) AddException(run_, node, exsrc::kBarcodeReading, "Script message: " + str);
}

}  // namespace sv
