// The two keys of the line scrambler: the project key (project files, the working
// configuration, stored project copies) and the script key (encoded script files).
// Each is a user setting with a built-in default; a file reads back only with its key.
#pragma once

#include <string>

namespace sv {

inline constexpr const char* kDefaultProjectScrambleKey = "Rk4Tz8q";
inline constexpr const char* kDefaultScriptScrambleKey = "Vm2Lw7c";

// Configuration/ProjectKey of the user's settings, or the built-in default when the
// setting is absent or is not seven characters with codes below 128.
std::string ProjectScrambleKey();

// Configuration/ScriptKey of the user's settings, with the same fallback.
std::string ScriptScrambleKey();

}  // namespace sv
