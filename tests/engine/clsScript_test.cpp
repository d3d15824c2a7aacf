/*
 * Checks the script host by itself: loading text, finding and running procedures, reporting
 * errors, and ending scripts that run too long or are stopped. A host is set up with InitScript,
 * given its text with AddScriptText and then run with ExecScript, in that order. Failures show in
 * three places that the tests compare: the return value or SvError of the call, the host's last
 * error text, and the run's fatal error. The last tests cover the helpers for script names and
 * encoded text, and load every script in the two script folders.
 */
#include "engine/ScriptLibrary.h"
#include "engine/clsProcBarcode.h"
#include "engine/clsScript.h"
#include "sessioncore/RunState.h"
#include "foundation/ScrambleKeys.h"
#include "foundation/SvError.h"
#include "platform/vbscript/EncodedScript.h"
#include "tests/engine/EngineFixture.h"

#include <chrono>
#include <filesystem>

namespace sv::test {
namespace {

class ScriptHostTest : public EngineTest {
protected:
    // A host set up and loaded with the text.
    std::unique_ptr<clsScript> Loaded(const std::string& text) {
        // InitScript comes before the text, so the named objects are known when it is loaded. Text
        // that does not compile throws from here and fails the calling test.
        auto script = std::make_unique<clsScript>(run);
        script->InitScript(run.gProcBarcodePtr());
        script->AddScriptText(text);
        return script;
    }
};

TEST_F(ScriptHostTest, ProcedureNamesMatchExactly) {
    auto script = Loaded("Sub enhance()\r\nEnd Sub\r\nSub Other()\r\nEnd Sub\r\n");
    EXPECT_FALSE(script->IsCalidProc("Enhance"));
    EXPECT_TRUE(script->IsCalidProc("enhance"));
    EXPECT_TRUE(script->IsCalidProc("Other"));
    // Only the lower-case procedure exists, so the call fails. As the second argument is false, it
    // neither throws nor sets a fatal error.
    EXPECT_FALSE(script->ExecScript("Enhance", false));
    EXPECT_TRUE(run.gFatalError().empty());
    EXPECT_TRUE(script->ExecScript("Other", false));
}

TEST_F(ScriptHostTest, MissingProcedureRaisesOnlyWhenAsked) {
    auto script = Loaded("Sub Other()\r\nEnd Sub\r\n");
    EXPECT_FALSE(script->ExecScript("Enhance", false));
    EXPECT_TRUE(run.gFatalError().empty());
    try {
        // With true the missing procedure throws, and the same text becomes the run's fatal error.
        // FAIL is reached only if nothing was thrown.
        script->ExecScript("Enhance", true);
        FAIL() << "no error";
    } catch (const SvError& e) {
        EXPECT_EQ(e.number(), kScriptError);
        EXPECT_EQ(e.description(), "Procedure: 'Enhance' is not defined in script");
    }
    EXPECT_EQ(run.gFatalError(), "Procedure: 'Enhance' is not defined in script");
}

TEST_F(ScriptHostTest, RuntimeErrorsFailTheCallAndSomeEndTheSession) {
    // A division by zero fails the call and is kept as the host's last error, but the session goes
    // on. An undeclared name under Option Explicit also sets the fatal error.
    auto division = Loaded("Sub Enhance()\r\nDim x\r\nx = 1 / 0\r\nEnd Sub\r\n");
    EXPECT_FALSE(division->ExecScript("Enhance", false));
    EXPECT_TRUE(run.gFatalError().empty());
    EXPECT_NE(division->LastErrorText().find("Script error 11 at line:col="), std::string::npos);
    EXPECT_FALSE(division->TimedOut());

    auto undefined = Loaded("Option Explicit\r\nSub Enhance()\r\nundefinedName = 1\r\nEnd Sub\r\n");
    EXPECT_FALSE(undefined->ExecScript("Enhance", false));
    EXPECT_EQ(run.gFatalError().rfind("Script error 500 at line:col=3:", 0), 0u) << run.gFatalError();

    // Cleared so that the check below proves the throwing call sets it anew, and does not just see
    // what the earlier call left.
    run.gFatalError().clear();
    EXPECT_THROW(undefined->ExecScript("Enhance", true), SvError);
    EXPECT_FALSE(run.gFatalError().empty());
}

TEST_F(ScriptHostTest, CompileErrorNamesLineColumnAndText) {
    clsScript script(run);
    script.InitScript(run.gProcBarcodePtr());
    try {
        // The broken If stands on the second line, which the message has to name along with the
        // source text.
        script.AddScriptText("Sub Enhance()\r\n  If Then\r\nEnd Sub\r\n");
        FAIL() << "no error";
    } catch (const SvError& e) {
        EXPECT_EQ(e.number(), kScriptError);
        EXPECT_EQ(e.description().rfind("Script error ", 0), 0u);
        EXPECT_NE(e.description().find(" at line:col=2:"), std::string::npos) << e.description();
        EXPECT_NE(e.description().find("\r\nText: "), std::string::npos) << e.description();
    }
}

TEST_F(ScriptHostTest, SettingUpKeepsAnEarlierFatalError) {
    // InitScript must not wipe an error that is already there, or setting up a further script
    // would hide why the session failed.
    run.gFatalError() = "earlier failure";
    clsScript script(run);
    script.InitScript(run.gProcBarcodePtr());
    EXPECT_EQ(run.gFatalError(), "earlier failure");
}

TEST_F(ScriptHostTest, NamedObjectsReachTheComponentAndTheProcessor) {
    auto proc = std::make_shared<clsProcBarcode>(run);
    clsScript script(run);
    script.InitScript(proc);
    // Each line of the script leaves a trace to check. Proc.xdX proves that writes reach the
    // processor, the limit goes from 0 to 0 + 3, and xdY becomes 9 only if Image, Tools and
    // Reader1D all exist.
    script.AddScriptText(
        "Sub Enhance()\r\n"
        "  Dim img\r\n"
        "  Set img = VxServer.CreateImage()\r\n"
        "  Set Proc.xImage = img\r\n"
        "  Proc.xdX = 7\r\n"
        "  Proc.maxBarcodesToRead = Proc.maxBarcodesToRead + 3\r\n"
        "  If Not (Image Is Nothing) And Not (Tools Is Nothing) And Not (Reader1D Is Nothing) Then Proc.xdY = 9\r\n"
        "End Sub\r\n");
    // Called with true so that a script error throws and shows its text, and does not end in a
    // bare false.
    ASSERT_TRUE(script.ExecScript("Enhance", true));
    EXPECT_EQ(proc->xdX, 7);
    EXPECT_EQ(proc->xdY, 9);
    EXPECT_EQ(proc->maxBarcodesToRead, 3);
    EXPECT_NE(proc->xImage, nullptr);
}

TEST_F(ScriptHostTest, ARunawayScriptEndsAtItsTimeLimit) {
    // A clock that jumps a second at every reading: the 5-second limit passes within a few checks.
    auto now = std::make_shared<std::chrono::steady_clock::time_point>();
    clsScript script(run);
    // The lambda is copied into the host, and the shared pointer lets the copy go on moving the
    // same clock. The test needs no real waiting.
    script.SetClock([now] { return *now += std::chrono::seconds(1); });
    script.InitScript(run.gProcBarcodePtr());
    script.AddScriptText("Sub Enhance()\r\nDo\r\nLoop\r\nEnd Sub\r\n");
    EXPECT_FALSE(script.ExecScript("Enhance", false));
    EXPECT_TRUE(script.TimedOut());
    EXPECT_NE(script.LastErrorText().find("Script error 18"), std::string::npos) << script.LastErrorText();
    // A time-out fails the call but is not fatal to the session.
    EXPECT_TRUE(run.gFatalError().empty());
}

TEST_F(ScriptHostTest, AStopIsNoTimeOut) {
    clsScript script(run);
    script.InitScript(run.gProcBarcodePtr());
    script.AddScriptText("Sub Enhance()\r\nDo\r\nLoop\r\nEnd Sub\r\n");
    script.SetStopHook(run.gRunControl());
    // Pressed before the call, so the endless loop ends at a check for Stop. TimedOut must stay
    // false, as callers tell the two endings apart by it.
    run.gRunControl().SetStopEnabled(false);  // the Stop button was pressed
    EXPECT_FALSE(script.ExecScript("Enhance", false));
    EXPECT_FALSE(script.TimedOut());
}

TEST_F(ScriptHostTest, TheTimeLimitIsAProjectSetting) {
    // A new host is made for each check, so each one sees the setting as it stands. Zero counts as
    // not set and gives the default, not an immediate or endless limit.
    EXPECT_EQ(clsScript(run).TimeLimit(), kDefaultScriptTimeLimitMs);
    SetSetting("Scripts\\TimeLimit", "250");
    EXPECT_EQ(clsScript(run).TimeLimit(), 250);
    SetSetting("Scripts\\TimeLimit", "0");
    EXPECT_EQ(clsScript(run).TimeLimit(), kDefaultScriptTimeLimitMs);
}

TEST_F(ScriptHostTest, ShortNameIsTheFileNamePart) {
    // Both kinds of slash end the folder part on every platform, so a Windows path is cut
    // correctly on Linux too.
    const std::pair<const char*, const char*> cases[] = {
        {"/opt/sortivo/Scripts/Crop.cbs", "Crop.cbs"}, {"C:\\Prog\\Scripts\\Crop.cbs", "Crop.cbs"}, {"", ""},
        {"Plain.vbs", "Plain.vbs"}};
    for (const auto& [path, name] : cases) {
        clsScript script(run);
        script.fileName = path;
        EXPECT_EQ(script.shortName(), name) << path;
    }
}

TEST_F(ScriptHostTest, EncodedScriptsDecodeFromFileOrText) {
    const std::string plain = "Sub Enhance()\r\nEnd Sub";
    // Encoded with the same key the loader uses, so the text must come back unchanged, whether it
    // is handed over directly or as the path of a file holding it.
    const std::string encoded = vbs::EncodeScript(plain, ScriptScrambleKey());
    EXPECT_EQ(LoadEncodedScript(encoded), plain);
    EXPECT_EQ(LoadEncodedScript(temp.Write("a.cbs", encoded)), plain);
    EXPECT_EQ(LoadEncodedScript(temp.Write("empty.cbs", "")), "");
    EXPECT_EQ(LoadEncodedScript(""), "");
}

TEST_F(ScriptHostTest, PlainScriptNames) {
    // A space is allowed, but a slash of either kind, ".." or an empty name is not, so an accepted
    // name cannot lead out of its folder.
    const std::pair<const char*, bool> cases[] = {{"Threshold.cbs", true}, {"My Script.vbs", true},
                                                  {"", false},             {"..", false},
                                                  {"../x.cbs", false},     {"/etc/x.cbs", false},
                                                  {"sub/x.cbs", false},    {"sub\\x.cbs", false}};
    for (const auto& [name, plain] : cases) EXPECT_EQ(IsPlainScriptName(name), plain) << name;
}

TEST_F(ScriptHostTest, EveryShippedScriptLoadsAndHasEnhance) {
    for (const std::string& folder : {GetScriptsFolder(), GetBlankScriptsFolder()}) {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            ++count;
            EXPECT_EQ(entry.path().extension(), ".cbs");
            // Loading compiles the script, so one that does not decode or compile fails here
            // before Enhance is looked for.
            auto script = Loaded(LoadEncodedScript(entry.path().string()));
            EXPECT_TRUE(script->IsCalidProc("Enhance")) << entry.path();
        }
        // Without this an empty folder would pass with nothing checked.
        EXPECT_GT(count, 0) << folder;
    }
}

}  // namespace
}  // namespace sv::test
