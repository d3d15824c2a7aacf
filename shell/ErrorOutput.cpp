#include "shell/ErrorOutput.h"

#include "foundation/MessageBox.h"
#include "foundation/SvError.h"
#include "foundation/UtilFileSystem.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>

namespace sv {

namespace {

using Clock = std::chrono::steady_clock;

// Why a pipe takes no line: no reader has opened it, or its reader left.
constexpr const char* kNobodyReads = "nobody reads the pipe";

// SIGPIPE held back from this thread while it lives: a write to a pipe whose reader left gives
// EPIPE, and the signal it raised (which would end the program) is taken off again.
class SigpipeHeld {
public:
    SigpipeHeld() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        sigset_t pending;
        sigemptyset(&pending);
        wasPending_ = sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipe_, &before_);
    }
    ~SigpipeHeld() {
        if (raised_ && !wasPending_) {
            const timespec none{};
            while (sigtimedwait(&pipe_, nullptr, &none) < 0 && errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &before_, nullptr);
    }
    SigpipeHeld(const SigpipeHeld&) = delete;
    SigpipeHeld& operator=(const SigpipeHeld&) = delete;
    void Raised() { raised_ = true; }

private:
    sigset_t pipe_{};
    sigset_t before_{};
    bool wasPending_ = false;
    bool raised_ = false;
};

int MillisecondsLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::max<long long>(0, left));
}

// "N" as a descriptor number; -1 when it is none.
int DescriptorNumber(std::string_view text) {
    int fd = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), fd);
    return error == std::errc() && end == text.data() + text.size() && !text.empty() ? fd : -1;
}

// Said where the program says what has no other place: a box when it shows them, else a line on
// standard error, written without waiting long on it.
void Say(const std::string& text) {
    if (HasMessageBoxHandler()) {
        ShowMessage(text);
        return;
    }
    WriteBounded(STDERR_FILENO, text + "\n", ErrorOutput::kWriteWait);
}

}  // namespace

int WriteBounded(int fd, const std::string& bytes, std::chrono::milliseconds wait, std::size_t* written) {
    std::size_t done = 0;
    if (written != nullptr) *written = 0;
    struct stat st {};
    if (::fstat(fd, &st) != 0) return errno;
    const bool socket = S_ISSOCK(st.st_mode);
    const bool regular = S_ISREG(st.st_mode);
    const Clock::time_point deadline = Clock::now() + wait;
    SigpipeHeld held;
    while (done < bytes.size()) {
        if (!regular) {
            // Room first: then a write of no more than PIPE_BUF bytes goes in whole at once, also
            // through a descriptor the program was given in blocking mode.
            pollfd p{fd, POLLOUT, 0};
            const int ready = ::poll(&p, 1, MillisecondsLeft(deadline));
            if (ready < 0 && errno == EINTR) continue;
            if (ready < 0) return errno;
            if (ready == 0) return EAGAIN;
        }
        std::size_t chunk = regular ? bytes.size() - done : std::min<std::size_t>(bytes.size() - done, PIPE_BUF);
        if (chunk < bytes.size() - done) {
            // A piece ends with a line where one ends within it: a reader that stops taking them
            // leaves whole lines behind, which go elsewhere whole.
            const std::size_t end = bytes.rfind('\n', done + chunk - 1);
            if (end != std::string::npos && end >= done) chunk = end + 1 - done;
        }
        const ssize_t n = socket ? ::send(fd, bytes.data() + done, chunk, MSG_DONTWAIT | MSG_NOSIGNAL)
                                 : ::write(fd, bytes.data() + done, chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            if ((errno == EAGAIN || errno == EWOULDBLOCK) && !regular) {
                if (MillisecondsLeft(deadline) == 0) return EAGAIN;
                continue;
            }
            if (errno == EPIPE) held.Raised();
            return errno;
        }
        if (n == 0) return ENOSPC;
        done += static_cast<std::size_t>(n);
        if (written != nullptr) *written = done;
    }
    return 0;
}

ErrorOutput::ErrorOutput(std::string path) : path_(std::move(path)) {}

ErrorOutput::~ErrorOutput() { Close(); }

int ErrorOutput::NamedDescriptor(const std::string& path) {
    if (path == "/dev/stderr") return STDERR_FILENO;
    if (path == "/dev/stdout") return STDOUT_FILENO;
    for (const std::string_view prefix : {std::string_view("/dev/fd/"), std::string_view("/proc/self/fd/")}) {
        if (path.compare(0, prefix.size(), prefix) == 0) return DescriptorNumber(std::string_view(path).substr(prefix.size()));
    }
    return -1;
}

void ErrorOutput::Close() {
    if (owned_ && fd_ >= 0) ::close(fd_);
    fd_ = -1;
    owned_ = false;
}

int ErrorOutput::Descriptor() {
    if (fd_ >= 0) return fd_;
    if (path_.empty()) return fd_ = STDERR_FILENO;
    if (const int named = NamedDescriptor(path_); named >= 0) {
        if (::fcntl(named, F_GETFD) != -1) return fd_ = named;
        SayOnce("The error file " + path_ + " could not be written: the program has no such open file");
        return -1;
    }
    // A read-only file is not written, whoever runs the program.
    if (IsReadOnlyFile(path_)) {
        SayOnce("The error file " + path_ + " could not be written: " + std::strerror(EACCES));
        return -1;
    }
    std::string folderError;  // why the file's folder could not be made
    try {
        const std::string parent = GetParentFolderName(path_);
        if (!parent.empty() && !IsExistingFolder(parent)) CreateFolderPath(parent, false);
    } catch (...) {
        folderError = CurrentErrorAsSvError().description();
    }
    // Without waiting: a pipe nobody reads yet is opened again at the next line.
    const int fd = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) {
        const int error = errno;
        struct stat st {};
        const bool pipe = ::stat(path_.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
        std::string reason = error == ENXIO && pipe ? std::string(kNobodyReads) : std::strerror(error);
        if (!folderError.empty()) reason = folderError;  // the cause, not its effect
        SayOnce("The error file " + path_ + " could not be written: " + reason);
        return -1;
    }
    owned_ = true;
    return fd_ = fd;
}

void ErrorOutput::SayOnce(const std::string& reason) {
    if (reason == said_) return;
    said_ = reason;
    // Standard error is where the line goes; a failure of standard error itself has nowhere to go.
    if (path_.empty() || NamedDescriptor(path_) == STDERR_FILENO) return;
    Say(reason + "; its lines go to standard error");
}

bool ErrorOutput::Write(const std::string& text) {
    std::string bytes = text;
    if (bytes.empty() || bytes.back() != '\n') bytes += path_.empty() ? "\n" : "\r\n";
    const int fd = Descriptor();
    // The lines from here on have not reached the output.
    std::size_t unwritten = 0;
    if (fd >= 0) {
        std::size_t written = 0;
        const int error = WriteBounded(fd, bytes, stalled_ ? std::chrono::milliseconds(0) : kWriteWait, &written);
        if (written > 0) unwritten = bytes.rfind('\n', written - 1) + 1;  // npos + 1: none whole
        stalled_ = error == EAGAIN;
        if (error == 0) {
            said_.clear();
            return true;
        }
        std::string reason = std::strerror(error);
        if (error == EAGAIN) reason = "its reader takes no more lines now";
        if (error == EPIPE) {
            reason = kNobodyReads;
            Close();  // opened again at the next line: another reader may have come
        }
        SayOnce("The error file " + path_ + " could not be written: " + reason);
    }
    if (fd != STDERR_FILENO) {
        const std::size_t end = bytes.find_last_not_of("\r\n") + 1;
        if (unwritten < end) Say(bytes.substr(unwritten, end - unwritten));
    }
    return false;
}

}  // namespace sv
