#include "shell/SvAutomation.h"

#include "sessioncore/RunState.h"
#include "sessioncore/StatusEvents.h"
#include "foundation/ErrorCatalogue.h"
#include "foundation/SvError.h"
#include "processing/SourceList.h"

namespace sv {

namespace {

bool SessionInProgress() {
    return gState() != SVState::stopped;
}

IInputSourceText& InputOf(IServiceTarget& target) {
    IInputSourceText* input = target.InputSource();
    if (input == nullptr) RaiseError(err::kObjectNotSet, "SV", "The Input panel is not loaded");
    return *input;
}

}  // namespace

SV::SV(IServiceTarget& target) : target_(target) {
    gAutomationMode() = true;
}

bool SV::QueueStart(std::int32_t queuedState) {
    RaiseStateUpdate(queuedState);
    if (gState() == queuedState) return true;
    gLastError() = kEventsSuppressedStart;
    return false;
}

bool SV::Process(std::int16_t& /*exitOnDone*/) {
    gLastError().clear();
    if (SessionInProgress()) {
        gLastError() = kSessionInProgressStart;
        return false;
    }
    return QueueStart(SVState::startProcessing);
}

bool SV::Monitor() {
    gLastError().clear();
    if (SessionInProgress()) {
        gLastError() = kSessionInProgressStart;
        return false;
    }
    if (!gRunControl().MonitorEnabled()) {
        gLastError() = kNoInputFolder;
        return false;
    }
    return QueueStart(SVState::startMonitoring);
}

bool SV::Configure(const std::string& configuration) {
    gLastError().clear();
    if (SessionInProgress()) {
        gLastError() = kSessionInProgressConfigure;
        return false;
    }
    return target_.LoadConfigFromFile(configuration, false);
}

std::string SV::GetSource() {
    gLastError().clear();
    return InputOf(target_).GetSourceText();
}

void SV::SetSource(const std::string& text) {
    gLastError().clear();
    if (SessionInProgress()) {
        gLastError() = kSessionInProgressSource;
        return;
    }
    InputOf(target_).SetSourceText(text);
}

std::string SV::AddSource(const std::string& src) {
    gLastError().clear();
    AddSourcePath(InputOf(target_), src);
    return {};
}

std::string SV::LastError() const {
    return gLastError();
}

std::int32_t SV::state() const {
    return gState();
}

std::string SV::Info(const std::string& /*infoType*/) const {
    return {};
}

void SV::Cancel() {
    if (gRunControl().StopEnabled()) target_.DoCancel();
}

void SV::Pause() {
    if (gRunControl().PauseEnabled()) target_.DoPause();
}

void SV::DoExit() {
    gAutomationMode() = false;
    target_.CloseMainWindow();
}

}  // namespace sv
