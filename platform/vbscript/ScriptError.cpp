#include "platform/vbscript/ScriptError.h"

namespace sv::vbs {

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
    std::string description = ErrorDescription(number);
    if (!name.empty()) description += ": '" + name + "'";
    throw ScriptError(number, kRuntimeSource, description);
}

}  // namespace sv::vbs
