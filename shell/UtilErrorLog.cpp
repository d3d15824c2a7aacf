#include "shell/UtilErrorLog.h"

#include "foundation/MessageBox.h"
#include "foundation/SvError.h"
#include "foundation/UtilFileSystem.h"
#include "foundation/UtilStrings.h"
#include "shell/ErrorOutput.h"

#include <cstdlib>
#include <sys/stat.h>

namespace sv {

std::string GetErrorLogPath(const clsCmdLine& cmdLine) {
    return cmdLine.GetString("e", "");
}

void DeleteErrorLog(const clsCmdLine& cmdLine) {
    const std::string path = GetErrorLogPath(cmdLine);
    // A link, a pipe or a device (/dev/null, /dev/stderr) is written through, never deleted.
    if (!path.empty() && IsPlainFile(path)) DeleteFileIfExists(path);
}

void WriteErrorLog(const std::string& path, const std::string& text) {
    // Every line ends with its line break, the last one too, so line-reading tools see it.
    std::string lines = text;
    if (!lines.empty() && lines.back() != '\n') lines += "\r\n";
    // A descriptor of the program, a pipe or a device is written through, without waiting on it.
    struct stat st {};
    if (ErrorOutput::NamedDescriptor(path) >= 0 || (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))) {
        ErrorOutput(path).Write(lines);
        return;
    }
    try {
        StringToFile(path, lines, false);
    } catch (...) {
        // The lines go with the reason: shown nowhere else, they would be lost.
        ShowMessage("The error file " + path + " could not be written: " + CurrentErrorAsSvError().description() +
                    "\r\n" + text);
    }
}

void ReportCommandLineErrors(const clsCmdLine& cmdLine, const std::string& errors) {
    DeleteErrorLog(cmdLine);
    if (errors.empty()) return;
    const std::string path = GetErrorLogPath(cmdLine);
    if (!path.empty()) {
        WriteErrorLog(path, errors);
    } else {
        ShowMessage(errors, kCmdLineErrorTitle);
    }
}

int CommandLineExitCode(const std::string& errors) {
    return errors.empty() ? kExitSuccess : kExitWithErrors;
}

void ExitWithErrors(const clsCmdLine& cmdLine, const std::string& errors,
                    const std::function<void()>& unloadMainWindow) {
    ReportCommandLineErrors(cmdLine, errors);
    // The exit code is already decided; a window that fails to close must not change it.
    try {
        if (unloadMainWindow) unloadMainWindow();
    } catch (...) {
    }
    std::exit(CommandLineExitCode(errors));
}

RunningErrorLog::RunningErrorLog() = default;
RunningErrorLog::~RunningErrorLog() = default;

void RunningErrorLog::Start(const clsCmdLine& cmdLine) {
    path_ = GetErrorLogPath(cmdLine);
    started_ = true;
    DeleteErrorLog(cmdLine);
    output_ = std::make_unique<ErrorOutput>(path_);
    if (path_.empty() || !IsPlainFile(path_)) return;
    // Its folder does not let it go: emptied, it holds this run's lines only.
    try {
        EmptyFile(path_);
    } catch (...) {
        ShowMessage("The old error file " + path_ + " could not be deleted: " + CurrentErrorAsSvError().description());
    }
}

void RunningErrorLog::Write(const std::string& line) {
    ++lines_;
    if (output_) output_->Write(line);
}

}  // namespace sv
