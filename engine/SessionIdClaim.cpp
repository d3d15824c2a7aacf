#include "engine/SessionIdClaim.h"

#include "foundation/UtilFileSystem.h"

#include <cerrno>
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

}  // namespace

std::string StoredSessionFileName(const std::string& sessionId, const std::string& computer) {
    return computer.empty() ? sessionId + ".svr.xml" : sessionId + "." + computer + ".svr.xml";
}

std::string ClaimSessionId(const std::string& sessionsFolder, std::time_t start, const std::string& computer) {
    try {
        CreateFolderPath(sessionsFolder, false);
    } catch (...) {
        return LocalTimeId(start);  // the session log names the folder when it cannot write there
    }
    for (int i = 0; i < kMaxTries; ++i) {
        const std::string id = LocalTimeId(start + i);
        const std::string path = sessionsFolder + StoredSessionFileName(id, computer);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            return id;
        }
        if (errno != EEXIST) break;
    }
    return LocalTimeId(start);
}

void ReleaseUnusedClaim(const std::string& storedFile) {
    struct stat info {};
    if (::stat(storedFile.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0)
        ::unlink(storedFile.c_str());
}

}  // namespace sv
