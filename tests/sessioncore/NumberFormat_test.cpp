/*
 * Checks number patterns, where # shows a digit only if needed and 0 forces one, and the duration
 * texts built for seconds.
 */
#include "sessioncore/NumberFormat.h"

#include "sessioncore/StatusEvents.h"

#include <gtest/gtest.h>

namespace sv {
namespace {

TEST(NumberFormatTest, PatternsOfDigitPlaces) {
    struct Case {
        double value;
        const char* pattern;
        const char* text;
    };
    // The decimal point stays even with no digits after it: 7 in "#.##" gives "7." and 0.004 gives
    // just ".". Halves round away from zero, so 0.125 becomes 0.13.
    const Case cases[] = {
        {12.5, "#.##", "12.5"},  {0.25, "#.##", ".25"},   {7, "#.##", "7."},      {3.14159, "#.##", "3.14"},
        {12, "#.##", "12."},     {0.004, "#.##", "."},    {0.4, "#", ""},         {0.5, "#", "1"},
        {49.5, "#", "50"},       {0.4, "0", "0"},         {2.5, "0.00", "2.50"},  {0, "#0.00", "0.00"},
        {500, "#0.00", "500.00"}, {0.125, "#0.00", "0.13"}, {5, "#00", "05"},     {125, "#00", "125"},
        {-1.5, "#0.00", "-1.50"}, {123456789, "#", "123456789"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatNumberPattern(c.value, c.pattern), c.text) << c.value << " " << c.pattern;
}

TEST(NumberFormatTest, DurationsSplitByRoundedSecondsAndKeepTheFractionUnderAMinute) {
    // Rounding comes before the unit is chosen: 59.6 rounds to 60 and shows as 1m : 00s, while
    // 59.4 rounds to 59 and stays in milliseconds with its fraction. Here 100.5 goes to 100,
    // unlike the patterns above.
    const std::pair<double, const char*> cases[] = {
        {0, "0.00mSec"},         {0.5, "500.00mSec"},         {1.2345, "1234.50mSec"},
        {59.4, "59400.00mSec"},  {59.6, "1m : 00s"},          {60, "1m : 00s"},
        {125, "2m : 05s"},       {3599.5, "1h : 00m : 00s"},  {3725, "1h : 02m : 05s"},
        {36000, "10h : 00m : 00s"}, {100.5, "1m : 40s"},  // a half goes to the even second
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(FormatDuration(seconds), text) << seconds;
}

}  // namespace
}  // namespace sv
