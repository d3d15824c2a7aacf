/*
 * Holds forked children at a pipe that nobody writes to: a child's read blocks until the last
 * write end is closed, then sees end of file and returns.
 */
#include "tests/support/StartLine.h"

#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

namespace sv::test {

StartLine::StartLine() {
    if (::pipe(fds_) != 0) fds_[0] = fds_[1] = -1;
}

StartLine::~StartLine() {
    for (int& fd : fds_) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
}

// The child drops its inherited write end first, or its own copy would keep the read from ending.
void StartLine::Wait() {
    ::close(fds_[1]);
    fds_[1] = -1;
    char go = 0;
    if (fds_[0] < 0 || ::read(fds_[0], &go, 1) != 0) ::_exit(4);  // the pipe closes when every end is gone
}

void StartLine::Go() {
    for (int& fd : fds_) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
}

int ExitCodeOf(pid_t child) {
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return -1;
    // A child killed by SIGKILL (9) gives 109.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

int CountFromEnvironment(const char* name, int fallback) {
    const char* text = std::getenv(name);
    const int count = text ? std::atoi(text) : 0;
    return count > 0 ? count : fallback;
}

}  // namespace sv::test
