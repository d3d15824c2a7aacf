// The program's answers to requests from outside: the service status file, the service commands'
// mailslots and timers, and the automation server on the session bus, all driving the main
// window's model through one service target. The program's start calls Start() once, before
// form.Load() (whose last step writes the first status file through the hook set here); the
// unload stops them again through the session commands' hooks, and so does the destructor.
//
// Threads: the user-interface thread only.
#pragma once

#include "shell/ServiceCommands.h"
#include "shell/SessionServiceTarget.h"
#include "shell/StatusFile.h"
#include "shell/TerminationSignals.h"

namespace sv {

class MainForm;
class SvAutomationServer;

class ProgramServices {
public:
    // The model must outlive the services.
    explicit ProgramServices(MainForm& form);
    ~ProgramServices();
    ProgramServices(const ProgramServices&) = delete;
    ProgramServices& operator=(const ProgramServices&) = delete;

    // Sets the status file up from the command line (SetupServiceStatus), connects the session
    // commands' hooks (writeServiceStatus, releaseAutomationClients, unloading), starts the service
    // commands, registers the automation server (without a session bus the program runs on
    // without it) and takes SIGTERM and SIGINT as close requests (CloseOnSignal).
    void Start();

    // A termination signal's close request, by the "terminate" command's path: a running session
    // is stopped (it ends after its current step) and the program ends once it has ended; without
    // a session the program closes now.
    void CloseOnSignal();

    // What the service commands and the automation server drive.
    SessionServiceTarget target;
    // The status file writer (configured by Start()).
    ServiceStatusWriter status;
    ServiceCommands& Commands() { return commands_; }
    // The automation server; null before Start(), without a session bus and after the unload.
    SvAutomationServer* AutomationServer() const { return server_; }

private:
    void Unload();

    MainForm& form_;
    ServiceCommands commands_;
    SvAutomationServer* server_ = nullptr;
    TerminationSignals signals_;
};

}  // namespace sv
