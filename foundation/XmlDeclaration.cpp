/*
 * Checks the XML declaration of a parsed document and reports the first breach as a message with a
 * text offset. CheckDeclaration looks at the node's place, then at the source text for spelling
 * and references, and leaves the attributes to AttributeProblem. An empty result means that no
 * breach was found, which includes a document without a declaration.
 */
#include "foundation/XmlDeclaration.h"

#include <algorithm>
#include <cctype>

namespace sv::xml {

namespace {

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// "1." and one or more digits.
bool IsVersionNumber(std::string_view v) {
    // The size test is needed because all_of is true for an empty range, which would let "1."
    // pass.
    return v.size() > 2 && v.starts_with("1.") && std::all_of(v.begin() + 2, v.end(), IsAsciiDigit);
}

// A letter, then letters, digits, ".", "_" and "-".
bool IsEncodingName(std::string_view v) {
    return !v.empty() && IsAsciiLetter(v[0]) && std::all_of(v.begin(), v.end(), [](char c) {
               return IsAsciiLetter(c) || IsAsciiDigit(c) || c == '.' || c == '_' || c == '-';
           });
}

// The text offset of a declaration node: its "<?" stands two characters before its name.
std::size_t OffsetOf(pugi::xml_node declaration) {
    const std::ptrdiff_t name = declaration.offset_debug();
    // pugixml gives -1 for an unknown offset; that becomes 0, the start of the text.
    return name >= 2 ? static_cast<std::size_t>(name - 2) : 0;
}

std::string AttributeProblem(pugi::xml_node declaration) {
    pugi::xml_attribute a = declaration.first_attribute();
    // The lambda holds a by reference, so it tests whichever attribute the steps below have moved
    // on to.
    const auto named = [&a](const char* name) { return a && std::string_view(a.name()) == name; };
    if (!named("version")) return "Invalid XML declaration: the version must come first.";
    if (!IsVersionNumber(a.value())) return "Invalid XML declaration: the version number is not valid.";
    a = a.next_attribute();
    if (named("encoding")) {
        if (!IsEncodingName(a.value())) return "Invalid XML declaration: the encoding name is not valid.";
        a = a.next_attribute();
    }
    if (named("standalone")) {
        const std::string_view v = a.value();
        if (v != "yes" && v != "no") return "Invalid XML declaration: standalone must be 'yes' or 'no'.";
        a = a.next_attribute();
    }
    // Each step moves on only past the name it expects, so anything left is unknown, repeated or
    // out of order: in version, standalone, encoding the last one remains.
    if (a) return "Invalid XML declaration: only version, encoding and standalone may follow, in this order.";
    return {};
}

}  // namespace

DeclarationProblem CheckDeclaration(const pugi::xml_document& doc, std::string_view text) {
    // The loop goes on after a good declaration, so a second one further down is reported as
    // misplaced.
    for (pugi::xml_node node : doc.children()) {
        if (node.type() != pugi::node_declaration) continue;
        if (node != doc.first_child()) {
            return {"The XML declaration must stand at the start of the document.", OffsetOf(node)};
        }
        // The node is the first child here, so a different start means blanks before it or another
        // letter case, as in "<?XML". An empty text skips both source checks.
        if (!text.empty() && !text.starts_with("<?xml")) {
            const bool blanksFirst = std::isspace(static_cast<unsigned char>(text[0])) != 0;
            return {blanksFirst ? "The XML declaration must stand at the start of the document."
                                : "The XML declaration must be written in lower case.",
                    0};
        }
        // The search stops at the first "?>", so an ampersand later in the document does no harm.
        if (!text.empty() && text.substr(0, text.find("?>")).find('&') != std::string_view::npos) {
            return {"Invalid XML declaration: it may hold no character or entity references.", 0};
        }
        if (std::string reason = AttributeProblem(node); !reason.empty()) return {std::move(reason), OffsetOf(node)};
    }
    return {};
}

}  // namespace sv::xml
