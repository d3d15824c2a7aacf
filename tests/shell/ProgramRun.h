// A run of the program itself by a test: sortivo started as a process with its own settings, data,
// cache and socket folders and no display; its exit code, standard output and standard error.
#pragma once

#include "tests/shell/ProgramHome.h"

#include <QProcess>
#include <QStringList>

#include <string>
#include <utility>
#include <vector>

namespace sv::test {

struct RunResult {
    int exitCode = -1;
    std::string output;
    std::string errorOutput;
};

// Runs the program with the arguments, its settings, data and sockets in folders of its own,
// without a display (unless env names one); gives up after two minutes.
class ProgramRun {
public:
    RunResult Run(const std::vector<std::string>& args,
                  const std::vector<std::pair<std::string, std::string>>& env = {}) const {
        QProcess process;
        QProcessEnvironment environment = home_.Environment();
        for (const auto& [name, value] : env) environment.insert(QString::fromStdString(name), QString::fromStdString(value));
        process.setProcessEnvironment(environment);
        QStringList list;
        for (const std::string& arg : args) list << QString::fromStdString(arg);
        process.start(SV_PROGRAM, list);
        RunResult result;
        if (!process.waitForFinished(120000)) {
            process.kill();
            process.waitForFinished();
            result.errorOutput = "the program did not end";
            return result;
        }
        result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.output = process.readAllStandardOutput().toStdString();
        result.errorOutput = process.readAllStandardError().toStdString();
        return result;
    }

    std::string DataFile(const std::string& relative) const { return home_.File("data/" + relative); }
    std::string ConfigFile(const std::string& relative) const { return home_.File("config/" + relative); }
    // Stores one of the program's preferences before the next run.
    void SavePreference(const std::string& name, const std::string& value) const {
        home_.SavePreference(SV_PROGRAM, name, value);
    }

private:
    ProgramHome home_;
};

}  // namespace sv::test
