/*
 * Brings paths into a resolved form that can be compared as text, and derives a session's output
 * folders by expanding the macros of its stored project. The containment test follows no links
 * itself, so both of its arguments have to be resolved beforehand. An empty string stands for a
 * path that cannot be had; it lies inside nothing and contains nothing.
 */
#include "reports/SessionFolders.h"

#include "sessioncore/ProjectSettings.h"
#include "sessioncore/SessionResults.h"
#include "foundation/SvError.h"
#include "foundation/UtilFileSystem.h"
#include "foundation/UtilStrings.h"
#include "foundation/clsXmlSettings.h"
#include "processing/MacroCatalogue.h"
#include "processing/OutputFolders.h"
#include "processing/clsMacros.h"

#include <algorithm>
#include <filesystem>
#include <functional>

namespace sv {

namespace {

// The folder of a setting's expansion, resolved; "" when it cannot be had.
std::string ExpandedFolder(const std::function<std::string()>& expand) {
    try {
        const std::string resolved = ResolvedPath(ToSlashPath(expand()));
        // The file system's root would contain every absolute path, so it is treated as no folder
        // at all.
        return resolved == "/" ? std::string() : resolved;
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace

std::string ResolvedPath(const std::string& path) {
    // A relative path would be resolved against the process's current folder, which has nothing to
    // do with the session.
    if (path.empty() || path.front() != '/') return {};
    std::error_code ec;
    std::string resolved = std::filesystem::weakly_canonical(std::filesystem::path(path), ec).lexically_normal().string();
    if (ec) return {};
    while (resolved.size() > 1 && resolved.back() == '/') resolved.pop_back();
    return resolved;
}

std::string ResolvedFilePath(const std::string& recorded) { return FilePathResolver().Resolve(recorded); }

std::string FilePathResolver::Resolve(const std::string& recorded) {
    const std::filesystem::path written(ToSlashPath(recorded));
    const std::string name = written.filename().string();
    // The name is appended unresolved, so a ".." here would lead out of the folder: "/out/.." has
    // the name "..", and "/out/" has none.
    if (name.empty() || name == "." || name == "..") return {};
    const std::string parent = written.parent_path().string();
    auto found = folders_.find(parent);
    // A folder that does not resolve is stored as "" as well, so it is not tried again for the
    // next file.
    if (found == folders_.end()) found = folders_.emplace(parent, ResolvedPath(parent)).first;
    const std::string& folder = found->second;
    if (folder.empty()) return {};
    return (folder == "/" ? "/" : folder + "/") + name;
}

bool IsInsideFolder(const std::string& resolvedPath, const std::string& resolvedFolder, bool orSame) {
    if (resolvedPath.empty() || resolvedFolder.empty()) return false;
    if (resolvedPath == resolvedFolder) return orSame;
    // The added slash keeps /out from matching /output/a.pdf; the root already ends in one.
    const std::string prefix = resolvedFolder == "/" ? resolvedFolder : resolvedFolder + "/";
    return resolvedPath.starts_with(prefix);
}

std::vector<std::string> SessionOutputFolders(const XmlDoc& results, const XmlDoc& project) {
    std::vector<std::string> folders;
    if (!project) return folders;
    clsXmlSettings settings;
    settings.doc = project;
    MacroContext context;
    MacroCursor cursor;
    cursor.document = results;
    // Without a results document the expansion still runs, with no session node set.
    if (results) cursor.gNodeSession = results->document_element().child(kSessionElement);
    const MacroCursorScope walk(context, cursor);
    clsMacros table(context, settings);
    BuildMacroTable(table);

    const std::string root = ExpandedFolder([&table] { return OutputRootFolder(table); });
    const std::string exceptionFolder = OutputSettings::Load(settings).exceptionFolder;
    const std::string exceptions =
        ExpandedFolder([&table, &exceptionFolder] { return table.Expand(exceptionFolder, false); });
    for (const std::string& folder : {root, exceptions}) {
        // Only an equal folder is dropped. An exceptions folder below the root stays in the list
        // after it, so a search from the front meets the root first.
        if (!folder.empty() && std::find(folders.begin(), folders.end(), folder) == folders.end()) {
            folders.push_back(folder);
        }
    }
    return folders;
}

}  // namespace sv
