// Connects the requests from outside the program to the main window's model: the service status
// file, the service commands' mailslot and timers, and the automation server on the session bus,
// all driving the model's session commands. The start-up calls StartServiceAndAutomation(form)
// once, before form.Load() (whose last step writes the first status file through the hook set
// here); the unload stops them again through the session commands' hooks.
//
// Threads: the user-interface thread only.
#pragma once

namespace sv {

class MainForm;
class SessionServiceTarget;

// Sets the status file up from the command line (SetupServiceStatus), connects the session
// commands' hooks (writeServiceStatus, releaseAutomationClients, unloading), starts the service
// commands (StartServiceCommands) and registers the automation server (RegisterAutomationServer;
// without a session bus the program runs on without it).
void StartServiceAndAutomation(MainForm& form);

// What the service commands and the automation server drive; made on first use over gMainForm's
// model by StartServiceAndAutomation.
SessionServiceTarget* gServiceTarget();

}  // namespace sv
