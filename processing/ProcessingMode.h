// The processing mode of the project: which document profile, or Barcode Reporting, the
// settings choose. Reads the settings it is given; use it on the thread that owns them.
#pragma once

#include "foundation/clsXmlSettings.h"
#include "sessioncore/ProjectSettings.h"

#include <cstdint>

namespace sv {

// Main\Profile, or Doc\Profile when Main\Profile is 105 (Document Processing): 100 Rename,
// 101 Separate, 102 Separate with continuation, 103 Assemble, 104 Barcode Reporting, anything
// else none.
std::int32_t GetProcessingMode(const clsXmlSettings& settings);

}  // namespace sv
