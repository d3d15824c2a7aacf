// The build log: one process-wide text into which a listing writes its header, the time of each
// step and diagnostic lines. The item lister clears it at the start of every build.
#pragma once

#include <string>

namespace sv {

void ClearBuildLog();
// Appends the text and CR LF.
void AppendBuildLog(const std::string& value);
const std::string& GetBuildLog();

}  // namespace sv
