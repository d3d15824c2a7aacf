// The one error type of Sortivo: a number, a source and a description, as every
// subsystem raises and catches them (the numbers and their standard texts are in
// ErrorCatalogue.h). Also the "pending error" that a handler leaves for
// ShowErrorMessage-style reporting to pick up and clear.
#pragma once

#include "foundation/ErrorCatalogue.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace sv {

// The source that stands when an error names none of its own.
inline constexpr const char* kAppErrorSource = "Sortivo";

class SvError : public std::runtime_error {
public:
    SvError(std::int32_t number, std::string source, std::string description);

    std::int32_t number() const noexcept { return number_; }
    const std::string& source() const noexcept { return source_; }
    const std::string& description() const noexcept { return description_; }

private:
    std::int32_t number_;
    std::string source_;
    std::string description_;
};

// Throws SvError(number, source, description).
[[noreturn]] void RaiseError(std::int32_t number, const std::string& source, const std::string& description);
// Throws SvError(number, source, ErrorDescription(number)): an error with its standard text.
[[noreturn]] void RaiseStandardError(std::int32_t number, const std::string& source = kAppErrorSource);

// The pending error: set by a handler that caught an error and wants it shown
// (or inspected) later; cleared once it has been reported.
void SetPendingError(const SvError& e);
const std::optional<SvError>& PendingError();
void ClearPendingError();

// Turns whatever is being handled in a catch block into an SvError: an SvError
// stays as it is; any other std::exception becomes number 1 with the given source.
SvError CurrentErrorAsSvError(const std::string& sourceForOthers = kAppErrorSource);

}  // namespace sv
