#include "shell/ErrorOutput.h"

#include "shell/UtilErrorLog.h"

#include "foundation/UtilFileSystem.h"
#include "tests/support/MessageBoxCapture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace sv {
namespace {

// What is waiting to be read at the descriptor (a socket, or a pipe read without waiting), without
// waiting for more.
std::string Waiting(int fd) {
    std::string got;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        const ssize_t m = n < 0 && errno == ENOTSOCK ? ::read(fd, buffer, sizeof buffer) : n;
        if (m <= 0) return got;
        got.append(buffer, static_cast<std::size_t>(m));
    }
}

std::vector<std::string> Texts(const test::MessageBoxCapture& boxes) {
    std::vector<std::string> texts;
    for (const MessageBoxRequest& r : boxes.Requests()) texts.push_back(r.text);
    return texts;
}

TEST(ErrorOutput, TheProgramsOwnDescriptorsAreNamedByTheirPaths) {
    const struct {
        const char* path;
        int fd;
    } cases[] = {
        {"/dev/stderr", 2}, {"/dev/stdout", 1}, {"/dev/fd/7", 7}, {"/proc/self/fd/12", 12},
        {"/proc/self/fd/", -1}, {"/proc/self/fd/2x", -1}, {"/dev/fd/-1", -1}, {"/dev/null", -1},
        {"/proc/1/fd/2", -1}, {"/var/log/errors.txt", -1}, {"", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(ErrorOutput::NamedDescriptor(c.path), c.fd) << c.path;
}

// Standard error may be a socket (a service's log), which no path opens: the descriptor itself is
// written.
TEST(ErrorOutput, ADescriptorThatIsASocketIsWrittenThrough) {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    for (const std::string prefix : {"/proc/self/fd/", "/dev/fd/"}) {
        ErrorOutput output(prefix + std::to_string(pair[1]));
        EXPECT_TRUE(output.Write("a line"));
        EXPECT_TRUE(output.Write("another\r\n"));
        EXPECT_EQ(Waiting(pair[0]), "a line\r\nanother\r\n") << prefix;
    }
    ::close(pair[0]);
    ::close(pair[1]);
}

// A pipe whose reader left, and a full pipe whose reader does not read, take no line: the program
// goes on (no SIGPIPE ends it, no write waits for long), says why once, and the lines go to
// standard error (here the boxes of the capture). A pipe read again takes the lines again.
TEST(ErrorOutput, APipeThatTakesNoLineNeverHoldsTheProgramUp) {
    test::MessageBoxCapture boxes;
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    ASSERT_EQ(::fcntl(ends[0], F_SETFL, O_NONBLOCK), 0);
    const std::string path = "/proc/self/fd/" + std::to_string(ends[1]);
    {
        ErrorOutput output(path);
        // Full: filled to the last byte the pipe holds.
        ASSERT_EQ(::fcntl(ends[1], F_SETFL, O_NONBLOCK), 0);
        const std::string block(4096, 'x');
        while (::write(ends[1], block.data(), block.size()) > 0) {
        }
        ASSERT_EQ(::fcntl(ends[1], F_SETFL, 0), 0);  // as a program is handed it: blocking
        EXPECT_FALSE(output.Write("first"));
        EXPECT_FALSE(output.Write("second"));
        EXPECT_EQ(Texts(boxes), (std::vector<std::string>{
                                    "The error file " + path + " could not be written: its reader takes no more "
                                    "lines now; its lines go to standard error",
                                    "first", "second"}));
        // Read again: it takes the next line.
        while (!Waiting(ends[0]).empty()) {
        }
        EXPECT_TRUE(output.Write("third"));
        EXPECT_EQ(Waiting(ends[0]), "third\r\n");

        ::close(ends[0]);  // the reader leaves
        EXPECT_FALSE(output.Write("fourth"));
        EXPECT_FALSE(output.Write("fifth"));
    }
    const std::vector<std::string> said = Texts(boxes);
    ASSERT_EQ(said.size(), 6u);
    EXPECT_EQ(said[3], "The error file " + path + " could not be written: nobody reads the pipe; its lines go to standard error");
    EXPECT_EQ(said[4], "fourth");
    EXPECT_EQ(said[5], "fifth");
    ::close(ends[1]);
}

// A named pipe is opened without waiting for a reader: while it has none, its lines go to
// standard error; a reader that comes takes the lines from then on.
TEST(ErrorOutput, ANamedPipeWithoutAReaderIsNotWaitedFor) {
    test::MessageBoxCapture boxes;
    test::TempDir dir;
    const std::string fifo = dir.File("errors.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ErrorOutput output(fifo);
    EXPECT_FALSE(output.Write("unread"));
    EXPECT_FALSE(output.Write("unread too"));
    EXPECT_EQ(Texts(boxes), (std::vector<std::string>{
                                "The error file " + fifo + " could not be written: nobody reads the pipe; its lines "
                                "go to standard error",
                                "unread", "unread too"}));
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    EXPECT_TRUE(output.Write("read"));
    EXPECT_EQ(Waiting(reader), "read\r\n");
    ::close(reader);
}

// Many lines at once (a run's whole error text) into a pipe whose reader takes them late: the
// lines the pipe took are not said again on standard error, the others are, and no line is cut
// in two between them. Each line is found once, in one of the two places.
TEST(ErrorOutput, ManyLinesToAFullPipeGoEachOnceToThePipeOrToStandardError) {
    test::MessageBoxCapture boxes;
    test::TempDir dir;
    const std::string fifo = dir.File("errors.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    std::vector<std::string> lines;
    std::string text;
    for (int i = 0; i < 1000; ++i) {
        // Lines of different lengths, so pieces of the pipe's size end anywhere in a line.
        lines.push_back("Error line " + std::to_string(i) + " " + std::string(40 + i % 97, 'x'));
        text += lines.back() + "\r\n";
    }
    ErrorOutput output(fifo);
    EXPECT_FALSE(output.Write(text));
    const std::string piped = Waiting(reader);
    ::close(reader);
    ASSERT_FALSE(piped.empty());
    std::vector<std::string> got;
    std::size_t start = 0;
    for (std::size_t end; (end = piped.find("\r\n", start)) != std::string::npos; start = end + 2) {
        got.push_back(piped.substr(start, end - start));
    }
    EXPECT_EQ(start, piped.size()) << "the pipe ends within a line";
    const std::vector<std::string> said = Texts(boxes);
    ASSERT_EQ(said.size(), 2u);
    EXPECT_EQ(said[0], "The error file " + fifo + " could not be written: its reader takes no more lines now; "
                       "its lines go to standard error");
    start = 0;
    for (std::size_t end; (end = said[1].find("\r\n", start)) != std::string::npos; start = end + 2) {
        got.push_back(said[1].substr(start, end - start));
    }
    got.push_back(said[1].substr(start));
    EXPECT_EQ(got, lines);
}

// A file whose folder cannot be made: the reason is the folder's, and it is the same whether the
// lines come one by one (a monitoring run) or as a whole text at the end (-p).
TEST(ErrorOutput, AFolderThatCannotBeMadeIsTheReasonOfEitherWayOfWriting) {
    test::MessageBoxCapture boxes;
    test::TempDir dir;
    test::WriteText(dir.File("plain"), "a file where a folder would be");
    const std::string path = dir.File("plain") + "/logs/errors.txt";
    ErrorOutput output(path);
    EXPECT_FALSE(output.Write("a line"));
    WriteErrorLog(path, "a line");
    const std::vector<std::string> said = Texts(boxes);
    ASSERT_EQ(said.size(), 3u);
    const std::string prefix = "The error file " + path + " could not be written: Cannot create folder ";
    ASSERT_EQ(said[0].rfind(prefix, 0), 0u) << said[0];
    const std::string reason = said[0].substr(0, said[0].find("; its lines go to standard error"));
    EXPECT_EQ(said[1], "a line");
    EXPECT_EQ(said[2], reason + "\r\na line");
}

// A plain file is opened once, at the first line, and each line is added to it.
TEST(ErrorOutput, APlainFileGetsEachLineAtItsEnd) {
    test::MessageBoxCapture boxes;
    test::TempDir dir;
    const std::string file = dir.File("logs/errors.txt");
    ErrorOutput output(file);
    EXPECT_FALSE(IsExistingFile(file));
    EXPECT_TRUE(output.Write("first"));
    EXPECT_TRUE(output.Write("second"));
    EXPECT_EQ(test::ReadText(file), "first\r\nsecond\r\n");
    EXPECT_TRUE(boxes.Requests().empty());
}

}  // namespace
}  // namespace sv
