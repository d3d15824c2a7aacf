/*
 * Works on the given texts alone and keeps no state; the caseless comparisons lower both sides
 * first, and counting positions from 1 leaves 0 free for "not found".
 */
#include "listing/basPageList.h"

#include "foundation/SvError.h"
#include "foundation/UtilStrings.h"

namespace sv {

std::string CollapseBackslashes(const std::string& text) {
    if (text.size() <= 3) return text;
    // Copying starts behind the first two characters, so a leading pair survives: "//srv//a" gives
    // "//srv/a".
    std::string out = text.substr(0, 2);
    out.reserve(text.size());
    for (std::size_t i = 2; i < text.size(); ++i) {
        out += text[i];
        // The second "/" of a pair is stepped over and not compared again, so "ab////c" gives
        // "ab//c".
        if (text[i] == '/' && i + 1 < text.size() && text[i + 1] == '/') ++i;
    }
    return out;
}

std::int32_t IndexInCollection(const std::vector<std::string>& collection, const std::string& value) {
    for (std::size_t i = 0; i < collection.size(); ++i) {
        if (collection[i] == value) return static_cast<std::int32_t>(i + 1);
    }
    return 0;
}

std::string CutFixedStringAtNul(const std::string& text) {
    const auto nul = text.find('\0');
    if (nul == std::string::npos) RaiseStandardError(err::kInvalidCall);
    return text.substr(0, nul);
}

void DiscardDiagnostic(const std::string&) {}

bool StartsWithNoCase(const std::string& text, const std::string& part) {
    // An empty part matches every text, here and in EndsWithNoCase.
    return ToLowerText(text).starts_with(ToLowerText(part));
}

bool EndsWithNoCase(const std::string& text, const std::string& part) {
    return ToLowerText(text).ends_with(ToLowerText(part));
}

}  // namespace sv
