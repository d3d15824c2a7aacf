// Helpers for the VBScript engine tests: run a script's Main function and read its result
// as text, or the error it ends with.
#pragma once

#include "foundation/SvError.h"
#include "platform/vbscript/ScriptControl.h"

#include <gtest/gtest.h>

#include <string>

namespace sv::vbs::test {

// The result of Main() as CStr, or "error N line L" for the error it ends with (compile
// errors included).
inline std::string RunMain(ScriptControl& sc, const std::string& code) {
    sc.SetMsgBoxHandler([](const std::string&, int, const std::string&) { return 1; });
    try {
        sc.AddCode(code);
        return automation::CStr(sc.Run("Main"));
    } catch (const SvError& e) {
        return "error " + std::to_string(e.number()) + " line " + std::to_string(sc.Error().Line);
    }
}

inline std::string RunMain(const std::string& code) {
    ScriptControl sc;
    return RunMain(sc, code);
}

// Adds the code, runs Main when the code defines it, and gives the error it ends with,
// checking that the thrown error and the control's Error agree.
inline ScriptControlError RunForError(ScriptControl& sc, const std::string& code) {
    try {
        sc.AddCode(code);
        if (code.find("Sub Main") != std::string::npos || code.find("Function Main") != std::string::npos)
            sc.Run("Main");
    } catch (const SvError& e) {
        EXPECT_EQ(e.number(), sc.Error().Number);
        EXPECT_EQ(e.description(), sc.Error().Description);
        return sc.Error();
    }
    ADD_FAILURE() << "no error from:\n" << code;
    return {};
}

inline ScriptControlError RunForError(const std::string& code) {
    ScriptControl sc;
    return RunForError(sc, code);
}

// A one-line script and what it leaves in its variable r: the text of r after the line ran,
// or "error N" when the line ends with error N (compile errors included).
struct LineCase {
    const char* name;
    const char* line;
    const char* expected;
};

inline std::string RunLine(const std::string& line) {
    ScriptControl sc;
    sc.SetMsgBoxHandler([](const std::string&, int, const std::string&) { return 1; });
    try {
        sc.AddCode(line + "\nFunction LineResult()\nLineResult = r\nEnd Function\n");
        return automation::CStr(sc.Run("LineResult"));
    } catch (const SvError& e) {
        return "error " + std::to_string(e.number());
    }
}

// Names parameterised cases after their table entry's `name`.
struct CaseName {
    template <class P>
    std::string operator()(const ::testing::TestParamInfo<P>& info) const {
        return info.param.name;
    }
};

}  // namespace sv::vbs::test
