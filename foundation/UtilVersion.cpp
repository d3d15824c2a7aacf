/*
 * Works out the short version text for an executable path. GetFileVersionString has
 * ReadVersionInfo fill a VersionInfo, VersionTextFromInfo picks the first non-empty text in it,
 * and ShapeVersionText brings that down to three numbers. The values come solely from the build's
 * version constants, so an existing file other than the running program leaves the struct empty
 * and ends as "".
 */
#include "foundation/UtilVersion.h"

#include "foundation/SvError.h"
#include "foundation/UtilFileSystem.h"
#include "foundation/VersionNumbers.h"

#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace sv {

namespace {

std::string OwnVersionText() {
    return std::to_string(SV_VERSION_MAJOR) + "." + std::to_string(SV_VERSION_MINOR) + "." +
           std::to_string(SV_VERSION_PATCH);
}

// Both sides go through realpath, so a relative path or symbolic link to the running binary still
// matches; a path that does not resolve counts as another file.
bool IsProgramExecutable(const std::string& path) {
    char a[PATH_MAX];
    char b[PATH_MAX];
    return ::realpath(path.c_str(), a) != nullptr && ::realpath("/proc/self/exe", b) != nullptr &&
           std::string(a) == std::string(b);
}

// A version piece read as a whole number: blanks around it are allowed, anything else is a
// type mismatch.
std::int64_t PieceNumber(const std::string& piece) {
    const std::size_t first = piece.find_first_not_of(' ');
    const std::size_t last = piece.find_last_not_of(' ');
    if (first == std::string::npos) RaiseStandardError(err::kTypeMismatch);
    const std::string digits = piece.substr(first, last - first + 1);
    std::size_t i = (digits[0] == '-' || digits[0] == '+') ? 1 : 0;
    if (i == digits.size()) RaiseStandardError(err::kTypeMismatch);
    for (std::size_t k = i; k < digits.size(); ++k) {
        if (!std::isdigit(static_cast<unsigned char>(digits[k]))) {
            RaiseStandardError(err::kTypeMismatch);
        }
    }
    // Any 18 digits fit in 64 bits, so strtoll below cannot overflow; leading zeros count towards
    // the limit.
    if (digits.size() - i > 18) RaiseStandardError(err::kOverflow);
    return std::strtoll(digits.c_str(), nullptr, 10);
}

}  // namespace

std::string ProgramExecutablePath() {
    char exe[PATH_MAX];
    // readlink writes no terminating zero, so the string is built from the returned length.
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return "";
    return std::string(exe, static_cast<std::size_t>(n));
}

bool ReadVersionInfo(const std::string& path, VersionInfo& info) {
    info = VersionInfo{};
    // Executables on Linux carry no version information; the program knows its own.
    if (!IsProgramExecutable(ToSlashPath(path))) return false;
    const std::string fixed = OwnVersionText() + ".0";
    info.fileVersionText = SV_VERSION_TEXT;
    info.fixedFileVersion = fixed;
    info.fixedProductVersion = fixed;
    return true;
}

std::string VersionTextFromInfo(const VersionInfo& info) {
    std::string s = info.fileVersionText;
    if (s.empty()) s = info.fixedFileVersion;
    if (s.empty()) s = info.fixedProductVersion;
    return ShapeVersionText(s);
}

std::string ShapeVersionText(const std::string& text) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = text.find('.', start);
        const std::string piece = text.substr(start, dot == std::string::npos ? dot : dot - start);
        if (!piece.empty()) pieces.push_back(piece);
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    if (pieces.size() == 4) {
        const std::string& last = PieceNumber(pieces[2]) > 100 ? pieces[2] : pieces[3];
        return pieces[0] + "." + pieces[1] + "." + last;
    }
    if (pieces.size() == 3) return pieces[0] + "." + pieces[1] + "." + pieces[2];
    return text;
}

std::string GetFileVersionString(std::string& path) {
    if (path.empty()) path = ProgramExecutablePath();
    if (!IsExistingFile(path)) return OwnVersionText();
    VersionInfo info;
    // The result needs no test: on false info is empty, and an empty text passes through
    // ShapeVersionText unchanged.
    ReadVersionInfo(path, info);
    return VersionTextFromInfo(info);
}

std::string GetFileVersionString(const std::string& path) {
    // The writable copy selects the overload above, which may fill in an empty path without
    // touching the caller's string.
    std::string copy = path;
    return GetFileVersionString(copy);
}

}  // namespace sv
