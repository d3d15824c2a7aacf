// The help context numbers of the program's own windows (each has a page in help/); the option
// panels carry theirs as HelpContextNmb.
#pragma once

#include <cstdint>

namespace sv {

inline constexpr std::int32_t kHelpMainWindow = 15;
inline constexpr std::int32_t kHelpFileSelector = 20;

}  // namespace sv
