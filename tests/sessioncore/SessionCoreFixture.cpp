/*
 * Gives the fakes and the fixture their behaviour: macros expanded from a table, a status panel
 * that records what it receives, a results lookup that can fail on request. SetUp attaches no
 * fakes; a test calls ConnectServices when it needs them.
 */
#include "tests/sessioncore/SessionCoreFixture.h"

#include "sessioncore/ResultsElements.h"
#include "sessioncore/RunState.h"
#include "sessioncore/SessionResults.h"
#include "sessioncore/StatusEvents.h"
#include "foundation/SvError.h"
#include "foundation/clsXmlSettings.h"
#include "platform/ipc/clsNamedPipeMsgServer.h"

namespace sv::test {

std::string FakeProcessing::ExpandMacros(const std::string& text, bool deleteUnknownMacros) {
    std::string out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        // With "<X>" mapped to "1", "a<X>b" copies "a", adds "1" and resumes at index 4, giving
        // "a1b"; inserted values are not scanned again.
        const std::size_t open = text.find('<', pos);
        const std::size_t close = open == std::string::npos ? open : text.find('>', open);
        // No closed macro is left, so the rest is copied as it is, even a lone '<'.
        if (close == std::string::npos) {
            out += text.substr(pos);
            break;
        }
        out += text.substr(pos, open - pos);
        const std::string macro = text.substr(open, close - open + 1);
        bool known = false;
        for (const auto& [name, value] : macros) {
            if (name == macro) {
                out += value;
                known = true;
            }
        }
        if (!known && !deleteUnknownMacros) RaiseError(1, "Macros", "Unknown Macro: " + macro);
        pos = close + 1;
    }
    return out;
}

void FakeStatusPanel::UpdateStatus(const XmlDoc& statusDoc) {
    // Recorded before the throw, so a failed update is still visible to the test.
    events.push_back(statusDoc->document_element().attribute("Event").value());
    xml.push_back(XmlText(statusDoc));
    if (fail) throw SvError(1, "oucStatus", "panel failed");
}

void FakeStatusPanel::DisplayText(const std::string& shown, bool bAdd) { text = bAdd ? text + shown : shown; }

std::string FakeReports::FindLastResultsFile() {
    if (fail) RaiseError(76, "FindLastResultsFile", "Path not found");
    return last;
}

void SessionCoreTest::SetUp() {
    settings = clsXmlSettings();
    // The run reference stays usable because emplace rebuilds the state in the optional's own
    // storage.
    state_.emplace(settings);
}

void SessionCoreTest::TearDown() {}

void SessionCoreTest::ConnectServices() {
    EngineServices& services = run.gEngineServices();
    services.processing = &processing;
    services.statusPanel = &panel;
    services.mainWindow = &window;
    services.reports = &reports;
    services.preferences = &preferences;
}

}  // namespace sv::test
