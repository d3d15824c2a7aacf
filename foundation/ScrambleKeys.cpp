/*
 * Reads each key from the user's settings and puts the built-in default in place of a value of the
 * wrong form.
 */
#include "foundation/ScrambleKeys.h"

#include "foundation/UtilRegSettings.h"

namespace sv {

namespace {

constexpr std::size_t kKeyLength = 7;

bool IsUsableKey(const std::string& key) {
    if (key.size() != kKeyLength) return false;
    for (char c : key) {
        // Where char is signed, code 200 would compare as -56 and pass without the cast.
        if (static_cast<unsigned char>(c) >= 128) return false;
    }
    return true;
}

std::string ReadKey(const char* name, const char* fallback) {
    std::string key = GetRegSetting(kRegProductName, kRegConfigurationSection, name, fallback);
    return IsUsableKey(key) ? key : std::string(fallback);
}

}  // namespace

std::string ProjectScrambleKey() { return ReadKey("ProjectKey", kDefaultProjectScrambleKey); }

std::string ScriptScrambleKey() { return ReadKey("ScriptKey", kDefaultScriptScrambleKey); }

}  // namespace sv
