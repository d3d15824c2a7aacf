/*
 * Holds a pass's input files by keeping a descriptor open on each, with an exclusive flock where
 * one can be had. Take fills held_ within the budget that Reserve works out, noting device and
 * inode, and Lost later compares that pair with what the path leads to. LostFileText words the
 * result of Lost, and SaidLost finds that wording again in the document. Reserve has to come
 * before Take: most_ starts at 0, and until it is raised no new path is held.
 */
#include "engine/InputClaims.h"

#include "listing/FolderEntries.h"
#include "sessioncore/ExceptionRecords.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>

namespace sv {

namespace {

constexpr const char* kGone = "gone";
// Both lines of LostFileText end in this text, and SaidLost knows them by it alone, so the two
// must change together.
constexpr std::string_view kNoneFiled = ": none of its pages is filed";
// Descriptors left to everything else the program opens during a pass.
constexpr rlim_t kOtherDescriptors = 512;

}  // namespace

void InputClaims::Reserve(std::size_t files) {
    rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
    // With 3 files held and 1000 to come, 1515 are wanted: a soft limit of 1024 under a hard limit
    // of 4096 is raised to 1515, and most_ becomes 1003.
    const rlim_t wanted = static_cast<rlim_t>(held_.size() + files) + kOtherDescriptors;
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < wanted) {
        const rlimit raised{limit.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, limit.rlim_max), limit.rlim_max};
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
    }
    // The limit is unsigned, so one of 512 or less is caught first and gives 0 rather than
    // wrapping round.
    most_ = limit.rlim_cur == RLIM_INFINITY ? held_.size() + files
            : limit.rlim_cur > kOtherDescriptors ? static_cast<std::size_t>(limit.rlim_cur - kOtherDescriptors)
                                                 : 0;
}

InputClaims::Claim InputClaims::Take(const std::string& path) {
    if (held_.count(path) != 0) return Claim::Held;
    if (held_.size() >= most_) {
        // No descriptor to spare: the file is the pass's, unheld, unless it is plainly none.
        OtherEntry other;
        if (OtherEntryAt(path, other)) return Claim::NotAFile;
        return ::access(path.c_str(), F_OK) == 0 ? Claim::Unlocked : Claim::Gone;
    }
    // Never waits: a pipe is opened without a writer, and nothing is read of it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return Claim::Gone;
        // Not to be opened (no read permission): the reading says so, as for any such file.
        return Claim::Unlocked;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Claim::NotAFile;
    }
    Claim claim = Claim::Held;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) {
            ::close(fd);
            return Claim::Other;
        }
        // The descriptor is kept even without a lock, so Lost can still tell whether the file was
        // replaced.
        claim = Claim::Unlocked;
    }
    // While the descriptor stays open the inode number cannot pass to a new file, which is what
    // makes the comparison in Lost sound.
    held_[path] = {fd, st.st_dev, st.st_ino};
    return claim;
}

std::string InputClaims::Lost(const std::string& path) const {
    const auto it = held_.find(path);
    if (it == held_.end()) return {};
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        return st.st_dev == it->second.device && st.st_ino == it->second.inode ? std::string() : "another file";
    }
    OtherEntry other;
    return OtherEntryAt(path, other) ? other.what : kGone;
}

void InputClaims::ReleaseAll() { ReleaseAllBut({}); }

void InputClaims::ReleaseAllBut(const std::vector<std::string>& kept) {
    for (auto it = held_.begin(); it != held_.end();) {
        if (std::find(kept.begin(), kept.end(), it->first) != kept.end()) {
            ++it;
            continue;
        }
        ::close(it->second.fd);  // the lock goes with the last descriptor of it
        it = held_.erase(it);
    }
}

std::string LostFileText(const std::string& what) {
    if (what == kGone) return "The file is gone from its folder since the pass took it" + std::string(kNoneFiled);
    return "The file was replaced by " + what + " while the pass read it" + std::string(kNoneFiled);
}

bool SaidLost(pugi::xml_node file) {
    for (const pugi::xml_node exception : file.children("Exception")) {
        const std::string_view text = exception.text().get();
        if (std::string_view(exception.attribute("source").value()) == exsrc::kBarcodeReading && text.ends_with(kNoneFiled))
            return true;
    }
    return false;
}

}  // namespace sv
