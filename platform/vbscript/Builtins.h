// The built-in functions and constants of VBScript that scripts call by name
// (conversion, math, string, type tests, arrays, date and time, MsgBox, Err).
#pragma once

#include "platform/automation/Variant.h"

#include <string_view>
#include <vector>

namespace sv::vbs {

using automation::Variant;
class Engine;
using Args = std::vector<Variant>;

struct Builtin {
    const char* name = "";
    int minArgs = 0;
    int maxArgs = 0;
    Variant (*fn)(Engine&, Args&) = nullptr;  // null: a constant
    Variant constant;
};

// The built-in of that lower-case name, or null.
const Builtin* FindBuiltin(std::string_view lowerName);

// Registration of the groups of built-ins, each in its own file.
void AddConversionBuiltins(std::vector<Builtin>& out);
void AddStringBuiltins(std::vector<Builtin>& out);
void AddDateBuiltins(std::vector<Builtin>& out);
void AddConstants(std::vector<Builtin>& out);

}  // namespace sv::vbs
