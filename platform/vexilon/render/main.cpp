// sortivo-render: the helper that renders PDF pages for the program (PdfRenderService.h). Started
// by the program with its socket and rows file in place (PdfRenderProtocol.h), the bytes one page
// may take and the program's process id as its arguments.
#include "platform/vexilon/render/PdfRenderProtocol.h"
#include "platform/vexilon/render/PdfRenderService.h"

#include <fontconfig/fontconfig.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// The address space the helper has mapped now, in bytes (0 when the system does not tell).
long long MappedBytes() {
    std::ifstream statm("/proc/self/statm");
    long long pages = 0;
    if (!(statm >> pages)) return 0;
    return pages * ::sysconf(_SC_PAGESIZE);
}

// What the helper holds once ready and `bytes` more, unless the limit it inherited is lower: a
// page that needs more ends the helper, not the program.
void LimitMemory([[maybe_unused]] long long bytes) {
#ifndef __SANITIZE_ADDRESS__  // the sanitizer's shadow memory lies far beyond any such limit
    const long long mapped = MappedBytes();
    rlimit limit{};
    if (mapped <= 0 || bytes <= 0 || ::getrlimit(RLIMIT_AS, &limit) != 0) return;
    const auto wanted = static_cast<rlim_t>(mapped + bytes);
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < wanted) return;
    limit.rlim_cur = limit.rlim_max = wanted;
    ::setrlimit(RLIMIT_AS, &limit);
#endif
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    // The program that started the helper ends it: a termination signal sent to every process of a
    // service must not end a page under way before the program's stop reaches it (the signals
    // came blocked, and one pending is dropped here). It dies with the thread that started it.
    std::signal(SIGTERM, SIG_IGN);
    std::signal(SIGINT, SIG_IGN);
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGTERM);
    sigaddset(&blocked, SIGINT);
    ::sigprocmask(SIG_UNBLOCK, &blocked, nullptr);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != std::atoi(argv[2])) return 127;
    // The renderer finds the fonts a page names but does not hold through fontconfig, whose
    // set-up reads its configuration and caches: done before the helper says it is ready, so
    // that no page's time pays it.
    FcInit();
    LimitMemory(std::atoll(argv[1]));
    return sv::vx::ServePdfRenders(sv::vx::kRenderSocketFd, sv::vx::kRenderRowsFd);
}
