#include "sessioncore/JournalUndo.h"

#include "foundation/ReplacingFile.h"
#include "foundation/SvError.h"
#include "foundation/UtilFileSystem.h"
#include "foundation/UtilMd5.h"
#include "platform/vexilon/codecs/TiffAppendFile.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sv {

namespace {

std::string Because(int errnum) { return std::strerror(errnum); }

bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Cuts the file back to its old length and lays the old bytes back where the append linked its
// pages in; "" when done, else why not.
std::string CutBack(const JournalWrite& write, bool& changed) {
    const int fd = ::open(write.path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? "the file is gone" : Because(errno);
    std::string why;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        why = Because(errno);
    } else if (static_cast<std::uint64_t>(st.st_size) < write.oldLength) {
        why = "the file is shorter than before the pass (" + std::to_string(st.st_size) + " bytes instead of at least " +
              std::to_string(write.oldLength) + ")";
    } else {
        const std::size_t n = write.linkBytes.size();
        std::string now(n, '\0');
        const bool inside = write.linkOffset + n <= write.oldLength;
        if (n > 0 && inside && ::pread(fd, now.data(), n, static_cast<off_t>(write.linkOffset)) != static_cast<ssize_t>(n))
            why = Because(errno != 0 ? errno : EIO);
        changed = static_cast<std::uint64_t>(st.st_size) != write.oldLength || (inside && now != write.linkBytes);
        if (why.empty() && changed) {
            if (n > 0 && inside &&
                ::pwrite(fd, write.linkBytes.data(), n, static_cast<off_t>(write.linkOffset)) != static_cast<ssize_t>(n))
                why = Because(errno != 0 ? errno : EIO);
            else if (::ftruncate(fd, static_cast<off_t>(write.oldLength)) != 0 || ::fsync(fd) != 0)
                why = Because(errno);
        }
    }
    ::close(fd);
    return why;
}

// Whether the bytes the grow linked its pages in by are the old ones; none when the file has no
// such bytes to read.
std::optional<bool> LinkBytesInPlace(const JournalWrite& grow) {
    const int fd = ::open(grow.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string now(grow.linkBytes.size(), '\0');
    const bool read = ::pread(fd, now.data(), now.size(), static_cast<off_t>(grow.linkOffset)) ==
                      static_cast<ssize_t>(now.size());
    ::close(fd);
    if (!read) return std::nullopt;
    return now == grow.linkBytes;
}

// The pass's write of a file that its writer kept from other programs until it recorded how it
// left it ended before that: the file is as before the pass unless another program wrote it
// since (the write's own last step, a rename or the link of the new pages, is a moment).
bool ChangedAfterAnUnfinishedWrite(const JournalWrite& last) {
    switch (last.kind) {
    case JournalWrite::Kind::Created: return Exists(last.path);
    case JournalWrite::Kind::Grown: {
        const std::optional<bool> inPlace = LinkBytesInPlace(last);
        return inPlace && !*inPlace;
    }
    case JournalWrite::Kind::Replaced: return Exists(last.backup) && Exists(last.path) && !HoldsOldContent(last);
    }
    return false;
}

// The file was written again after the pass's last write of it (by another program: the pass
// is over), and is not yet back as it was before the pass.
bool WrittenSince(const JournalWrite& last) {
    if (last.after.empty()) return last.afterFollows && ChangedAfterAnUnfinishedWrite(last);
    switch (last.kind) {
    case JournalWrite::Kind::Created:
        if (!Exists(last.path)) return false;
        break;
    case JournalWrite::Kind::Grown:
        break;
    case JournalWrite::Kind::Replaced:
        // Not replaced at all: the write ended before its rename, and no one replaced it since.
        if (!Exists(last.backup) || HoldsOldContent(last)) return false;
        break;
    }
    return FileIdentity(last.path) != last.after;
}

// How many of the pass's writes of a file (in the order made) an earlier undo of the pass, a
// repair that ended in its turn, left to undo: the file the pass created is gone (none), or it
// is as long as before one of the pass's grows with that grow's old link bytes in place (those
// before it). All of them when the file shows no such undo.
std::size_t WritesLeftToUndo(const std::vector<const JournalWrite*>& ofPath) {
    struct stat st {};
    if (::stat(ofPath.front()->path.c_str(), &st) != 0)
        return ofPath.front()->kind == JournalWrite::Kind::Created ? 0 : ofPath.size();
    for (std::size_t k = 0; k < ofPath.size(); ++k) {
        const JournalWrite& write = *ofPath[k];
        if (write.kind == JournalWrite::Kind::Grown && static_cast<std::uint64_t>(st.st_size) == write.oldLength &&
            LinkBytesInPlace(write).value_or(false))
            return k;
    }
    return ofPath.size();
}

// The device and inode of an identity (FileIdentity), and its length.
bool SplitIdentity(const std::string& identity, std::string& file, std::uint64_t& length) {
    const std::size_t colon = identity.rfind(':');
    if (colon == std::string::npos) return false;
    file = identity.substr(0, colon);
    try {
        length = std::stoull(identity.substr(colon + 1));
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// Whether `next`, a write of the pass, found the file as `left` (the identity an earlier write of
// the pass left it with) says: a file grown in place had that length (the same file); a replaced
// file's backup is that file (a copy of it: on the same device, as long); a file created anew was
// gone. True where the journal cannot tell (no backup was kept: the write never began).
bool FoundAsLeft(const JournalWrite& next, const std::string& left) {
    std::string leftFile, file;
    std::uint64_t leftLength = 0, length = 0;
    if (!SplitIdentity(left, leftFile, leftLength)) return true;
    switch (next.kind) {
    case JournalWrite::Kind::Created: return false;
    case JournalWrite::Kind::Grown:
        if (!SplitIdentity(next.after.empty() ? FileIdentity(next.path) : next.after, file, length)) return true;
        return file == leftFile && next.oldLength == leftLength;
    case JournalWrite::Kind::Replaced: {
        if (!SplitIdentity(FileIdentity(next.backup), file, length)) return true;
        const auto device = [](const std::string& identity) { return identity.substr(0, identity.find(':')); };
        return file == leftFile || (device(file) == device(leftFile) && length == leftLength);
    }
    }
    return true;
}

// How many of the pass's first writes of a file stay, because another program wrote the file
// after them: after the last (all stay), or between two of them (an undo of the earlier ones would
// take the other program's write with it). `left`: the writes not undone yet (WritesLeftToUndo).
std::size_t WritesToKeep(const std::vector<const JournalWrite*>& ofPath, std::size_t left) {
    if (left == ofPath.size() && WrittenSince(*ofPath.back())) return left;
    std::string known;  // the file as the pass's last finished write so far left it
    std::size_t keep = 0;
    for (std::size_t k = 0; k + 1 < left; ++k) {
        if (!ofPath[k]->after.empty()) known = ofPath[k]->after;
        if (!known.empty() && !FoundAsLeft(*ofPath[k + 1], known)) keep = k + 1;
    }
    return keep;
}

// Takes the pages of the pass's first `keep` writes out of a TIFF file another program wrote into
// after them: the pages whose directories lie where each write that the pass created or grew the
// file by put them (from its start, or its old length, to the length it left), the file being the
// one that write left (the same device and inode). A write the journal does not know as finished
// never linked its pages in (its "written" record comes before the link or rename). The pages
// taken out; none when the file is not such a file or holds none of them.
std::optional<int> TakeOutThePassPages(const std::vector<const JournalWrite*>& ofPath, std::size_t keep) {
    const std::string& path = ofPath.front()->path;
    std::string now, file;
    std::uint64_t nowLength = 0, length = 0;
    if (!SplitIdentity(FileIdentity(path), now, nowLength)) return std::nullopt;
    std::vector<vx::ByteRange> ranges;
    for (std::size_t k = 0; k < keep; ++k) {
        const JournalWrite& write = *ofPath[k];
        if (write.kind == JournalWrite::Kind::Replaced) return std::nullopt;
        if (!SplitIdentity(write.after, file, length) || file != now) continue;
        ranges.push_back({write.kind == JournalWrite::Kind::Created ? 0 : write.oldLength, length});
    }
    if (ranges.empty()) return std::nullopt;
    try {
        const int pages = vx::UnlinkPagesWithin(path, ranges);
        if (pages == 0) return std::nullopt;
        return pages;
    } catch (const std::exception&) {
        return std::nullopt;  // not a TIFF file, or not one the pass's pages can be taken out of
    }
}

// The pass's writes of the path, in the order made.
std::vector<const JournalWrite*> WritesOf(const std::vector<JournalWrite>& writes, const std::string& path) {
    std::vector<const JournalWrite*> ofPath;
    for (const JournalWrite& write : writes) {
        if (write.path == path) ofPath.push_back(&write);
    }
    return ofPath;
}

// Another program wrote the file during or after the pass, where an undo would take its write
// with it.
bool WrittenSinceThePass(const std::vector<const JournalWrite*>& ofPath) {
    return WritesToKeep(ofPath, WritesLeftToUndo(ofPath)) > 0;
}

// The paths written, each once, from the one written last.
std::vector<std::string> PathsLastFirst(const std::vector<JournalWrite>& writes) {
    std::vector<std::string> paths;
    std::set<std::string> seen;
    for (auto last = writes.rbegin(); last != writes.rend(); ++last) {
        if (seen.insert(last->path).second) paths.push_back(last->path);
    }
    return paths;
}

// Removes what writes cut short left beside the file: their temporary files, and those of a
// copy of its old content.
void RemoveTempsOfCutWrites(const std::vector<const JournalWrite*>& ofPath) {
    for (const std::string& temp : LeftReplacingTemps(ofPath.front()->path)) ::unlink(temp.c_str());
    for (const JournalWrite* write : ofPath) {
        if (write->kind != JournalWrite::Kind::Replaced) continue;
        for (const std::string& temp : LeftReplacingTemps(write->backup)) ::unlink(temp.c_str());
    }
}

}  // namespace

std::vector<std::string> FilesWrittenSince(const std::vector<JournalWrite>& writes) {
    std::vector<std::string> since;
    for (const std::string& path : PathsLastFirst(writes)) {
        if (WrittenSinceThePass(WritesOf(writes, path))) since.push_back(path);
    }
    return since;
}

std::vector<std::string> RemoveTempsOfCutWrites(const std::vector<JournalWrite>& writes,
                                                std::chrono::milliseconds folderWait) {
    std::vector<std::string> failures;
    for (const std::string& path : PathsLastFirst(writes)) {
        try {
            const vx::FolderWriteLock lock(path, folderWait);
            RemoveTempsOfCutWrites(WritesOf(writes, path));
        } catch (const std::exception&) {
            failures.push_back("could not remove what an unfinished write left beside " + path + ": " +
                               CurrentErrorAsSvError().description());
        }
    }
    return failures;
}

std::string FileIdentity(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + ":" + std::to_string(st.st_size);
}

std::string ContentSum(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return {};
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) return {};
    return std::to_string(bytes.size()) + ":" + Md5OfString(bytes);
}

bool HoldsOldContent(const JournalWrite& replaced) {
    if (SameFile(replaced.backup, replaced.path)) return true;
    struct stat file {};
    if (::stat(replaced.path.c_str(), &file) != 0) return false;
    if (!replaced.oldContent.empty()) {
        return replaced.oldContent.rfind(std::to_string(file.st_size) + ":", 0) == 0 &&
               ContentSum(replaced.path) == replaced.oldContent;
    }
    // A copy whose digest the pass had no time to record: its bytes.
    struct stat backup {};
    if (::stat(replaced.backup.c_str(), &backup) != 0 || backup.st_size != file.st_size) return false;
    const std::string sum = ContentSum(replaced.backup);
    return !sum.empty() && sum == ContentSum(replaced.path);
}

std::string BackupName(const std::string& path, const std::string& journalName, std::size_t number) {
    const std::filesystem::path file(path);
    return (file.parent_path() / ("." + file.filename().string() + "." + journalName + "-" + std::to_string(number) +
                                  ".old"))
        .string();
}

bool KeepOldContent(const std::string& path, const std::string& backup) {
    // A name taken is never taken over: it may be another program's backup.
    if (Exists(backup)) {
        errno = EEXIST;
        return false;
    }
    if (::linkat(AT_FDCWD, path.c_str(), AT_FDCWD, backup.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
    if (errno == ENOENT || errno == EACCES || errno == ENOSPC || errno == EROFS) return false;
    // A file system without second names: a copy, on the disk under its name (with its folder)
    // before the pass may replace the file, and never there in part (an undo would put it over
    // the whole file).
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    const int error = ReplaceFileWithCopy(backup, path, nullptr, static_cast<int>(st.st_mode & 07777));
    if (error == 0) return true;
    errno = error;
    return false;
}

namespace {

// Undoes one write of a file no one wrote since.
void UndoWrite(const JournalWrite& write, UndoOutcome& outcome, std::set<std::string>& restored) {
    switch (write.kind) {
    case JournalWrite::Kind::Created:
        if (!Exists(write.path)) break;
        if (::unlink(write.path.c_str()) == 0) ++outcome.removed;
        else outcome.failures.push_back("could not remove " + write.path + ": " + Because(errno));
        break;
    case JournalWrite::Kind::Grown: {
        bool changed = false;
        const std::string why = CutBack(write, changed);
        if (!why.empty()) outcome.failures.push_back("could not cut back " + write.path + ": " + why);
        else if (changed) restored.insert(write.path);
        break;
    }
    case JournalWrite::Kind::Replaced:
        if (!Exists(write.backup)) break;
        if (HoldsOldContent(write)) {  // the file was not replaced yet
            ::unlink(write.backup.c_str());
            break;
        }
        if (::rename(write.backup.c_str(), write.path.c_str()) != 0) {
            outcome.failures.push_back("could not restore " + write.path + " from " + write.backup + ": " +
                                       Because(errno));
            break;
        }
        restored.insert(write.path);
        break;
    }
}

// A move's copy placed as a second name of its input is the input itself: it grows when the input
// does (a scanner still writing it), and no page of it is the pass's to take out. Its undo takes
// the name away, whatever the file holds now. False when the writes are not such a copy.
bool TakeAwaySecondNameOfInput(const std::vector<const JournalWrite*>& ofPath, UndoOutcome& outcome) {
    const JournalWrite& write = *ofPath.front();
    const std::optional<std::string> input = InputOfCopyStep(write.unit);
    if (!input || ofPath.size() != 1 || write.kind != JournalWrite::Kind::Created || !SameFile(write.path, *input))
        return false;
    if (::unlink(write.path.c_str()) == 0) ++outcome.removed;
    else outcome.failures.push_back("could not remove " + write.path + ": " + Because(errno));
    return true;
}

}  // namespace

UndoOutcome UndoWrites(const std::vector<JournalWrite>& writes, std::chrono::milliseconds folderWait) {
    UndoOutcome outcome;
    // A file several groups of the pass appended to is undone once per write, counted once.
    std::set<std::string> restored;
    // File by file, from the one written last: each as its last write finds it.
    for (const std::string& path : PathsLastFirst(writes)) {
        // Writers of documents, in other programs too, keep out of the folder meanwhile: no
        // file is cut back, and no temporary file taken away, under a writer's feet.
        std::optional<vx::FolderWriteLock> lock;
        try {
            lock.emplace(path, folderWait);
        } catch (const std::exception&) {
            outcome.failures.push_back("could not undo the writes of " + path + ": " +
                                       CurrentErrorAsSvError().description());
            continue;
        }
        // A write cut short leaves its temporary file beside the file (the writer is gone), a
        // copy of the old content cut short its own.
        const std::vector<const JournalWrite*> ofPath = WritesOf(writes, path);
        RemoveTempsOfCutWrites(ofPath);
        if (TakeAwaySecondNameOfInput(ofPath, outcome)) continue;
        const std::size_t left = WritesLeftToUndo(ofPath);
        // The writes after the last one another program wrote the file after are undone, from
        // the last; those before it stay, their pages taken out where the file allows it.
        const std::size_t keep = WritesToKeep(ofPath, left);
        for (std::size_t k = left; k-- > keep;) UndoWrite(*ofPath[k], outcome, restored);
        if (keep == 0) continue;
        for (std::size_t k = 0; k < keep; ++k) {
            if (ofPath[k]->kind == JournalWrite::Kind::Replaced) ::unlink(ofPath[k]->backup.c_str());
        }
        restored.erase(path);  // counted once, as what follows says
        const std::string when = keep == left ? " was written again after the pass wrote it"
                                              : " was written by another program between the pass's writes of it "
                                                "(the later ones are undone)";
        if (const std::optional<int> pages = TakeOutThePassPages(ofPath, keep)) {
            ++outcome.takenOut;
            outcome.failures.push_back(path + when + ": the pass's " + std::to_string(*pages) +
                                       (*pages == 1 ? " page is" : " pages are") +
                                       " taken out of it, the other program's stay");
        } else {
            ++outcome.left;
            outcome.failures.push_back(path + when + ", so it is left as it is: pages of the pass may now be in it twice");
        }
    }
    for (const JournalWrite& write : writes) {
        if (write.kind == JournalWrite::Kind::Created) restored.erase(write.path);  // removed instead
    }
    outcome.restored = static_cast<int>(restored.size());
    return outcome;
}

void DropBackups(const std::vector<JournalWrite>& writes) {
    for (const JournalWrite& write : writes) {
        if (write.kind == JournalWrite::Kind::Replaced) ::unlink(write.backup.c_str());
    }
}

}  // namespace sv
