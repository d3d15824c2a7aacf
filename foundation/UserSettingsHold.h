// The user's settings file held read for a run, and what is wrong with it said once.
//
// Qt keeps a settings file parsed only while a QSettings of it lives (and past a few hundred
// values not even then), and finds a name in another letter case only by going through all of
// the file's names: without a hold, every value read reads the whole file again. A hold keeps the
// file parsed and an index of its names in any letter case, made again once the file changes, so
// that reading a value costs the same however large the file. It also says, once each, why the
// file cannot be used (UserSettingsFile.h: its values are then the defaults, and nothing is written
// over it) and why a write failed.
//
// The program makes one for its run; one hold is in use at a time, the one made last.
// Threads: a hold is made and used on one thread.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

class QSettings;

namespace sv {

class UserSettingsHold {
public:
    using Said = std::function<void(const std::string& line)>;
    UserSettingsHold(const std::string& organisation, const std::string& appName);
    ~UserSettingsHold();
    UserSettingsHold(const UserSettingsHold&) = delete;
    UserSettingsHold& operator=(const UserSettingsHold&) = delete;

    // Each problem from now on goes to `said`, once; those found before are said now.
    void SayTo(Said said);

    // The file's problem ("" when it can be used), looked at again only once the file changed.
    std::string Problem(const std::string& path);
    // Says the line unless it was said before.
    void Say(const std::string& line);

    // FindSettingsKey and SettingsKeyToWrite (UserSettingsFile.h), the same answers from the index,
    // for settings of the held file opened since it last changed (no value of theirs set yet);
    // false for other settings.
    bool FindKey(const QSettings& settings, const std::vector<std::string>& path, QString& key) const;
    bool KeyToWrite(const QSettings& settings, const std::vector<std::string>& path, QString& key) const;

private:
    struct Stamp {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = -1;
        long long modifiedNs = 0;
        bool operator==(const Stamp&) const = default;
    };
    bool Indexes(const QSettings& settings) const;
    void MakeIndex();

    std::string organisation_, appName_, path_;
    Stamp checked_;
    bool everChecked_ = false;
    std::string problem_;
    std::unique_ptr<QSettings> held_;
    // The file's keys by their names in folded case, and a group's groups by the group's own
    // spelling and their names in folded case ("<group>\n<name>"): the file's spellings of each.
    QHash<QString, QStringList> keys_;
    QHash<QString, QStringList> groups_;
    std::set<std::string> said_;
    std::vector<std::string> kept_;
    Said sink_;
    UserSettingsHold* before_;
};

// The settings of the application as OpenUserSettings gives them when their file can be used;
// null when it cannot (the problem said by the hold in use).
std::unique_ptr<QSettings> OpenUsableUserSettings(const std::string& organisation, const std::string& appName);
// Says, through the hold in use, that a write to the settings failed, with the system's reason.
void SaySettingsNotSaved(const QSettings& settings);
// FindSettingsKey and SettingsKeyToWrite, from the hold in use where it can answer.
QString FindUserSettingsKey(QSettings& settings, const std::vector<std::string>& path);
QString UserSettingsKeyToWrite(QSettings& settings, const std::vector<std::string>& path);

}  // namespace sv
