/*
 * Finds the program's folders through Qt, the file system library and the /proc link of the
 * running process. Each result passes through withSlash, so callers can append a file name
 * directly.
 */
#include "foundation/KnownFolders.h"

#include <QStandardPaths>
#include <filesystem>
#include <system_error>

namespace sv {

namespace {
// An empty text becomes "/", since back() must not be called on it.
std::string withSlash(std::string s) {
    if (s.empty() || s.back() != '/') s += '/';
    return s;
}
}  // namespace

std::string CommonAppDataFolder() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return withSlash(base.toStdString()) + "Koreth/Sortivo/";
}

std::string DocumentsFolder() {
    return withSlash(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString());
}

std::string AppFolder() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // When the link cannot be read, the current working directory stands in.
    if (ec) return withSlash(std::filesystem::current_path().string());
    return withSlash(exe.parent_path().string());
}

std::string TempFolder() {
    std::error_code ec;
    auto dir = std::filesystem::temp_directory_path(ec);
    return withSlash(ec ? std::string("/tmp") : dir.string());
}

}  // namespace sv
