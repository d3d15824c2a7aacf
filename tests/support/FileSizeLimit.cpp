#include "tests/support/FileSizeLimit.h"

#include "foundation/SvError.h"

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sv::test {

LimitedRun RunWithFileSizeLimit(std::uint64_t limit, const std::function<std::string()>& work) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
        const rlimit rl{limit, limit};
        if (::setrlimit(RLIMIT_FSIZE, &rl) != 0) ::_exit(LimitedRun::kOtherError);
        int result = LimitedRun::kOtherError;
        std::string text;
        try {
            text = work();
            result = LimitedRun::kReturned;
        } catch (const SvError& e) {
            result = LimitedRun::kRaised;
            text = e.description();
        } catch (...) {
        }
        for (std::size_t done = 0; done < text.size();) {
            const ssize_t n = ::write(fds[1], text.data() + done, text.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        ::_exit(result);
    }
    ::close(fds[1]);
    LimitedRun outcome;
    if (pid < 0) {
        ::close(fds[0]);
        return outcome;
    }
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) outcome.text.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    outcome.result = WIFEXITED(status) ? WEXITSTATUS(status) : -100 - WTERMSIG(status);
    return outcome;
}

}  // namespace sv::test
