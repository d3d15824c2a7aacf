// Where the command-line error lines are written: the -e file, or standard error. The output is
// opened once, when the first line comes, and kept; no write to it ever stops or holds up the
// program for more than a moment: a pipe opened without waiting for a reader, a write bounded in
// time, a socket written without waiting, a pipe whose reader left said and gone on from.
// "/dev/stderr", "/dev/stdout", "/dev/fd/N" and "/proc/self/fd/N" are the program's own open
// descriptors, written as they are (standard error may be a socket, which has no path to open).
// A line that cannot be written there goes to standard error, after the reason, said once (again
// when it changes); a program that shows message boxes shows both in boxes instead.
//
// Threads: the user-interface thread only.
#pragma once

#include <chrono>
#include <string>

namespace sv {

class ErrorOutput {
public:
    // How long one write may wait for a full pipe or socket to take its bytes.
    static constexpr std::chrono::milliseconds kWriteWait{500};

    // path: the -e value; "" writes to standard error.
    explicit ErrorOutput(std::string path);
    ~ErrorOutput();
    ErrorOutput(const ErrorOutput&) = delete;
    ErrorOutput& operator=(const ErrorOutput&) = delete;

    // Writes the text (ended by a line break when it lacks one) to the output; never raises.
    // False when it went to standard error instead (its reason said there first): of a text of
    // many lines, only the lines the output did not take, each line once.
    bool Write(const std::string& text);

    // The descriptor a path names, when it is one of the program's open descriptors
    // ("/dev/stderr" 2, "/dev/stdout" 1, "/dev/fd/N" and "/proc/self/fd/N" N); else -1.
    static int NamedDescriptor(const std::string& path);

private:
    // The open descriptor, opening the path when none is (-1 with reason_ set when it cannot be).
    int Descriptor();
    void Close();
    // Says the reason on standard error when it is not the one said last.
    void SayOnce(const std::string& reason);

    std::string path_;
    int fd_ = -1;
    bool owned_ = false;    // fd_ was opened here (closed here)
    bool stalled_ = false;  // the last write found the output full: the next ones do not wait
    std::string said_;      // the reason said last on standard error
};

// Writes the bytes to the descriptor, waiting for room at most `wait` in all (a socket with
// send, without waiting and without SIGPIPE; a pipe whose reader left gives EPIPE without the
// signal ending the program). 0 when all was written, else the errno (EAGAIN: no room in time);
// written, when given, gets the number of bytes that went out. To a pipe or socket the bytes go in
// pieces that end with a line where one ends within them, so what went out is whole lines unless
// a line is longer than a piece.
int WriteBounded(int fd, const std::string& bytes, std::chrono::milliseconds wait, std::size_t* written = nullptr);

}  // namespace sv
