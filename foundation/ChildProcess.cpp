/*
 * Forks with SIGTERM and SIGINT blocked, so neither can end the child before it ignores them; both
 * sides then restore the caller's mask.
 */
#include "foundation/ChildProcess.h"

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>

namespace sv {

pid_t ForkOwnedChild() {
    sigset_t termination, mask;
    sigemptyset(&termination);
    sigaddset(&termination, SIGTERM);
    sigaddset(&termination, SIGINT);
    ::pthread_sigmask(SIG_BLOCK, &termination, &mask);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGTERM, &ignore, nullptr);
        ::sigaction(SIGINT, &ignore, nullptr);
        ::sigprocmask(SIG_SETMASK, &mask, nullptr);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The death signal only covers a parent that ends after prctl; an earlier end shows as a
        // changed parent id.
        if (::getppid() != parent) ::_exit(127);
        return 0;
    }
    const int forkError = errno;
    ::pthread_sigmask(SIG_SETMASK, &mask, nullptr);
    errno = forkError;
    return pid;
}

}  // namespace sv
