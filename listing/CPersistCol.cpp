/*
 * Turns a text into a list of strings by way of an XML document. GetFormat tries the possible
 * forms in a fixed order and passes format, delimiter and naming mode to ReadToXmlFmt, which
 * parses the text as XML or splits it into one element per item. The collection methods then
 * gather the texts of the root's children. A caller that knows the form skips detection through
 * the Fmt methods, as SplitSpecList does.
 */
#include "listing/CPersistCol.h"

#include "foundation/XmlDomChecks.h"

#include <algorithm>

namespace sv {

namespace {

// A text parses when it is well-formed XML with exactly one root element.
XmlDoc ParseXmlText(const std::string& text) {
    auto doc = std::make_shared<pugi::xml_document>();
    const pugi::xml_parse_result result = doc->load_string(text.c_str());
    if (!result) return nullptr;
    int roots = 0;
    for (pugi::xml_node child : doc->children()) {
        if (child.type() == pugi::node_element) ++roots;
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) return nullptr;
    }
    return roots == 1 ? doc : nullptr;
}

// Named mode needs at least one "=" fewer than there are separators: "a=1;b=2;c;d" has 2 against 3
// and is named. With one separator the mode is always named, which does no harm to "a;b", as
// AppendItem numbers items without "=".
int NamingFor(std::int32_t equals, std::int32_t separators) { return equals >= separators - 1 ? 2 : 1; }

std::string RemoveLineBreaks(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c != '\r' && c != '\n') out += c;
    }
    return out;
}

// Compares only the counts, not order or nesting.
bool BalancedPair(const std::string& text, char open, char close) {
    const auto opens = std::count(text.begin(), text.end(), open);
    return opens > 0 && opens == std::count(text.begin(), text.end(), close);
}

void AppendItem(pugi::xml_node root, const std::string& item, int Indexed, int number) {
    std::string name;
    std::string value;
    const auto eq = item.find('=');
    // The first "=" divides the item, so "a=b=c" becomes element "ja" with text "b=c". An item
    // that starts with "=" has no name and is numbered with its whole text.
    if (Indexed == CPersistCol::kNamed && eq != std::string::npos && eq >= 1) {
        name = "j";
        name.append(item, 0, eq);
        value = item.substr(eq + 1);
    } else {
        name = "i";
        name += std::to_string(number);
        value = item;
    }
    if (name.empty() || value.empty()) return;
    // An XML name cannot hold a space: "my key=1" becomes "jmy_key".
    std::replace(name.begin(), name.end(), ' ', '_');
    pugi::xml_node element = xml::AppendElement(root, name);
    element.append_child(pugi::node_pcdata).set_value(value.c_str());
}

}  // namespace

std::int32_t CPersistCol::CountSubstring(const std::string& text, const std::string& part) {
    if (part.empty()) return 0;
    std::int32_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

bool CPersistCol::GetFormat(const std::string& text, int& Format, std::string& Delim, int& Indexed, int) const {
    Format = 0;
    Delim.clear();
    Indexed = 1;
    if (ParseXmlText(text)) {
        Format = kXml;
        Indexed = 3;
        return true;
    }
    const std::int32_t lines = CountSubstring(text, "\r\n");
    const std::int32_t equals = CountSubstring(text, "=");
    // Line breaks outrank the later forms, so lines that hold brackets or ";" are still split by
    // line.
    if (lines > 0) {
        Format = kDelimited;
        Delim.assign("\r\n", 2);
        Indexed = NamingFor(equals, lines);
        return true;
    }
    // Lone CR or LF characters are left out for detection only; ReadToXmlFmt splits the text with
    // them still in it.
    const std::string flat = RemoveLineBreaks(text);
    // Brackets are tested before the delimiters, so "a(1);b" counts as bracket text and yields no
    // items.
    if (BalancedPair(flat, '[', ']') || BalancedPair(flat, '{', '}') || BalancedPair(flat, '(', ')')) {
        Format = kBrackets;
        return true;
    }
    Format = kDelimited;
    // The first delimiter found decides: "a,b;c" is split at ";" into "a,b" and "c".
    for (const char delim : {';', ','}) {
        const std::int32_t n = CountSubstring(flat, std::string(1, delim));
        if (n > 0) {
            Delim.assign(1, delim);
            Indexed = NamingFor(CountSubstring(flat, "="), n);
            return true;
        }
    }
    if (flat.find('\t') != std::string::npos) {
        Delim.assign(1, '\t');
        Indexed = 0;
        return true;
    }
    Indexed = flat.find('=') != std::string::npos ? kNamed : 1;
    return true;
}

XmlDoc CPersistCol::ReadToXmlFmt(const std::string& text, int Format, const std::string& Delim, int Indexed,
                                 int) const {
    if (Format == kXml) return ParseXmlText(text);
    if (Format != kDelimited) return nullptr;

    auto doc = std::make_shared<pugi::xml_document>();
    pugi::xml_node root = doc->append_child("PersistStore");
    root.append_attribute("version") = "1.0";
    int number = 1;
    std::size_t from = 0;
    for (;;) {
        // An empty delimiter would be found at every position without moving on, so the whole text
        // is taken as one item.
        std::size_t to = Delim.empty() ? std::string::npos : text.find(Delim, from);
        const std::string item = text.substr(from, to == std::string::npos ? std::string::npos : to - from);
        if (!item.empty()) {
            AppendItem(root, item, Indexed, number);
            // Empty items use up no number, so "a;;b" gives i1 and i2. An item that AppendItem
            // drops does: in named mode "a=;b" gives only i2.
            ++number;
        }
        if (to == std::string::npos) break;
        from = to + Delim.size();
    }
    return doc;
}

XmlDoc CPersistCol::ReadToXml(const std::string& text, int flags) const {
    int format = 0;
    int indexed = 0;
    std::string delim;
    GetFormat(text, format, delim, indexed, flags);
    return ReadToXmlFmt(text, format, delim, indexed, flags);
}

namespace {

void CollectRootChildren(const XmlDoc& doc, std::vector<std::string>& collection) {
    // Without a document the collection keeps what it held before.
    if (!doc) return;
    for (pugi::xml_node child : doc->document_element().children()) {
        collection.push_back(NodeTextContent(pugi::xpath_node(child)));
    }
}

}  // namespace

bool CPersistCol::ReadCollection(const std::string& text, std::vector<std::string>& collection, int flags) const {
    CollectRootChildren(ReadToXml(text, flags), collection);
    return false;
}

bool CPersistCol::ReadCollectionFmt(const std::string& text, std::vector<std::string>& collection, int Format,
                                    const std::string& Delim, int Indexed, int flags) const {
    CollectRootChildren(ReadToXmlFmt(text, Format, Delim, Indexed, flags), collection);
    return false;
}

std::int32_t CPersistCol::WriteCol(const std::vector<std::string>&, int, const std::string&, int) const { return 0; }

std::vector<std::string> SplitSpecList(const std::string& value) {
    std::vector<std::string> items;
    // The fixed format keeps brackets, commas and "=" as plain item text: "a=1;(b)" gives "a=1"
    // and "(b)".
    CPersistCol().ReadCollectionFmt(value, items, CPersistCol::kDelimited, ";", 1);
    return items;
}

}  // namespace sv
