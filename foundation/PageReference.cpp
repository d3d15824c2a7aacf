/*
 * Makes and takes apart references of the form path, "?image=", page. The readers first call
 * QueryStart to tell a real query from a "?" in a file or folder name, and search only from there.
 * Number texts are read as doubles and then rounded and range-checked by ToPageNumber.
 */
#include "foundation/PageReference.h"

#include "foundation/SvError.h"
#include "foundation/UtilXmlAPI.h"

#include <cctype>
#include <cmath>
#include <limits>

namespace sv {

namespace {

bool ReadNumber(const std::string& text, double& value) { return IsNumericText(text, &value); }

std::int32_t ToPageNumber(double value) {
    const double r = std::nearbyint(value);
    // The test is written as a negation so that NaN, which fails every comparison, is refused as
    // well. The check must come before the cast, which is undefined for values out of range.
    if (!(r >= std::numeric_limits<std::int32_t>::min() && r <= std::numeric_limits<std::int32_t>::max())) {
        RaiseStandardError(err::kOverflow);
    }
    return static_cast<std::int32_t>(r);
}

// Where the query part of a reference starts: the first "?" of the last path part that is
// followed by a name and "=" ("?image=", "?item="). File names on Linux may hold "?" themselves.
std::string::size_type QueryStart(const std::string& path) {
    const auto slash = path.find_last_of('/');
    for (auto q = path.find('?', slash == std::string::npos ? 0 : slash + 1); q != std::string::npos;
         q = path.find('?', q + 1)) {
        auto i = q + 1;
        while (i < path.size() && std::isalpha(static_cast<unsigned char>(path[i]))) ++i;
        // In "/in/what?.tif?image=3" the first "?" has no letters after it and is passed over; the
        // second starts the query.
        if (i > q + 1 && i < path.size() && path[i] == '=') return q;
    }
    return std::string::npos;
}

}  // namespace

std::string MakePageReference(const std::string& filePath, std::int32_t page) {
    return filePath + kPageQuery + std::to_string(page);
}

std::string StripPageQuery(const std::string& path) {
    const auto q = QueryStart(path);
    return q == std::string::npos ? path : path.substr(0, q);
}

std::int32_t GetPageNumber(const std::string& path) {
    const auto q = QueryStart(path);
    // The page part may follow another query part, as in "a.xml?item=2?image=3", so the search
    // goes on from the query's start.
    const auto at = q == std::string::npos ? q : path.find(kPageQuery, q);
    if (at == std::string::npos) return 0;
    double value = 0;
    if (ReadNumber(path.substr(at + std::char_traits<char>::length(kPageQuery)), value)) return ToPageNumber(value);
    if (ReadNumber(path.substr(q + 1), value)) return ToPageNumber(value);
    // A page query without a readable number counts as page 1, which keeps 0 for paths without
    // one.
    return 1;
}

std::string GetPageNumberText(const std::string& path) {
    const auto q = QueryStart(path);
    if (q == std::string::npos || path.find(kPageQuery, q) == std::string::npos) return {};
    // The text is made from the parsed number, not copied from the path, so a fraction appears
    // rounded and an overflow raises here too.
    return std::to_string(GetPageNumber(path));
}

}  // namespace sv
