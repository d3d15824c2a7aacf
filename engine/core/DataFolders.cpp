/*
 * Builds the folder paths for output, sessions and service data, and looks up the last results
 * file through the engine's report services. The sessions and service folders hang directly on the
 * application data folder.
 */
#include "engine/core/DataFolders.h"

#include "engine/core/EngineServices.h"
#include "foundation/KnownFolders.h"
#include "foundation/UtilFileSystem.h"
#include "foundation/clsXmlSettings.h"

namespace sv {

std::string GetOutputRoot() {
    std::string root = gSettings().GetString("Output\\Root", "");
    // Expanded before the empty test, so a setting that expands to nothing also falls back to the
    // documents folder.
    if (IProcessingServices* processing = gEngineServices().processing) root = processing->ExpandMacros(root, false);
    root = ToSlashPath(root);
    if (root.empty()) root = GetMyDocumentsFolder() + "/Sortivo";
    return AddBackslash(root);
}

std::string GetAppDataFolder() { return CommonAppDataFolder(); }

std::string GetSessionsFolder() { return GetAppDataFolder() + "Sessions/"; }

std::string GetServiceFolder() { return GetAppDataFolder() + "Service/"; }

std::string FindResultsSafe() {
    // An empty answer means no report services, a failed search or nothing found.
    IReportServices* reports = gEngineServices().reports;
    if (reports == nullptr) return {};
    try {
        return reports->FindLastResultsFile();
    } catch (...) {
        return {};
    }
}

}  // namespace sv
