/*
 * Builds and throws the engine's errors, and maps the codes host objects raise to VBScript's
 * numbers. Both throw helpers take the description from the error catalogue; only the compile one
 * sets a position and source line.
 */
#include "platform/vbscript/ScriptError.h"

namespace sv::vbs {

// The base class is initialised first and copies description_ before it is moved from, so what()
// gives the description without the name.
ScriptError::ScriptError(std::int32_t number_, std::string source_, std::string description_, int line_,
                         int column_, std::string text_)
    : std::runtime_error(description_),
      number(number_),
      source(std::move(source_)),
      description(std::move(description_)),
      line(line_),
      column(column_),
      text(std::move(text_)) {}

void ThrowCompileError(std::int32_t number, int line, int column, const std::string& text) {
    throw ScriptError(number, kCompileSource, ErrorDescription(number), line, column, text);
}

void ThrowRuntimeError(std::int32_t number, const std::string& name) {
    ScriptError e(number, kRuntimeSource, ErrorDescription(number));
    e.name = name;
    throw e;
}

std::int32_t ScriptErrorNumber(std::int32_t hostCode) {
    const auto code = static_cast<std::uint32_t>(hostCode);
    // 0x800A01B6 has the high word 0x800A, so its low word 0x1B6 comes back as 438.
    if ((code & 0xFFFF0000u) == 0x800A0000u) return static_cast<std::int32_t>(code & 0xFFFFu);
    switch (code) {
        case 0x80004001u: return 445;  // E_NOTIMPL: Object doesn't support this action
        case 0x80004002u: return 430;  // E_NOINTERFACE: Class doesn't support Automation
        case 0x8007000Eu: return 7;    // E_OUTOFMEMORY
        case 0x80070057u: return 5;    // E_INVALIDARG
        case 0x80020003u:              // DISP_E_MEMBERNOTFOUND
        case 0x80020006u: return 438;  // DISP_E_UNKNOWNNAME
        case 0x80020005u: return 13;   // DISP_E_TYPEMISMATCH
        case 0x80020007u: return 446;  // DISP_E_NONAMEDARGS
        case 0x80020008u: return 458;  // DISP_E_BADVARTYPE
        case 0x8002000Au: return 6;    // DISP_E_OVERFLOW
        case 0x8002000Bu: return 9;    // DISP_E_BADINDEX
        case 0x8002000Du: return 10;   // DISP_E_ARRAYISLOCKED
        case 0x8002000Eu: return 450;  // DISP_E_BADPARAMCOUNT
        case 0x8002000Fu: return 449;  // DISP_E_PARAMNOTOPTIONAL
        case 0x80020012u: return 11;   // DISP_E_DIVBYZERO
        // A number that is already VBScript's, such as 13, also comes through unchanged.
        default: return hostCode;
    }
}

}  // namespace sv::vbs
