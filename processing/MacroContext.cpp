#include "processing/MacroContext.h"

#include "foundation/PageReference.h"

namespace sv {

pugi::xml_node MacroContext::NodeByType(std::int32_t type) const {
    switch (type) {
        case kMacroNodeBarcode1: return gNodeBarcode1;
        case kMacroNodeImage: return gNodeImage;
        case kMacroNodeFile: return gNodeFile;
        case kMacroNodeSession: return gNodeSession;
        case kMacroNodeBarcode2: return gNodeBarcode2;
        case kMacroNodeDocument: return gNodeDocument;
        case kMacroNodeDocPage: return gNodeDocPage;
        case kMacroNodeResults: return gNodeResults;
        default: return {};
    }
}

std::string MacroContext::InputPath() const {
    if (gNodeImage) return StripPageQuery(gNodeImage.attribute("path").value());
    if (gNodeFile) return gNodeFile.attribute("path").value();
    return {};
}

}  // namespace sv
