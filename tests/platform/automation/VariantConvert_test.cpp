// VB's conversion functions; the expected texts are VB's under US regional settings,
// which the C locale stands for.
#include <gtest/gtest.h>

#include "AutomationTestUtil.h"
#include "platform/automation/Variant.h"

namespace sv::automation {
namespace {

// Checks the text of each subtype, then the two values that have no text: Null and an array, even
// an empty one, raise errors, whereas Empty gives an empty string.
TEST(CStr, NumbersBooleansAndDatesAsVbWritesThem) {
    struct Case {
        Variant v;
        const char* text;
    };
    // Doubles are written with at most 15 significant digits, so 0.1 + 0.2 gives "0.3". The
    // exponent form starts at 1E+15 and below 0.0001. Currency holds ten-thousandths, so 15000 is
    // 1.5. A date without a fraction drops the time, one with day 0 drops the date, and 0 itself
    // is midnight.
    const Case cases[] = {
        {Variant(0.1 + 0.2), "0.3"},
        {Variant(1.0 / 3.0), "0.333333333333333"},
        {Variant(1e20), "1E+20"},
        {Variant(1e15), "1E+15"},
        {Variant(123456789012345.0), "123456789012345"},
        {Variant(0.0001), "0.0001"},
        {Variant(0.00001), "1E-05"},
        {Variant(-2.5), "-2.5"},
        {Variant(-0.0), "0"},
        {Variant(0.1f), "0.1"},
        {Variant(Currency{15000}), "1.5"},
        {Variant(Currency{-12345678}), "-1234.5678"},
        {Variant(std::int16_t{-7}), "-7"},
        {Variant(std::uint8_t{200}), "200"},
        {Variant(true), "True"},
        {Variant(false), "False"},
        {Variant(), ""},
        {Variant::FromDate(45306.5), "1/15/2024 12:00:00 PM"},
        {Variant::FromDate(45306), "1/15/2024"},
        {Variant::FromDate(0.75), "6:00:00 PM"},
        {Variant::FromDate(0), "12:00:00 AM"},
        {Variant::FromError(5), "Error 5"},
    };
    for (const Case& c : cases) EXPECT_EQ(CStr(c.v), c.text);
    EXPECT_EQ(ErrorNumberOf([] { (void)CStr(Variant::Null()); }), err::kInvalidUseOfNull);
    EXPECT_EQ(ErrorNumberOf([] { (void)CStr(Variant(SafeArray::FromValues({}))); }), err::kTypeMismatch);
}

// Halves go to the even neighbour on both sides of zero: 2.5 gives 2, 3.5 gives 4 and -2.5 gives
// -2. Text and Currency follow the same rule.
TEST(CLng, BankersRoundingRangeAndErrors) {
    struct Case {
        Variant v;
        std::int32_t expected;
    };
    // The range applies to the rounded value: 2147483647.4 rounds down and fits, and -2147483648.5
    // rounds to the even -2147483648, the lowest Long.
    const Case cases[] = {
        {Variant(2.5), 2},   {Variant(3.5), 4},       {Variant(-2.5), -2}, {Variant(1.5), 2},
        {Variant(0.5), 0},   {Variant(-0.5), 0},      {Variant(2.51), 3},  {Variant("2.5"), 2},
        {Variant(" 7 "), 7}, {Variant("&HFF"), 255},  {Variant(true), -1}, {Variant(), 0},
        {Variant(2147483647.4), 2147483647},          {Variant(-2147483648.5), -2147483648},
        {Variant(Currency{25000}), 2},
    };
    for (const Case& c : cases) EXPECT_EQ(CLng(c.v), c.expected) << ::testing::PrintToString(c.v);

    struct Bad {
        Variant v;
        std::int32_t error;
    };
    // 2147483647.5 rounds up to 2147483648, one past the highest Long. Empty text is a type
    // mismatch, unlike an Empty Variant, which converts to 0.
    const Bad bad[] = {
        {Variant(2147483647.5), err::kOverflow}, {Variant(1e300), err::kOverflow},
        {Variant("abc"), err::kTypeMismatch},    {Variant(""), err::kTypeMismatch},
        {Variant("1.2.3"), err::kTypeMismatch},  {Variant::Null(), err::kInvalidUseOfNull},
        {Variant::Nothing(), err::kObjectNotSet},
    };
    for (const Bad& b : bad) EXPECT_EQ(ErrorNumberOf([&] { (void)CLng(b.v); }), b.error) << ::testing::PrintToString(b.v);
}

TEST(Conversions, SmallerTypesKeepTheirRanges) {
    EXPECT_EQ(CInt(Variant(-32768.5)), -32768);  // rounds to even, stays in range
    // 32767.5 lies between 32767 and the even 32768, so it rounds out of the range.
    EXPECT_EQ(ErrorNumberOf([] { (void)CInt(Variant(32767.5)); }), err::kOverflow);
    EXPECT_EQ(ErrorNumberOf([] { (void)CInt(Variant(40000)); }), err::kOverflow);
    // 254.5 goes to the even 254, while 255.5 goes to 256 and overflows.
    EXPECT_EQ(CByte(Variant(254.5)), 254);
    EXPECT_EQ(ErrorNumberOf([] { (void)CByte(Variant(255.5)); }), err::kOverflow);
    EXPECT_EQ(ErrorNumberOf([] { (void)CByte(Variant(-1)); }), err::kOverflow);
    EXPECT_EQ(ErrorNumberOf([] { (void)CSng(Variant(1e300)); }), err::kOverflow);
    // The value is scaled by 10000 and then rounded: 1.23456 becomes 12345.6 and then 12346.
    EXPECT_EQ(CCur(Variant(1.23456)).scaled, 12346);
    EXPECT_EQ(CCur(Variant(0.00005)).scaled, 0);  // half to even
}

TEST(CDbl, ReadsVbNumberText) {
    struct Case {
        const char* text;
        double expected;
    };
    // Hexadecimal text of four digits is read as a 16-bit Integer, so &HFFFF is -1; a trailing &
    // makes it a Long, 65535. D works as an exponent letter like E, and &O17 is octal, 8 + 7 = 15.
    // A value too small for a Double becomes 0.
    const Case cases[] = {
        {"1,000.5", 1000.5}, {" 12 ", 12}, {"1e3", 1000}, {"1D2", 100}, {"-.5", -0.5}, {"+4", 4},
        {"&HFF", 255},       {"&HFFFF", -1}, {"&HFFFF&", 65535}, {"&O17", 15}, {"1E-400", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(CDbl(Variant(c.text)), c.expected) << c.text;
    // The text has to be a number from end to end. "inf" and "nan", which the C library's strtod
    // would accept, are refused, and 1E400 counts as a type mismatch here and not as an overflow.
    for (const char* bad : {"", " ", "1e", "1e+", "abc", "12a", "1 2", "inf", "nan", "1E400", "&H", "&HXYZ", "--1"})
        EXPECT_EQ(ErrorNumberOf([&] { (void)CDbl(Variant(bad)); }), err::kTypeMismatch) << bad;
}

// The words true and false are taken in any letter case and with spaces around them; other text
// has to be a number. Any value other than zero is True, so 0.1 is not rounded to 0 first.
TEST(CBool, TextNumbersAndErrors) {
    EXPECT_TRUE(CBool(Variant("true")));
    EXPECT_TRUE(CBool(Variant(" TRUE ")));
    EXPECT_FALSE(CBool(Variant("False")));
    EXPECT_FALSE(CBool(Variant("0")));
    EXPECT_TRUE(CBool(Variant("-3")));
    EXPECT_TRUE(CBool(Variant(0.1)));
    EXPECT_FALSE(CBool(Variant()));
    EXPECT_EQ(ErrorNumberOf([] { (void)CBool(Variant("yes")); }), err::kTypeMismatch);
    EXPECT_EQ(ErrorNumberOf([] { (void)CBool(Variant::Null()); }), err::kInvalidUseOfNull);
}

// Both functions answer without raising, even for Null and Nothing. A date is not numeric although
// it is stored as a number, and the number 5 is not a date.
TEST(IsNumericAndIsDate, FollowVb) {
    EXPECT_TRUE(IsNumeric(Variant()));
    EXPECT_TRUE(IsNumeric(Variant(true)));
    EXPECT_TRUE(IsNumeric(Variant("12.5")));
    EXPECT_FALSE(IsNumeric(Variant("12a")));
    EXPECT_FALSE(IsNumeric(Variant::Null()));
    EXPECT_FALSE(IsNumeric(Variant::FromDate(1)));
    EXPECT_FALSE(IsNumeric(Variant::Nothing()));
    EXPECT_TRUE(IsDate(Variant("2024-01-15")));
    EXPECT_TRUE(IsDate(Variant::FromDate(3)));
    EXPECT_FALSE(IsDate(Variant("2/30/2024")));
    EXPECT_FALSE(IsDate(Variant(5)));
}

TEST(CDate, ReadsDateTextInTheRegionalOrder) {
    struct Case {
        const char* text;
        double serial;
    };
    // Serials count days from 12/30/1899, with the time as a fraction: 3 PM is 15/24 = 0.625.
    // Before that day the fraction still counts away from zero, so 12/29/1899 at 6:00 is day -1
    // with 0.25, written -1.25.
    const Case cases[] = {
        {"2024-01-15", 45306},
        {"1/15/2024", 45306},
        {"15/1/2024", 45306},  // no month 15: read day first
        {"1/2/2024", 45293},   // month first in US order: 2 Jan
        {"January 15, 2024", 45306},
        {"15 Jan 2024", 45306},
        {"Monday, January 15, 2024", 45306},
        {"1/15/24", 45306},
        {"1/15/2024 3:00 PM", 45306.625},
        {"2024-01-15 18:00:00", 45306.75},
        {"13:30", 0.5625},
        {"12:00 AM", 0},
        {"12 PM", 0.5},
        {"2/29/2024", 45351},
        {"12/31/1899", 1},
        {"12/29/1899 6:00", -1.25},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(CDate(Variant(c.text)), c.serial) << c.text;
    // In 13/13/2024 neither number can be a month, so swapping the order does not help. The text
    // "5" is refused, although a numeric Variant is accepted as a serial.
    for (const char* bad : {"abc", "2/30/2024", "13/13/2024", "25:00", "10:61", "13 PM", "1/15/2024 foo", "5", "1:2:3:4"})
        EXPECT_EQ(ErrorNumberOf([&] { (void)CDate(Variant(bad)); }), err::kTypeMismatch) << bad;
    EXPECT_DOUBLE_EQ(CDate(Variant(45306.5)), 45306.5);
    // 3000000 lies past 2958465, the serial of 12/31/9999.
    EXPECT_EQ(ErrorNumberOf([] { (void)CDate(Variant(3e6)); }), err::kOverflow);
}

}  // namespace
}  // namespace sv::automation
