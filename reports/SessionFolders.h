// The folders a stored session wrote its output into, so that deleting the session removes only
// what lies inside them: the output root and the exceptions folder of the project stored with
// the session, expanded for that session. Paths are compared resolved (links and "." / ".."
// followed), so a recorded path cannot lead out of them. Free functions; one thread per document.
#pragma once

#include "foundation/UtilXmlAPI.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace sv {

// What the session history needs of the shell: the project stored in a results file.
class IStoredProjects {
public:
    virtual ~IStoredProjects() = default;
    // The project document kept in the results file (its `project` element); null when the file
    // holds none or it does not decode.
    virtual XmlDoc LoadStoredProject(const std::string& resultsPath) = 0;
};

// The path with links, "." and ".." resolved as far as it exists, the rest appended as written;
// "" for an empty or relative path.
std::string ResolvedPath(const std::string& path);

// A recorded file path with its folder resolved and its name kept as written (a link is the link
// itself); "" for a relative path or one without a file name.
std::string ResolvedFilePath(const std::string& recorded);

// ResolvedFilePath for the many paths of one operation, each folder resolved once (the files of a
// session lie in a few folders). Folders are taken as they were when first met. One thread.
class FilePathResolver {
public:
    std::string Resolve(const std::string& recorded);

private:
    std::unordered_map<std::string, std::string> folders_;  // folder as written -> resolved
};

// True when the resolved path lies below the resolved folder, or is the folder itself when
// orSame is set.
bool IsInsideFolder(const std::string& resolvedPath, const std::string& resolvedFolder, bool orSame);

// The resolved output root (Output\Root) and exceptions folder (Output\ExceptionFolder, or its
// default below the root) of the project, their macros expanded with the results document's
// session as the session of the expansion. A folder that does not expand, is relative, or is the
// file system's root is left out. Empty for a null project.
std::vector<std::string> SessionOutputFolders(const XmlDoc& results, const XmlDoc& project);

}  // namespace sv
