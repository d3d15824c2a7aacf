/*
 * Hands macro expansion on to the session's macro table, which must outlive this object.
 */
#include "processing/ProcessingServices.h"

#include "processing/clsMacros.h"

namespace sv {

std::string ProcessingServices::ExpandMacros(const std::string& text, bool deleteUnknownMacros) {
    return macros_.Expand(text, deleteUnknownMacros);
}

}  // namespace sv
