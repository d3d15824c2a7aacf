// Which enhancement scripts carry something from one page to the next, and that a session with
// one reads its pages in process while one without reads them in workers.
#include "engine/ReadingWorkerPool.h"
#include "engine/ScriptLibrary.h"
#include "engine/ScriptState.h"
#include "engine/clsProcBarcode.h"
#include "sessioncore/RunState.h"
#include "tests/engine/EngineFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace sv::test {
namespace {

// A script keeps state when its per-page code can change something that the next page still sees.
// The rows pair near twins to fix where that line runs, and the last part applies the same check
// to real script files.
TEST(ScriptStateTest, WritesThatOutliveARunKeepState) {
    // Some twins: writing the script-level n counts, but not when a Dim n inside Enhance shadows
    // it. "Bump n" counts because VBScript passes x by reference unless told otherwise, and with
    // ByVal x it does not. Reader1D.Type = 5 counts inside Enhance, but not as script-level
    // set-up. Calling c.Bump() on a kept object counts even within an expression, while reading
    // its field c.v does not. Execute counts although the write is hidden in a string, and a text
    // that does not compile gives false.
    const struct {
        const char* name;
        const char* text;
        // The expected answer: true when a page can leave something behind for the next one.
        bool keeps;
    } cases[] = {
        {"counter", "Dim n\nSub Enhance()\n  n = n + 1\nEnd Sub\n", true},
        {"implicit global", "n = 0\nSub Enhance()\n  If n = 0 Then n = 1\nEnd Sub\n", true},
        {"array element", "Dim a(3)\nSub Enhance()\n  a(1) = Proc.xImage.Width\nEnd Sub\n", true},
        {"erase", "Dim a(3)\nSub Enhance()\n  Erase a\nEnd Sub\n", true},
        {"redim in a procedure resizes the script's array", "Dim a()\nSub Enhance()\n  ReDim a(5)\nEnd Sub\n", true},
        {"loop variable", "Dim i\nSub Enhance()\n  For i = 1 To 2\n  Next\nEnd Sub\n", true},
        {"helper sub", "Dim seen\nSub Mark()\n  seen = True\nEnd Sub\nSub Enhance()\n  Mark\nEnd Sub\n", true},
        {"shared reader", "Sub Enhance()\n  Reader1D.Type = 5\nEnd Sub\n", true},
        {"shared reader in With", "Sub Enhance()\n  With Reader1D\n    .Type = 5\n  End With\nEnd Sub\n", true},
        {"processor setting", "Sub Enhance()\n  Proc.maxBarcodesToRead = 1\nEnd Sub\n", true},
        {"kept class object",
         "Class Counter\n  Public v\n  Sub Bump()\n    v = v + 1\n  End Sub\nEnd Class\nDim c\nSet c = New Counter\n"
         "Sub Enhance()\n  c.Bump\nEnd Sub\n",
         true},
        {"own tools object", "Dim t\nSet t = VxServer.CreateTools()\nSub Enhance()\n  Set t.Image = Proc.xImage\n  t.Threshold 0\nEnd Sub\n", false},
        {"locals only", "Sub Enhance()\n  Dim n, t\n  n = Proc.xImage.Width\n  Set t = VxServer.CreateTools()\n  Set t.Image = Proc.xImage\nEnd Sub\n", false},
        {"local shadows a global", "Dim n\nSub Enhance()\n  Dim n\n  n = 1\nEnd Sub\n", false},
        {"page adjustments", "Sub Enhance()\n  Proc.xdX = 10\n  Proc.xdY = 5\n  Proc.xTestMessage \"x\"\nEnd Sub\n", false},
        {"constants and script-level set-up", "Const k = 3\nReader1D.Type = 5\nSub Enhance()\nEnd Sub\n", false},
        {"class made per page", "Class Counter\n  Public v\nEnd Class\nSub Enhance()\n  Dim c\n  Set c = New Counter\n  c.v = 1\nEnd Sub\n", false},
        {"kept class object's function in an expression",
         "Class Counter\n  Private v\n  Function Bump()\n    v = v + 1\n    Bump = v\n  End Function\nEnd Class\n"
         "Dim c\nSet c = New Counter\nSub Enhance()\n  If c.Bump() > 1 Then Proc.xdX = 1\nEnd Sub\n",
         true},
        {"kept class object's field read", "Class Limits\n  Public v\nEnd Class\nDim c\nSet c = New Limits\nc.v = 3\n"
         "Sub Enhance()\n  Proc.xdX = c.v\nEnd Sub\n",
         false},
        {"global written through a by-reference parameter",
         "Dim n\nSub Bump(x)\n  x = x + 1\nEnd Sub\nSub Enhance()\n  Bump n\nEnd Sub\n", true},
        {"global array element written through a by-reference parameter",
         "Dim a(3)\nSub Bump(x)\n  x = x + 1\nEnd Sub\nSub Enhance()\n  Bump a(0)\nEnd Sub\n", true},
        {"global read through a parameter",
         "Dim n\nn = 2\nFunction Twice(x)\n  Twice = x * 2\nEnd Function\nSub Enhance()\n  Proc.xdX = Twice(n)\nEnd Sub\n", false},
        {"global passed by value", "Dim n\nSub Bump(ByVal x)\n  x = x + 1\nEnd Sub\nSub Enhance()\n  Bump n\nEnd Sub\n", false},
        {"execute", "Dim n\nSub Enhance()\n  Execute \"n = n + 1\"\nEnd Sub\n", true},
        {"execute global", "Sub Enhance()\n  ExecuteGlobal \"Dim m\"\nEnd Sub\n", true},
        {"does not compile", "Sub Enhance(\n", false},
    };
    // The row's name is added to the message, since a failed comparison of two bools would not
    // tell which script it was.
    for (const auto& c : cases) EXPECT_EQ(ScriptKeepsPageState(c.text), c.keeps) << c.name;
    // The shipped scripts keep nothing between pages.
    for (const char* name : {"Threshold", "Deskew", "Despeckle", "ScaleUp", "Normalize"}) {
        // The stored scripts are encoded, so they go through LoadEncodedScript before the check,
        // which works on plain script text.
        const std::string text = LoadEncodedScript(GetScriptsFolder() + "/" + name + ".cbs");
        // Without this stop, a script that failed to load could pass the next check as an empty
        // text that keeps nothing.
        ASSERT_FALSE(text.empty()) << name;
        EXPECT_FALSE(ScriptKeepsPageState(text)) << name;
    }
}

// Adds nothing to EngineTest; it only gives the test that needs the engine a suite name of its
// own, apart from the plain text checks above.
class ScriptStateWorkersTest : public EngineTest {};

// Shows the consequence of the classification: the same file, reader and worker count are used
// twice and only the script differs, so the presence of a worker pool depends on the script alone.
TEST_F(ScriptStateWorkersTest, AScriptThatKeepsStateIsReadInProcess) {
    // Written once and read by both cases, so it has to outlast the SetUp call in the loop. Two
    // pages are the least with which something could be carried from one page to the next.
    const std::string file = WritePages("a.tif", {Page({{"DOC-0001"}}), Page({{"DOC-0002"}})});
    const struct {
        const char* script;
        // Whether a pool is expected: the first script counts in a script-level n and must be read
        // in process, the second has a local n and may go to workers.
        bool workers;
    } cases[] = {
        {"Dim n\r\nSub Enhance()\r\nn = n + 1\r\nEnd Sub\r\n", false},
        {"Sub Enhance()\r\nDim n\r\nn = 1\r\nEnd Sub\r\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        // Comes on top of the call the test framework has already made, so that the second case
        // does not start with what the first left in the fixture.
        SetUp();
        const std::string script = temp.Write("Scripts/Raw/Counting.vbs", c.script);
        XmlDoc doc = ResultsFor({{file, 2}});
        auto proc = std::make_shared<clsProcBarcode>(run);
        proc->cReaders.push_back(Code128Reader());
        proc->AddScriptsPath(script);
        // Workers are asked for in both cases, so a missing pool can only come from the script and
        // not from a setting that never wanted one.
        proc->workers = 2;
        // The program that the workers run has to be known before Process starts the reading.
        run.gReadingWorkerProgram() = SV_PROGRAM;
        proc->Process(doc, run.gRunControl());
        // Checked after Process, since the choice between workers and in-process reading is made
        // during the run. A null pool means the pages were read in process.
        EXPECT_EQ(proc->Workers() != nullptr, c.workers);
        // The results must be the same on both ways of reading, with the texts in page order.
        EXPECT_EQ(BarcodeTexts(doc->document_element()), (std::vector<std::string>{"DOC-0001", "DOC-0002"}));
    }
}

}  // namespace
}  // namespace sv::test
