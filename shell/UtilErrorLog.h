// The end of a command-line run: the error file named by -e, the "Command Line execution error"
// box, and the exit code that tells a calling script whether anything went wrong. The error text
// they judge is the process's command-line error text (gCmdErrors of the engine's run state: one
// line per problem joined by CR LF), passed in by the caller.
//
// Free functions without state of their own; the reports go through the message-box seam
// (standard error when the program has no window).
#pragma once

#include "shell/clsCmdLine.h"

#include <functional>
#include <memory>
#include <string>

namespace sv {

class ErrorOutput;

// Exit codes of the process.
inline constexpr int kExitSuccess = 0;         // a command-line run without errors
inline constexpr int kExitWithErrors = 1;      // the command-line error text is not empty
inline constexpr int kExitStartupFailure = 2;  // the program could not start

// Title of the box that shows the error text when no error file was asked for.
inline constexpr const char* kCmdLineErrorTitle = "Command Line execution error";

// The value of -e, or "".
std::string GetErrorLogPath(const clsCmdLine& cmdLine);

// Deletes the -e file when a path is given and a file of its own is there (a link, a pipe or a
// device stays: the lines are written through it).
void DeleteErrorLog(const clsCmdLine& cmdLine);

// Writes the text as the whole error file, each line ended by CR LF (the last one too); a failure
// is shown in a message box with the write error's description (the caller's exit code does not
// change). A descriptor of the program (/dev/stderr...), a pipe or a device is written through
// without waiting on it (ErrorOutput).
void WriteErrorLog(const std::string& path, const std::string& text);

// Deletes an old -e file, then, when there are errors, writes them to the -e file or, without
// -e, shows them in the "Command Line execution error" box. No errors: nothing is shown or written.
void ReportCommandLineErrors(const clsCmdLine& cmdLine, const std::string& errors);

// 0 for an empty error text, else 1.
int CommandLineExitCode(const std::string& errors);

// Reports the errors, lets the caller close its window (unloadMainWindow may be empty), and ends
// the process with the command-line exit code.
[[noreturn]] void ExitWithErrors(const clsCmdLine& cmdLine, const std::string& errors,
                                 const std::function<void()>& unloadMainWindow);

// The error lines of a run that stays until it is stopped (a monitoring run, -sx), which never
// ends through ExitWithErrors: each line is written as it comes, added at the end of the -e file
// (standard error without -e), so a service's log shows it at once; the exit code counts every
// line of every pass and session. The -e output is opened at the first line and kept (see
// ErrorOutput: no write to it holds the run up).
class RunningErrorLog {
public:
    RunningErrorLog();
    ~RunningErrorLog();
    RunningErrorLog(const RunningErrorLog&) = delete;
    RunningErrorLog& operator=(const RunningErrorLog&) = delete;

    // Deletes an old -e file (the run's lines are all its own; one that cannot be deleted is
    // emptied, else said) and takes its lines from now on.
    void Start(const clsCmdLine& cmdLine);
    bool Started() const { return started_; }
    // One line: added to the -e output, ended by CR LF; an output that cannot be written is named
    // on standard error with the reason (once, again when it changes), followed by the line.
    // Counted either way.
    void Write(const std::string& line);
    // 0 while no line was written, else 1.
    int ExitCode() const { return lines_ == 0 ? kExitSuccess : kExitWithErrors; }

private:
    bool started_ = false;
    std::string path_;
    std::unique_ptr<ErrorOutput> output_;
    std::size_t lines_ = 0;
};

}  // namespace sv
