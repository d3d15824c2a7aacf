// Errors of the VBScript engine: a compile or runtime error with VBScript's number and
// English description (foundation/ErrorCatalogue.h), plus where it happened (line, column,
// source line).
#pragma once

#include "foundation/ErrorCatalogue.h"

#include <cstdint>
#include <stdexcept>
#include <string>

namespace sv::vbs {

// Sources the engine reports for its own errors.
inline constexpr const char* kRuntimeSource = "VBScript runtime error";
inline constexpr const char* kCompileSource = "VBScript compilation error";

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
    // What Err.Raise gave for help; any other error has none.
    std::string helpFile;
    std::int32_t helpContext = 0;
    // The name the error is about ("Variable is undefined: 'x'"): part of the message a person
    // reads, not of the description a script's Err gives.
    std::string name;
    bool located() const { return line > 0; }
    // The description with the name, as the script error message shows it.
    std::string Message() const { return name.empty() ? description : description + ": '" + name + "'"; }
};

// Throws a compile error with the standard description of `number`.
[[noreturn]] void ThrowCompileError(std::int32_t number, int line, int column, const std::string& text);

// Throws a runtime error; the location is filled in by the statement that catches it.
// `name`, when given, goes into the error message as VBScript shows it ("Variable is
// undefined: 'x'"); Err.Description stays the standard text.
[[noreturn]] void ThrowRuntimeError(std::int32_t number, const std::string& name = {});

// VBScript's number for an error code a host object raised: codes of the form 0x800A00xx
// give their low word, the common COM codes their VBScript numbers; others stay as they are.
std::int32_t ScriptErrorNumber(std::int32_t hostCode);

}  // namespace sv::vbs
