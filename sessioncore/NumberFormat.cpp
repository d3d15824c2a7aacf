/*
 * Turns numbers into text by a digit pattern, rounding first and then padding or trimming the
 * digits as text, and gives the current local time as text.
 */
#include "sessioncore/NumberFormat.h"

#include "foundation/LocalDateSerial.h"
#include "platform/automation/VbDate.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace sv {

std::string FormatNumberPattern(double value, const std::string& pattern) {
    const std::size_t point = pattern.find('.');
    const std::string whole = pattern.substr(0, point);
    const std::string fraction = point == std::string::npos ? std::string() : pattern.substr(point + 1);
    const int places = static_cast<int>(fraction.size());

    // Rounded to the places, halves away from zero, then written with exactly that many decimals.
    const double scale = std::pow(10.0, places);
    // The tie is settled here, since printf may round it to even: 0.125 at two places becomes
    // 12.5, then 13, then 0.13. The sign is left off until the end.
    const double rounded = std::round(std::fabs(value) * scale) / scale;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", places, rounded);
    std::string digits = buffer;
    std::string intPart = digits.substr(0, digits.find('.'));
    std::string fracPart = places > 0 ? digits.substr(digits.find('.') + 1) : std::string();

    std::size_t minWhole = 0;
    for (char c : whole)
        if (c == '0') ++minWhole;
    // A lone zero goes, and the padding restores it only if the pattern asks: 0.25 keeps no whole
    // digit under "#" but "0" under "#0".
    if (intPart == "0") intPart.clear();
    if (intPart.size() < minWhole) intPart.insert(0, minWhole - intPart.size(), '0');

    // Trimming stops at this length: 2.5 by "#.0#" goes from "50" to "5".
    std::size_t minFraction = 0;
    for (char c : fraction)
        if (c == '0') ++minFraction;
    while (fracPart.size() > minFraction && fracPart.back() == '0') fracPart.pop_back();

    std::string text = intPart;
    if (point != std::string::npos) text += automation::CurrentRegionalSettings().decimal + fracPart;
    // Tested after rounding, so -0.004 by "0.00" gives "0.00" without a minus.
    const bool negative = value < 0 && rounded != 0;
    return negative ? "-" + text : text;
}

std::string NowGeneralDateText() { return automation::FormatGeneralDate(NowDateSerial()); }

std::string NowLocalText(const char* pattern) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    // The length is 0 when the text does not fit the buffer, which yields an empty string.
    const std::size_t length = std::strftime(text, sizeof text, pattern, &local);
    return std::string(text, length);
}

}  // namespace sv
