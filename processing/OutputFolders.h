// Where output goes by default and how a taken file name is made free: the folder templates
// below the output root that the panels and reports use as defaults, the program's script
// folders, the output root itself, and numbered or session-stamped variants of a file name.
// The template and folder functions are pure; OutputRootFolder uses the table it is given (one
// thread); UniqueFileName looks at the file system.
#pragma once

#include "sessioncore/RunState.h"

#include <functional>
#include <string>

namespace sv {

class clsMacros;

// "<OutputRoot>/", and below it "Output/", "Processed/" and "Exceptions/".
std::string GetOutputRootTemplate();
std::string GetOutputFolderTemplate();
std::string GetProcessedFolderTemplate();
std::string GetExceptionsFolderTemplate();

// The program's folder followed by "Scripts" (recognition scripts) or "BlankScripts"
// (blank-page scripts), without a trailing "/".
std::string GetScriptsFolder();
std::string GetBlankScriptsFolder();

// The output root (GetOutputRoot of sessioncore/DataFolders.h) over the table's settings and
// expanded through the table; an output root that needs itself raises.
std::string OutputRootFolder(clsMacros& table);

// The first free numbered variant of a taken path: folder + "/" + base + "._" + n with at least
// four digits + "_." + extension, n from 1 to 9999 ("/out/doc.pdf" gives "/out/doc._0001_.pdf").
// A name taken by a file or a folder is not free. When all 9999 are taken, error 1
// "No free unique file name for: <path>" (source "UniqueFileName") is raised, so no caller can
// take the exhaustion for a name.
std::string UniqueFileName(const std::string& path);
// The same numbering, with taken(candidate) saying whether a name is taken.
std::string UniqueFileName(const std::string& path, const std::function<bool(const std::string&)>& taken);

// The path with the session id put before its extension:
// folder + "/" + base + "." + sessionId + "." + extension. Does not look whether that file exists.
std::string AddSessionIdToFileName(const std::string& path, const std::string& sessionId);

}  // namespace sv
