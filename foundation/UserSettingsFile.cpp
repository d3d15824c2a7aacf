#include "foundation/UserSettingsFile.h"

#include "foundation/UtilRegSettings.h"
#include "foundation/UtilStrings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <mutex>
#include <set>
#include <system_error>

namespace sv {

namespace {

QString OrganisationFolder(const std::string& organisation) {
    return QString::fromStdString(EqualsNoCase(organisation, kRegOrganisation) ? std::string(kRegOrganisation) : organisation);
}

std::unique_ptr<QSettings> MakeSettings(const std::string& organisation, const std::string& appName) {
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, OrganisationFolder(organisation),
                                       QString::fromStdString(ToLowerText(appName)));
}

QString FindKeyFrom(QSettings& settings, const std::vector<std::string>& path, std::size_t level) {
    const QString wanted = QString::fromStdString(path[level]);
    if (level + 1 == path.size()) {
        const QStringList values = SettingsSpellings(settings.childKeys(), wanted);
        return values.isEmpty() ? QString() : values.front();
    }
    for (const QString& group : SettingsSpellings(settings.childGroups(), wanted)) {
        settings.beginGroup(group);
        const QString key = FindKeyFrom(settings, path, level + 1);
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
// files aside once their values are written.
void MergeOtherSpellings(const QString& fileName) {
    const QFileInfo file(fileName);
    const QDir folder = file.dir();
    if (!folder.exists()) return;
    const std::string wanted = file.fileName().toStdString();
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        if (name == file.fileName() || !EqualsNoCase(name.toStdString(), wanted)) continue;
        const QString other = folder.filePath(name);
        std::error_code ec;
        // On a file system that ignores letter case the other spelling is the file itself.
        if (std::filesystem::equivalent(other.toStdString(), fileName.toStdString(), ec)) continue;

        QSettings target(fileName, QSettings::IniFormat);
        {
            const QSettings old(other, QSettings::IniFormat);
            if (old.status() != QSettings::NoError) continue;
            for (const QString& key : old.allKeys()) {
                std::vector<std::string> path;
                for (const QString& part : key.split(QLatin1Char('/'))) path.push_back(part.toStdString());
                if (FindSettingsKey(target, path).isEmpty()) target.setValue(SettingsKeyToWrite(target, path), old.value(key));
            }
        }
        target.sync();
        // Kept until its values are safely in the file.
        if (target.status() != QSettings::NoError) continue;
        QFile::rename(other, SetAsideName(other));
    }
}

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
    return MakeSettings(organisation, appName)->fileName().toStdString();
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

QString FindSettingsKey(QSettings& settings, const std::vector<std::string>& path) {
    return path.empty() ? QString() : FindKeyFrom(settings, path, 0);
}

QString SettingsKeyToWrite(QSettings& settings, const std::vector<std::string>& path) {
    QString key = FindSettingsKey(settings, path);
    if (!key.isEmpty() || path.empty()) return key;
    std::size_t opened = 0;
    for (; opened + 1 < path.size(); ++opened) {
        const QStringList groups = SettingsSpellings(settings.childGroups(), QString::fromStdString(path[opened]));
        const QString group = groups.isEmpty() ? QString::fromStdString(path[opened]) : groups.front();
        settings.beginGroup(group);
        key += group + QLatin1Char('/');
    }
    for (; opened > 0; --opened) settings.endGroup();
    return key + QString::fromStdString(path.back());
}

}  // namespace sv
