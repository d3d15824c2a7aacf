/*
 * Keeps a settings file parsed and indexed for a run, and reports each problem once.
 * OpenUsableUserSettings asks the hold in use for the file's problem; when the file has changed,
 * that call checks it again and rebuilds the index. FindUserSettingsKey and UserSettingsKeyToWrite
 * answer from this index, or use the slower lookups of UserSettingsFile.h where it does not apply.
 * Problem therefore has to run before the index can answer. The free functions share gHold and
 * also work when it is null.
 */
#include "foundation/UserSettingsHold.h"

#include "foundation/UserSettingsFile.h"

#include <QSettings>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace sv {

namespace {

// The hold in use: the one made last.
UserSettingsHold* gHold = nullptr;

// Why a write to the settings file failed, in the system's words.
std::string WriteProblem(const std::string& path) {
    // O_NONBLOCK keeps the open from waiting on a FIFO that has no reader, and O_NOCTTY keeps a
    // terminal from becoming the program's controlling one.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);  // never made nor cut
    if (fd >= 0) ::close(fd);
    else if (errno != ENOENT) return std::strerror(errno);
    // The file is replaced by a new one made beside it.
    const std::string folder = std::filesystem::path(path).parent_path().string();
    // Putting a new file in place needs write and search permission on the folder, whatever the
    // file itself allows.
    if (::access(folder.c_str(), W_OK | X_OK) != 0) return folder + ": " + std::strerror(errno);
    return "the file could not be replaced";
}

QString Folded(const std::string& name) { return QString::fromStdString(name).toCaseFolded(); }

// Which of two of the file's spellings of the names asked FindSettingsKey takes: level by level,
// the name spelled as asked first, then the others in the order of the file's names.
bool Before(const QStringList& a, const QStringList& b, const std::vector<std::string>& path) {
    // The first level that differs decides. Asked for View, Font, "View/font" goes before
    // "VIEW/Font", because the section is spelled as asked although the value's name is not.
    for (qsizetype level = 0; level < a.size() && level < b.size(); ++level) {
        if (a[level] == b[level]) continue;
        const QString asked = QString::fromStdString(path[static_cast<std::size_t>(level)]);
        if (a[level] == asked || b[level] == asked) return a[level] == asked;
        return a[level] < b[level];
    }
    return false;
}

}  // namespace

// The hold in use until now is noted in before_ before gHold moves on, so that the destructor can
// put it back.
UserSettingsHold::UserSettingsHold(const std::string& organisation, const std::string& appName)
    : organisation_(organisation), appName_(appName), path_(UserSettingsFile(organisation, appName)), before_(gHold) {
    gHold = this;
}

UserSettingsHold::~UserSettingsHold() {
    if (gHold == this) gHold = before_;
}

void UserSettingsHold::SayTo(Said said) {
    sink_ = std::move(said);
    if (!sink_) return;
    // Lines already given to an earlier sink are not repeated; these are the ones said while there
    // was none.
    for (const std::string& line : kept_) sink_(line);
    kept_.clear();
}

void UserSettingsHold::Say(const std::string& line) {
    // Lines are told apart by their whole text, so the same file with another reason is reported
    // again. A line that is merely kept counts as said too.
    if (!said_.insert(line).second) return;
    if (sink_) sink_(line);
    else kept_.push_back(line);
}

std::string UserSettingsHold::Problem(const std::string& path) {
    // Another file is judged afresh each time and leaves the stamp and the index alone.
    if (path != path_) return SettingsFileProblem(path);
    struct stat st {};
    // A file that is not there keeps the default size of -1, which no real file has, so its
    // appearing or vanishing counts as a change.
    Stamp now;
    if (::stat(path.c_str(), &st) == 0)
        now = {st.st_dev, st.st_ino, st.st_size, static_cast<long long>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
    // A missing file's stamp equals the initial checked_; without the flag the first call would
    // return here, before held_ is opened.
    if (everChecked_ && now == checked_) return problem_;
    problem_ = SettingsFileProblem(path);
    // This stamp was taken before the file was read. A change made since then, such as a merge by
    // OpenUserSettings below, therefore shows at the next call.
    checked_ = now;
    everChecked_ = true;
    keys_.clear();
    groups_.clear();
    if (!problem_.empty()) {
        // Without held_, Indexes refuses, and the key lookups go to the settings object itself.
        held_.reset();
        return problem_;
    }
    // Kept open, the file's values stay parsed for every reader of them until it changes.
    if (!held_) held_ = OpenUserSettings(organisation_, appName_);
    MakeIndex();
    return problem_;
}

void UserSettingsHold::MakeIndex() {
    const QStringList all = held_->allKeys();
    keys_.reserve(all.size());
    // The names come sorted: a group's groups are taken once, at its first key.
    QString lastGroup;
    bool first = true;
    for (const QString& key : all) {
        // "View/Font" and "view/font" both land under "view/font", each in its own spelling.
        keys_[key.toCaseFolded()].append(key);
        const qsizetype slash = key.lastIndexOf(QLatin1Char('/'));
        const QString group = slash < 0 ? QString() : key.left(slash);
        if (!first && group == lastGroup) continue;
        first = false;
        lastGroup = group;
        // Enters every level of the section under its parent's exact spelling. "A/B" gives "\na"
        // with "A", then "A\nb" with "B".
        for (qsizetype start = 0; start < group.size();) {
            qsizetype end = group.indexOf(QLatin1Char('/'), start);
            if (end < 0) end = group.size();
            const QString name = group.mid(start, end - start);
            QStringList& spellings = groups_[(start == 0 ? QString() : group.left(start - 1)) + QLatin1Char('\n') + name.toCaseFolded()];
            // "A/B" and "A/C" both pass through "A", which must be listed once.
            if (!spellings.contains(name)) spellings.append(name);
            start = end + 1;
        }
    }
}

bool UserSettingsHold::Indexes(const QSettings& settings) const {
    // The index holds full keys from the file's root, so settings inside a group would get wrong
    // answers from it.
    return held_ && settings.group().isEmpty() && settings.fileName().toStdString() == path_;
}

// False means the index cannot answer; true with an empty key means that the file has no such
// value.
bool UserSettingsHold::FindKey(const QSettings& settings, const std::vector<std::string>& path, QString& key) const {
    if (!Indexes(settings) || path.empty()) return false;
    QString asked;
    for (const std::string& part : path) asked += (asked.isEmpty() ? QString() : QStringLiteral("/")) + QString::fromStdString(part);
    key.clear();
    const auto found = keys_.constFind(asked.toCaseFolded());
    if (found == keys_.constEnd()) return true;
    QStringList best;
    for (const QString& spelling : *found) {
        const QStringList parts = spelling.split(QLatin1Char('/'));
        // Keeps the spelling that comes first by Before, so the choice is the one the
        // level-by-level search makes.
        if (key.isEmpty() || Before(parts, best, path)) {
            key = spelling;
            best = parts;
        }
    }
    return true;
}

bool UserSettingsHold::KeyToWrite(const QSettings& settings, const std::vector<std::string>& path, QString& key) const {
    if (!FindKey(settings, path, key)) return false;
    if (!key.isEmpty() || path.empty()) return true;
    QString group;
    for (std::size_t level = 0; level + 1 < path.size(); ++level) {
        const QString asked = QString::fromStdString(path[level]);
        // group holds the spellings chosen so far, as groups_ is keyed by the parent's exact
        // spelling.
        const QStringList spellings = groups_.value(group + QLatin1Char('\n') + Folded(path[level]));
        QString chosen = asked;
        // The name as asked stands when the file has it or has no spelling of it. Otherwise the
        // smallest is taken: for "view" among "View" and "VIEW" that is "VIEW", as "I" sorts
        // before "i", and with the value Font the key is "VIEW/Font".
        if (!spellings.isEmpty() && !spellings.contains(asked)) chosen = *std::min_element(spellings.begin(), spellings.end());
        group += (level == 0 ? QString() : QStringLiteral("/")) + chosen;
    }
    key = (group.isEmpty() ? QString() : group + QLatin1Char('/')) + QString::fromStdString(path.back());
    return true;
}

std::unique_ptr<QSettings> OpenUsableUserSettings(const std::string& organisation, const std::string& appName) {
    const std::string path = UserSettingsFile(organisation, appName);
    const std::string problem = gHold != nullptr ? gHold->Problem(path) : SettingsFileProblem(path);
    if (problem.empty()) return OpenUserSettings(organisation, appName);
    if (gHold != nullptr)
        gHold->Say("The settings file cannot be read: " + path + ": " + problem +
                   "; the defaults are used, and nothing is saved to it");
    return nullptr;
}

void SaySettingsNotSaved(const QSettings& settings) {
    if (gHold == nullptr) return;
    const std::string path = settings.fileName().toStdString();
    // WriteProblem probes the file now, after the failed write, so its reason describes the
    // present state of the file and folder.
    gHold->Say("The settings cannot be saved to " + path + ": " + WriteProblem(path));
}

QString FindUserSettingsKey(QSettings& settings, const std::vector<std::string>& path) {
    QString key;
    return gHold != nullptr && gHold->FindKey(settings, path, key) ? key : FindSettingsKey(settings, path);
}

QString UserSettingsKeyToWrite(QSettings& settings, const std::vector<std::string>& path) {
    QString key;
    // An empty key is a valid answer here as well: it is the fallback's result for an empty path.
    return gHold != nullptr && gHold->KeyToWrite(settings, path, key) ? key : SettingsKeyToWrite(settings, path);
}

}  // namespace sv
