// A full disk made without root: work runs in a child process whose files cannot grow beyond a
// limit (RLIMIT_FSIZE, with SIGXFSZ ignored), so a write past it fails with EFBIG as a write on a
// full disk fails with ENOSPC, at whatever point of the work the limit falls.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace sv::test {

struct LimitedRun {
    enum Result { kReturned = 10, kRaised = 11, kOtherError = 12 };
    int result = kOtherError;  // a Result, or -100 - the signal that ended the child
    std::string text;          // what the work returned, or the description of the SvError it raised
};

// Runs `work` in a child process whose files cannot grow beyond `limit` bytes. The text comes back
// through a pipe, which no file-size limit touches.
LimitedRun RunWithFileSizeLimit(std::uint64_t limit, const std::function<std::string()>& work);

}  // namespace sv::test
