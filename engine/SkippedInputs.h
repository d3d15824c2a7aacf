// Input files the project does not read because their type is switched off (Input\Pdf,
// Input\Tiff, Input\Jpeg): counted per type in a source folder so a run can say so ("3 files
// skipped: JPEG input is off") instead of passing them over in silence.
#pragma once

#include "sessioncore/ProjectSettings.h"

#include <set>
#include <string>
#include <vector>

namespace sv {

// One line per type that is off and has files in the folder (its sub-folders too when
// Input\Subfolders is on) that are not among the listed paths; none when every type is on.
std::vector<std::string> SkippedInputTypes(const std::string& folder, const std::set<std::string>& listed,
                                           const InputSettings& input);

}  // namespace sv
