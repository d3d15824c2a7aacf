/*
 * Checks a request against the run state, then hands the work to the target or queues a start.
 * Process, Monitor, Configure and SetSource first clear gLastError and refuse while gState is not
 * stopped, leaving the reason in it. That text belongs to the run, not to one SV, so the next
 * request from another client may wipe it before it is read.
 */
#include "shell/SvAutomation.h"

#include "sessioncore/RunState.h"
#include "sessioncore/StatusEvents.h"
#include "foundation/ErrorCatalogue.h"
#include "foundation/SvError.h"
#include "processing/SourceList.h"

namespace sv {

namespace {

bool SessionInProgress(RunState& run) {
    // A queued start counts too: once Process has put gState at 16, a second Process or a
    // Configure is refused even though the timer has not begun the session.
    return run.gState() != SVState::stopped;
}

IInputSourceText& InputOf(IServiceTarget& target) {
    IInputSourceText* input = target.InputSource();
    if (input == nullptr) RaiseError(err::kObjectNotSet, "SV", "The Input panel is not loaded");
    return *input;
}

}  // namespace

SV::SV(IServiceTarget& target) : target_(target) {
    target_.AutomationMode() = true;
}

bool SV::QueueStart(std::int32_t queuedState) {
    RaiseStateUpdate(target_.Run(), queuedState);
    // The state is read back because a suppressed update leaves gState unchanged; comparing it
    // with the queued 16 or 32 tells a taken start from a lost one.
    if (target_.Run().gState() == queuedState) return true;
    target_.Run().gLastError() = kEventsSuppressedStart;
    return false;
}

bool SV::Process(std::int16_t& /*exitOnDone*/) {
    target_.Run().gLastError().clear();
    if (SessionInProgress(target_.Run())) {
        target_.Run().gLastError() = kSessionInProgressStart;
        return false;
    }
    return QueueStart(SVState::startProcessing);
}

bool SV::Monitor() {
    target_.Run().gLastError().clear();
    if (SessionInProgress(target_.Run())) {
        target_.Run().gLastError() = kSessionInProgressStart;
        return false;
    }
    if (!target_.MonitorEnabled()) {
        target_.Run().gLastError() = kNoInputFolder;
        return false;
    }
    return QueueStart(SVState::startMonitoring);
}

bool SV::Configure(const std::string& configuration) {
    target_.Run().gLastError().clear();
    if (SessionInProgress(target_.Run())) {
        target_.Run().gLastError() = kSessionInProgressConfigure;
        return false;
    }
    return target_.LoadConfigFromFile(configuration, false);
}

std::string SV::GetSource() {
    target_.Run().gLastError().clear();
    return InputOf(target_).GetSourceText();
}

void SV::SetSource(const std::string& text) {
    target_.Run().gLastError().clear();
    if (SessionInProgress(target_.Run())) {
        target_.Run().gLastError() = kSessionInProgressSource;
        return;
    }
    InputOf(target_).SetSourceText(text);
}

std::string SV::AddSource(const std::string& src) {
    target_.Run().gLastError().clear();
    AddSourcePath(target_.Run(), InputOf(target_), src);
    return {};
}

std::string SV::LastError() const {
    return target_.Run().gLastError();
}

std::int32_t SV::state() const {
    return target_.Run().gState();
}

std::string SV::Info(const std::string& /*infoType*/) const {
    return {};
}

void SV::Cancel() {
    // With the button disabled the request is dropped silently: LastError is neither cleared nor
    // set.
    if (target_.Run().gRunControl().StopEnabled()) target_.DoCancel();
}

void SV::Pause() {
    if (target_.Run().gRunControl().PauseEnabled()) target_.DoPause();
}

void SV::DoExit() {
    target_.AutomationMode() = false;
    target_.CloseMainWindow();
}

}  // namespace sv
