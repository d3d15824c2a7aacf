/*
 * Builds default folder templates, resolves the output root and derives variants of file names.
 * Templates keep the "<OutputRoot>" macro unexpanded; OutputRootFolder is where the table expands
 * a root. Both kinds of name variant turn the path into slash form, split it and join it again
 * through InFolder.
 */
#include "processing/OutputFolders.h"

#include "sessioncore/DataFolders.h"
#include "foundation/KnownFolders.h"
#include "foundation/SvError.h"
#include "foundation/UtilFileSystem.h"
#include "foundation/UtilIsValidFileName.h"
#include "processing/MacroText.h"
#include "processing/clsMacros.h"

#include <cstdio>

namespace sv {

namespace {

std::string FolderTemplate(const std::string& folder) { return GetOutputRootTemplate() + folder + "/"; }

// The folder and a name in it ("" folder: the name alone).
std::string InFolder(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    // The folder of "/a.pdf" is "/" itself, so a second slash must not be added.
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

}  // namespace

std::string GetOutputRootTemplate() { return "<OutputRoot>/"; }
std::string GetOutputFolderTemplate() { return FolderTemplate("Output"); }
std::string GetProcessedFolderTemplate() { return kProcessedFolderTemplate; }
std::string GetExceptionsFolderTemplate() { return kExceptionsFolderTemplate; }

std::string GetScriptsFolder() { return AppFolder() + "Scripts"; }
std::string GetBlankScriptsFolder() { return AppFolder() + "BlankScripts"; }

std::string OutputRootFolder(clsMacros& table) {
    // The root setting may contain macros, and expanding them can ask for the output root again;
    // Nested runs the work under a name so that this is noticed.
    return table.Nested("OutputRoot", [&table] {
        return GetOutputRoot(table.Project().output.root,
                             [&table](const std::string& text) { return table.Expand(text, false); });
    });
}

std::string UniqueFileName(const std::string& path) {
    return UniqueFileName(path, [](const std::string& candidate) {
        return IsExistingFile(candidate) || IsExistingFolder(candidate);
    });
}

std::string UniqueFileName(const std::string& path, const std::function<bool(const std::string&)>& taken) {
    const std::string slashPath = ToSlashPath(path);
    const std::string folder = PathFolderPart(slashPath);
    const std::string stem = PathBasePart(slashPath) + "._";
    const std::string tail = "_." + PathExtPart(slashPath);
    for (int n = 1; n <= 9999; ++n) {
        char number[12];  // room for any int, though n stops at 9999
        std::snprintf(number, sizeof number, "%04d", n);
        // Only tests names and creates nothing, so the result is free just at the moment of the
        // test. Candidates are tried in rising order, and gaps in the numbering are filled first.
        const std::string candidate = InFolder(folder, stem + number + tail);
        if (!taken(candidate)) return candidate;
    }
    RaiseError(err::kGeneral, "UniqueFileName", "No free unique file name for: " + slashPath);
}

std::string AddSessionIdToFileName(const std::string& path, const std::string& sessionId) {
    // "/out/a.tif" with session id "S7" gives "/out/a.S7.tif".
    const std::string slashPath = ToSlashPath(path);
    return InFolder(PathFolderPart(slashPath),
                    PathBasePart(slashPath) + "." + sessionId + "." + PathExtPart(slashPath));
}

}  // namespace sv
