/*
 * Yields script source from files or encoded text, and tests script names and paths.
 */
#include "engine/ScriptLibrary.h"

#include "foundation/ScrambleKeys.h"
#include "foundation/UtilFileSystem.h"
#include "foundation/UtilStrings.h"
#include "platform/vbscript/EncodedScript.h"

namespace sv {

std::string LoadEncodedScript(const std::string& pathOrText) {
    // No extension is checked here: unlike ReadScriptFile, this decodes even the content of a .vbs
    // file.
    const std::string text = IsExistingFile(pathOrText) ? FileToString(pathOrText) : pathOrText;
    if (text.empty()) return "";
    return vbs::DecodeScript(text, ScriptScrambleKey());
}

std::string ReadScriptFile(const std::string& path) {
    const std::string text = ReadWholeFile(path);
    if (IsPlainScriptPath(path) || text.empty()) return text;
    return vbs::DecodeScript(text, ScriptScrambleKey());
}

bool IsPlainScriptName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    // A zero byte is refused because system calls end a path there.
    return name.find_first_of("/\\") == std::string::npos && name.find('\0') == std::string::npos;
}

bool IsPlainScriptPath(const std::string& path) {
    // The length test keeps size() - 4 from wrapping below zero.
    return path.size() >= 4 && EqualsNoCase(path.substr(path.size() - 4), ".vbs");
}

}  // namespace sv
