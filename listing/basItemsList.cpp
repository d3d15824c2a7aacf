/*
 * Holds the listing's owner and stop flag as process-wide values and answers information queries.
 * A command goes first to the answer cache, if a scope has opened one, then to the listing's image
 * object; the answer can be parsed into a document or searched for one number. Answers that cannot
 * be parsed end as a null document or 0, so callers must check for these.
 */
#include "listing/basItemsList.h"

#include "foundation/SvError.h"
#include "listing/IImageInfo.h"
#include "listing/UtilLog.h"

#include <cmath>
#include <memory>
#include <unordered_map>

namespace sv {

namespace {

// A null pointer means that answers are not being remembered; ListingInfoScope makes and drops the
// map.
std::unique_ptr<std::unordered_map<std::string, std::string>>& AnswerCache() {
    static std::unique_ptr<std::unordered_map<std::string, std::string>> cache;
    return cache;
}

// Line and column (1-based) of a byte offset into a text.
void LineAndColumn(const std::string& text, std::ptrdiff_t offset, int& line, int& column) {
    line = 1;
    column = 1;
    for (std::ptrdiff_t i = 0; i < offset && i < static_cast<std::ptrdiff_t>(text.size()); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
}

}  // namespace

IListOwner*& gListOwner() {
    static IListOwner* owner = nullptr;
    return owner;
}

bool& gListAborted() {
    static bool aborted = false;
    return aborted;
}

bool NotifyItemListCallback(pugi::xml_node& element) {
    IListOwner* owner = gListOwner();
    if (!owner) return false;
    // The owner is called before the flag is looked at, so it still hears of an element after a
    // stop was asked for.
    const bool stop = owner->ItemListCallback(element);
    gListAborted() = gListAborted() || stop;
    return gListAborted();
}

std::int32_t GetXmlNumber(const std::string& text, const std::string& xpath) {
    if (text.empty()) return 0;
    pugi::xml_document doc;
    const pugi::xml_parse_result result = doc.load_string(text.c_str());
    if (!result || !doc.document_element()) {
        int line = 0;
        int column = 0;
        LineAndColumn(text, result.offset, line, column);
        AppendBuildLog("Parse Error lxc = " + std::to_string(line) + " : " + std::to_string(column) + "\r\nReason: " +
                       (result ? "no root element" : result.description()) + "\r\nSource: " + text);
        return 0;
    }
    pugi::xml_node node;
    // An SvError from the XPath search counts as no number, like a missing node.
    try {
        node = SelectSingleNode(doc.document_element(), xpath).node();
    } catch (const SvError&) {
        return 0;
    }
    double value = 0;
    if (!node || !IsNumericText(GetNodeText(node), &value)) return 0;
    // Rounding comes before the range test, so 2147483647.4 is accepted as 2147483647. A number
    // outside 32 bits gives 0 and raises nothing.
    const double r = std::nearbyint(value);
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) return 0;
    return static_cast<std::int32_t>(r);
}

XmlDoc LoadXmlElementClone(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    // Only XML text is read here: an answer is never taken for a file path.
    if (first == std::string::npos || text[first] != '<') return nullptr;
    auto doc = std::make_shared<pugi::xml_document>();
    if (!doc->load_buffer(text.data() + first, text.size() - first) || !doc->document_element()) return nullptr;
    return doc;
}

// Empty answers are remembered too, so a command that gave nothing is not asked again while the
// scope lives.
std::string RunInfoCommand(const std::string& command) {
    auto& cache = AnswerCache();
    if (cache) {
        const auto it = cache->find(command);
        if (it != cache->end()) return it->second;
    }
    const std::shared_ptr<IImageInfo> image = ListingImage();
    std::string answer = image ? image->RunCommand(command) : std::string();
    if (cache) cache->emplace(command, answer);
    return answer;
}

XmlDoc QuerySdkInfoXml(const std::string& command) { return LoadXmlElementClone(RunInfoCommand(command)); }

// owner_ is settled before the map is made, because it records that none existed. A nested scope
// gets false, and its end leaves the outer scope's answers in place.
ListingInfoScope::ListingInfoScope() : owner_(!AnswerCache()) {
    if (owner_) AnswerCache() = std::make_unique<std::unordered_map<std::string, std::string>>();
}

ListingInfoScope::~ListingInfoScope() {
    if (owner_) AnswerCache().reset();
}

}  // namespace sv
