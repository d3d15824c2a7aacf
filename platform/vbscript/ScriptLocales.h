// The locales a script can set with SetLocale, each with its regional conventions: decimal
// and grouping signs, the date order and separator, the time form, currency, and the names of
// months and weekdays. Built in, so a script's locale never depends on what the machine has.
#pragma once

#include "platform/automation/VbDate.h"

#include <cstdint>

namespace sv::vbs {

// The conventions of a locale identifier (LCID); null for one this engine does not support.
const automation::RegionalConventions* ScriptLocaleConventions(std::int32_t lcid);

}  // namespace sv::vbs
