// Stopping running scripts: the script control's time-out and its stop hook end a script
// that would loop for ever with error 18, whatever loop or call it is in and whether or
// not it handles errors. The clock is injected, so no test waits for the time-out.
#include "ScriptTestUtil.h"

#include <atomic>
#include <chrono>
#include <memory>

namespace sv::vbs::test {
namespace {

using namespace std::chrono_literals;
using TimePoint = std::chrono::steady_clock::time_point;

// A clock that moves on by `step` each time it is read.
DeadlineStopHook::Clock SteppingClock(std::chrono::milliseconds step) {
    auto now = std::make_shared<TimePoint>();
    return [now, step] { return *now += step; };
}

// Asks to stop from its `after`-th question on.
class CountingHook final : public StopHook {
public:
    explicit CountingHook(int after) : left_(after) {}
    bool StopRequested() const override { return --left_ <= 0; }
    void Allow(int after) { left_ = after; }

private:
    mutable std::atomic<int> left_;
};

const std::string kTimeoutText = "Script time-out: the script ran longer than 1000 ms and was stopped";

struct StopCase {
    const char* name;
    const char* code;  // AddCode, then Main when the code defines it
    int line;          // where the script is stopped; 0: either of two nested loops
};

// Runs the code under a one-second time-out on a clock that moves 10 ms a reading.
ScriptControlError RunTimed(const std::string& code, ScriptControl& sc) {
    sc.SetTimeout(1000);
    sc.SetClock(SteppingClock(10ms));
    return RunForError(sc, code);
}

class TimedOut : public ::testing::TestWithParam<StopCase> {};

TEST_P(TimedOut, EndsWithError18) {
    ScriptControl sc;
    const ScriptControlError e = RunTimed(GetParam().code, sc);
    EXPECT_EQ(e.Number, 18);
    EXPECT_EQ(e.Source, kRuntimeSource);
    EXPECT_EQ(e.Description, kTimeoutText);
    if (GetParam().line > 0) {
        EXPECT_EQ(e.Line, GetParam().line);
    }
}

const StopCase kEndless[] = {
    {"DoLoopOnOneLine", "Sub Main : Do : Loop : End Sub", 1},
    {"DoWhileTrue", "Sub Main()\nDo While True\nLoop\nEnd Sub\n", 2},
    {"DoLoopUntilFalse", "Sub Main()\nDo\nLoop Until False\nEnd Sub\n", 2},
    {"WhileWend", "Sub Main()\nWhile 1\nWend\nEnd Sub\n", 2},
    {"ForToLongMax", "Sub Main()\nDim i\nFor i = 1 To 2147483647: Next\nEnd Sub\n", 3},
    {"ForFractionalStep", "Sub Main()\nDim x\nFor x = 0 To 1E+300 Step 0.5: Next\nEnd Sub\n", 3},
    {"ForEachInsideDo", "Sub Main()\nDim v\nDo\nFor Each v In Array(1, 2): Next\nLoop\nEnd Sub\n", 0},
    {"ResumeNextDoesNotCatchIt", "Sub Main()\nOn Error Resume Next\nDim x\nDo\nx = 1 / 0\nLoop\nEnd Sub\n", 4},
    {"CallerResumeNextDoesNotCatchIt",
     "Sub Main()\nOn Error Resume Next\nSpin\nEnd Sub\nSub Spin()\nOn Error Resume Next\nDo: Loop\nEnd Sub\n", 7},
    // 2^200 calls and no loop: each call asks the hook.
    {"CallsWithoutLoops", "Sub Main()\nTwice 0\nEnd Sub\nSub Twice(n)\nIf n < 200 Then Twice n + 1: Twice n + 1\nEnd Sub\n", 5},
    {"ScriptLevelCode", "Dim n\nDo\nn = n + 1\nLoop\n", 2},
};
INSTANTIATE_TEST_SUITE_P(Loops, TimedOut, ::testing::ValuesIn(kEndless), CaseName());

TEST(ScriptTimeout, EachRunHasItsOwnDeadline) {
    ScriptControl sc;
    const ScriptControlError e = RunTimed("Dim n\nSub Main : Do : Loop : End Sub\nFunction Count()\n"
                                          "Dim i: For i = 1 To 50: n = n + 1: Next: Count = n\nEnd Function\n",
                                          sc);
    EXPECT_EQ(e.Number, 18);
    // 50 iterations read the clock about 50 times: 500 ms, inside a fresh second.
    EXPECT_EQ(automation::CLng(sc.Run("Count")), 50);
    EXPECT_EQ(automation::CLng(sc.Run("Count")), 100);
    EXPECT_EQ(sc.Error().Number, 0);
}

TEST(ScriptTimeout, NoTimeoutLetsLongScriptsFinish) {
    ScriptControl sc;
    sc.SetClock(SteppingClock(1h));
    sc.SetTimeout(ScriptControl::kNoTimeout);
    sc.AddCode("Function Main()\nDim i, n\nFor i = 1 To 10000: n = n + 1: Next\nMain = n\nEnd Function\n");
    EXPECT_EQ(automation::CLng(sc.Run("Main")), 10000);
}

TEST(ScriptStopHook, StopRequestEndsTheRunAsUserInterrupt) {
    for (int timeout : {ScriptControl::kNoTimeout, 1000}) {
        CountingHook stop(100);
        ScriptControl sc;
        sc.SetStopHook(stop);
        sc.SetTimeout(timeout);  // on the real clock: the stop request comes long before
        sc.AddCode("Dim n\nSub Main()\nOn Error Resume Next\nDo\nn = n + 1\nLoop\nEnd Sub\n"
                   "Function Count()\nCount = n\nEnd Function\n");
        EXPECT_THROW(sc.Run("Main"), SvError);
        EXPECT_EQ(sc.Error().Number, 18);
        EXPECT_EQ(sc.Error().Description, "User interrupt occurred");
        EXPECT_EQ(sc.Error().Line, 4);
        // While the hook asks to stop, no procedure starts.
        EXPECT_THROW(sc.Run("Count"), SvError);
        EXPECT_EQ(sc.Error().Number, 18);
        // The hook is asked once for the call of Main and once per iteration: the loop
        // stopped at the first iteration after the request.
        stop.Allow(1000);
        EXPECT_EQ(automation::CLng(sc.Run("Count")), 98);
    }
}

TEST(ScriptStopHook, StatementsWithoutLoopsRunButCallsAreRefused) {
    CountingHook stop(0);  // asks to stop at once
    ScriptControl sc;
    sc.SetStopHook(stop);
    sc.AddCode("Dim n\nn = 41\nFunction Main()\nMain = n + 1\nEnd Function\n");
    EXPECT_THROW(sc.Run("Main"), SvError);
    EXPECT_EQ(sc.Error().Number, 18);
    stop.Allow(1000);
    EXPECT_EQ(automation::CLng(sc.Run("Main")), 42);
}

// A large script: 50,000 statements of 6 tokens each, then a procedure.
std::string LargeScript() {
    std::string code = "Dim n\n";
    for (int i = 0; i < 50'000; ++i) code += "n = n + 1\n";
    return code + "Function Main()\nMain = n\nEnd Function\n";
}

// Compiling is stopped too: by the time-out and by the stop hook, whether the request
// comes while the text is split into tokens or while it is parsed. Nothing of the code
// stays: no procedure is added and no statement has run.
TEST(ScriptStopWhileCompiling, EndsWithError18AndAddsNothing) {
    const std::string code = LargeScript();
    {
        ScriptControl sc;
        sc.SetTimeout(1000);
        sc.SetClock(SteppingClock(10ms));
        EXPECT_THROW(sc.AddCode(code), SvError);
        EXPECT_EQ(sc.Error().Number, 18);
        EXPECT_EQ(sc.Error().Description, kTimeoutText);
        EXPECT_TRUE(sc.Modules()[0].Procedures.empty());
    }
    // The hook is asked about 75 times while the tokens are made, then about 35 times
    // while they are parsed.
    for (int after : {1, 50, 100}) {
        CountingHook stop(after);
        ScriptControl sc;
        sc.SetStopHook(stop);
        EXPECT_THROW(sc.AddCode(code), SvError) << after;
        EXPECT_EQ(sc.Error().Number, 18) << after;
        EXPECT_EQ(sc.Error().Description, "User interrupt occurred") << after;
        EXPECT_GE(sc.Error().Line, 1) << after;
        EXPECT_TRUE(sc.Modules()[0].Procedures.empty()) << after;
    }
    // Without a stop request the same code compiles and runs.
    CountingHook never(1'000'000);
    ScriptControl sc;
    sc.SetStopHook(never);
    sc.AddCode(code);
    EXPECT_EQ(automation::CLng(sc.Run("Main")), 50'000);
}

// The one test on the real clock: an endless loop ends with the time-out error.
TEST(ScriptTimeout, RealClockEndsEndlessLoop) {
    ScriptControl sc;
    sc.SetTimeout(1000);
    sc.AddCode("Sub Main : Do : Loop : End Sub");
    EXPECT_THROW(sc.Run("Main"), SvError);
    EXPECT_EQ(sc.Error().Number, 18);
    EXPECT_EQ(sc.Error().Description, kTimeoutText);
}

}  // namespace
}  // namespace sv::vbs::test
