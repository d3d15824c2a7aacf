// The fixture of the engine core tests: a fresh run state for every test (and every SetUp), the
// project settings back to their start, and fakes of the services the core asks of the higher
// subsystems.
#pragma once

#include "sessioncore/EngineServices.h"
#include "sessioncore/RunState.h"
#include "foundation/clsXmlSettings.h"
#include "foundation/UtilXmlAPI.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace sv::test {

// Processing: the macros it is given.
class FakeProcessing : public IProcessingServices {
public:
    std::string ExpandMacros(const std::string& text, bool deleteUnknownMacros) override;
    // Macros the fake knows: "<name>" -> value; any other "<...>" is unknown.
    std::vector<std::pair<std::string, std::string>> macros;
};

// The Status panel: what it was shown, event by event.
class FakeStatusPanel : public IStatusPanel {
public:
    void UpdateStatus(const XmlDoc& statusDoc) override;
    void DisplayText(const std::string& text, bool bAdd) override;

    std::vector<std::string> events;  // the `Event` of each update
    std::vector<std::string> xml;     // the document's text at each update
    std::string text;
    bool fail = false;                // UpdateStatus raises
};

class FakeMainWindow : public IMainWindow {
public:
    std::string GetConfigFileName() override { return project; }
    bool GetModified() override { return modified; }
    std::string project;
    bool modified = false;
};

class FakeReports : public IReportServices {
public:
    std::string FindLastResultsFile() override;
    std::string last;
    bool fail = false;
};

class FakePreferences : public IPreferences {
public:
    int BinDataListCode() override { return code; }
    int code = 0;
};

class SessionCoreTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Connects the fakes as the run's services.
    void ConnectServices();

    clsXmlSettings settings;  // the project the run reads
    std::optional<RunState> state_;
    RunState& run = state_.emplace(settings);
    FakeProcessing processing;
    FakeStatusPanel panel;
    FakeMainWindow window;
    FakeReports reports;
    FakePreferences preferences;
};

}  // namespace sv::test
