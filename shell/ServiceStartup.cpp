#include "shell/ServiceStartup.h"

#include "engine/RunContext.h"
#include "shell/MainForm.h"
#include "shell/ServiceCommands.h"
#include "shell/SessionServiceTarget.h"
#include "shell/StatusFile.h"
#include "shell/SvDBusAdaptor.h"

#include <memory>

namespace sv {

namespace {

std::unique_ptr<SessionServiceTarget>& ProgramTarget() {
    static std::unique_ptr<SessionServiceTarget> target;
    return target;
}

}  // namespace

SessionServiceTarget* gServiceTarget() {
    return ProgramTarget().get();
}

void StartServiceAndAutomation(MainForm& form) {
    std::unique_ptr<SessionServiceTarget>& target = ProgramTarget();
    if (!target) {
        target = std::make_unique<SessionServiceTarget>(form.commands, form.project,
                                                        [&form] { return form.InputSource(); });
        target->window.windowVisible = [&form] {
            return form.commands.hooks.windowVisible && form.commands.hooks.windowVisible();
        };
    }

    SetupServiceStatus();
    gServiceStatus().SetRun(form.run);
    gServiceStatus().SetVisibleQuery([t = target.get()] { return t->WindowVisible(); });
    SessionCommandHooks& hooks = form.commands.hooks;
    hooks.writeServiceStatus = [](const std::string& command, const std::string& idx) {
        WriteServiceStatus(command, idx);
    };
    hooks.releaseAutomationClients = [] { ReleaseAutomationClients(); };
    hooks.unloading = [] {
        StopServiceCommands();
        UnregisterAutomationServer();
    };

    StartServiceCommands(*target);
    RegisterAutomationServer(*target);
}

}  // namespace sv
