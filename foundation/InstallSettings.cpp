/*
 * Builds the support settings from two layers. The values shipped in the INI file are read first
 * and then serve as the defaults when the user's settings are asked for the same keys. Trimming
 * comes last, so it covers both sources.
 */
#include "foundation/InstallSettings.h"

#include "foundation/KnownFolders.h"
#include "foundation/UtilRegSettings.h"

#include <QFileInfo>
#include <QSettings>

namespace sv {

namespace {

std::string Trimmed(const std::string& text) {
    return QString::fromStdString(text).trimmed().toStdString();
}

}  // namespace

InstallSettings LoadInstallSettings(const std::string& programFolder) {
    std::string folder = programFolder;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    const QString path = QString::fromStdString(folder + kInstallSettingsFile);
    std::string shipped[3];
    // The order must match the fields of InstallSettings, because the result is filled by
    // position.
    const char* const keys[3] = {"SupportEmailAddress", "SupportSmtpServer", "WebSiteAddress"};
    // Without the file the shipped values stay empty, and the user's settings alone decide.
    if (QFileInfo(path).isFile()) {
        QSettings file(path, QSettings::IniFormat);
        file.beginGroup(QString::fromUtf8(kInstallSettingsSection));
        for (int i = 0; i < 3; ++i) shipped[i] = file.value(QString::fromUtf8(keys[i])).toString().toStdString();
    }
    std::string value[3];
    for (int i = 0; i < 3; ++i)
        value[i] = Trimmed(GetRegSetting(gRegAppName(), kInstallSettingsSection, keys[i], shipped[i]));
    return {value[0], value[1], value[2]};
}

InstallSettings LoadInstallSettings() {
    return LoadInstallSettings(AppFolder());
}

}  // namespace sv
