/*
 * Selects, reads, edits, copies and removes parts of pugixml trees, with two text tests and a
 * splitter beside them. XPath expressions run through SelectSingleNode and SelectNodes, which turn
 * pugixml's exception into the DOM error, and the readers then take the text by NodeTextContent or
 * GetNodeTypedValue. Path writers get their elements from EnsureElementPath, which cuts the path
 * with SplitToCollection. Binary values are stored as coded text marked by a data type attribute,
 * and that mark decides how they are decoded later. Nodes are handles, so an edit changes the
 * caller's document at once, and an error halfway does not undo earlier edits.
 */
#include "foundation/UtilXmlAPI.h"

#include "foundation/SvError.h"
#include "foundation/UtilRadix64.h"
#include "foundation/UtilStrings.h"
#include "foundation/XmlDomChecks.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <clocale>

namespace sv {

using xml::AppendElement;
using xml::RaiseDomError;
using xml::RequireNode;

namespace {

constexpr const char* kDataTypesNamespace = "urn:schemas-microsoft-com:datatypes";

// Walks the tree depth first, so the pieces join in document order: <a>x<b>y</b>z</a> gives "xyz".
// Comments and processing instructions add nothing.
void AppendTextOf(pugi::xml_node node, std::string& out) {
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        switch (child.type()) {
            case pugi::node_pcdata:
            case pugi::node_cdata: out += child.value(); break;
            case pugi::node_element: AppendTextOf(child, out); break;
            default: break;
        }
    }
}

// The namespace URI bound to a prefix at the element (searching its ancestors too).
std::string NamespaceOfPrefix(pugi::xml_node element, const std::string& prefix) {
    const std::string attr = "xmlns:" + prefix;
    // The walk goes upwards, so the nearest declaration wins over an outer one for the same
    // prefix; it ends at the document node, which is not an element.
    for (pugi::xml_node n = element; n && n.type() == pugi::node_element; n = n.parent()) {
        if (pugi::xml_attribute a = n.attribute(attr.c_str())) return a.value();
    }
    return "";
}

// The element's data type ("bin.base64", ...) given by a dt attribute of the datatypes namespace.
std::string DataTypeOf(pugi::xml_node element) {
    for (pugi::xml_attribute a : element.attributes()) {
        const std::string_view name = a.name();
        const auto colon = name.find(':');
        if (colon == std::string_view::npos || name.substr(colon + 1) != "dt") continue;
        const std::string prefix(name.substr(0, colon));
        // A declaration such as xmlns:dt also has "dt" after its colon; without the test for
        // "xmlns" it could be taken for the data type itself.
        if (prefix != "xmlns" && NamespaceOfPrefix(element, prefix) == kDataTypesNamespace) return a.value();
    }
    return "";
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Hex digits in pairs; other characters are skipped and a lone last digit is dropped.
std::string DecodeHex(std::string_view text) {
    std::string out;
    // Holds the first digit of a pair, or -1 while none is waiting. For "4 1" it becomes 4, the
    // blank is skipped, and 4 * 16 + 1 gives the byte 65.
    int high = -1;
    for (const char c : text) {
        const int d = HexDigit(c);
        if (d < 0) continue;
        if (high < 0) {
            high = d;
        } else {
            out += static_cast<char>(high * 16 + d);
            high = -1;
        }
    }
    return out;
}

std::string EncodeHex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        // A plain char may be negative, and shifting it would index outside the table; as
        // unsigned, the byte 0xE9 gives 14 and 9, so "e9".
        const auto b = static_cast<unsigned char>(c);
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

// Marks the element with the data type and replaces its whole content by the coded text. Empty
// text leaves the element marked but without children.
void SetTypedValue(pugi::xml_node element, const char* dataType, const std::string& text) {
    RequireNode(element);
    if (element.type() != pugi::node_element) RaiseDomError("Only elements can carry a data type");
    std::string prefix = "dt";
    // A prefix the element itself already binds to the datatypes namespace is reused, so that
    // writing a value again updates the same attribute instead of adding a second one.
    for (pugi::xml_attribute a : element.attributes()) {
        const std::string_view name = a.name();
        if (name.substr(0, 6) == "xmlns:" && std::string_view(a.value()) == kDataTypesNamespace) {
            prefix = std::string(name.substr(6));
            break;
        }
    }
    // This lookup includes the ancestors, so a binding made further up is not repeated. If "dt"
    // means another namespace there, the declaration set here overrides it for this element.
    if (NamespaceOfPrefix(element, prefix) != kDataTypesNamespace) {
        SetAttribute(element, "xmlns:" + prefix, kDataTypesNamespace);
    }
    SetAttribute(element, prefix + ":dt", dataType);
    while (element.first_child()) element.remove_child(element.first_child());
    if (!text.empty()) element.append_child(pugi::node_pcdata).set_value(text.c_str());
}

void CopyOneNode(pugi::xml_node target, const pugi::xpath_node& selected, bool deep, pugi::xml_node* copy) {
    // An xpath_node holds either an attribute or a node, so this must be ruled out before node()
    // is used.
    if (selected.attribute()) RaiseDomError("An attribute cannot be appended as a child node");
    const pugi::xml_node node = selected.node();
    pugi::xml_node made;
    if (node.type() == pugi::node_element) {
        xml::CheckCanHoldElement(target);
        // append_copy copies the node as it was before the append, also into its own subtree.
        if (deep) {
            made = target.append_copy(node);
        } else {
            made = target.append_child(node.name());
            for (pugi::xml_attribute a : node.attributes()) made.append_copy(a);
        }
    } else {
        if (target.type() != pugi::node_element) RaiseDomError("Only elements can hold this kind of node");
        made = target.append_copy(node);
        // append_copy gives an empty node for kinds an element cannot hold, such as a declaration
        // or a whole document.
        if (!made) RaiseDomError("This kind of node cannot be copied");
    }
    if (copy != nullptr) *copy = made;
}

// remove_child fails for a node that is not a direct child, and that failure raises the error.
// Children removed before that point stay removed.
void RemoveSelectedChildren(pugi::xml_node node, const std::string& xpath) {
    RequireNode(node);
    for (const pugi::xpath_node& selected : SelectNodes(node, xpath)) {
        if (selected.attribute() || !node.remove_child(selected.node())) {
            RaiseDomError("The node to be removed is not a child of this node");
        }
    }
}

}  // namespace

// ---- Selecting ----

pugi::xpath_node SelectSingleNode(pugi::xml_node node, const std::string& xpath) {
    try {
        return node.select_node(xpath.c_str());
    } catch (const pugi::xpath_exception& e) {
        RaiseDomError("Invalid XPath '" + xpath + "': " + e.what());
    }
}

pugi::xpath_node_set SelectNodes(pugi::xml_node node, const std::string& xpath) {
    try {
        return node.select_nodes(xpath.c_str());
    } catch (const pugi::xpath_exception& e) {
        RaiseDomError("Invalid XPath '" + xpath + "': " + e.what());
    }
}

std::string NodeTextContent(const pugi::xpath_node& node) {
    if (node.attribute()) return node.attribute().value();
    const pugi::xml_node n = node.node();
    switch (n.type()) {
        case pugi::node_element:
        case pugi::node_document: {
            std::string out;
            AppendTextOf(n, out);
            return out;
        }
        // An empty selection lands here, so callers may pass an unsuccessful result and get "".
        case pugi::node_null: return "";
        default: return n.value();
    }
}

// ---- Reading ----

std::string GetXmlValue(pugi::xml_node node, const std::string& xpath, const std::string& def) {
    if (!node) return "";
    const pugi::xpath_node selected = SelectSingleNode(node, xpath);
    // For an attribute result node() is empty, so the attribute has to be tested first. The
    // default stands in for a missing node only: a selected element without content gives "".
    if (selected.attribute()) return selected.attribute().value();
    if (selected.node().type() == pugi::node_element) return GetNodeTypedValue(selected.node());
    return def;
}

std::string GetXmlTextTrimmed(pugi::xml_node node, const std::string& xpath, const std::string& def) {
    RequireNode(node);
    const pugi::xpath_node selected = SelectSingleNode(node, xpath);
    // Only a missing node gives the default; one that holds just blanks gives "".
    if (!selected) return def;
    return TrimBlanks(NodeTextContent(selected));
}

std::string GetNodeText(pugi::xml_node node, const std::string& def) {
    if (!node) return def;
    for (pugi::xml_node child : node.children()) {
        if (child.type() == pugi::node_pcdata) return child.value();
    }
    return def;
}

std::string GetAttribute(pugi::xml_node node, const std::string& name, const std::string& def) {
    RequireNode(node);
    for (pugi::xml_attribute a : node.attributes()) {
        if (name == a.name()) return a.value();
    }
    return def;
}

double GetAttributeNumber(pugi::xml_node node, const std::string& name, double def) {
    RequireNode(node);
    const pugi::xml_attribute a = node.attribute(name.c_str());
    if (!a) return def;
    double value = 0;
    // An attribute that is present but empty is not numeric either, so it raises the error instead
    // of giving the default.
    if (!IsNumericText(a.value(), &value)) {
        RaiseError(err::kNonNumeric, kAppErrorSource,
                   "Non-numeric value for '" + name + "' is '" + a.value() + "'");
    }
    return value;
}

bool IsTrueText(std::string_view value) {
    if (value.empty()) return false;
    const std::string lower = ToLowerAscii(value);
    return lower == "1" || lower == "yes" || lower == "true";
}

// Checks the text by hand and rebuilds it in the locale-free form that std::from_chars needs.
// Where the locale uses a comma, "-1,5e2" is rebuilt as "1.5e2", parsed as 150 and returned as
// -150. On failure *value is left untouched.
bool IsNumericText(std::string_view text, double* value) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return false;
    text = text.substr(first, text.find_last_not_of(" \t") - first + 1);

    const char* localePoint = std::localeconv()->decimal_point;
    const char localeSep = (localePoint != nullptr && localePoint[0] != '\0') ? localePoint[0] : '.';

    std::string number;  // the text in the form std::from_chars reads
    std::size_t i = 0;
    bool negative = false;
    // The sign is kept apart because std::from_chars does not accept a leading plus.
    if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
    bool digits = false;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            digits = true;
            // Only one separator is accepted, and there is no digit grouping: "1.234,5" stops at
            // the comma and fails the check for leftover text below.
            number += c;
        } else if ((c == '.' || c == localeSep) && !point) {
            point = true;
            number += '.';
        } else {
            break;
        }
    }
    // Rejects texts such as "-" or "." that have a sign or separator but no digit.
    if (!digits) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        number += 'e';
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) number += text[i++];
        bool expDigits = false;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
            number += text[i];
            expDigits = true;
        }
        if (!expDigits) return false;
    }
    if (i != text.size()) return false;
    double parsed = 0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), parsed);
    // The form is already checked, so what fails here is a number beyond the range of double, such
    // as "1e999".
    if (result.ec != std::errc()) return false;
    if (value != nullptr) *value = negative ? -parsed : parsed;
    return true;
}

// ---- Writing ----

pugi::xml_attribute SetAttribute(pugi::xml_node node, const std::string& name, const std::string& value) {
    // This comes before the node check, so an empty value is accepted even with an empty node.
    if (value.empty()) return {};
    RequireNode(node);
    if (node.type() != pugi::node_element) RaiseDomError("Only elements can carry attributes");
    xml::CheckXmlName(name);
    pugi::xml_attribute a = node.attribute(name.c_str());
    if (!a) a = node.append_attribute(name.c_str());
    a.set_value(value.c_str());
    return a;
}

pugi::xml_node SetAttributeAtPath(pugi::xml_node node, const std::string& path, const std::string& name,
                                  const std::string& value) {
    if (value.empty()) return {};
    // The whole path is tried first because it may match in a later branch: if only the second "a"
    // holds a "b", "a/b" finds that one, whereas walking step by step would add a new "b" to the
    // first "a".
    pugi::xml_node element = SelectSingleNode(node, path).node();
    if (!element) element = EnsureElementPath(node, path, false);
    SetAttribute(element, name, value);
    return element;
}

pugi::xml_node EnsureElementPath(pugi::xml_node node, const std::string& path, bool create) {
    const std::vector<std::string> steps = SplitToCollection(path, "/");
    if (steps.empty()) return {};
    RequireNode(node);
    pugi::xml_node current = node;
    for (const std::string& step : steps) {
        // Each step is looked up from the element reached before it. With create set the lookup is
        // skipped, and the empty node forces a new element.
        pugi::xml_node next = create ? pugi::xml_node() : SelectSingleNode(current, step).node();
        current = next ? next : AppendElement(current, step);
    }
    return current;
}

pugi::xml_node AddTextElement(pugi::xml_node parent, const std::string& path, const std::string& value) {
    if (value.empty()) return {};
    // Existing elements are never reused here: adding "a/b" twice gives two "a" elements with one
    // "b" each.
    pugi::xml_node element = EnsureElementPath(parent, path, true);
    RequireNode(element);  // a path without steps leaves the value nowhere to go
    if (value != "X") element.append_child(pugi::node_pcdata).set_value(value.c_str());
    return element;
}

void SetBinBase64Value(pugi::xml_node element, std::string_view bytes) {
    SetTypedValue(element, "bin.base64", Radix64Encode(bytes));
}

void SetBinHexValue(pugi::xml_node element, std::string_view bytes) {
    SetTypedValue(element, "bin.hex", EncodeHex(bytes));
}

// Only the element's own data type counts, not one on a child or parent; a type other than these
// two gives the text undecoded.
std::string GetNodeTypedValue(pugi::xml_node node) {
    const std::string text = NodeTextContent(node);
    if (node.type() != pugi::node_element) return text;
    const std::string type = DataTypeOf(node);
    if (type == "bin.base64") return Radix64Decode(text);
    if (type == "bin.hex") return DecodeHex(text);
    return text;
}

// ---- Removing and copying ----

std::string DeleteNodes(pugi::xml_node node, const std::string& xpath) {
    RemoveSelectedChildren(node, xpath);
    return "";
}

void RemoveNodes(pugi::xml_node node, const std::string& xpath) {
    RemoveSelectedChildren(node, xpath);
}

void RemoveAttribute(pugi::xml_node node, const std::string& name) {
    RequireNode(node);
    node.remove_attribute(name.c_str());
}

void RemoveAttributeIfPresent(pugi::xml_node node, const std::string& name) {
    RequireNode(node);
    for (pugi::xml_attribute a : node.attributes()) {
        if (name == a.name()) {
            node.remove_attribute(a);
            // The loop must end here, since its iterator stands on the attribute just removed.
            return;
        }
    }
}

void CopyNodes(pugi::xml_node target, pugi::xml_node source, const std::string& xpath, bool deep) {
    RequireNode(target);
    RequireNode(source);
    // The selection is complete before the first copy is made, so copies that land inside the
    // source are not selected in turn.
    for (const pugi::xpath_node& selected : SelectNodes(source, xpath)) CopyOneNode(target, selected, deep, nullptr);
}

pugi::xml_node CopyNode(pugi::xml_node target, pugi::xml_node source, const std::string& xpath, bool deep) {
    RequireNode(target);
    RequireNode(source);
    const pugi::xpath_node selected = SelectSingleNode(source, xpath);
    if (!selected) return {};
    pugi::xml_node copy;
    CopyOneNode(target, selected, deep, &copy);
    return copy;
}

bool CopyAttributes(pugi::xml_node target, pugi::xml_node source, const std::string& name) {
    RequireNode(target);
    RequireNode(source);
    bool copied = false;
    for (pugi::xml_attribute a : source.attributes()) {
        if (!name.empty() && name != a.name()) continue;
        // Tested inside the loop, so a target that is not an element raises only when there is an
        // attribute to copy; otherwise the result is false.
        if (target.type() != pugi::node_element) RaiseDomError("Only elements can carry attributes");
        pugi::xml_attribute t = target.attribute(a.name());
        if (!t) t = target.append_attribute(a.name());
        // Unlike SetAttribute, this carries empty values over too.
        t.set_value(a.value());
        copied = true;
    }
    return copied;
}

// ---- Text utility ----

std::vector<std::string> SplitToCollection(std::string_view text, std::string_view separator,
                                           std::string_view others, bool trim) {
    // The characters of others, each as its whole UTF-8 sequence.
    std::vector<std::string_view> marks;
    // Bytes of the form 10xxxxxx continue a character: "é" is C3 A9, and A9 & C0 is 80, so both
    // bytes form one mark. Matching single bytes would damage other characters that share one of
    // them.
    for (std::size_t i = 0; i < others.size();) {
        std::size_t len = 1;
        while (i + len < others.size() && (static_cast<unsigned char>(others[i + len]) & 0xC0) == 0x80) ++len;
        marks.push_back(others.substr(i, len));
        i += len;
    }
    std::string work;
    work.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto mark = std::find_if(marks.begin(), marks.end(),
                                       [&](std::string_view m) { return text.substr(i, m.size()) == m; });
        if (mark != marks.end()) {
            work += separator;
            i += mark->size();
        } else {
            work += text[i++];
        }
    }
    std::vector<std::string> pieces;
    auto add = [&](std::string_view piece) {
        // Trimming comes before the test for emptiness, so a piece of blanks is dropped with trim
        // set and kept without it.
        std::string kept = trim ? TrimBlanks(piece) : std::string(piece);
        if (!kept.empty()) pieces.push_back(std::move(kept));
    };
    // An empty separator would be found at every position without moving start, and the loop below
    // would never end; the text is kept as one piece instead.
    if (separator.empty()) {
        add(work);
        return pieces;
    }
    std::size_t start = 0;
    // With separator ",", others ";" and trim set, "a;b, c" has become "a,b, c" by now and gives
    // "a", "b" and "c".
    for (std::size_t at = work.find(separator); at != std::string::npos; at = work.find(separator, start)) {
        add(std::string_view(work).substr(start, at - start));
        start = at + separator.size();
    }
    add(std::string_view(work).substr(start));
    return pieces;
}

}  // namespace sv
