#include "engine/SessionIdClaim.h"

#include "foundation/UtilFileSystem.h"

#include <cerrno>
#include <filesystem>
#include <string_view>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sv {

namespace {

// Enough for every run of a busy service started in one burst; past it the id is used unclaimed.
constexpr int kMaxTries = 600;

std::string LocalTimeId(std::time_t time) {
    std::tm local{};
    localtime_r(&time, &local);
    char text[32];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%d_%H-%M-%S", &local);
    return std::string(text, length);
}

constexpr std::string_view kStoredSuffix = ".svr.xml";

bool EndsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The stored file's name without ".svr.xml": the name of its session's journal.
std::string StoredNameBase(const std::string& stored) {
    return EndsWith(stored, kStoredSuffix) ? stored.substr(0, stored.size() - kStoredSuffix.size()) : stored;
}

}  // namespace

std::string StoredSessionFileName(const std::string& sessionId, const std::string& computer) {
    return computer.empty() ? sessionId + ".svr.xml" : sessionId + "." + computer + ".svr.xml";
}

SessionClaim ClaimSessionId(const std::string& sessionsFolder, const std::string& journalFolder, std::time_t start,
                            const std::string& computer) {
    try {
        CreateFolderPath(sessionsFolder, false);
    } catch (...) {
        return {LocalTimeId(start), nullptr};  // the session log names the folder when it cannot write there
    }
    for (int i = 0; i < kMaxTries; ++i) {
        SessionClaim claim{LocalTimeId(start + i), nullptr};
        const std::string stored = StoredSessionFileName(claim.id, computer);
        // The journal first: a claim is never seen without the hold that says its session runs.
        try {
            claim.journal = SessionJournal::Create(journalFolder, StoredNameBase(stored));
            if (!claim.journal) continue;
        } catch (const std::exception&) {
            // No journal can be had: the id is still claimed, the session runs unjournaled.
        }
        const std::string path = sessionsFolder + stored;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            return claim;
        }
        if (errno != EEXIST) break;
    }
    return {LocalTimeId(start), nullptr};
}

void RemoveStaleClaims(const std::string& sessionsFolder, const std::string& journalFolder) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(sessionsFolder, error)) {
        const std::string name = entry.path().filename().string();
        if (!EndsWith(name, kStoredSuffix)) continue;
        struct stat info {};
        if (::lstat(entry.path().c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size != 0) continue;
        if (SessionJournal::IsHeld(journalFolder + StoredNameBase(name) + ".svj")) continue;
        ReleaseUnusedClaim(entry.path().string());
    }
}

void ReleaseUnusedClaim(const std::string& storedFile) {
    struct stat info {};
    if (::stat(storedFile.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0)
        ::unlink(storedFile.c_str());
}

}  // namespace sv
