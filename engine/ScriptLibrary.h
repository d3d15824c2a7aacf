// The script library: where enhancement scripts lie (the Scripts and BlankScripts folders beside
// the program, plain ".vbs" scripts in the "Raw" subfolder), the encoded ".cbs" form they ship in,
// the per-call time limit of a script, and the check that a list entry is a plain file name.
//
// Threads: the functions read files and settings only; any thread.
#pragma once

#include "processing/OutputFolders.h"
#include "sessioncore/ProjectSettings.h"

#include <cstdint>
#include <string>

namespace sv {

// The subfolder of the scripts folder that holds plain ".vbs" scripts.
inline constexpr const char* kRawScriptsFolder = "Raw";

// GetScriptsFolder and GetBlankScriptsFolder (the program's folder followed by "Scripts" or
// "BlankScripts") are the processing library's (OutputFolders.h).

// The script text of an encoded script: the file's text when a file of that path exists, else the
// argument itself as the encoded text; "" for an empty text. Decoded with the script key.
std::string LoadEncodedScript(const std::string& pathOrText);

// The script text of a script file: a plain script's text, an encoded one's decoded with the script
// key. Raises with the system's reason when the file cannot be read (no read permission, no
// regular file): such a script is one that cannot be loaded.
std::string ReadScriptFile(const std::string& path);

// True for a name that is a plain file name: not empty, no separator ("/" or "\"), not "." or
// "..". Script names from a project must be plain names inside the scripts folder.
bool IsPlainScriptName(const std::string& name);

// True when the path's extension is "vbs" in any letter case.
bool IsPlainScriptPath(const std::string& path);

}  // namespace sv
