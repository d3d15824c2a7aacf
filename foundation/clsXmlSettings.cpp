/*
 * Reads settings through one lookup, Find, which takes the first element below the document
 * element as the base and resolves the path there as XPath. GetString, GetInteger and GetXmlDoc
 * build on it and differ in how they turn the node into a result.
 */
#include "foundation/clsXmlSettings.h"

#include "foundation/SvError.h"
#include "foundation/UtilRadix64.h"

#include <cmath>
#include <limits>

namespace sv {

// Returns normally when errOnNotFound is clear, so Find must still hand back an empty node
// afterwards.
void clsXmlSettings::NotFound(const std::string& message) const {
    if (errOnNotFound) RaiseError(err::kGeneral, "XmlSettings", message);
}

pugi::xpath_node clsXmlSettings::Find(const std::string& path) const {
    if (!doc) {
        NotFound("XML is not initialized");
        return {};
    }
    pugi::xml_node root = doc->document_element().first_child();
    while (root && root.type() != pugi::node_element) root = root.next_sibling();  // comments are no root
    if (!root) {
        NotFound("XML root is not initialized");
        return {};
    }
    std::string xpath = path;
    for (char& c : xpath) {
        if (c == '\\') c = '/';
    }
    const pugi::xpath_node found = SelectSingleNode(root, xpath);
    if (!found) NotFound("Undefined parameter: " + xpath);
    return found;
}

std::string clsXmlSettings::GetString(const std::string& path, const std::string& def) const {
    const pugi::xpath_node node = Find(path);
    if (!node) return def;
    std::string text = NodeTextContent(node);
    if (text.compare(0, 3, "@@@") == 0) return Radix64Decode(std::string_view(text).substr(3));
    return text;
}

std::int32_t clsXmlSettings::GetInteger(const std::string& path, std::int32_t def) const {
    double value = 0;
    // The empty default makes a missing setting fail the numeric test, the same way as unusable
    // text.
    if (!IsNumericText(GetString(path, ""), &value)) return def;
    const double rounded = std::nearbyint(value);  // the default rounding mode sends halves to even
    // Tested after rounding: 2147483647.4 becomes 2147483647 and passes, 2147483647.5 becomes
    // 2147483648 and raises.
    if (!(rounded >= std::numeric_limits<std::int32_t>::min() && rounded <= std::numeric_limits<std::int32_t>::max())) {
        RaiseStandardError(err::kOverflow);
    }
    return static_cast<std::int32_t>(rounded);
}

XmlDoc clsXmlSettings::GetXmlDoc(const std::string& path) const {
    const pugi::xpath_node node = Find(path);
    // An attribute match has a null node() and so ends here too.
    if (node.node().type() != pugi::node_element) return nullptr;
    auto copy = std::make_shared<pugi::xml_document>();
    copy->append_copy(node.node());
    return copy;
}

}  // namespace sv
