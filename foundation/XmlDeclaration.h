// The rules a loaded document's XML declaration must keep so that it is written back as it was
// read: only at the very start of the document, written "<?xml" in lower case, and saying version,
// then optionally encoding and standalone, with the values XML allows. Documents that break them
// are refused when they are loaded.
#pragma once

#include <pugixml.hpp>

#include <cstddef>
#include <string>
#include <string_view>

namespace sv::xml {

struct DeclarationProblem {
    std::string reason;  // empty when the declarations keep the rules
    std::size_t offset = 0;  // where in the text the problem lies
};

// The first broken rule of the document's declarations. `text` is the UTF-8 text the document
// was parsed from, or "" when it was parsed from other bytes (the start is then not checked).
DeclarationProblem CheckDeclaration(const pugi::xml_document& doc, std::string_view text);

}  // namespace sv::xml
