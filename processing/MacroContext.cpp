/*
 * Gives macros access to the elements of the walk under way. Reading through Nodes works without a
 * walk and finds null nodes, while moving through Walk needs one.
 */
#include "processing/MacroContext.h"

#include "foundation/PageReference.h"
#include "foundation/SvError.h"
#include "sessioncore/SessionResults.h"

namespace sv {

MacroCursor MacroCursor::AtSession(const XmlDoc& results) {
    MacroCursor cursor;
    cursor.document = results;
    if (results) cursor.gNodeSession = GetSessionNode(results);
    return cursor;
}

pugi::xml_node MacroCursor::NodeByType(std::int32_t type) const {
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

std::string MacroCursor::InputPath() const {
    if (gNodeImage) return StripPageQuery(gNodeImage.attribute("path").value());
    if (gNodeFile) return gNodeFile.attribute("path").value();
    return {};
}

const MacroCursor& MacroContext::Nodes() const {
    // One shared empty cursor, const so that no caller can move it.
    static const MacroCursor kNoWalk;
    return cursor_ != nullptr ? *cursor_ : kNoWalk;
}

MacroCursor& MacroContext::Walk() {
    if (cursor_ == nullptr) RaiseError(err::kGeneral, "Macros", "No results document is being walked");
    return *cursor_;
}

MacroWalk::MacroWalk(MacroContext& context, const XmlDoc& results) : context_(context) {
    // The running cursor is reused where it stands, and `scope_` stays null.
    if (context.Walks(results)) return;
    // Filled before the scope publishes its address. The context then points into this object, so
    // a MacroWalk must not be moved while it lives.
    own_ = MacroCursor::AtSession(results);
    scope_ = std::make_unique<MacroCursorScope>(context, own_);
}

}  // namespace sv
