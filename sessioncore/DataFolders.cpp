#include "sessioncore/DataFolders.h"

#include "sessioncore/RunState.h"
#include "foundation/KnownFolders.h"
#include "foundation/UtilFileSystem.h"
#include "foundation/clsXmlSettings.h"

namespace sv {

std::string GetOutputRoot(RunState& runState) {
    IProcessingServices& processing = runState.gProcessing();
    return GetOutputRoot(runState.Settings(), [&processing](const std::string& text) {
        return processing.ExpandMacros(text, false);
    });
}

std::string GetOutputRoot(const clsXmlSettings& settings, const std::function<std::string(const std::string&)>& expand) {
    std::string root = ToSlashPath(expand(settings.GetString("Output\\Root", "")));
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
