#include "sessioncore/SessionJournal.h"

#include "foundation/ReplacingFile.h"
#include "foundation/SvError.h"
#include "foundation/UtilFileSystem.h"
#include "sessioncore/DataFolders.h"
#include "sessioncore/JournalEffects.h"

#include <cerrno>
#include <cstdio>
#include <random>
#include <set>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sv {

namespace {

constexpr const char* kSource = "SessionJournal";
constexpr const char* kExtension = ".svj";

[[noreturn]] void Fail(const std::string& what, int errnum) {
    RaiseError(err::kGeneral, kSource, what + ": " + std::strerror(errnum));
}

bool SameFile(int fd, const std::string& path) {
    struct stat open {}, named {};
    return ::fstat(fd, &open) == 0 && ::stat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

std::string ReadAll(int fd) {
    std::string text;
    char buffer[1 << 14];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
        at += n;
    }
    return text;
}

std::string NameOf(const std::string& path) {
    std::string name = path.substr(path.rfind('/') + 1);
    return name.size() > 4 ? name.substr(0, name.size() - 4) : name;
}

}  // namespace

std::string SessionJournal::Folder() { return GetAppDataFolder() + "Journal/"; }

std::unique_ptr<SessionJournal> SessionJournal::Create(const std::string& folder, const std::string& name) {
    if (!CreateFolderPath(folder, false)) Fail("Cannot create the folder " + folder, errno != 0 ? errno : EACCES);
    const std::string path = AddBackslash(folder) + name + kExtension;
    // The journal appears under its name already held: made under a passing name, locked, then
    // given its name (which fails when taken).
    for (int attempt = 0; attempt < 10; ++attempt) {
        std::string temp = AddBackslash(folder) + ".svj.XXXXXX";
        const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
        if (fd < 0) Fail("Cannot create a journal in " + folder, errno);
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {  // taken for a stale one by a repair in between
            ::close(fd);
            continue;
        }
        const int linked = ::link(temp.c_str(), path.c_str());
        const int errnum = errno;
        ::unlink(temp.c_str());
        if (linked != 0) {
            ::close(fd);
            if (errnum == EEXIST) return nullptr;
            if (errnum == ENOENT) continue;  // the passing name was removed by a repair in between
            Fail("Cannot create the journal " + path, errnum);
        }
        SyncFolder(folder);
        return std::unique_ptr<SessionJournal>(new SessionJournal(fd, path, name));
    }
    Fail("Cannot create the journal " + path, EAGAIN);
}

std::unique_ptr<SessionJournal> SessionJournal::TakeStale(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return nullptr;
    // Held by its session; or removed (and maybe made anew) by a repair before the lock was had.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !SameFile(fd, path)) {
        ::close(fd);
        return nullptr;
    }
    std::unique_ptr<SessionJournal> journal(new SessionJournal(fd, path, NameOf(path)));
    journal->found_ = ParseJournal(ReadAll(fd));
    journal->writes_ = journal->found_.writes;
    journal->committed_ = journal->found_.committed;
    journal->planned_ = journal->found_.planned;
    // The repair records its own steps after the whole lines, where a later repair reads them.
    if (::ftruncate(fd, static_cast<off_t>(journal->found_.wholeLength)) != 0) {
        // A journal that cannot be cut: the repair's records follow the damaged line.
    }
    ::lseek(fd, 0, SEEK_END);
    return journal;
}

bool SessionJournal::IsHeld(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);  // a lock had here goes with it
    return held;
}

SessionJournal::SessionJournal(int fd, std::string path, std::string name)
    : fd_(fd), path_(std::move(path)), name_(std::move(name)) {
    // Another program's journal may have this name (another user's session of this computer,
    // started in the same second): the backups this one names in shared folders are its own.
    std::random_device random;
    char mark[24];
    std::snprintf(mark, sizeof mark, "%ld-%08x", static_cast<long>(::getpid()), static_cast<unsigned>(random()));
    backupMark_ = name_ + "." + mark;
}

SessionJournal::~SessionJournal() {
    if (!left_) {
        ::unlink(KeptResultsPath().c_str());
        ::unlink(path_.c_str());
    }
    if (fd_ >= 0) ::close(fd_);
}

void SessionJournal::Append(const std::string& lines, std::string_view step) {
    if (!WriteAll(fd_, lines) || ::fdatasync(fd_) != 0) Fail("Cannot write the journal " + path_, errno != 0 ? errno : EIO);
    if (hook_) hook_(step);
}

void SessionJournal::RecordPlan() {
    if (!pendingPlan_) return;
    const Plan plan = std::move(*pendingPlan_);
    pendingPlan_.reset();
    // The results reach the disk before the record that names them (ReplacingFile syncs them).
    if (const int error = ReplaceFileContent(KeptResultsPath(), plan.results); error != 0)
        Fail("Cannot keep the results beside the journal " + path_, error);
    Append(JournalPlanLines(plan.sessionId, plan.phase, plan.text, plan.resultFiles), "plan");
    planned_ = true;
}

void SessionJournal::Record(JournalWrite write, std::string_view step) {
    RecordPlan();
    write.unit = unit_;
    const std::string line = JournalWriteLine(write);
    writes_.push_back(std::move(write));  // the last of Writes() while the step hook runs
    try {
        Append(line, step);
    } catch (...) {
        writes_.pop_back();
        throw;
    }
}

void SessionJournal::BeforeWrite(const std::string& path, bool afterFollows) {
    JournalWrite write;
    write.path = path;
    write.afterFollows = afterFollows;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        write.kind = JournalWrite::Kind::Replaced;
        write.backup = BackupName(path, backupMark_, writes_.size() + 1);
    }
    Record(write, write.kind == JournalWrite::Kind::Created ? "created" : "replaced");
    if (write.kind != JournalWrite::Kind::Replaced) return;
    if (!KeepOldContent(path, write.backup))
        Fail("Cannot keep the old content of " + path + " while it is written", errno != 0 ? errno : EIO);
    struct stat backup {}, file {};
    if (::stat(write.backup.c_str(), &backup) == 0 && ::stat(path.c_str(), &file) == 0 &&
        backup.st_dev == file.st_dev && backup.st_ino == file.st_ino)
        return;
    // A copy (no second names here): what tells the old content from a new one is its digest.
    std::string sum = ContentSum(write.backup);
    Append(JournalCopiedLine(path, sum), "copied");
    writes_.back().oldContent = std::move(sum);
}

void SessionJournal::BeforeGrow(const std::string& path, std::uint64_t oldLength, std::uint64_t linkOffset,
                                std::size_t linkSize, bool afterFollows) {
    JournalWrite write;
    write.afterFollows = afterFollows;
    write.kind = JournalWrite::Kind::Grown;
    write.path = path;
    write.oldLength = oldLength;
    write.linkOffset = linkOffset;
    write.linkBytes.assign(linkSize, '\0');
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const bool read = fd >= 0 && ::pread(fd, write.linkBytes.data(), linkSize, static_cast<off_t>(linkOffset)) ==
                                     static_cast<ssize_t>(linkSize);
    const int errnum = errno;
    if (fd >= 0) ::close(fd);
    if (!read) Fail("Cannot read " + path, errnum != 0 ? errnum : EIO);
    Record(std::move(write), "grown");
}

void SessionJournal::AfterWrite(const std::string& path, const std::string& finalFile, std::int64_t pagesBefore) {
    const std::string identity = FileIdentity(finalFile.empty() ? path : finalFile);
    if (identity.empty()) return;
    // Not synced: the process's end keeps what it wrote; a power cut that loses the line only
    // makes the write count as not made (a repair makes its step again, an undo leaves the file
    // as it is and says so).
    if (!WriteAll(fd_, JournalWrittenLine(path, identity, pagesBefore)))
        Fail("Cannot write the journal " + path_, errno != 0 ? errno : EIO);
    for (auto it = writes_.rbegin(); it != writes_.rend(); ++it) {
        if (it->path != path) continue;
        it->after = identity;
        it->pagesBefore = pagesBefore;
        break;
    }
    if (hook_) hook_("written");
}

void SessionJournal::LastStepFailed(const std::string& path) {
    // Not synced, as the record it takes back: without either, a repair looks at the file itself.
    if (!WriteAll(fd_, JournalUnwrittenLine(path))) Fail("Cannot write the journal " + path_, errno != 0 ? errno : EIO);
    for (auto it = writes_.rbegin(); it != writes_.rend(); ++it) {
        if (it->path != path) continue;
        it->after.clear();
        it->pagesBefore = -1;
        break;
    }
    if (hook_) hook_("unwritten");
}

std::vector<std::string> SessionJournal::SettleBegunWrites() {
    std::map<std::size_t, bool> effects = found_.effects;
    std::string lines;
    // Writes the pass took back: their undo is finished (unless a later write of the file shows
    // that it was, by an earlier repair), and their steps are made again.
    std::vector<JournalWrite> takenBack;
    std::set<std::string> writtenAfter;
    for (auto write = found_.writes.rbegin(); write != found_.writes.rend(); ++write) {
        if (!write->undone) writtenAfter.insert(write->path);
        else if (writtenAfter.count(write->path) == 0) takenBack.insert(takenBack.begin(), *write);
    }
    for (std::size_t i = 0; i < found_.writes.size(); ++i) {
        if (found_.writes[i].unit.empty() || found_.writes[i].undone || effects.count(i) != 0) continue;
        effects[i] = WriteTookEffect(found_.writes[i]);
        lines += JournalEffectLine(i, effects[i]);
    }
    // On the disk before anything is cleared away: a later repair reads what was found here, not
    // the files as this one leaves them.
    if (!lines.empty()) Append(lines, "effect");
    // What writes outside the plan's steps that never recorded their end left beside their files
    // (the results being stored): those files are written again.
    std::vector<JournalWrite> cutShort;
    for (const JournalWrite& write : found_.writes)
        if (write.unit.empty() && write.after.empty()) cutShort.push_back(write);
    std::vector<std::string> failures = RemoveTempsOfCutWrites(cutShort);
    const UndoOutcome undo = UndoWrites(takenBack);
    failures.insert(failures.end(), undo.failures.begin(), undo.failures.end());
    finishing_ = true;
    doneSteps_.clear();
    failedSteps_.clear();
    for (const auto& [unit, failure] : found_.failedSteps) failedSteps_[unit] = FailedStep{failure.first, failure.second};
    for (const auto& [index, tookEffect] : effects) {
        const JournalWrite& write = found_.writes[index];
        if (write.undone) continue;
        if (tookEffect) {
            doneSteps_[write.unit] = DoneStep{write.path, write.pagesBefore, write.kind == JournalWrite::Kind::Created};
        } else if (std::string why = ClearUnfinishedWrite(write); !why.empty()) {
            failures.push_back(std::move(why));
        }
    }
    return failures;
}

void SessionJournal::StepFailed(const std::string& unit, const std::string& page, const std::string& why) {
    // Not synced: it reaches the file before any later record, and a power cut that loses it only
    // makes a repair try the step again (its failed write left the file as it was).
    if (!WriteAll(fd_, JournalFailedLine(unit, page, why))) Fail("Cannot write the journal " + path_, errno != 0 ? errno : EIO);
    if (hook_) hook_("failed");
}

const SessionJournal::FailedStep* SessionJournal::FailedStepOf(const std::string& unit) const {
    const auto found = failedSteps_.find(unit);
    return found == failedSteps_.end() ? nullptr : &found->second;
}

std::size_t SessionJournal::DoneSteps(std::string_view prefix) const {
    std::size_t count = 0;
    for (const auto& [unit, step] : doneSteps_) count += unit.rfind(prefix, 0) == 0 ? 1 : 0;
    return count;
}

const SessionJournal::DoneStep* SessionJournal::DoneStepOf(const std::string& unit) const {
    const auto found = doneSteps_.find(unit);
    return found == doneSteps_.end() ? nullptr : &found->second;
}

UndoOutcome SessionJournal::TakeBack(const std::vector<std::size_t>& writes) {
    std::string lines;
    std::vector<std::size_t> chosen;
    for (const std::size_t index : std::set<std::size_t>(writes.begin(), writes.end())) {
        if (index >= writes_.size() || writes_[index].undone) continue;
        lines += JournalUndoneLine(index);
        chosen.push_back(index);
    }
    if (chosen.empty()) return {};
    Append(lines, "undone");
    std::vector<JournalWrite> undo;
    for (const std::size_t index : chosen) {
        writes_[index].undone = true;
        undo.push_back(writes_[index]);
        // A step taken back is not done: the pass may make it again (a report written anew).
        doneSteps_.erase(writes_[index].unit);
    }
    return UndoWrites(undo);
}

std::vector<JournalWrite> SessionJournal::LiveWrites() const {
    std::vector<JournalWrite> live;
    for (const JournalWrite& write : writes_)
        if (!write.undone) live.push_back(write);
    return live;
}

void SessionJournal::Commit(const std::string& sessionId, const std::vector<JournalInput>& inputs,
                            bool resultsStored) {
    if (!resultsStored && store_) store_();
    if (hook_) hook_("stored");
    Append(JournalCommitLines(sessionId, inputs), "commit");
    committed_ = true;
}

void SessionJournal::BeforeMove(const std::string& input, const std::string& target) {
    Append(JournalMovingLine(input, target), "moving");
}

void SessionJournal::Done(const std::string& input) {
    // A lost "done" only makes a repair look at a finished input again: no sync needed.
    if (!WriteAll(fd_, JournalDoneLine(input))) Fail("Cannot write the journal " + path_, errno != 0 ? errno : EIO);
    if (hook_) hook_("done");
}

void SessionJournal::Empty() {
    ::unlink(KeptResultsPath().c_str());
    writes_.clear();
    committed_ = false;
    pendingPlan_.reset();
    planned_ = false;
    unit_.clear();
    doneSteps_.clear();
    failedSteps_.clear();
    finishing_ = false;
    found_ = JournalContents{};
    if (::ftruncate(fd_, 0) != 0) Fail("Cannot empty the journal " + path_, errno);
    ::lseek(fd_, 0, SEEK_SET);
}

void SessionJournal::EndPass() {
    if (writes_.empty() && !committed_ && ::lseek(fd_, 0, SEEK_END) == 0) {
        pendingPlan_.reset();
        unit_.clear();
        return;
    }
    DropBackups(LiveWrites());
    Empty();
}

bool SessionJournal::Leave() {
    if (left_) return true;
    if (!planned_ && !pendingPlan_ && writes_.empty()) {
        EndPass();
        return false;
    }
    RecordPlan();
    left_ = true;
    return true;
}

UndoOutcome SessionJournal::RollBack() {
    const UndoOutcome outcome = UndoWrites(LiveWrites());
    Empty();
    return outcome;
}

}  // namespace sv
