/*
 * Polls a mailslot on one timer and turns each message into calls on the service target, while a
 * second timer runs the start or monitor request that was queued there. A message goes through
 * HandleMessage, ParseServiceMessage and Execute, whose result tells the mail tick whether to
 * animate the tray instead. Starts are only queued, so the session runs from the second timer's
 * tick and not inside the tick that read the message. Steps run through Try, so a failing one does
 * not keep the next from running.
 */
#include "shell/ServiceCommands.h"

#include "sessioncore/RunState.h"
#include "foundation/UtilStrings.h"
#include "platform/ipc/UtilMailslots.h"
#include "shell/SessionCommands.h"
#include "shell/StatusFile.h"

#include <pugixml.hpp>

#include <unistd.h>
#include <array>
#include <exception>
#include <memory>

namespace sv {

namespace {

constexpr int kTickMilliseconds = 250;
constexpr std::array<const char*, 4> kTrayPictures{"MagTL", "MagTR", "MagBR", "MagBL"};

bool StartsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

// The command of an XML message; "" when it does not parse or has no command attribute.
ServiceCommand CommandOfXml(const std::string& text) {
    // Leading blanks are allowed, but text whose first other character is not '<' is turned away
    // without being parsed, which leaves the "$$$" form to the caller.
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos || text[first] != '<') return {};
    pugi::xml_document doc;
    // The default options skip a document type declaration: no entity is declared or expanded.
    if (!doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8)) return {};
    const pugi::xml_node root = doc.document_element();
    return {ToLowerAscii(root.attribute("command").value()), root.attribute("idx").value()};
}

// Runs one step of a command; an error in it is ignored and the next step runs.
template <typename Step>
void Try(Step&& step) {
    try {
        step();
    } catch (const std::exception&) {
    }
}

}  // namespace

std::optional<ServiceCommand> ParseServiceMessage(const std::string& message) {
    const std::string text = TrimAtNull(message);
    // The size is checked before the parser sees the text; a message of exactly 65536 bytes still
    // passes.
    if (text.empty() || StartsWith(text, "ZZZ") || text.size() > kMaxServiceMessage) return std::nullopt;
    ServiceCommand result = CommandOfXml(text);
    // "$$$stop" gives the command "stop". The word keeps its case, and Execute compares exactly,
    // so "$$$STOP" matches no command. A bare "$$$" leaves the word empty and yields nothing.
    if (result.command.empty() && StartsWith(text, "$$$")) result = {text.substr(3), ""};
    if (result.command.empty()) return std::nullopt;
    return result;
}

ServiceCommands::ServiceCommands(IServiceTarget& target, StatusWriter writeStatus, long pid)
    : target_(target), writeStatus_(std::move(writeStatus)), pid_(pid) {
    mailTimer_.setInterval(kTickMilliseconds);
    commandTimer_.setInterval(kTickMilliseconds);
    QObject::connect(&mailTimer_, &QTimer::timeout, [this] { OnCommandMailTick(); });
    QObject::connect(&commandTimer_, &QTimer::timeout, [this] { OnPendingCommandTick(); });
}

ServiceCommands::~ServiceCommands() {
    Stop();
}

void ServiceCommands::Start() {
    const std::string base = std::to_string(pid_);
    // A handle that is already open is kept, so a repeated call creates only what is missing. The
    // timers start even without mailslots, because the pending requests and the tray icon depend
    // on them too.
    if (mailslotIn_ == 0) {
        std::string why;
        mailslotIn_ = ipc::MailslotCreate(base + ".in", &why);
        // A controlling program's commands would go nowhere: a problem of the run, said.
        if (mailslotIn_ == 0) Try([&] { target_.Run().AddCommandLineError(kNoServiceCommandsText + why); });
    }
    if (mailslotOut_ == 0) mailslotOut_ = ipc::MailslotCreate(base + ".out");
    mailTimer_.start();
    commandTimer_.start();
}

void ServiceCommands::Stop() {
    mailTimer_.stop();
    commandTimer_.stop();
    // The handles are zeroed after closing, so a second call, such as the destructor's after an
    // unload, does not pass an old handle again.
    ipc::MailslotClose(mailslotIn_);
    ipc::MailslotClose(mailslotOut_);
    mailslotIn_ = 0;
    mailslotOut_ = 0;
}

void ServiceCommands::OnCommandMailTick() {
    bool handled = false;
    // One message is taken per tick, so four waiting messages need four ticks, about a second.
    if (mailslotIn_ > 0) handled = HandleMessage(ipc::MailslotRead(mailslotIn_));
    if (!handled) AnimateTray();
}

bool ServiceCommands::HandleMessage(const std::string& message) {
    std::optional<ServiceCommand> command;
    Try([&] { command = ParseServiceMessage(message); });
    return command && Execute(command->command, command->idx);
}

bool ServiceCommands::Execute(const std::string& command, const std::string& idx) {
    RunControl& buttons = target_.Run().gRunControl();
    // Says whether the status file is written as the reply. It stays true for a pause or stop
    // whose button is disabled, so the controlling program still gets an answer.
    bool answer = true;
    if (command == "start") {
        Try([&] {
            if (target_.StartEnabled()) target_.SetPendingRequest(kPendingStart);
        });
        answer = false;
    } else if (command == "monitor") {
        answer = false;
        Try([&] {
            if (!target_.MonitorEnabled()) return;
            if (target_.Run().IsMonitorPaused()) {
                target_.MonitorAction();
                // Set only after the resume has returned, so a failed resume or a newly queued
                // monitoring session gets no reply from here.
                answer = true;
            } else {
                target_.SetPendingRequest(kPendingMonitor);
            }
        });
    } else if (command == "pause") {
        Try([&] {
            if (buttons.PauseEnabled()) target_.PauseAction();
        });
    } else if (command == "stop") {
        Try([&] {
            if (buttons.StopEnabled()) target_.StopAction();
        });
    } else if (command == "terminate") {
        answer = false;
        // This may unload the program and call Stop on this very object before it returns.
        Try([&] { target_.Terminate(); });
    } else if (command == "hide") {
        Try([&] { target_.ShowWindow(false); });
        Try([&] { target_.ShowTrayIcon(false); });
    } else if (command == "show") {
        Try([&] { target_.ShowWindow(true); });
        Try([&] { target_.ShowTrayIcon(true); });
    } else if (command != "status" && command != "exceptions") {
        return false;
    }
    if (answer) Try([&] { writeStatus_(command, idx); });
    return true;
}

void ServiceCommands::OnPendingCommandTick() {
    Try([&] { target_.KeepMinimumHeight(); });
    Try([&] { target_.RunPendingRequest(); });
}

void ServiceCommands::AnimateTray() {
    // During a run the frame goes 1, 2, 3, 4 and back to 1, since 4 % 4 + 1 is 1; when idle it
    // returns to 1. An unchanged frame sets no picture.
    const int frame = target_.Run().IsProcessing() ? trayFrame_ % 4 + 1 : 1;
    if (frame == trayFrame_) return;
    trayFrame_ = frame;
    Try([&] { target_.SetTrayIcon(kTrayPictures[static_cast<std::size_t>(frame - 1)]); });
}

}  // namespace sv
