#include "processing/ProcessingServices.h"

#include "processing/ProcessingMode.h"
#include "processing/clsMacros.h"

namespace sv {

std::string ProcessingServices::ExpandMacros(const std::string& text, bool deleteUnknownMacros) {
    return macros_.Expand(text, deleteUnknownMacros);
}

int ProcessingServices::GetProcessingMode() { return macros_.Project().profile.ProcessingMode(); }

}  // namespace sv
