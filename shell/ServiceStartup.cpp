/*
 * Ties the status writer, the service commands, the automation server and the termination signals
 * to one service target over the main form. Start configures the status writer and the session
 * hooks before it lets requests in through the mailslots, the bus and the signals. Shutdown comes
 * through the unloading hook or the destructor, and server_ tells both whether a server is left to
 * release.
 */
#include "shell/ServiceStartup.h"

#include "engine/RunContext.h"
#include "shell/MainForm.h"
#include "shell/SvDBusAdaptor.h"

#include <QDBusConnection>

#include <unistd.h>

#include <memory>

namespace sv {

ProgramServices::ProgramServices(MainForm& form)
    : target(form.commands, form.project, [&form] { return form.InputSource(); }),
      form_(form),
      commands_(target, [this](const std::string& command, const std::string& idx) { status.Write(command, idx); },
                static_cast<long>(::getpid())),
      signals_([this](int) { CloseOnSignal(); }, &form.run.gRunControl().ClosingFlag()) {}

ProgramServices::~ProgramServices() {
    commands_.Stop();
    if (server_ != nullptr) {
        server_->Unregister();
        delete server_;
    }
}

void ProgramServices::Start() {
    SetupServiceStatus(status);
    status.SetRun(form_.run);
    status.SetVisibleQuery([this] { return target.WindowVisible(); });
    SessionCommandHooks& hooks = form_.commands.hooks;
    hooks.writeServiceStatus = [this](const std::string& command, const std::string& idx) {
        status.Write(command, idx);
    };
    // server_ is read when the hook runs, so the hook can be set before the server exists.
    hooks.releaseAutomationClients = [this] { ReleaseAutomationClients(form_.commands.automationMode, server_); };
    hooks.unloading = [this] { Unload(); };

    commands_.Start();
    if (server_ == nullptr) {
        auto made = std::make_unique<SvAutomationServer>(target);
        // Ownership passes to server_ only if registration succeeds; otherwise the unique_ptr
        // destroys the server and server_ stays null.
        if (made->Register(QDBusConnection::sessionBus(), static_cast<long>(::getpid()))) server_ = made.release();
    }
    signals_.Install();
}

void ProgramServices::CloseOnSignal() {
    // The cancel is skipped when Stop is disabled, but Terminate is called either way.
    if (form_.run.gRunControl().StopEnabled()) target.DoCancel();
    target.Terminate();
}

void ProgramServices::Unload() {
    // The service commands are kept alive: the stop may come from inside one of their own ticks
    // (a "terminate").
    commands_.Stop();
    if (server_ == nullptr) return;
    server_->Unregister();
    // The unload may come from inside one of the server's own calls (DoExit).
    server_->deleteLater();
    // Cleared so that the destructor does not delete a server already handed to deleteLater.
    server_ = nullptr;
}

}  // namespace sv
