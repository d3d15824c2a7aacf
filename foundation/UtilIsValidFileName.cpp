/*
 * Judges file and folder names against naming rules and tidies the separators of paths. The path
 * check reads "\" as "/", looks for a doubled separator, then hands the components one by one to
 * the name check and returns the first message it gets; an empty message means valid. The two
 * normalising functions change separators but judge nothing, so a tidied path still needs a check
 * of its own.
 */
#include "foundation/UtilIsValidFileName.h"

#include "foundation/UtilFileSystem.h"
#include "foundation/UtilStrings.h"

#include <array>
#include <cctype>
#include <string_view>

namespace sv {

namespace {

constexpr std::string_view kForbidden = "*/:<>?\\|\"";

constexpr std::array<std::string_view, 23> kDeviceNames = {
    "clock$", "aux",  "con",  "nul",  "prn",  "com1", "com2", "com3", "com4", "com5", "com6", "com7",
    "com8",   "com9", "lpt1", "lpt2", "lpt3", "lpt4", "lpt5", "lpt6", "lpt7", "lpt8", "lpt9"};

const std::string kMsgDot = "Name should not start with a dot(.)";
const std::string kMsgForbidden = "Name should not contain \"*/:<>?\\|";
const std::string kMsgDevice = "Name should not start with device name";
const std::string kMsgDoubleSeparator = "Path contains double separator \\";

}  // namespace

std::string CheckFileName(const std::string& name) {
    // This also refuses "." and "..", so a path with such a component fails in CheckPathName.
    if (!name.empty() && name.front() == '.') return kMsgDot;
    for (const char c : name) {
        if (static_cast<unsigned char>(c) < 32 || kForbidden.find(c) != std::string_view::npos) return kMsgForbidden;
    }
    const std::string lower = ToLowerAscii(name);
    for (const std::string_view device : kDeviceNames) {
        if (lower == device) return kMsgDevice;
        // The dot must follow the device name directly: "nul.tif" is refused, while "com10" has
        // "0" after "com1" and passes.
        if (lower.size() > device.size() && lower.compare(0, device.size(), device) == 0 &&
            lower[device.size()] == '.') {
            return kMsgDevice;
        }
    }
    return "";
}

std::string CheckPathName(const std::string& path) {
    std::string s = ToSlashPath(path);
    // A doubled separator right after the first character is tolerated, as it always was;
    // the search starts at the second character and stops at the first pair found.
    if (s.size() > 1) {
        const std::size_t pair = s.find("//", 1);
        if (pair != std::string::npos && pair >= 2) return kMsgDoubleSeparator;
    }
    if (s.empty() || s == "/" || s == "//") return "";
    if (s.back() == '/') s.pop_back();
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = s.find('/', start);
        // A leading "/" gives an empty first component, which CheckFileName accepts: "/out/con"
        // passes "" and "out" and fails at "con".
        const std::string message = CheckFileName(s.substr(start, end == std::string::npos ? end : end - start));
        if (!message.empty()) return message;
        if (end == std::string::npos) return "";
        start = end + 1;
    }
}

std::string NormalizePath(const std::string& path) {
    const std::string s = ToSlashPath(path);
    if (s.size() <= 3) return s;
    std::string result = s.substr(0, 2);
    for (std::size_t i = 2; i < s.size(); ++i) {
        result += s[i];
        // Skips one partner for each separator kept, so a run of three becomes two: "ab///c" gives
        // "ab//c".
        if (s[i] == '/' && i + 1 < s.size() && s[i + 1] == '/') ++i;
    }
    return result;
}

std::string AddTrailingSeparator(std::string& path) {
    path = NormalizePath(AddBackslash(path));
    return path;
}

}  // namespace sv
