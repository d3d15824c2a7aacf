// Table tests of the date, time and number built-ins: each case is an expression and the text
// of its value as VBScript gives it under the regional settings of the C locale (US English:
// M/d/yyyy dates, 12-hour times with AM/PM, "," groups, "." decimals, "$" before amounts).
#include "ScriptTestUtil.h"
#include "platform/vbscript/Builtins.h"

#include <gtest/gtest.h>

#include <clocale>

namespace sv::vbs::test {
namespace {

// Checks the date, time and number built-ins by running small scripts and comparing text. A row's
// expression goes through the one TEST_P body to Evaluate, which wraps it in a script function,
// runs it and returns either the value or a shortened error; the row's expected text is compared
// with that. The tables share one fixture without state and differ only in their rows. Two
// separate tests cover what a row cannot express: a changed process locale, and a clock reading at
// a chosen instant. The locale is the one state shared between tests, so whoever changes it has to
// put it back.
struct FormatCase {
    // Needs to be unique only within its own table: "UnknownInterval" occurs in three of them,
    // kept apart by the prefix given to INSTANTIATE_TEST_SUITE_P.
    const char* name;
    // Has to be a single expression, because it is pasted between the parentheses of CStr on one
    // script line. Rows that check several calls join the results with &, often without a
    // separator, so "327" is three weekday numbers.
    const char* expression;
    const char* expected;  // the value as text, or "error N"
};
// GoogleTest finds this overload through the namespace of FormatCase. Without it a failing
// parameter would be printed as the raw bytes of the struct.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.expression; }

// The expression's value as text, or "error N" for the error it raises.
std::string Evaluate(const std::string& expression) {
    // The conversion to text happens inside the script, so the engine's own CStr is under test
    // too. CStr does not accept Null, which is why rows about a Null result wrap the call in
    // IsNull and expect "True".
    std::string result = RunMain("Function Main()\nMain = CStr(" + expression + ")\nEnd Function\n");
    // Searching backwards from position 0 can match only at the start, so this is a "begins with"
    // test. The tail from " line" on is cut because the position belongs to the wrapper script,
    // leaving for example "error 13". An error text has to contain " line": erase throws
    // std::out_of_range when find returns npos.
    if (result.rfind("error ", 0) == 0) result.erase(result.find(" line"));
    return result;
}

class DateNumberFormat : public ::testing::TestWithParam<FormatCase> {};

// The body runs once for each row of each table instantiated below, so a new table needs only its
// array and an INSTANTIATE_TEST_SUITE_P line.
TEST_P(DateNumberFormat, GivesVBScriptResult) {
    // The left side is a std::string, so the comparison is by content although the expected value
    // is a plain char pointer.
    EXPECT_EQ(Evaluate(GetParam().expression), GetParam().expected) << GetParam().expression;
}

// The general format leaves out a part that is zero: a date at midnight prints no time, and a time
// alone, whose day number is 0, prints no date. Short time drops the seconds instead of rounding,
// so 15:04:59 gives 15:04. Named formats run from 0 to 4, which makes 5 the first bad one.
const FormatCase kFormatDateTime[] = {
    {"GeneralDateAndTime", "FormatDateTime(#12/15/2026 15:04:05#)", "12/15/2026 3:04:05 PM"},
    {"GeneralDateAlone", "FormatDateTime(#12/15/2026#, vbGeneralDate)", "12/15/2026"},
    {"GeneralTimeAlone", "FormatDateTime(#15:04:05#, 0)", "3:04:05 PM"},
    {"LongDate", "FormatDateTime(#12/5/2026 15:04:05#, vbLongDate)", "Saturday, December 5, 2026"},
    {"LongDateOfText", "FormatDateTime(\"2026-12-15\", 1)", "Tuesday, December 15, 2026"},
    {"ShortDate", "FormatDateTime(#12/5/2026 15:04:05#, vbShortDate)", "12/5/2026"},
    {"LongTimeAfterMidnight", "FormatDateTime(#12/5/2026 00:04:05#, vbLongTime)", "12:04:05 AM"},
    {"LongTimeNoon", "FormatDateTime(#12:00:00#, vbLongTime)", "12:00:00 PM"},
    {"ShortTimeIs24Hour", "FormatDateTime(#12/5/2026 15:04:59#, vbShortTime)", "15:04"},
    {"ShortTimeMidnight", "FormatDateTime(#12/5/2026#, vbShortTime)", "00:00"},
    {"UnknownNamedFormat", "FormatDateTime(#12/5/2026#, 5)", "error 5"},
    {"NotADate", "FormatDateTime(\"soon\")", "error 13"},
};
// The first argument becomes the prefix of the test names and must differ between instantiations
// of the same fixture.
INSTANTIATE_TEST_SUITE_P(FormatDateTime, DateNumberFormat, ::testing::ValuesIn(kFormatDateTime), CaseName());

// 15 Dec 2026 is a Tuesday; 1 Jan 2026 a Thursday.
const FormatCase kDatePart[] = {
    {"Parts", "DatePart(\"yyyy\", #12/15/2026 13:05:06#) & DatePart(\"q\", #12/15/2026#) & \" \" & "
              "DatePart(\"m\", #12/15/2026#) & \" \" & DatePart(\"y\", #12/15/2026#) & \" \" & DatePart(\"d\", #12/15/2026#) & \" \" & "
              "DatePart(\"h\", #12/15/2026 13:05:06#) & \":\" & DatePart(\"n\", #12/15/2026 13:05:06#) & \":\" & DatePart(\"S\", #12/15/2026 13:05:06#)",
     "20264 12 349 15 13:5:6"},
    {"DayOfYearInLeapYear", "DatePart(\"y\", #12/31/2024#)", "366"},
    {"WeekdayByFirstDay", "DatePart(\"w\", #12/15/2026#) & DatePart(\"w\", #12/15/2026#, vbMonday) & DatePart(\"w\", #12/15/2026#, vbWednesday)",
     "327"},
    {"WeekOfJan1Rule", "DatePart(\"ww\", #1/3/2026#) & \" \" & DatePart(\"ww\", #1/4/2026#) & \" \" & DatePart(\"ww\", #1/4/2026#, vbMonday) & \" \" & "
                       "DatePart(\"ww\", #12/15/2026#) & \" \" & DatePart(\"ww\", #12/31/2026#)",
     "1 2 1 51 53"},
    // Monday weeks, week 1 the first with four days of the year: the ISO 8601 week.
    {"FirstFourDaysBelongsToLastYear", "DatePart(\"ww\", #1/1/2021#, vbMonday, vbFirstFourDays)", "53"},
    {"FirstFourDaysBelongsToNextYear", "DatePart(\"ww\", #12/31/2024#, vbMonday, vbFirstFourDays)", "1"},
    {"FirstFourDaysLongYear", "DatePart(\"ww\", #12/28/2026#, vbMonday, vbFirstFourDays) & \" \" & DatePart(\"ww\", #1/1/2027#, 2, 2)",
     "53 53"},
    {"FirstFourDaysFirstWeek", "DatePart(\"ww\", #1/1/2026#, vbMonday, vbFirstFourDays) & DatePart(\"ww\", #1/4/2026#, 2, 2)", "11"},
    {"FirstFullWeek", "DatePart(\"ww\", #1/1/2022#, vbSunday, vbFirstFullWeek) & \" \" & DatePart(\"ww\", #1/2/2022#, 1, vbFirstFullWeek)",
     "52 1"},
    {"SystemSettingsAreSundayAndJan1", "DatePart(\"ww\", #1/4/2026#, vbUseSystemDayOfWeek, vbUseSystem)", "2"},
    {"NullDate", "IsNull(DatePart(\"d\", Null))", "True"},
    {"UnknownInterval", "DatePart(\"x\", #12/15/2026#)", "error 5"},
    {"BadFirstDay", "DatePart(\"w\", #12/15/2026#, 8)", "error 5"},
    {"BadFirstWeek", "DatePart(\"ww\", #12/15/2026#, 1, 4)", "error 5"},
};
// Worked weeks from the rows above: 1 Jan 2026 is a Thursday, so Sunday weeks end week 1 on 3 Jan
// and 4 Jan opens week 2, while Monday weeks keep 4 Jan in week 1. Under vbFirstFourDays, 1 Jan
// 2021 is a Friday with only three days of 2021 in its week, so it counts as week 53 of 2020; 31
// Dec 2024 shares its week with five days of 2025 and is in week 1.
INSTANTIATE_TEST_SUITE_P(DatePart, DateNumberFormat, ::testing::ValuesIn(kDatePart), CaseName());

// Month, quarter and year steps keep the day number and cut it to the length of the target month:
// 31 Jan plus one quarter is 30 Apr. The interval "w" adds plain days, just as "d" and "y" do. For
// dates before 30 Dec 1899 the stored number cannot simply be added to: 29 Dec 1899 18:00 is
// -1.75, and adding 30 hours as 1.25 would give -0.5, noon on 30 Dec, instead of midnight on 31
// Dec.
const FormatCase kDateAdd[] = {
    {"MonthEndInLeapYear", "DateAdd(\"m\", 1, #1/31/2024#)", "2/29/2024"},
    {"MonthEnd", "DateAdd(\"m\", 1, #1/31/2026#)", "2/28/2026"},
    {"MonthBackToShorterMonth", "DateAdd(\"m\", -1, #3/31/2026#)", "2/28/2026"},
    {"MonthsAcrossYears", "DateAdd(\"m\", 13, #12/31/2025#) & \" \" & DateAdd(\"m\", -13, #1/15/2026#)", "1/31/2027 12/15/2024"},
    {"LeapDayPlusYears", "DateAdd(\"yyyy\", 1, #2/29/2024#) & \" \" & DateAdd(\"yyyy\", 4, #2/29/2024#)", "2/28/2025 2/29/2028"},
    {"Quarter", "DateAdd(\"q\", 1, #1/31/2026#)", "4/30/2026"},
    {"DaysKindsAlike", "DateAdd(\"d\", -1, #1/1/2026#) & \" \" & DateAdd(\"y\", 1, #12/31/2026#) & \" \" & DateAdd(\"w\", 1, #12/31/2026#)",
     "12/31/2025 1/1/2027 1/1/2027"},
    {"Weeks", "DateAdd(\"ww\", 2, #12/25/2026#)", "1/8/2027"},
    {"KeepsTheTime", "DateAdd(\"m\", 1, #1/31/2026 10:30#)", "2/28/2026 10:30:00 AM"},
    {"HoursAcrossYears", "DateAdd(\"h\", 25, #12/31/2026 23:00#)", "1/2/2027"},
    {"MinutesBack", "DateAdd(\"n\", -90, #1/1/2026 00:30#)", "12/31/2025 11:00:00 PM"},
    {"Seconds", "DateAdd(\"s\", 86401, #1/1/2026#)", "1/2/2026 12:00:01 AM"},
    {"CountRoundedToWhole", "DateAdd(\"d\", 1.6, #1/1/2026#) & \" \" & DateAdd(\"d\", 0.4, #1/1/2026#)", "1/3/2026 1/1/2026"},
    {"DateFromText", "DateAdd(\"d\", 1, \"12/31/2026\")", "1/1/2027"},
    // Before 30 Dec 1899 the time of a date counts forward from its day.
    {"HoursBefore1899", "FormatDateTime(DateAdd(\"h\", 30, #12/29/1899 18:00#), vbShortDate)", "12/31/1899"},
    {"DayBefore1899KeepsTime", "DateAdd(\"d\", 1, #12/29/1899 06:00#) = #12/30/1899 06:00#", "True"},
    {"MonthBefore1899KeepsTime", "Hour(DateAdd(\"m\", -1, #12/29/1899 06:00#))", "6"},
    {"PastYear9999", "DateAdd(\"yyyy\", 1, #12/31/9999#)", "error 5"},
    {"BeforeYear100", "DateAdd(\"d\", -1, #1/1/100#)", "error 5"},
    {"BeforeYear100NotTwoDigitYear", "DateAdd(\"yyyy\", -1950, #1/1/2000#)", "error 5"},
    {"UnknownInterval", "DateAdd(\"x\", 1, #1/1/2026#)", "error 5"},
};
// The result has to stay within the years 100 to 9999. Year 50, reached by taking 1950 from 2000,
// must raise the error and not be read as the two-digit year 1950.
INSTANTIATE_TEST_SUITE_P(DateAdd, DateNumberFormat, ::testing::ValuesIn(kDateAdd), CaseName());

// Most intervals count the boundaries crossed, not the time elapsed: 10:59 to 11:00 is one hour,
// 31 Dec to 1 Jan one year. "w" divides the days by seven and drops the remainder towards zero, so
// 13 days give 1 and -13 give -1. "ww" counts first days of the week after date1 up to and
// including date2: from Tuesday 15 Dec to 28 Dec there are two Sundays, but only one Tuesday,
// since the 15th itself is left out.
const FormatCase kDateDiff[] = {
    {"DaysIgnoreTheTime", "DateDiff(\"d\", #1/1/2026 23:00#, #1/2/2026 01:00#) & DateDiff(\"y\", #1/1/2026 01:00#, #1/1/2026 23:00#)", "10"},
    {"CalendarBoundaries", "DateDiff(\"yyyy\", #12/31/2025#, #1/1/2026#) & DateDiff(\"q\", #3/31/2026#, #4/1/2026#) & "
                           "DateDiff(\"m\", #1/31/2026#, #2/1/2026#) & DateDiff(\"h\", #1/1/2026 10:59#, #1/1/2026 11:00#)",
     "1111"},
    {"Seconds", "DateDiff(\"s\", #1/1/2026#, #1/2/2026#) & \" \" & DateDiff(\"n\", #1/1/2026 10:00#, #1/1/2026 09:00#)", "86400 -60"},
    {"Backwards", "DateDiff(\"d\", #1/10/2026#, #1/1/2026#) & \" \" & DateDiff(\"m\", #3/1/2026#, #1/31/2026#)", "-9 -2"},
    {"WeekdaysCountWholeWeeks", "DateDiff(\"w\", #12/15/2026#, #12/21/2026#) & DateDiff(\"w\", #12/15/2026#, #12/22/2026#) & "
                                "DateDiff(\"w\", #12/15/2026#, #12/28/2026#) & DateDiff(\"w\", #12/28/2026#, #12/15/2026#)",
     "011-1"},
    {"WeeksCountFirstDays", "DateDiff(\"ww\", #12/15/2026#, #12/28/2026#) & DateDiff(\"ww\", #12/15/2026#, #12/28/2026#, vbMonday) & "
                            "DateDiff(\"ww\", #12/15/2026#, #12/28/2026#, vbTuesday) & DateDiff(\"ww\", #12/28/2026#, #12/15/2026#)",
     "221-2"},
    {"WeeksCountDate2NotDate1", "DateDiff(\"ww\", #12/19/2026#, #12/20/2026#) & DateDiff(\"ww\", #12/20/2026#, #12/26/2026#)", "10"},
    {"HoursAcross1899", "DateDiff(\"h\", #12/29/1899 18:00#, #12/30/1899 06:00#)", "12"},
    {"IsLong", "TypeName(DateDiff(\"d\", #1/1/2026#, #1/2/2026#))", "Long"},
    {"NullDate", "IsNull(DateDiff(\"d\", Null, #1/2/2026#))", "True"},
    {"BadFirstDay", "DateDiff(\"ww\", #1/1/2026#, #1/2/2026#, 8)", "error 5"},
    {"BadFirstWeek", "DateDiff(\"ww\", #1/1/2026#, #1/2/2026#, 1, 4)", "error 5"},
    {"UnknownInterval", "DateDiff(\"x\", #1/1/2026#, #1/2/2026#)", "error 5"},
};
// HoursAcross1899 guards the same negative day numbers as in DateAdd: the stored values -1.75 and
// 0.25 lie 2.0 apart, which would read as 48 hours instead of 12.
INSTANTIATE_TEST_SUITE_P(DateDiff, DateNumberFormat, ::testing::ValuesIn(kDateDiff), CaseName());

// Weekday numbers are relative to the chosen first day. For a Tuesday that is 3 from Sunday, 2
// from Monday and 4 from Saturday, and 0 takes the system setting, here Sunday. WeekdayName
// reverses this, so 1 counted from Monday is Monday and 7 is Sunday.
const FormatCase kNames[] = {
    {"Weekday", "Weekday(#12/15/2026#) & Weekday(#12/15/2026#, vbMonday) & Weekday(#12/15/2026#, vbSaturday) & Weekday(#12/15/2026#, 0)",
     "3243"},
    {"WeekdayBadFirstDay", "Weekday(#12/15/2026#, 8)", "error 5"},
    {"MonthName", "MonthName(12) & \" \" & MonthName(12, True) & \" \" & MonthName(5, True) & \" \" & MonthName(\"9\")",
     "December Dec May September"},
    {"MonthNameOutOfRange", "MonthName(13)", "error 5"},
    {"MonthNameZero", "MonthName(0)", "error 5"},
    {"WeekdayName", "WeekdayName(3) & \" \" & WeekdayName(3, True) & \" \" & WeekdayName(1, False, vbMonday) & \" \" & WeekdayName(7, True, vbMonday)",
     "Tuesday Tue Monday Sun"},
    {"WeekdayNameOutOfRange", "WeekdayName(0)", "error 5"},
};
INSTANTIATE_TEST_SUITE_P(Names, DateNumberFormat, ::testing::ValuesIn(kNames), CaseName());

// Numeric dates are read month first, and day first only if that fails: 15.12.2026 works,
// 13/13/2026 fails both ways. Two-digit years up to 29 fall in the 2000s, from 30 on in the 1900s.
// After a month name, 15 is a day but 2026 a year, with the day then set to 1. Unreadable text
// raises error 13, whereas a number beyond the last date raises error 6.
const FormatCase kCDate[] = {
    {"Iso", "CDate(\"2026-12-15\")", "12/15/2026"},
    {"IsoWithTime", "CDate(\"2026-12-15 15:04:05\")", "12/15/2026 3:04:05 PM"},
    {"UsNumeric", "CDate(\"12/15/2026\")", "12/15/2026"},
    {"DayMonthName", "CDate(\"15 Dec 2026\")", "12/15/2026"},
    {"LongTextWithTime", "CDate(\"December 15, 2026 3:04 PM\")", "12/15/2026 3:04:00 PM"},
    {"WithWeekday", "CDate(\"Tuesday, December 15, 2026\")", "12/15/2026"},
    {"DayFirstWhenMonthFirstCannotBe", "CDate(\"15.12.2026\")", "12/15/2026"},
    {"TwoDigitYears", "CDate(\"1/2/29\") & \" \" & CDate(\"1/2/30\")", "1/2/2029 1/2/1930"},
    {"TimeAlone", "CDate(\"15:04\") & \" \" & CDate(\"3:04:05 am\") & \" \" & CDate(\"3 PM\")", "3:04:00 PM 3:04:05 AM 3:00:00 PM"},
    {"NoYearIsThisYear", "(CDate(\"Dec 15\") = DateSerial(Year(Date), 12, 15)) & (CDate(\"12/15\") = DateSerial(Year(Date), 12, 15))",
     "TrueTrue"},
    {"MonthAndYear", "CDate(\"Dec 2026\")", "12/1/2026"},
    {"IsADate", "TypeName(CDate(\"12/15/2026\")) & \" \" & CDate(46371)", "Date 12/15/2026"},
    {"NoSuchDay", "CDate(\"2/30/2026\")", "error 13"},
    {"NoSuchMonth", "CDate(\"13/13/2026\")", "error 13"},
    {"YearPast9999", "CDate(\"12/15/10000\")", "error 13"},
    {"HourPast23", "CDate(\"25:00\")", "error 13"},
    {"MinutePast59", "CDate(\"10:60\")", "error 13"},
    {"Empty", "CDate(\"\")", "error 13"},
    {"Word", "CDate(\"tomorrow\")", "error 13"},
    {"TwoMonthNames", "CDate(\"Dec Jan 2026\")", "error 13"},
    {"UnknownSuffix", "CDate(\"12/15/2026 3:04 XM\")", "error 13"},
    {"NumberOutOfRange", "CDate(3000000)", "error 6"},
    {"IsDate", "IsDate(\"12/15/2026\") & IsDate(\"15:04\") & IsDate(#1/1/2026#) & IsDate(\"2/30/2026\") & IsDate(\"\") & "
               "IsDate(46371) & IsDate(Null)",
     "TrueTrueTrueFalseFalseFalseFalse"},
};
// IsDate answers False where CDate would raise an error, and also for the number 46371, which
// CDate does accept. Its last row therefore ends in four False values: an impossible day, empty
// text, a number and Null.
INSTANTIATE_TEST_SUITE_P(CDate, DateNumberFormat, ::testing::ValuesIn(kCDate), CaseName());

// Rounding works on the decimal digits, not the binary value: the double nearest 1.005 lies
// slightly below it and would otherwise give 1.00. Halves go away from zero, so 2.5 becomes 3. The
// sign is settled after rounding, which is why -0.001 prints as 0.00 without a minus. 1E+20 is too
// large for a 64-bit integer, so the digits cannot be produced through one.
const FormatCase kFormatNumber[] = {
    {"Defaults", "FormatNumber(1234.5)", "1,234.50"},
    {"HalvesAwayFromZero", "FormatNumber(2.5, 0) & \" \" & FormatNumber(-2.5, 0) & \" \" & FormatNumber(1234.5, 0)", "3 -3 1,235"},
    {"RoundsTheDecimalValue", "FormatNumber(1.005, 2) & \" \" & FormatNumber(0.125, 2)", "1.01 0.13"},
    {"CarryIntoNewDigit", "FormatNumber(999.999, 2) & \" \" & FormatNumber(0.999, 0)", "1,000.00 1"},
    {"NegativeRoundedToZero", "FormatNumber(-0.001, 2)", "0.00"},
    {"Decimals", "FormatNumber(1234567.891, 1) & \" \" & FormatNumber(0.00001, 5) & \" \" & FormatNumber(123, -1)", "1,234,567.9 0.00001 123.00"},
    {"NoLeadingDigit", "FormatNumber(0.5, 1, 0) & \" \" & FormatNumber(-0.5, 2, vbFalse)", ".5 -.50"},
    {"Parentheses", "FormatNumber(-0.5, 2, vbTrue, vbTrue) & \" \" & FormatNumber(-1234.5, 2, , vbFalse) & \" \" & FormatNumber(5, 0, , vbTrue)",
     "(0.50) -1,234.50 5"},
    {"NoGrouping", "FormatNumber(-1234.5, 2, vbUseDefault, vbUseDefault, vbFalse)", "-1234.50"},
    {"Large", "FormatNumber(1E+20)", "100,000,000,000,000,000,000.00"},
    {"Conversions", "FormatNumber(\"1234.5\") & \" \" & FormatNumber(Empty) & \" \" & FormatNumber(True, 0)", "1,234.50 0.00 -1"},
    {"NotANumber", "FormatNumber(\"abc\")", "error 13"},
    {"NullValue", "FormatNumber(Null)", "error 13"},
    {"DecimalsBelowMinusOne", "FormatNumber(1, -2)", "error 5"},
    {"TooManyDecimals", "FormatNumber(1, 256)", "error 5"},
};
// The optional arguments are, in order, decimals, leading zero, parentheses for negatives, and
// grouping. Decimals of -1 ask for the default two; -2 and 256 lie just outside the accepted
// range.
INSTANTIATE_TEST_SUITE_P(FormatNumber, DateNumberFormat, ::testing::ValuesIn(kFormatNumber), CaseName());

// The value is scaled by 100 before it is rounded: 0.145 becomes 14.5 and then 15%. Rounding first
// would give 0%. Parentheses enclose the percent sign as well.
const FormatCase kFormatPercent[] = {
    {"Defaults", "FormatPercent(0.25)", "25.00%"},
    {"Decimals", "FormatPercent(0.25, 0) & \" \" & FormatPercent(12.345, 1) & \" \" & FormatPercent(0.145, 0)", "25% 1,234.5% 15%"},
    {"Negative", "FormatPercent(-0.125, 1) & \" \" & FormatPercent(-0.125, 1, , vbTrue)", "-12.5% (12.5%)"},
    {"NoLeadingDigit", "FormatPercent(0.001, 1, vbFalse)", ".1%"},
    {"NotANumber", "FormatPercent(\"abc\")", "error 13"},
};
INSTANTIATE_TEST_SUITE_P(FormatPercent, DateNumberFormat, ::testing::ValuesIn(kFormatPercent), CaseName());

// The minus sign stands before the "$", and parentheses enclose both symbol and amount. Switching
// grouping off or changing the decimals leaves the symbol in place, as in $1235.
const FormatCase kFormatCurrency[] = {
    {"Defaults", "FormatCurrency(1000)", "$1,000.00"},
    {"Negative", "FormatCurrency(-1000) & \" \" & FormatCurrency(-1000, , , vbTrue)", "-$1,000.00 ($1,000.00)"},
    {"Options", "FormatCurrency(0.5, 2, vbFalse) & \" \" & FormatCurrency(1234.567, 0, , , vbFalse) & \" \" & FormatCurrency(1000, 1)",
     "$.50 $1235 $1,000.0"},
    {"NegativeRoundedToZero", "FormatCurrency(-0.001)", "$0.00"},
    {"NotANumber", "FormatCurrency(\"abc\")", "error 13"},
};
INSTANTIATE_TEST_SUITE_P(FormatCurrency, DateNumberFormat, ::testing::ValuesIn(kFormatCurrency), CaseName());

// The C locale with UTF-8 text has no regional conventions of its own: it reads as the C locale.
TEST(DateNumberFormatLocale, CUtf8ReadsAsC) {
    // setlocale returns null and changes nothing if the system lacks this locale, so skipping here
    // leaves the C locale in force.
    if (!std::setlocale(LC_ALL, "C.UTF-8")) GTEST_SKIP() << "no C.UTF-8 locale";
    // The text is made while the other locale is active and kept for the comparison below. The
    // date literal is turned into text by &, which covers that conversion too.
    const std::string formatted = Evaluate("FormatCurrency(-1234.5) & \" \" & FormatNumber(1234.5) & \" \" & #12/5/2026 15:04#");
    // The locale belongs to the whole process, so it is put back before the result is checked;
    // later tests would otherwise run under C.UTF-8.
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(formatted, "-$1,234.50 1,234.50 12/5/2026 3:04:00 PM");
}

// Timer never steps back within a minute: just before a whole second it is close to that second,
// not a whole second behind (a clock read as one double rounds up to the next second there).
TEST(DateNumberFormatTimer, NeverStepsBackAtASecondsBoundary) {
    using namespace std::chrono;
    // Time zone offsets in whole minutes leave the 30 seconds unchanged, so the count since
    // midnight cannot wrap between the instants compared.
    const sys_seconds second{seconds{1'800'000'030}};  // 30 s past a minute: never midnight
    // At this size neighbouring doubles of seconds are about 238 ns apart, so 1 ns and 100 ns
    // before the second would round up to it, while 1000 ns would not. The distances cover both
    // sides of that limit.
    for (const nanoseconds before : {nanoseconds{1}, nanoseconds{100}, nanoseconds{1000}}) {
        const float justBefore = TimerAt(second - before);
        // Half a second earlier is a lower bound that a result one whole second behind would miss.
        EXPECT_GE(justBefore, TimerAt(second - milliseconds{500})) << before.count() << " ns";
        // Equality is allowed because a float this large cannot show a difference of a few
        // nanoseconds.
        EXPECT_LE(justBefore, TimerAt(second));
    }
}

}  // namespace
}  // namespace sv::vbs::test
