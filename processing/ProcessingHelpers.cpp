/*
 * Answers small questions about page elements, texts and paths. The number helpers both read text
 * through RoundedNumber, so halves go to the even neighbour ("2.5" gives 2, "3.5" gives 4), and
 * test the result with FitsInt32 before casting. They part ways on overflow: ClampNumericText
 * settles for a limit, TextToInteger raises. Nothing is kept between calls.
 */
#include "processing/ProcessingHelpers.h"

#include "foundation/ErrorCatalogue.h"
#include "foundation/SvError.h"
#include "foundation/UtilStrings.h"
#include "foundation/UtilXmlAPI.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace sv {

namespace {

// The number a text reads as, rounded halves to even; false when it is no number.
bool RoundedNumber(std::string_view text, double& rounded) {
    double value = 0.0;
    if (!IsNumericText(text, &value)) return false;
    rounded = std::nearbyint(value);
    return true;
}

// Both limits are exact as doubles, so a rounded value that passes can be cast to 32 bits without
// undefined behaviour.
bool FitsInt32(double value) {
    return value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max();
}

// Undoes the split of ShortenPathForDisplay; empty parts are kept, so a leading or doubled slash
// comes back.
std::string JoinParts(const std::vector<std::string>& parts) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += '/';
        out += parts[i];
    }
    return out;
}

}  // namespace

bool ResultsCoverImages(pugi::xml_node file, bool firstPageOnly) {
    std::int64_t pages = 0;
    std::int64_t handled = 0;
    for (const pugi::xml_node image : file.children("image")) {
        ++pages;
        const bool read = static_cast<bool>(image.child("Results"));
        if (firstPageOnly && read) return true;
        if (read || image.attribute("isBlank")) ++handled;
    }
    if (firstPageOnly) return false;
    // The count can exceed the elements listed so far: with images="3" and two handled `image`
    // elements the result is false, since 2 < 3. An element without pages and without a count
    // passes, 0 >= 0.
    pages = std::max<std::int64_t>(pages, file.attribute("images").as_llong(0));
    return handled >= pages;
}

std::string FindForbiddenChar(std::string_view text, std::string_view charSet) {
    for (const char c : charSet) {
        // Skipping two characters lets the colon of "C:/x" pass, while the second one in "C:/x:y"
        // is found.
        const std::size_t from = c == ':' ? 2 : 0;
        if (text.size() > from && text.find(c, from) != std::string_view::npos) return std::string(1, c);
    }
    return {};
}

std::string ClampNumericText(std::string_view text, std::int32_t minimum, std::int32_t maximum) {
    if (text.empty()) return {};
    double value = 0.0;
    while (!text.empty() && !RoundedNumber(text, value)) text.remove_suffix(1);
    std::int64_t number = minimum;
    // Text left over here did read as a number, so `value` is set; with nothing left the minimum
    // stays. "12a" is cut to "12" first.
    if (!text.empty()) number = FitsInt32(value) ? static_cast<std::int64_t>(value) : maximum;
    number = std::min<std::int64_t>(std::max<std::int64_t>(number, minimum), maximum);
    return std::to_string(number);
}

std::int32_t TextToInteger(std::string_view text, std::int32_t def) {
    double value = 0.0;
    if (!RoundedNumber(TrimBlanks(text), value)) return def;
    if (!FitsInt32(value)) RaiseStandardError(err::kOverflow, "TextToInteger");
    return static_cast<std::int32_t>(value);
}

std::string ShortenPathForDisplay(const std::string& path, std::size_t maxLength) {
    if (path.size() <= maxLength) return path;
    std::vector<std::string> parts;
    for (std::size_t from = 0;;) {
        const std::size_t slash = path.find('/', from);
        parts.push_back(path.substr(from, slash == std::string::npos ? std::string::npos : slash - from));
        if (slash == std::string::npos) break;
        from = slash + 1;
    }
    const auto n = static_cast<std::int64_t>(parts.size());
    // Two parts or fewer have no middle to drop. A leading slash counts as an empty first part, so
    // "/a/b" has three.
    if (n <= 2) return path;
    // Positions count from 1; the middle one goes first, then outwards left before right.
    std::int64_t middle = static_cast<std::int64_t>(std::nearbyint(static_cast<double>(n) / 2.0 + 1.0));
    // With five parts 5 / 2 + 1 = 3.5 rounds to 4, and the step back gives 3; the loop then
    // replaces positions 3, 2 and 4.
    if (n % 2 != 0) --middle;
    std::string out = path;
    for (std::int64_t k = 1; k <= n - 2; ++k) {
        const std::int64_t step = k / 2;
        const std::int64_t position = k % 2 == 0 ? middle - step : middle + step;
        if (position >= 1 && position <= n) parts[static_cast<std::size_t>(position - 1)] = "...";
        out = JoinParts(parts);
        if (out.size() < maxLength) break;
    }
    if (path.back() == '/' && out.back() != '/') out += '/';
    return out;
}

}  // namespace sv
