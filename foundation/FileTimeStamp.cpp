/*
 * Reads one time of a file from the system and turns it into UTC text. GetFileTimeStamp opens the
 * file, asks statx for its times, picks one by kind and hands it to FormatFileTimeStamp. Zero
 * nanoseconds stands for "not known" all the way through, so an unreported time ends as an empty
 * text.
 */
#include "foundation/FileTimeStamp.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

namespace sv {

namespace {

constexpr std::int64_t kNsPerSecond = 1000000000;

std::int64_t ToNs(const struct statx_timestamp& t) {
    return static_cast<std::int64_t>(t.tv_sec) * kNsPerSecond + t.tv_nsec;
}

}  // namespace

bool IsFileTimeSet(std::int64_t fileTimeNs) { return fileTimeNs != 0; }

std::string FormatFileTimeStamp(std::int64_t fileTimeNs) {
    if (!IsFileTimeSet(fileTimeNs)) return {};
    std::int64_t seconds = fileTimeNs / kNsPerSecond;
    std::int64_t rest = fileTimeNs % kNsPerSecond;
    // Division truncates towards zero, so times before 1970 need a borrow: -1 ns gives 0 s and -1
    // ns, which becomes -1 s and 999999999 ns, shown as 23:59:59.999.
    if (rest < 0) {
        rest += kNsPerSecond;
        --seconds;
    }
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    if (!gmtime_r(&t, &tm)) return {};
    const int year = tm.tm_year + 1900;
    if (year < 1 || year > 9999) return {};
    char buf[40];
    std::snprintf(buf, sizeof buf, "%d-%02d-%02d  %02d:%02d:%02d.%03d", year, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(rest / 1000000));
    return buf;
}

std::string GetFileTimeStamp(const std::string& path, int kind) {
    // O_NONBLOCK keeps the open from waiting for a writer when the path names a FIFO.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return {};
    struct statx sx{};
    const int rc = ::statx(fd, "", AT_EMPTY_PATH, STATX_BTIME | STATX_MTIME | STATX_ATIME, &sx);
    ::close(fd);
    if (rc != 0) return {};

    // The returned mask tells which times the file system really supplied; the others must not be
    // read as dates.
    const std::int64_t created = (sx.stx_mask & STATX_BTIME) ? ToNs(sx.stx_btime) : 0;
    const std::int64_t modified = (sx.stx_mask & STATX_MTIME) ? ToNs(sx.stx_mtime) : 0;
    const std::int64_t accessed = (sx.stx_mask & STATX_ATIME) ? ToNs(sx.stx_atime) : 0;
    std::int64_t chosen = 0;
    switch (kind) {
        case kFileTimeCreated: chosen = created; break;
        case kFileTimeModified: chosen = modified; break;
        case kFileTimeAccessed: chosen = accessed; break;
        case kFileTimeEarlier: chosen = (created == 0 || created > modified) ? modified : created; break;
        default: break;
    }
    return FormatFileTimeStamp(chosen);
}

}  // namespace sv
