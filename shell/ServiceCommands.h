// Service commands: a controlling program writes command messages into this process's mailslot
// "<pid>.in" (only processes of the same user get through) and reads the answer from the status
// file. Every 250 ms one message is read and carried out (Timer2); a start it queued is started
// by the next tick of the second 250 ms timer (tmrCommand). The same tick animates the tray icon
// while a run is active.
//
// The program's services (ServiceStartup.h) own one, start it when the main window (or its
// headless stand-in) has loaded and stop it when it unloads.
//
// Threads: the user-interface thread only.
#pragma once

#include "shell/ServiceTarget.h"

#include <QTimer>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace sv {

// Messages longer than this are not commands (a command is a few hundred bytes).
inline constexpr std::size_t kMaxServiceMessage = 64 * 1024;

// The error line of a ".in" mailslot that cannot be made begins so; the reason follows.
inline constexpr const char* kNoServiceCommandsText = "Service commands cannot be served: ";

struct ServiceCommand {
    std::string command;
    std::string idx;
};

// The command of a message (the text up to its first NUL): the `command` attribute of an XML
// document's root element (of any name) in lower case with its `idx`, or else the word after
// "$$$" as written, without an index. None for an empty message, a mailslot marker ("ZZZ..."),
// a message over the size cap, or one that gives no command word. Document type declarations
// are not read, so no entity of a message is ever expanded.
std::optional<ServiceCommand> ParseServiceMessage(const std::string& message);

class ServiceCommands {
public:
    using StatusWriter = std::function<void(const std::string& command, const std::string& idx)>;

    // target: what the commands drive; writeStatus: the status file writer; pid: names the mailslots.
    ServiceCommands(IServiceTarget& target, StatusWriter writeStatus, long pid);
    ~ServiceCommands();
    ServiceCommands(const ServiceCommands&) = delete;
    ServiceCommands& operator=(const ServiceCommands&) = delete;

    // Creates the mailslots "<pid>.in" and "<pid>.out" (a handle stays 0 when its creation
    // failed; for ".in" a line of the run's command-line error text says why) and starts both
    // timers.
    void Start();
    // Stops the timers and closes the mailslots.
    void Stop();

    int MailslotIn() const { return mailslotIn_; }
    int MailslotOut() const { return mailslotOut_; }

    // One Timer2 tick: reads one message from the ".in" mailslot and carries it out; without a
    // command of the table it animates the tray icon instead.
    void OnCommandMailTick();
    // One tmrCommand tick: keeps the minimum height and starts the pending request (kPendingStart
    // or kPendingMonitor of the session commands).
    void OnPendingCommandTick();

    // Carries out one message (Timer2's steps 3 to 5); true when it held a command of the table.
    bool HandleMessage(const std::string& message);
    // Carries out one command word; true when the word is one of the table.
    bool Execute(const std::string& command, const std::string& idx);

    int TrayFrame() const { return trayFrame_; }

private:
    void AnimateTray();

    IServiceTarget& target_;
    StatusWriter writeStatus_;
    long pid_;
    int mailslotIn_ = 0;
    int mailslotOut_ = 0;
    int trayFrame_ = 1;
    QTimer mailTimer_;     // Timer2
    QTimer commandTimer_;  // tmrCommand
};

}  // namespace sv
