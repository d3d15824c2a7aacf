// The program itself run by a test while the test talks to it: sortivo started with its own
// settings, data and socket folders, no display and no session bus, driven through its mailslot
// and signals, answering in its status file.
#pragma once

#include "foundation/UtilXmlAPI.h"
#include "platform/ipc/ServiceClient.h"
#include "tests/shell/ProgramHome.h"
#include "tests/support/PermissionBits.h"
#include "tests/support/TempDir.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

#include <signal.h>
#include <sys/types.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace sv::test {

// Waits (checking every 50 ms) until the condition holds; false when it still does not after a
// minute, a safety net against a hang and never a measure of speed.
inline bool WaitFor(const std::function<bool()>& condition) {
    QDeadlineTimer safety(60000);
    while (!condition()) {
        if (safety.hasExpired()) return false;
        QThread::msleep(50);
    }
    return true;
}

// How a test starts the program.
struct ServingOptions {
    std::map<std::string, std::string> preferences;  // stored before it starts
    bool offscreen = false;           // its windows drawn off the screen (a window start without a display)
    bool honourPermissions = false;   // file permission bits hold for it even when the tests run as root
    std::string program = SV_PROGRAM;
    std::map<std::string, std::string> environment;  // variables set for it on top of its folders'
};

// One running program with its own settings, data and socket folders and no session bus.
class ServingProgram {
public:
    explicit ServingProgram(const std::vector<std::string>& args, const ServingOptions& options = {}) {
        for (const auto& [name, value] : options.preferences) home_.SavePreference(SV_PROGRAM, name, value);
        runtime_ = home_.File("runtime");
        QProcessEnvironment environment = home_.Environment({"DBUS_SESSION_BUS_ADDRESS"});
        if (options.offscreen) environment.insert("QT_QPA_PLATFORM", "offscreen");
        for (const auto& [name, value] : options.environment)
            environment.insert(QString::fromStdString(name), QString::fromStdString(value));
        process_.setProcessEnvironment(environment);
        if (options.honourPermissions) process_.setChildProcessModifier(DropPermissionOverride);
        QStringList list;
        for (const std::string& arg : args) list << QString::fromStdString(arg);
        process_.start(QString::fromStdString(options.program), list);
        process_.waitForStarted();
    }
    ~ServingProgram() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.kill();
        process_.waitForFinished();
    }
    ServingProgram(const ServingProgram&) = delete;
    ServingProgram& operator=(const ServingProgram&) = delete;

    long Pid() const { return static_cast<long>(process_.processId()); }
    const TempDir& Home() const { return home_.Home(); }
    std::string Mailslot() const { return runtime_ + "/sortivo/" + std::to_string(Pid()) + ".in"; }
    bool Running() const { return process_.state() != QProcess::NotRunning; }

    // Sends a command as the controlling program does, from the program's socket folder.
    bool Send(const std::string& text) const {
        const QByteArray ours = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime_));
        const bool sent = ipc::ServiceClient(static_cast<pid_t>(Pid())).SendCommand(text);
        qputenv("XDG_RUNTIME_DIR", ours);
        return sent;
    }

    // Waits for the end; the exit code, or -1 when it did not end normally.
    int Finish() {
        if (!WaitFor(
                [&] { return process_.state() == QProcess::NotRunning || process_.waitForFinished(50); }))
            return -1;
        return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    }
    // After Finish(): the program was ended by a signal.
    bool EndedBySignal() const { return process_.exitStatus() == QProcess::CrashExit; }
    void Signal(int signal) const { ::kill(static_cast<pid_t>(Pid()), signal); }
    // What it wrote to standard error since the last call (what came by now, while it runs).
    std::string ErrorOutput() {
        if (process_.state() != QProcess::NotRunning) process_.waitForReadyRead(20);
        return process_.readAllStandardError().toStdString();
    }

private:
    ProgramHome home_;
    std::string runtime_;
    QProcess process_;
};

// The status file's root attribute, or "" when the file cannot be read yet.
inline std::string StatusAttribute(const std::string& file, const char* name) {
    const XmlDoc doc = OpenXml(file, false, 0.0);
    return doc ? doc->document_element().attribute(name).value() : std::string();
}

// An attribute of the session's part of the status file (Pass, InputPageCount, State), or "".
inline std::string SessionStatusAttribute(const std::string& file, const char* name) {
    const XmlDoc doc = OpenXml(file, false, 0.0);
    return doc ? doc->document_element().child("Status").attribute(name).value() : std::string();
}

// A count of the session's part of the status file (Pass, InputPageCount); 0 before it has one.
inline int SessionStatusCount(const std::string& file, const char* name) {
    const std::string count = SessionStatusAttribute(file, name);
    return count.empty() ? 0 : std::stoi(count);
}

}  // namespace sv::test
