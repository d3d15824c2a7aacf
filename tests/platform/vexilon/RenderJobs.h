// What the render helper's tests share: the job that renders a letter page at 300 dpi, and whether
// a helper process is still there.
#pragma once

#include "platform/vexilon/codecs/RenderProcess.h"

#include <sys/types.h>

#include <cerrno>
#include <csignal>
#include <string>

namespace sv::vx::test {

inline RenderJob LetterJob(const std::string& path, int bitsPerPixel = 8) {
    RenderJob job;
    job.path = path;
    job.stamp = RenderFileStampOf(path);
    job.bitsPerPixel = bitsPerPixel;
    job.width = 2550;
    job.height = 3300;
    return job;
}

// True while a process of that id exists (a child not yet waited for included).
inline bool Exists(pid_t pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno != ESRCH); }

}  // namespace sv::vx::test
