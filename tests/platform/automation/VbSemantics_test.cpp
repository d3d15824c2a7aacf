// VB behaviour that scripts and result texts depend on, as one table per area: number
// texts, rounding, mixed-type arithmetic and concatenation, dates and array copies.
#include <gtest/gtest.h>

#include "AutomationTestUtil.h"
#include "platform/automation/Variant.h"

namespace sv::automation {
namespace {

using I = std::int16_t;

// Doubles show at most 15 significant digits and Singles 7. 1e14 still fits 15 digits and is
// written plainly, but 999999999999999.9 rounds up to a sixteenth digit and switches to the
// exponent form. A negative zero must lose its sign, whether it comes from Multiply or Negate.
TEST(VbSemantics, NumberTexts) {
    struct Case {
        Variant v;
        const char* text;
    };
    const Case cases[] = {
        {Variant(2.0 / 3.0), "0.666666666666667"},
        {Variant(123456789.123), "123456789.123"},
        {Variant(1e14), "100000000000000"},
        {Variant(999999999999999.9), "1E+15"},
        {Variant(9007199254740992.0), "9.00719925474099E+15"},
        {Variant(1e100), "1E+100"},
        {Variant(-1e20), "-1E+20"},
        {Variant(-1.5e-7), "-1.5E-07"},
        {Variant(0.000123), "0.000123"},
        {Variant(1.0000000000000002), "1"},
        {Variant(3.14159274f), "3.141593"},
        {Multiply(Variant(-1.0), Variant(0.0)), "0"},
        {Negate(Variant(0.0)), "0"},
        {Variant(-2147483647 - 1), "-2147483648"},
    };
    for (const Case& c : cases) EXPECT_EQ(CStr(c.v), c.text) << ::testing::PrintToString(c.v);
}

TEST(VbSemantics, Rounding) {
    struct Case {
        Variant v;
        std::int32_t expected;
    };
    // Halves go to the even neighbour: 4.5 gives 4, 5.5 gives 6, -3.5 gives -4. Texts and dates
    // follow the same rounding. The last value guards against rounding by adding 0.5 and cutting
    // off: that sum is already 1.0 in a Double and would give 1.
    const Case cases[] = {
        {Variant(-1.5), -2}, {Variant(-3.5), -4}, {Variant(4.5), 4}, {Variant(5.5), 6},
        {Variant("1e3"), 1000}, {Variant::FromDate(1.5), 2}, {Variant(1.5f), 2},
        {Variant(0.49999999999999994), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(CLng(c.v), c.expected) << ::testing::PrintToString(c.v);
}

// One operation with its operands; the plain function pointer lets Concat, Add, Subtract and
// Multiply share a single table, and the label names the failing row.
struct OpCase {
    const char* what;
    Variant (*op)(const Variant&, const Variant&);
    Variant a, b, expected;
};

TEST(VbSemantics, MixedOperands) {
    const Variant N = Variant::Null();
    // Empty counts as "" in Concat and as 0 in arithmetic, while Null makes the sum Null. Results
    // that do not fit widen instead of failing: Integer -32768 - 1 gives Long -32769, and 65536 *
    // 65536 gives Double 4294967296. A Date plus a number stays a Date, but the difference of two
    // Dates is a plain number of days.
    const OpCase cases[] = {
        {"Empty & Empty", Concat, Variant(), Variant(), Variant("")},
        {"Boolean & text", Concat, Variant(true), Variant(""), Variant("True")},
        {"Date & text", Concat, Variant::FromDate(45306), Variant("!"), Variant("1/15/2024!")},
        {"Null + text", Add, N, Variant("a"), N},
        {"Null + Empty", Add, N, Variant(), N},
        {"text - text", Subtract, Variant("3"), Variant("4"), Variant(-1.0)},
        {"text * text", Multiply, Variant("3"), Variant("4"), Variant(12.0)},
        {"Empty - Long", Subtract, Variant(), Variant(1), Variant(-1)},
        {"Empty * Double", Multiply, Variant(), Variant(2.5), Variant(0.0)},
        {"Integer underflow", Subtract, Variant(I{-32768}), Variant(I{1}), Variant(-32769)},
        {"Long product", Multiply, Variant(65536), Variant(65536), Variant(4294967296.0)},
        {"Integer + Long", Add, Variant(I{1}), Variant(1), Variant(2)},
        {"Date + half a day", Add, Variant::FromDate(45306), Variant(0.5), Variant::FromDate(45306.5)},
        {"number + Date", Add, Variant(1), Variant::FromDate(45306), Variant::FromDate(45307)},
        {"Date - Date with times", Subtract, Variant::FromDate(45306.75), Variant::FromDate(45306.25),
         Variant(0.5)},
        {"Date * number is Double", Multiply, Variant::FromDate(2), Variant(2), Variant(4.0)},
    };
    for (const OpCase& c : cases) EXPECT_EQ(c.op(c.a, c.b), c.expected) << c.what;
}

TEST(VbSemantics, DatesBeforeTheEpochKeepTheirTimeBehindTheDay) {
    // -1.25 is day -1, 12/29/1899, plus a quarter of a day forward, 6:00 AM. For -0.25 the day is
    // 0, so only the time is shown. 1.999999999 is less than a millisecond before midnight and
    // rounds to day 2, written without a time.
    EXPECT_EQ(CStr(Variant::FromDate(-1.25)), "12/29/1899 6:00:00 AM");
    EXPECT_EQ(CStr(Variant::FromDate(-0.25)), "6:00:00 AM");
    EXPECT_EQ(CStr(Variant::FromDate(1.999999999)), "1/1/1900");
}

TEST(VbSemantics, Comparisons) {
    struct Case {
        Variant a, b;
        Ordering expected;
    };
    // Currency counts ten-thousandths, so Currency{10000} equals 1.0. Doubles are compared without
    // tolerance, which makes 0.1 + 0.2 greater than 0.3. A number sorts before a text, even before
    // an empty one.
    const Case cases[] = {
        {Variant("A"), Variant("a"), Ordering::Less},
        {Variant("abc"), Variant("abd"), Ordering::Less},
        {Variant("\xC3\xA9"), Variant("z"), Ordering::Greater},  // bytes compare unsigned
        {Variant(1.0), Variant(Currency{10000}), Ordering::Equal},
        {Variant(0.1 + 0.2), Variant(0.3), Ordering::Greater},
        {Variant(false), Variant(), Ordering::Equal},
        {Variant(-1), Variant(""), Ordering::Less},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Compare(c.a, c.b), c.expected) << ::testing::PrintToString(c.a) << " " << ::testing::PrintToString(c.b);
}

TEST(VbSemantics, ArraysAreCopiedOnAssignmentAtEveryLevel) {
    Variant inner(SafeArray::FromValues({1, 2}));
    Variant outer(SafeArray::FromValues({inner, 3}));
    Variant copy = outer;
    // The write goes through two levels, and both must be separate from the original by then. If
    // only the outer array were copied, the "x" would also show up in outer or inner.
    copy.ArrayForWrite().At({0}).ArrayForWrite().At({1}) = Variant("x");
    EXPECT_EQ(outer.AsArray().At({0}).AsArray().At({1}), Variant(2));
    EXPECT_EQ(inner.AsArray().At({1}), Variant(2));
    EXPECT_EQ(copy.AsArray().At({0}).AsArray().At({1}), Variant("x"));

    // A copy taken after writing starts its own life too.
    Variant a(SafeArray::FromValues({1}));
    a.ArrayForWrite().At({0}) = Variant(5);
    Variant b = a;
    // The second write to a comes after b was taken. If the first write had marked the array as
    // a's own for good, b would now read 6.
    a.ArrayForWrite().At({0}) = Variant(6);
    EXPECT_EQ(b.AsArray().At({0}), Variant(5));
}

}  // namespace
}  // namespace sv::automation
