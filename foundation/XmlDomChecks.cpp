/*
 * Guards run before a DOM change: each returns quietly when its rule holds and otherwise ends in
 * RaiseError, so AppendElement reaches the tree only after all of them pass.
 */
#include "foundation/XmlDomChecks.h"

#include "foundation/SvError.h"
#include "foundation/UtilXmlAPI.h"

namespace sv::xml {

namespace {

bool IsNameStart(unsigned char c) {
    // Bytes from 0x80 up pass unexamined, so a multi-byte UTF-8 character is accepted whole,
    // whichever character it is.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
}

bool IsNameChar(unsigned char c) {
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

}  // namespace

void RaiseDomError(const std::string& description) {
    RaiseError(err::kXmlDom, kXmlDomSource, description);
}

void RequireNode(pugi::xml_node node) {
    if (!node) RaiseError(err::kObjectNotSet, kXmlDomSource, "Object variable not set: no XML node given");
}

void CheckXmlName(std::string_view name) {
    if (name.empty()) RaiseDomError("An XML name cannot be empty");
    // Reading name[0] relies on the empty name having been refused above, as RaiseDomError does
    // not return.
    bool ok = IsNameStart(static_cast<unsigned char>(name[0]));
    for (std::size_t i = 1; ok && i < name.size(); ++i) ok = IsNameChar(static_cast<unsigned char>(name[i]));
    if (!ok) RaiseDomError("'" + std::string(name) + "' is not a valid XML name");
}

void CheckCanHoldElement(pugi::xml_node parent) {
    RequireNode(parent);
    if (parent.type() == pugi::node_document) {
        // Only element children count, so a document holding just a declaration or comments still
        // accepts its root.
        if (parent.find_child([](pugi::xml_node n) { return n.type() == pugi::node_element; }))
            RaiseDomError("Only one top level element is allowed in an XML document");
    } else if (parent.type() != pugi::node_element) {
        RaiseDomError("Only elements and documents can hold elements");
    }
}

pugi::xml_node AppendElement(pugi::xml_node parent, const std::string& name) {
    // Checked first so that an empty parent is reported as such even when the name is invalid too.
    RequireNode(parent);
    CheckXmlName(name);
    CheckCanHoldElement(parent);
    return parent.append_child(name.c_str());
}

}  // namespace sv::xml
