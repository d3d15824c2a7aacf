/*
 * Carries a failure as a number, a source and a text, and keeps one error aside for later display.
 * A handler calls CurrentErrorAsSvError inside its catch block and may store the result with
 * SetPendingError, which replaces what stood there until ClearPendingError empties the slot.
 */
#include "foundation/SvError.h"

#include <exception>

namespace sv {

SvError::SvError(std::int32_t number, std::string source, std::string description)
    : std::runtime_error(description), number_(number), source_(std::move(source)),
      description_(std::move(description)) {}

void RaiseError(std::int32_t number, const std::string& source, const std::string& description) {
    throw SvError(number, source, description);
}

void RaiseStandardError(std::int32_t number, const std::string& source) {
    throw SvError(number, source, ErrorDescription(number));
}

namespace {
std::optional<SvError>& pendingSlot() {
    static std::optional<SvError> slot;
    return slot;
}
}  // namespace

void SetPendingError(const SvError& e) { pendingSlot() = e; }
const std::optional<SvError>& PendingError() { return pendingSlot(); }
void ClearPendingError() { pendingSlot().reset(); }

SvError CurrentErrorAsSvError(const std::string& sourceForOthers) {
    // Rethrowing gives the handled exception its type back; called outside a catch block, this
    // ends the program through std::terminate.
    try {
        throw;
    } catch (const SvError& e) {
        return e;
    } catch (const std::exception& e) {
        return SvError(err::kGeneral, sourceForOthers, e.what());
    } catch (...) {
        return SvError(err::kGeneral, sourceForOthers, "Unknown error");
    }
}

}  // namespace sv
