// The built-in functions and constants of VBScript that scripts call by name
// (conversion, math, string, type tests, arrays, date and time, MsgBox, Err).
#pragma once

#include "platform/automation/Variant.h"

#include <chrono>
#include <cstdint>
#include <string_view>
#include <vector>

namespace sv::vbs {

using automation::Variant;
class Engine;
using Args = std::vector<Variant>;

// Built-ins that work in the caller's scope, which the engine runs itself.
enum class Scoped : std::uint8_t { None, Eval, Execute, ExecuteGlobal, GetRef };

struct Builtin {
    const char* name = "";
    int minArgs = 0;
    int maxArgs = 0;
    Variant (*fn)(Engine&, Args&) = nullptr;  // null: a constant (or a scoped built-in)
    Variant constant;
    Scoped scoped = Scoped::None;
};

// Limits on what one script operation may build, checked before anything is allocated:
// a larger array, String or Space result fails with "Out of memory" (7); arrays nested
// deeper than the native stack can free fail with "Out of stack space" (28).
inline constexpr std::uint64_t kMaxAllocationBytes = std::uint64_t{1} << 30;
inline constexpr int kMaxArrayNesting = 1000;
void CheckAllocation(std::uint64_t count, std::uint64_t unitBytes);
// `levels` counts the arrays the value is about to be stored in.
void CheckArrayNesting(const Variant& value, int levels = 0);
// The bounds 0..upper of each dimension of a new array; error 7 for absurd sizes.
std::vector<automation::ArrayBound> CheckedBounds(std::vector<std::int32_t> uppers);

// Whether the call gives its optional argument i (not left out, not Missing).
inline bool Given(const Args& a, std::size_t i) { return a.size() > i && !a[i].IsMissing(); }

// Whether an argument stands for Null (an object's default value included).
inline bool IsNullArg(const Variant& v) { return automation::ValueOf(v).IsNull(); }
// The compare argument i: vbBinaryCompare (0, or left out) or vbTextCompare (1, true);
// error 5 for another value.
bool TextMode(const Args& a, std::size_t i);
// A length or count argument; error 5 when it is negative.
std::int32_t LengthArg(const Variant& v);

// The built-in of that lower-case name, or null.
const Builtin* FindBuiltin(std::string_view lowerName);

// The value of Timer at that moment: the seconds since local midnight, with their fraction.
float TimerAt(std::chrono::system_clock::time_point now);

// Registration of the groups of built-ins, each in its own file.
void AddConversionBuiltins(std::vector<Builtin>& out);
void AddStringBuiltins(std::vector<Builtin>& out);
void AddByteBuiltins(std::vector<Builtin>& out);
void AddDateBuiltins(std::vector<Builtin>& out);
void AddFormatBuiltins(std::vector<Builtin>& out);
void AddLocaleBuiltins(std::vector<Builtin>& out);
void AddConstants(std::vector<Builtin>& out);

}  // namespace sv::vbs
