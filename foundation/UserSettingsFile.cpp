/*
 * Finds, checks and opens an application's INI file, and looks up its names in any letter case.
 * OpenUserSettings first has MergeOnce take in files whose names differ in letter case alone, then
 * hands out a QSettings. The merge passes over files that SettingsFileProblem objects to, and
 * places values with FindSettingsKey and SettingsKeyToWrite, the lookups offered to callers too.
 * The set of file names already handled, guarded by a mutex, is the state that calls share.
 */
#include "foundation/UserSettingsFile.h"

#include "foundation/RegularFile.h"
#include "foundation/UtilRegSettings.h"
#include "foundation/UtilStrings.h"
#include "foundation/XmlEncoding.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>
#include <system_error>

namespace sv {

namespace {

QString OrganisationFolder(const std::string& organisation) {
    return QString::fromStdString(EqualsNoCase(organisation, kRegOrganisation) ? std::string(kRegOrganisation) : organisation);
}

// The folder and the lower-case name must stay in step with UserSettingsFile, since the checks and
// the merge work on the path built there.
std::unique_ptr<QSettings> MakeSettings(const std::string& organisation, const std::string& appName) {
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, OrganisationFolder(organisation),
                                       QString::fromStdString(ToLowerText(appName)));
}

// Searches depth first and backs out of a section that matches but lacks the rest of the path.
// With the path View, Font and the sections "VIEW" (no font) and "view" (holding "font"), the
// result is "view/font". The key is relative to the group that was current on entry; level must be
// below the path's size.
QString FindKeyFrom(QSettings& settings, const std::vector<std::string>& path, std::size_t level) {
    const QString wanted = QString::fromStdString(path[level]);
    if (level + 1 == path.size()) {
        const QStringList values = SettingsSpellings(settings.childKeys(), wanted);
        return values.isEmpty() ? QString() : values.front();
    }
    for (const QString& group : SettingsSpellings(settings.childGroups(), wanted)) {
        settings.beginGroup(group);
        const QString key = FindKeyFrom(settings, path, level + 1);
        // The group is left before the result is looked at, so settings comes back in the group it
        // came with, found or not.
        settings.endGroup();
        if (!key.isEmpty()) return group + QLatin1Char('/') + key;
    }
    return {};
}

// A name beside the file that no file has yet: "<file>.merged", then ".merged.2", ...
QString SetAsideName(const QString& file) {
    QString name = file + QStringLiteral(".merged");
    for (int n = 2; QFileInfo::exists(name); ++n) name = file + QStringLiteral(".merged.") + QString::number(n);
    return name;
}

// Adds the values of the other spellings of the file's name that the file lacks, and sets those
// files aside once their values are written. Nothing is merged into or from a file that cannot be
// used.
void MergeOtherSpellings(const QString& fileName) {
    const QFileInfo file(fileName);
    const QDir folder = file.dir();
    if (!folder.exists() || !SettingsFileProblem(fileName.toStdString()).empty()) return;
    const std::string wanted = file.fileName().toStdString();
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        if (name == file.fileName() || !EqualsNoCase(name.toStdString(), wanted)) continue;
        const QString other = folder.filePath(name);
        // A comparison that fails counts as "not the same file", and the merge goes on.
        std::error_code ec;
        // On a file system that ignores letter case the other spelling is the file itself.
        if (std::filesystem::equivalent(other.toStdString(), fileName.toStdString(), ec)) continue;
        if (!SettingsFileProblem(other.toStdString()).empty()) continue;

        // Opened anew for each other file, after the sync of the one before, so a value taken from
        // an earlier spelling counts as present and wins over later ones.
        QSettings target(fileName, QSettings::IniFormat);
        {
            const QSettings old(other, QSettings::IniFormat);
            if (old.status() != QSettings::NoError) continue;
            for (const QString& key : old.allKeys()) {
                std::vector<std::string> path;
                for (const QString& part : key.split(QLatin1Char('/'))) path.push_back(part.toStdString());
                // The lookup ignores letter case: a "view/font" in the file keeps its value
                // against a "View/Font" in the old one. A new value goes into the section as the
                // file already spells it.
                if (FindSettingsKey(target, path).isEmpty()) target.setValue(SettingsKeyToWrite(target, path), old.value(key));
            }
        }
        // Without this the write could still be waiting when the old file is renamed, and status
        // would not yet tell of a failure.
        target.sync();
        // Kept until its values are safely in the file.
        if (target.status() != QSettings::NoError) continue;
        // With ".merged" at its end the name no longer matches the wanted one, so the next process
        // does not merge it again.
        QFile::rename(other, SetAsideName(other));
    }
}

// The name is entered before the merge runs, so a failed merge is not repeated in this process.
// The lock is held throughout: a second thread opening the same settings waits until the merge is
// over.
void MergeOnce(const QString& fileName) {
    static std::mutex mutex;
    static std::set<QString> merged;
    const std::lock_guard lock(mutex);
    if (!merged.insert(fileName).second) return;
    MergeOtherSpellings(fileName);
}

}  // namespace

std::unique_ptr<QSettings> OpenUserSettings(const std::string& organisation, const std::string& appName) {
    MergeOnce(QString::fromStdString(UserSettingsFile(organisation, appName)));
    return MakeSettings(organisation, appName);
}

std::string UserSettingsFile(const std::string& organisation, const std::string& appName) {
    // Where QSettings puts it, found without a QSettings, which would read the file at once.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return (folder + QLatin1Char('/') + OrganisationFolder(organisation) + QLatin1Char('/') +
            QString::fromStdString(ToLowerText(appName)) + QStringLiteral(".ini"))
        .toStdString();
}

std::string SettingsFileProblem(const std::string& path) {
    struct stat st {};
    // A missing file is no problem, as it can still be made. Other failures are, such as ENOTDIR
    // when part of the path is a file.
    if (::stat(path.c_str(), &st) != 0) return errno == ENOENT ? std::string() : std::strerror(errno);
    std::string text, why;
    if (!ReadRegularFile(path, text, why, kMaxSettingsFileBytes)) return why;
    return SettingsTextProblem(text);
}

std::string SettingsTextProblem(std::string_view text) {
    const std::string notSettings = "not a settings file";
    // Left in place, a byte order mark would become part of the first line, and "[View]" would no
    // longer begin with "[" and be refused.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    if (text.find('\0') != std::string_view::npos || xml::FindNonUtf8Byte(text) != std::string_view::npos)
        return notSettings + " (it holds bytes that are no text)";
    // The lines QSettings reads: blank, comments (";"), sections ("[name]") and values
    // ("name=value"); a line ending in an odd number of "\" goes on in the next.
    std::size_t number = 0;
    bool continued = false;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        // "\r\n" is one line end, so line numbers stay right. For a last line without an end,
        // start moves past the text and the loop stops.
        start = end + (text.substr(end, 2) == "\r\n" ? 2 : 1);
        ++number;
        const bool goesOn = continued;
        const std::size_t lastKept = line.find_last_not_of('\\');
        // Counts the backslashes at the line's end. For a=x and one backslash the size is 4 and
        // the last other character is at 2, so 4 - 3 = 1 is odd and the line goes on; with two
        // backslashes the count is 2 and it ends. A line of nothing but backslashes is counted
        // from its start.
        continued = (line.size() - (lastKept == std::string_view::npos ? 0 : lastKept + 1)) % 2 == 1;
        // The rest of a continued value may hold anything. Its own ending was judged above, so a
        // value can run over several lines.
        if (goesOn) continue;
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos) continue;
        line = line.substr(first, line.find_last_not_of(" \t") + 1 - first);
        // A line that opens with "[" has to close with "]": "[a=b" is refused although it holds
        // "=".
        if (line.front() == ';' || (line.front() == '[' && line.back() == ']') ||
            (line.front() != '[' && line.find('=') != std::string_view::npos))
            continue;
        return notSettings + " (line " + std::to_string(number) + " is no section, value or comment)";
    }
    return {};
}


QStringList SettingsSpellings(const QStringList& names, const QString& wanted) {
    QStringList found;
    for (const QString& name : names) {
        if (name.compare(wanted, Qt::CaseInsensitive) != 0) continue;
        if (name == wanted) found.prepend(name);
        else found.append(name);
    }
    return found;
}

// The key is relative to the current group, and settings is left in that group.
QString FindSettingsKey(QSettings& settings, const std::vector<std::string>& path) {
    if (path.empty()) return {};
    // Spelled as asked, a key is found without going through the file's names.
    QString asked;
    for (const std::string& part : path) asked += (asked.isEmpty() ? QString() : QStringLiteral("/")) + QString::fromStdString(part);
    if (settings.contains(asked)) return asked;
    return FindKeyFrom(settings, path, 0);
}

// With the path View, Font and a file that has a section "VIEW" without a font, the result is
// "VIEW/Font".
QString SettingsKeyToWrite(QSettings& settings, const std::vector<std::string>& path) {
    QString key = FindSettingsKey(settings, path);
    if (!key.isEmpty() || path.empty()) return key;
    std::size_t opened = 0;
    for (; opened + 1 < path.size(); ++opened) {
        const QStringList groups = SettingsSpellings(settings.childGroups(), QString::fromStdString(path[opened]));
        const QString group = groups.isEmpty() ? QString::fromStdString(path[opened]) : groups.front();
        // A section the file lacks is entered too, which writes nothing. It has no child groups,
        // so the deeper names are taken as asked.
        settings.beginGroup(group);
        key += group + QLatin1Char('/');
    }
    for (; opened > 0; --opened) settings.endGroup();
    return key + QString::fromStdString(path.back());
}

}  // namespace sv
