// Errors of the VBScript engine: a compile or runtime error with VBScript's number and
// English description, plus where it happened (line, column, source line). The standard
// descriptions of the numbers a script can meet live here too.
#pragma once

#include "platform/automation/Variant.h"

#include <cstdint>
#include <stdexcept>
#include <string>

namespace sv::vbs {

// Sources the engine reports for its own errors.
inline constexpr const char* kRuntimeSource = "VBScript runtime error";
inline constexpr const char* kCompileSource = "VBScript compilation error";

// VBScript's standard description of an error number ("Unknown runtime error" when none).
std::string StandardDescription(std::int32_t number);

// An error raised while compiling or running a script. Line is 1-based; column is the
// 0-based offset within the line, as the script control reports it. `text` is the
// failing source line for compile errors and empty for runtime errors.
class ScriptError : public std::runtime_error {
public:
    ScriptError(std::int32_t number, std::string source, std::string description, int line = 0,
                int column = 0, std::string text = {});

    std::int32_t number;
    std::string source;
    std::string description;
    int line;
    int column;
    std::string text;
    bool located() const { return line > 0; }
};

// Throws a compile error with the standard description of `number`.
[[noreturn]] void ThrowCompileError(std::int32_t number, int line, int column, const std::string& text);

// Throws a runtime error; the location is filled in by the statement that catches it.
// `name`, when given, is appended as VBScript does ("Variable is undefined: 'x'").
[[noreturn]] void ThrowRuntimeError(std::int32_t number, const std::string& name = {});

namespace errc {
inline constexpr std::int32_t kInvalidCall = automation::vberr::kInvalidCall;
inline constexpr std::int32_t kOverflow = automation::vberr::kOverflow;
inline constexpr std::int32_t kSubscript = automation::vberr::kSubscriptOutOfRange;
inline constexpr std::int32_t kFixedArray = automation::vberr::kArrayFixed;
inline constexpr std::int32_t kDivByZero = automation::vberr::kDivisionByZero;
inline constexpr std::int32_t kTypeMismatch = automation::vberr::kTypeMismatch;
inline constexpr std::int32_t kOutOfStack = 28;
inline constexpr std::int32_t kSubNotDefined = 35;
inline constexpr std::int32_t kObjectNotSet = automation::vberr::kObjectNotSet;
inline constexpr std::int32_t kForNotInit = 92;
inline constexpr std::int32_t kInvalidNull = automation::vberr::kInvalidUseOfNull;
inline constexpr std::int32_t kObjectRequired = automation::vberr::kObjectRequired;
inline constexpr std::int32_t kCantCreate = 429;
inline constexpr std::int32_t kNoSuchMember = automation::vberr::kNoSuchMember;
inline constexpr std::int32_t kWrongArgs = automation::vberr::kWrongArgCount;
inline constexpr std::int32_t kNotCollection = 451;
inline constexpr std::int32_t kUndefined = 500;
inline constexpr std::int32_t kIllegalAssign = 501;
inline constexpr std::int32_t kNameRedefined = 1041;

inline constexpr std::int32_t kSyntax = 1002;
inline constexpr std::int32_t kExpectedLParen = 1005;
inline constexpr std::int32_t kExpectedRParen = 1006;
inline constexpr std::int32_t kExpectedIdent = 1010;
inline constexpr std::int32_t kExpectedEquals = 1011;
inline constexpr std::int32_t kExpectedIf = 1012;
inline constexpr std::int32_t kExpectedTo = 1013;
inline constexpr std::int32_t kExpectedEnd = 1014;
inline constexpr std::int32_t kExpectedFunction = 1015;
inline constexpr std::int32_t kExpectedSub = 1016;
inline constexpr std::int32_t kExpectedThen = 1017;
inline constexpr std::int32_t kExpectedWend = 1018;
inline constexpr std::int32_t kExpectedLoop = 1019;
inline constexpr std::int32_t kExpectedNext = 1020;
inline constexpr std::int32_t kExpectedCase = 1021;
inline constexpr std::int32_t kExpectedSelect = 1022;
inline constexpr std::int32_t kExpectedExpression = 1023;
inline constexpr std::int32_t kExpectedStatement = 1024;
inline constexpr std::int32_t kExpectedEos = 1025;
inline constexpr std::int32_t kExpectedInteger = 1026;
inline constexpr std::int32_t kExpectedWhileUntil = 1027;
inline constexpr std::int32_t kExpectedWhileUntilEos = 1028;
inline constexpr std::int32_t kExpectedWith = 1029;
inline constexpr std::int32_t kInvalidNumber = 1031;
inline constexpr std::int32_t kInvalidChar = 1032;
inline constexpr std::int32_t kUnterminatedString = 1033;
inline constexpr std::int32_t kInvalidExit = 1039;
inline constexpr std::int32_t kInvalidForVar = 1040;
inline constexpr std::int32_t kParensInSubCall = 1044;
inline constexpr std::int32_t kExpectedLiteral = 1045;
inline constexpr std::int32_t kExpectedIn = 1046;
inline constexpr std::int32_t kUnexpectedNext = 1055;
}  // namespace errc

}  // namespace sv::vbs
