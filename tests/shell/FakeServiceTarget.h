// A stand-in for the main window that the service commands and SV drive: it records every call,
// keeps a source text and has a run state of its own.
#pragma once

#include "sessioncore/RunState.h"
#include "foundation/clsXmlSettings.h"
#include "sessioncore/StatusEvents.h"
#include "processing/SourceList.h"
#include "shell/ServiceTarget.h"

#include <QCoreApplication>

#include <string>
#include <vector>

namespace sv::test {

class FakeSourceText : public IInputSourceText {
public:
    std::string text;
    std::string GetSourceText() override { return text; }
    void SetSourceText(const std::string& value) override { text = value; }
};

class FakeServiceTarget : public IServiceTarget {
public:
    clsXmlSettings settings;         // no project
    RunState run{settings};          // a fresh run state: no session, nothing queued
    std::vector<std::string> calls;  // in order: "monitor", "pause", "stop", "terminate", ...
    bool startEnabled = true;
    bool visible = false;
    bool trayShown = true;
    std::string pendingRequest;
    std::vector<std::string> trayPictures;
    bool loadAnswer = true;
    std::string loadError;
    FakeSourceText source;
    bool hasInputPanel = true;
    bool automationMode = false;

    RunState& Run() override { return run; }
    bool StartEnabled() override { return startEnabled; }
    bool MonitorEnabled() override { return run.gRunControl().MonitorEnabled(); }
    void SetPendingRequest(const std::string& request) override { pendingRequest = request; }
    std::string PendingRequest() override { return pendingRequest; }
    void RunPendingRequest() override {
        if (!pendingRequest.empty()) calls.push_back("run " + pendingRequest);
        pendingRequest.clear();
    }
    void MonitorAction() override { calls.push_back("monitor"); }
    void PauseAction() override { calls.push_back("pause"); }
    void StopAction() override { calls.push_back("stop"); }
    void DoPause() override { calls.push_back("DoPause"); }
    void DoCancel() override { calls.push_back("DoCancel"); }
    void Terminate() override { calls.push_back("terminate"); }
    bool WindowVisible() override { return visible; }
    void ShowWindow(bool show) override { visible = show; }
    void ShowTrayIcon(bool show) override { trayShown = show; }
    void SetTrayIcon(const std::string& picture) override { trayPictures.push_back(picture); }
    void KeepMinimumHeight() override { calls.push_back("minimum height"); }
    bool LoadConfigFromFile(const std::string& path, bool bAsk) override {
        calls.push_back("load " + path + (bAsk ? " ask" : ""));
        if (!loadAnswer) run.gLastError() = loadError;
        return loadAnswer;
    }
    IInputSourceText* InputSource() override { return hasInputPanel ? &source : nullptr; }
    void CloseMainWindow() override { calls.push_back("close"); }
    bool& AutomationMode() override { return automationMode; }
};

// The test program's application object (timers and the bus need one), made on first use.
inline void EnsureCoreApplication() {
    if (QCoreApplication::instance() != nullptr) return;
    static int argc = 1;
    static char name[] = "shell_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

// Puts the run state back to "no session, nothing queued, nothing suppressed".
inline void ResetRunState(RunState& run) {
    run.gState() = SVState::stopped;
    run.gSessionActive() = false;
    run.gContinuousRun() = false;
    run.gExitAfterSession() = false;
    run.gSuppressEvents() = false;
    run.gLastError().clear();
    RunControl& buttons = run.gRunControl();
    buttons.SetStopEnabled(false);
    buttons.SetPauseEnabled(false);
    buttons.SetMonitorEnabled(false);
    buttons.SetTestReadActive(false);
    run.gStatusDoc().reset();
}

// The run controls of a session: "single" (single pass), "monitoring", "paused".
inline void EnterSession(RunState& run, const std::string& kind) {
    run.gSessionActive() = true;
    run.gContinuousRun() = kind != "single";
    run.gRunControl().SetStopEnabled(true);
    run.gRunControl().SetPauseEnabled(kind == "monitoring");
    run.gRunControl().SetMonitorEnabled(kind == "paused");
    run.gState() = kind == "single"   ? SVState::running
               : kind == "paused" ? SVState::Pausing
                                  : SVState::monitoring;
}

}  // namespace sv::test
