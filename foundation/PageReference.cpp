#include "foundation/PageReference.h"

#include "foundation/SvError.h"
#include "foundation/UtilXmlAPI.h"

#include <cmath>
#include <limits>

namespace sv {

namespace {

bool ReadNumber(const std::string& text, double& value) { return IsNumericText(text, &value); }

std::int32_t ToPageNumber(double value) {
    const double r = std::nearbyint(value);
    if (!(r >= std::numeric_limits<std::int32_t>::min() && r <= std::numeric_limits<std::int32_t>::max())) {
        RaiseError(6, kAppErrorSource, "Overflow");
    }
    return static_cast<std::int32_t>(r);
}

}  // namespace

std::string MakePageReference(const std::string& filePath, std::int32_t page) {
    return filePath + kPageQuery + std::to_string(page);
}

std::string StripPageQuery(const std::string& path) {
    const auto q = path.find('?');
    return q == std::string::npos ? path : path.substr(0, q);
}

std::int32_t GetPageNumber(const std::string& path) {
    const auto at = path.find(kPageQuery);
    if (at == std::string::npos) return 0;
    double value = 0;
    if (ReadNumber(path.substr(at + std::char_traits<char>::length(kPageQuery)), value)) return ToPageNumber(value);
    const auto q = path.find('?');
    if (ReadNumber(path.substr(q + 1), value)) return ToPageNumber(value);
    return 1;
}

std::string GetPageNumberText(const std::string& path) {
    if (path.find(kPageQuery) == std::string::npos) return {};
    return std::to_string(GetPageNumber(path));
}

}  // namespace sv
