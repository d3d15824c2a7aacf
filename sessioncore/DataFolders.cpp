/*
 * Builds the program's folder paths from the project settings and the system's folders, and looks
 * up the last results file without letting an error out.
 */
#include "sessioncore/DataFolders.h"

#include "sessioncore/RunState.h"
#include "foundation/KnownFolders.h"
#include "foundation/UtilFileSystem.h"

namespace sv {

std::string GetOutputRoot(RunState& runState) {
    IProcessingServices& processing = runState.gProcessing();
    // False makes an unknown macro raise an error; removing it silently would give the path of a
    // different folder.
    return GetOutputRoot(runState.Project().output.root, [&processing](const std::string& text) {
        return processing.ExpandMacros(text, false);
    });
}

std::string GetOutputRoot(const std::string& rootTemplate, const std::function<std::string(const std::string&)>& expand) {
    std::string root = ToSlashPath(expand(rootTemplate));
    // Tested after the expansion, so a template whose macros expand to nothing also falls back to
    // the documents folder.
    if (root.empty()) root = GetMyDocumentsFolder() + "/Sortivo";
    return AddBackslash(root);
}

std::string GetAppDataFolder() { return CommonAppDataFolder(); }

std::string GetSessionsFolder() { return GetAppDataFolder() + "Sessions/"; }

std::string GetServiceFolder() { return GetAppDataFolder() + "Service/"; }

std::string FindResultsSafe(RunState& runState) {
    IReportServices* reports = runState.gEngineServices().reports;
    if (reports == nullptr) return {};
    try {
        return reports->FindLastResultsFile();
    } catch (...) {
        return {};
    }
}

}  // namespace sv
