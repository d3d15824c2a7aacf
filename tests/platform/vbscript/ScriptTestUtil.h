// Helpers for the VBScript engine tests: run a script's Main function and read its result
// as text, or the error it ends with.
#pragma once

#include "foundation/SvError.h"
#include "platform/vbscript/ScriptControl.h"

#include <gtest/gtest.h>

#include <string>

namespace sv::vbs::test {

// The result of Main() as CStr, or "error N" / "compile N" with the failing line.
inline std::string RunMain(const std::string& code) {
    ScriptControl sc;
    sc.SetMsgBoxHandler([](const std::string&, int, const std::string&) { return 1; });
    try {
        sc.AddCode(code);
        return automation::CStr(sc.Run("Main"));
    } catch (const SvError& e) {
        return "error " + std::to_string(e.number()) + " line " + std::to_string(sc.Error().Line);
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
