// The user's settings file of an application: $XDG_CONFIG_HOME/<organisation>/<application>.ini
// with the application name in lower case, so that names differing only in letter case (the
// product name "Sortivo" and the executable's name "sortivo") share one file, as the
// case-insensitive keys they stand for do.
//
// A file of another spelling of that name in the same folder (as older versions wrote
// "Sortivo.ini" beside "sortivo.ini") is read once: the first time a process opens the settings,
// its values that the file lacks are added to the file, and it is renamed to "<its name>.merged"
// (".merged.2", ... when that name is taken). It stays where it is when the merged values could
// not be written, and is tried again by the next process.
//
// A settings file the program cannot read faithfully is neither read nor written over: one that is
// no regular file (a FIFO would hold the program, a device give endless bytes), larger than
// kMaxSettingsFileBytes, that cannot be read, or that is not a settings file (bytes of no text,
// a line that is no section, value or comment). Nothing is merged into or from such a file, and
// the settings store reads the defaults instead (UserSettingsHold.h says how that is said).
//
// Threads: any; the merge runs once per file and process.
#pragma once

#include <QString>
#include <QStringList>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QSettings;

namespace sv {

// The most a settings file may hold: far more than the program's values ever take.
inline constexpr std::size_t kMaxSettingsFileBytes = std::size_t{16} << 20;

// Why the settings file at the path cannot be used ("not a regular file", "larger than 16 MB",
// "Permission denied", "not a settings file (line 3 is no section, value or comment)"); "" when it
// can, or when there is none.
std::string SettingsFileProblem(const std::string& path);
// The same for a file's text.
std::string SettingsTextProblem(std::string_view text);

// The settings of the application (organisation "Koreth" in any letter case is "Koreth"), with
// the other spellings merged first. The file need not exist.
std::unique_ptr<QSettings> OpenUserSettings(const std::string& organisation, const std::string& appName);

// The path of that file.
std::string UserSettingsFile(const std::string& organisation, const std::string& appName);

// Section and value names are case-insensitive, as the keys they stand for.
// The names among the current group's groups or values that match the name in any letter case,
// the one spelled as asked first.
QStringList SettingsSpellings(const QStringList& names, const QString& wanted);
// The key of the first value found along the path (the sections, then the value's name) below the
// current group, every name matched in any letter case; empty when there is none.
QString FindSettingsKey(QSettings& settings, const std::vector<std::string>& path);
// Where a value of that path is written: the key found, else the value's name in the sections as
// the file spells them (as asked where the file has no such section yet).
QString SettingsKeyToWrite(QSettings& settings, const std::vector<std::string>& path);

}  // namespace sv
