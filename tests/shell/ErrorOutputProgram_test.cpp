// The -e error output through the program itself, as a service runs it: a pipe a log reader reads
// and leaves, and standard error that is a socket (as a service manager's log is). The run goes
// on, takes later files and ends at SIGTERM with 1; no line is lost.
#include "tests/shell/DemoJob.h"
#include "tests/shell/ProgramHome.h"
#include "tests/shell/ServingProgram.h"
#include "tests/support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

namespace sv {
namespace {

namespace fs = std::filesystem;
using test::ReadText;
using test::ServingOptions;
using test::ServingProgram;
using test::TempDir;
using test::WaitFor;
using ::testing::HasSubstr;

using Job = test::DeletingDemoJob;

// The line of a damaged scan of the input folder, up to its reason.
std::string DamagedLine(const Job& job, const std::string& name) {
    return job.in + "/" + name + ": Input file is kept: none of its pages was read: ";
}

// Adds what is waiting at the descriptor (read without waiting) to the text.
void ReadWaiting(int fd, std::string& text) {
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
}

// A log reader that reads the pipe's first line and leaves (as `head -n 1` does): the program
// says once on standard error that nobody reads the pipe, writes the later lines there, takes the
// later files, and ends at the first SIGTERM.
TEST(ErrorOutputProgram, APipeWhoseReaderLeftNeverStopsAMonitoringRun) {
    Job job;
    const std::string fifo = job.dir.File("errors.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    ServingOptions options;
    options.preferences["txtMonitorAge_"] = "0";
    ServingProgram run({"-c" + job.project, "-sx", "-f" + job.in, "-e" + fifo}, options);

    job.Drop("cut1.tif", job.Scan("invoices.tif", true));
    std::string read;
    EXPECT_TRUE(WaitFor([&] {
        ReadWaiting(reader, read);
        return read.find('\n') != std::string::npos;
    }));
    ::close(reader);
    EXPECT_THAT(read, ::testing::StartsWith(DamagedLine(job, "cut1.tif")));
    EXPECT_THAT(read, ::testing::EndsWith("\r\n"));

    job.Drop("cut2.tif", job.Scan("invoices.tif", true));
    std::string said;
    EXPECT_TRUE(WaitFor([&] {
        said += run.ErrorOutput();
        return said.find(DamagedLine(job, "cut2.tif")) != std::string::npos;
    })) << said;
    EXPECT_THAT(said, ::testing::StartsWith("The error file " + fifo +
                                            " could not be written: nobody reads the pipe; its lines go to standard "
                                            "error\n" + DamagedLine(job, "cut2.tif")));
    job.Drop("good.tif", job.Scan("invoices.tif"));
    EXPECT_TRUE(WaitFor([&] { return !fs::exists(job.in + "/good.tif"); }));
    EXPECT_TRUE(fs::exists(job.Output("INV-1003.tif")));

    run.Signal(SIGTERM);
    EXPECT_EQ(run.Finish(), 1);
    EXPECT_FALSE(run.EndedBySignal());
    said += run.ErrorOutput();
    EXPECT_EQ(said.find("The error file", 1), std::string::npos) << said;  // said once
}

// The program started with standard error on one end of a socket pair; its exit code (-1 when it
// did not end normally) and what came through the socket.
struct SocketRun {
    int exitCode = -1;
    std::string said;
};

SocketRun RunWithSocketAsStandardError(const std::vector<std::string>& args, const std::string& awaited) {
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return {};
    const test::ProgramHome home;
    home.SavePreference(SV_PROGRAM, "txtMonitorAge_", "0");  // a monitoring run takes the files at once
    std::vector<std::string> env;
    for (const QString& variable : home.Environment().toStringList()) env.push_back(variable.toStdString());
    std::vector<std::string> argv{SV_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    const auto pointers = [](std::vector<std::string>& texts) {
        std::vector<char*> list;
        for (std::string& text : texts) list.push_back(text.data());
        list.push_back(nullptr);
        return list;
    };
    std::vector<char*> argp = pointers(argv);
    std::vector<char*> envp = pointers(env);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pair[1], STDERR_FILENO);
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, SV_PROGRAM, &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pair[1]);
    SocketRun run;
    if (spawned != 0) {
        ::close(pair[0]);
        return run;
    }
    ::fcntl(pair[0], F_SETFL, O_NONBLOCK);
    // A monitoring run is ended once the awaited text came; a process run ends by itself.
    WaitFor([&] {
        ReadWaiting(pair[0], run.said);
        return run.said.find(awaited) != std::string::npos;
    });
    if (std::find(args.begin(), args.end(), "-sx") != args.end()) ::kill(pid, SIGTERM);
    int status = 0;
    WaitFor([&] { return ::waitpid(pid, &status, WNOHANG) == pid; });
    ReadWaiting(pair[0], run.said);
    ::close(pair[0]);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// -e naming standard error (or another descriptor of the program) writes the lines to the open
// descriptor, which may be a socket, where opening its path fails.
TEST(ErrorOutputProgram, StandardErrorThatIsASocketTakesTheLines) {
    Job job;
    job.Drop("cut.tif", job.Scan("invoices.tif", true));
    const struct {
        const char* option;
        const char* output;
    } cases[] = {
        {"-p", "/dev/stderr"}, {"-p", "/proc/self/fd/2"}, {"-p", "/dev/fd/2"}, {"-sx", "/dev/stderr"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.option) + " " + c.output);
        const SocketRun run = RunWithSocketAsStandardError(
            {"-c" + job.project, c.option, "-f" + job.in, std::string("-e") + c.output}, "\r\n");
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_THAT(run.said, ::testing::StartsWith(DamagedLine(job, "cut.tif")));
        EXPECT_THAT(run.said, ::testing::EndsWith("\r\n"));
        EXPECT_EQ(run.said.find("could not be written"), std::string::npos) << run.said;
    }
}

}  // namespace
}  // namespace sv
