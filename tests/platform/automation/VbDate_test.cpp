#include "platform/automation/VbDate.h"

#include <gtest/gtest.h>

#include "AutomationTestUtil.h"

namespace sv::automation {
namespace {

TEST(VbDate, SerialsAndParts) {
    struct Case {
        int y, m, d;
        double serial;
    };
    const Case cases[] = {
        {1899, 12, 30, 0}, {1900, 1, 1, 2}, {2024, 1, 15, 45306}, {2024, 2, 29, 45351},
        {100, 1, 1, -657434}, {9999, 12, 31, 2958465},
        {2024, 13, 1, 45658},  // month 13 rolls into next year
        {2024, 3, 0, 45351},   // day 0 is the last of the month before
        {2024, 0, 1, 45261},   // month 0 is December of the year before
        {24, 1, 15, 45306},    // two-digit years: 00-29 are 2000s
        {99, 1, 1, 36161},
    };
    for (const Case& c : cases) EXPECT_EQ(DateSerial(c.y, c.m, c.d), c.serial) << c.y << "-" << c.m << "-" << c.d;
    EXPECT_EQ(ErrorNumberOf([] { (void)DateSerial(10000, 1, 1); }), err::kInvalidCall);

    const DateParts p = SplitDate(45306.0 + TimeSerial(15, 4, 5));
    EXPECT_EQ(p.year, 2024);
    EXPECT_EQ(p.month, 1);
    EXPECT_EQ(p.day, 15);
    EXPECT_EQ(p.hour, 15);
    EXPECT_EQ(p.minute, 4);
    EXPECT_EQ(p.second, 5);

    // Before 1899-12-30 the time lies behind the (negative) day.
    const DateParts q = SplitDate(-1.25);
    EXPECT_EQ(q.day, 29);
    EXPECT_EQ(q.hour, 6);
    EXPECT_EQ(TimeSerial(-1, 0, 0), -1.0 - 23.0 / 24.0);
    EXPECT_EQ(SplitDate(0.99999999).day, 31);  // a hair before midnight rounds to the next day
    EXPECT_EQ(Weekday(45306), 2);              // a Monday
    EXPECT_EQ(Weekday(0), 7);
    EXPECT_EQ(Weekday(-1), 6);
}

TEST(VbDate, GeneralDateFormShowsWhatIsSet) {
    EXPECT_EQ(FormatGeneralDate(45306.0 + TimeSerial(15, 4, 5)), "1/15/2024 3:04:05 PM");
    EXPECT_EQ(FormatGeneralDate(45306), "1/15/2024");
    EXPECT_EQ(FormatGeneralDate(TimeSerial(0, 30, 0)), "12:30:00 AM");
    EXPECT_EQ(FormatGeneralDate(-657434), "1/1/0100");
    EXPECT_TRUE(IsValidDateSerial(-657434.5));
    EXPECT_FALSE(IsValidDateSerial(-657435));
    EXPECT_FALSE(IsValidDateSerial(2958466));
}

}  // namespace
}  // namespace sv::automation
