/*
 * Pairs a front page with its rear by the rules collected through AddRule. cFronts and cRears are
 * parallel: the same index holds the two halves of one name rule. FindRearCol and FindRear walk
 * the candidates in order and try the name rules and then the page rules on each one, so an
 * earlier candidate wins over an earlier rule. Rule texts are stored in lower case, so a name has
 * to be lowered before it reaches the replacement step.
 */
#include "listing/CFrontRearName.h"

#include "foundation/UtilStrings.h"
#include "foundation/UtilXmlAPI.h"
#include "listing/basPageList.h"

#include <cmath>
#include <limits>

namespace sv {

void SplitFolderAndName(const std::string& path, std::string& folder, std::string& name) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        folder.clear();
        name = path;
    } else {
        folder = path.substr(0, slash);
        name = path.substr(slash + 1);
    }
}

std::string ReplaceAllText(const std::string& text, const std::string& find, const std::string& with) {
    if (find.empty()) return text;
    std::string out;
    std::size_t from = 0;
    // The search resumes behind the found text in the source, so inserted text is not scanned
    // again: "aa" with "a" replaced by "ab" gives "abab", and a replacement that contains the
    // search text cannot loop.
    for (auto at = text.find(find); at != std::string::npos; at = text.find(find, from)) {
        out.append(text, from, at - from);
        out += with;
        from = at + find.size();
    }
    out.append(text, from, std::string::npos);
    return out;
}

void CFrontRearName::Init() {
    cFronts.clear();
    cRears.clear();
    bPages12 = false;
    bOddEven = false;
}

// Rules add to those already held until Init clears them. For example "_F:_B|1/2" stores the pair
// "_f" and "_b" and turns on bPages12.
void CFrontRearName::AddRule(const std::string& sRule) {
    std::size_t from = 0;
    for (;;) {
        const auto bar = sRule.find('|', from);
        const std::string part = ToLowerText(sRule.substr(from, bar == std::string::npos ? std::string::npos : bar - from));
        if (part == "1/2") bPages12 = true;
        if (part == "odd/even") bOddEven = true;
        const auto colon = part.find(':');
        // Exactly one colon is required, so "a:b:c" adds nothing. ":b" is stored with an empty
        // front, which replaces nothing and therefore pairs nothing.
        if (colon != std::string::npos && part.find(':', colon + 1) == std::string::npos) {
            cFronts.push_back(part.substr(0, colon));
            cRears.push_back(part.substr(colon + 1));
        }
        if (bar == std::string::npos) break;
        from = bar + 1;
    }
}

void CFrontRearName::SplitPageRef(const std::string& path, std::string& prefix, std::int32_t& page) {
    prefix.clear();
    page = 0;
    const auto query = path.rfind('?');
    if (query == std::string::npos) return;
    prefix = path.substr(0, query + 1);
    const auto eq = path.find('=', query);
    if (eq == std::string::npos) return;
    double value = 0;
    if (!IsNumericText(path.substr(eq + 1), &value)) return;
    const double r = std::nearbyint(value);
    // The range is tested before the cast because converting an out-of-range double to an integer
    // is undefined; such a number leaves page at 0.
    if (r >= std::numeric_limits<std::int32_t>::min() && r <= std::numeric_limits<std::int32_t>::max()) {
        page = static_cast<std::int32_t>(r);
    }
}

bool CFrontRearName::IsMatch(const std::string& frontPath, const std::string& rearPath) const {
    std::string dir;
    std::string name;
    SplitFolderAndName(frontPath, dir, name);
    return IsMatchDF(dir, ToLowerText(name), rearPath);
}

bool CFrontRearName::IsMatchDF(const std::string& dirF, const std::string& fileF, const std::string& rearPath) const {
    std::string dirR;
    std::string nameR;
    SplitFolderAndName(rearPath, dirR, nameR);
    if (dirF != dirR) return false;
    const std::string lowerR = ToLowerText(nameR);
    // Each rule is applied alone to the unchanged front name, never on top of another: "_f:_b"
    // turns "scan_f.tif" into "scan_b.tif", which the lowered rear name must equal in full.
    for (std::size_t i = 0; i < cFronts.size(); ++i) {
        // A rule that leaves the name as it is pairs nothing: the same name in other letter case
        // is another file here, not the rear.
        const std::string replaced = ReplaceAllText(fileF, cFronts[i], cRears[i]);
        if (replaced != fileF && replaced == lowerR) return true;
    }
    return false;
}

bool CFrontRearName::PagesPair(const std::string& frontPrefix, std::int32_t a, const std::string& rearPath) const {
    std::string prefix;
    std::int32_t b = 0;
    SplitPageRef(rearPath, prefix, b);
    if (prefix != frontPrefix || frontPrefix.empty()) return false;
    // The sum is made in 64 bits because the largest 32-bit page number is odd and adding 1 would
    // overflow. Page 3 pairs with 4, but 4 does not pair with 5.
    if (bOddEven && a % 2 != 0 && b == static_cast<std::int64_t>(a) + 1) return true;
    return bPages12 && a == 1 && b == 2;
}

pugi::xml_node CFrontRearName::FindRearCol(std::int32_t nFront, const PageEntries& oCol) const {
    if (nFront < 1 || static_cast<std::size_t>(nFront) > oCol.size()) return {};
    const std::string& front = oCol[nFront - 1].first;
    std::string prefix;
    std::int32_t page = 0;
    if (PageRulesOn()) SplitPageRef(front, prefix, page);
    std::string dir;
    std::string name;
    SplitFolderAndName(front, dir, name);
    name = ToLowerText(name);
    for (std::size_t i = 0; i < oCol.size(); ++i) {
        if (i == static_cast<std::size_t>(nFront - 1)) continue;
        const std::string& candidate = oCol[i].first;
        if (IsMatchDF(dir, name, candidate) || (PageRulesOn() && PagesPair(prefix, page, candidate))) {
            return oCol[i].second;
        }
    }
    return {};
}

// The whole path is lowered here, folders and page prefix included, so folders that differ only by
// letter case count as the same, unlike in FindRearCol.
pugi::xml_node CFrontRearName::FindRear(std::int32_t nFront, const std::vector<pugi::xml_node>& images) const {
    if (nFront < 1 || static_cast<std::size_t>(nFront) > images.size()) return {};
    const std::string front = ToLowerText(images[nFront - 1].attribute("path").value());
    std::string prefix;
    std::int32_t page = 0;
    if (PageRulesOn()) SplitPageRef(front, prefix, page);
    for (pugi::xml_node image : images) {
        const std::string candidate = ToLowerText(image.attribute("path").value());
        // Skips every image with the front's lowered path, not just the front itself. It also
        // keeps a rule that changes nothing from pairing, since its result equals the front.
        if (candidate == front) continue;
        for (std::size_t i = 0; i < cFronts.size(); ++i) {
            if (ReplaceAllText(front, cFronts[i], cRears[i]) == candidate) return image;
        }
        if (PageRulesOn() && PagesPair(prefix, page, candidate)) return image;
    }
    return {};
}

}  // namespace sv
