// The folders of a program started by a test: its own settings, data, cache and socket folders
// and no display, so it never touches the user's own.
#pragma once

#include "foundation/UtilStrings.h"
#include "tests/support/TempDir.h"

#include <QProcessEnvironment>
#include <QSettings>
#include <QString>

#include <filesystem>
#include <initializer_list>
#include <string>

namespace sv::test {

class ProgramHome {
public:
    ProgramHome() {
        for (const char* folder : {"data", "config", "cache", "runtime"}) home_.Folder(folder);
        std::filesystem::permissions(home_.File("runtime"), std::filesystem::perms::owner_all);
    }

    const TempDir& Home() const { return home_; }
    std::string File(const std::string& relative) const { return home_.File(relative); }

    // Stores one of the program's preferences (the Preferences window's values, kept in the
    // user's settings under the executable's name) before the program starts.
    void SavePreference(const std::string& program, const std::string& name, const std::string& value) const {
        // The settings file is named after the application in lower case.
        const std::string file =
            home_.File("config/Koreth/" + ToLowerText(std::filesystem::path(program).filename().string()) + ".ini");
        QSettings settings(QString::fromStdString(file), QSettings::IniFormat);
        settings.setValue(QString::fromStdString("Configuration/" + name), QString::fromStdString(value));
        settings.sync();
    }

    // The system's environment pointed at these folders, without a display and without the
    // variables named.
    QProcessEnvironment Environment(std::initializer_list<const char*> without = {}) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
        for (const char* name : without) env.remove(name);
        env.insert("XDG_DATA_HOME", QString::fromStdString(home_.File("data")));
        env.insert("XDG_CONFIG_HOME", QString::fromStdString(home_.File("config")));
        env.insert("XDG_CACHE_HOME", QString::fromStdString(home_.File("cache")));
        env.insert("XDG_RUNTIME_DIR", QString::fromStdString(home_.File("runtime")));
        return env;
    }

private:
    TempDir home_;
};

}  // namespace sv::test
