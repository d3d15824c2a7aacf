// VB's operators and comparison: result subtypes, promotion, Null and errors.
#include <gtest/gtest.h>

#include "AutomationTestUtil.h"
#include "platform/automation/Variant.h"

namespace sv::automation {
namespace {

using I = std::int16_t;
using B = std::uint8_t;
using BinaryOp = Variant (*)(const Variant&, const Variant&);

struct OpCase {
    const char* what;
    BinaryOp op;
    Variant a, b, expected;  // expected compared by subtype and value
};

// An Integer or Byte result that does not fit moves to a wider subtype instead of wrapping: 32767
// + 1 is the Long 32768, and the Bytes 200 + 100 give the Integer 300. Because the subtype is
// compared too, a right value in the wrong type fails.
TEST(Operators, ResultSubtypesAndPromotion) {
    const OpCase cases[] = {
        {"Integer overflow becomes Long", Add, Variant(I{32767}), Variant(I{1}), Variant(32768)},
        {"Long overflow becomes Double", Add, Variant(2147483647), Variant(1), Variant(2147483648.0)},
        {"Byte overflow becomes Integer", Add, Variant(B{200}), Variant(B{100}), Variant(I{300})},
        {"Byte below zero becomes Integer", Subtract, Variant(B{1}), Variant(B{2}), Variant(I{-1})},
        {"Boolean adds as Integer", Add, Variant(true), Variant(true), Variant(I{-2})},
        {"Empty + Empty", Add, Variant(), Variant(), Variant(I{0})},
        {"Empty takes the other type", Add, Variant(), Variant(B{3}), Variant(B{3})},
        {"numeric text adds as Double", Add, Variant("1"), Variant(2), Variant(3.0)},
        {"two texts concatenate", Add, Variant("1"), Variant("2"), Variant("12")},
        {"text + Empty concatenates", Add, Variant("a"), Variant(), Variant("a")},
        {"Single + Integer stays Single", Add, Variant(1.5f), Variant(I{1}), Variant(2.5f)},
        {"Single + Long is Double", Add, Variant(1.5f), Variant(1), Variant(2.5)},
        {"Integer product overflows to Long", Multiply, Variant(I{300}), Variant(I{300}), Variant(90000)},
        {"Date + number is a Date", Add, Variant::FromDate(45306), Variant(1), Variant::FromDate(45307)},
        {"Date - Date is Double", Subtract, Variant::FromDate(45306), Variant::FromDate(45300), Variant(6.0)},
        {"Date - number is a Date", Subtract, Variant::FromDate(45306), Variant(I{6}), Variant::FromDate(45300)},
        {"Currency keeps four decimals", Multiply, Variant(Currency{15000}), Variant(3), Variant(Currency{45000})},
        {"/ gives Double", Divide, Variant(5), Variant(2), Variant(2.5)},
        {"\\ on Integers is Integer", IntDivide, Variant(I{7}), Variant(I{2}), Variant(I{3})},
        {"\\ on Longs is Long", IntDivide, Variant(7), Variant(2), Variant(3)},
        {"\\ rounds its operands first", IntDivide, Variant(7.5), Variant(2), Variant(4)},
        {"\\ truncates toward zero", IntDivide, Variant(-7), Variant(2), Variant(-3)},
        {"\\ of -32768 by -1 leaves Integer", IntDivide, Variant(I{-32768}), Variant(I{-1}), Variant(32768)},
        {"Mod keeps the dividend's sign", Mod, Variant(-7), Variant(3), Variant(-1)},
        {"Mod with negative divisor", Mod, Variant(7), Variant(-3), Variant(1)},
        {"Mod rounds half to even", Mod, Variant(5.5), Variant(2), Variant(0)},
        {"^ is Double", Power, Variant(2), Variant(10), Variant(1024.0)},
        {"negative base, whole exponent", Power, Variant(-2), Variant(3), Variant(-8.0)},
        {"& writes numbers as text", Concat, Variant(1), Variant(2.5), Variant("12.5")},
        {"& drops one Null", Concat, Variant::Null(), Variant("a"), Variant("a")},
        {"& of two Nulls is Null", Concat, Variant::Null(), Variant::Null(), Variant::Null()},
    };
    for (const OpCase& c : cases) EXPECT_EQ(c.op(c.a, c.b), c.expected) << c.what;

    // The lowest Integer has no positive counterpart in 16 bits, so the result is a Long.
    EXPECT_EQ(Negate(Variant(I{-32768})), Variant(32768));
    // The lowest Long is written as a subtraction because 2147483648 does not fit an int, so a
    // direct literal would have a wider type. Its negation does not fit a Long and becomes a
    // Double.
    EXPECT_EQ(Negate(Variant(-2147483647 - 1)), Variant(2147483648.0));
    EXPECT_EQ(Negate(Variant(true)), Variant(I{1}));
    EXPECT_EQ(Negate(Variant()), Variant(I{0}));
    // Text is read as a Double before the sign changes. A Byte cannot be negative, so the next row
    // gives an Integer.
    EXPECT_EQ(Negate(Variant("2")), Variant(-2.0));
    EXPECT_EQ(Negate(Variant(B{5})), Variant(I{-5}));
    EXPECT_TRUE(Negate(Variant::Null()).IsNull());
}

TEST(Operators, NullPropagatesThroughArithmetic) {
    // Null on either side gives Null and raises no error. Concat is not in this list because it
    // treats a single Null as empty text.
    for (BinaryOp op : {Add, Subtract, Multiply, Divide, IntDivide, Mod, Power}) {
        EXPECT_TRUE(op(Variant::Null(), Variant(1)).IsNull());
        EXPECT_TRUE(op(Variant(1), Variant::Null()).IsNull());
    }
}

TEST(Operators, VbErrors) {
    struct Case {
        const char* what;
        BinaryOp op;
        Variant a, b;
        std::int32_t error;
    };
    const Case cases[] = {
        {"x / 0", Divide, Variant(1), Variant(0), err::kDivisionByZero},
        {"0 / 0", Divide, Variant(0), Variant(0), err::kOverflow},
        {"x \\ 0", IntDivide, Variant(1), Variant(0.4), err::kDivisionByZero},
        {"x Mod 0", Mod, Variant(1), Variant(), err::kDivisionByZero},
        {"Long \\ -1 overflows", IntDivide, Variant(-2147483647 - 1), Variant(-1), err::kOverflow},
        {"\\ operand beyond Long", IntDivide, Variant(1e10), Variant(2), err::kOverflow},
        {"Double overflow", Multiply, Variant(1e200), Variant(1e200), err::kOverflow},
        {"text that is no number", Add, Variant("a"), Variant(1), err::kTypeMismatch},
        {"array operand", Add, Variant(SafeArray::FromValues({1})), Variant(1), err::kTypeMismatch},
        {"Nothing operand", Add, Variant::Nothing(), Variant(1), err::kObjectNotSet},
        {"fractional power of a negative", Power, Variant(-8), Variant(1.0 / 3), err::kInvalidCall},
        {"date beyond 9999", Add, Variant::FromDate(2958465), Variant(1), err::kOverflow},
        {"Currency overflow", Multiply, Variant(Currency{INT64_MAX / 2}), Variant(3), err::kOverflow},
    };
    // ErrorNumberOf gives 0 when nothing is raised, so an operator that wrongly succeeds fails its
    // row. It also checks the error's description and source.
    for (const Case& c : cases) EXPECT_EQ(ErrorNumberOf([&] { (void)c.op(c.a, c.b); }), c.error) << c.what;
}

// The operators work on bits, and True and False behave as -1 and 0, so one set of rules covers
// numbers and Booleans.
TEST(Logic, BitsBooleansAndNullTables) {
    const Variant T(true), F(false), N = Variant::Null();
    // With Null the result is known only when the other operand decides it alone: Null And False
    // is False and Null Or True is True, but Null And True stays Null. Imp is False only for True
    // Imp False, so False Imp Null and Null Imp True are both True. Eqv sets the bits that agree:
    // 0xF0 and 0xFF share the upper four, giving 0xF0. The Double 2.5 rounds to 2, and 2 Or 1 is
    // 3.
    const OpCase cases[] = {
        {"12 And 10", And, Variant(12), Variant(10), Variant(8)},
        {"12 Or 3", Or, Variant(12), Variant(3), Variant(15)},
        {"12 Xor 10", Xor, Variant(12), Variant(10), Variant(6)},
        {"Integer And Integer", And, Variant(I{6}), Variant(I{3}), Variant(I{2})},
        {"Byte Eqv Byte", Eqv, Variant(B{0xF0}), Variant(B{0xFF}), Variant(B{0xF0})},
        {"Boolean And Integer is Integer", And, T, Variant(I{5}), Variant(I{5})},
        {"True Eqv False", Eqv, T, F, F},
        {"False Imp False", Imp, F, F, T},
        {"True Imp False", Imp, T, F, F},
        {"numeric text", And, Variant("3"), Variant(1), Variant(1)},
        {"Double rounds to Long", Or, Variant(2.5), Variant(1), Variant(3)},
        {"Null And False", And, N, F, F},
        {"False And Null", And, F, N, F},
        {"Null And True", And, N, T, N},
        {"Null And 0", And, N, Variant(0), Variant(0)},
        {"Null Or True", Or, N, T, T},
        {"Null Or False", Or, N, F, N},
        {"Null Xor True", Xor, N, T, N},
        {"Null Eqv True", Eqv, N, T, N},
        {"True Imp Null", Imp, T, N, N},
        {"False Imp Null", Imp, F, N, T},
        {"Null Imp True", Imp, N, T, T},
        {"Null Imp False", Imp, N, F, N},
        {"Null And Null", And, N, N, N},
    };
    for (const OpCase& c : cases) EXPECT_EQ(c.op(c.a, c.b), c.expected) << c.what;

    // Flipping all bits of 0 gives -1. The subtype is kept, so the Byte 0x0F flips within 8 bits
    // to 0xF0, and Empty is taken as the Integer 0.
    EXPECT_EQ(Not(Variant(0)), Variant(-1));
    EXPECT_EQ(Not(T), F);
    EXPECT_EQ(Not(Variant(B{0x0F})), Variant(B{0xF0}));
    EXPECT_EQ(Not(Variant()), Variant(I{-1}));
    EXPECT_TRUE(Not(N).IsNull());
    EXPECT_EQ(ErrorNumberOf([] { (void)And(Variant("x"), Variant(1)); }), err::kTypeMismatch);
}

// Compare returns an Ordering with a separate value for Null, so a caller can tell "unknown" from
// less, equal or greater.
TEST(Compare, VbRules) {
    struct Case {
        const char* what;
        Variant a, b;
        Ordering expected;
        // The defaults let a row leave out the mode and the flag unless it tests them.
        CompareMode mode = CompareMode::Binary;
        // When set, text compared with a number is read as a number; when not, the number is less
        // whatever the text says.
        bool numericStrings = false;
    };
    // "9" against the number 10 is Less with numericStrings, yet "9" against the text "10" is
    // Greater, since the first characters decide. Empty adapts to the other side: it is 0 against
    // numbers, so it is greater than -1, and "" against text. Binary mode goes by character codes,
    // where lower case letters come after capitals.
    const Case cases[] = {
        {"numbers by value", Variant(2), Variant(10.5), Ordering::Less},
        {"mixed subtypes", Variant(I{3}), Variant(3.0), Ordering::Equal},
        {"a number is less than any text", Variant(10), Variant("1"), Ordering::Less},
        {"text against a numeric literal", Variant("10"), Variant(10), Ordering::Equal, CompareMode::Binary, true},
        {"text as number", Variant("9"), Variant(10), Ordering::Less, CompareMode::Binary, true},
        {"texts compare as texts", Variant("9"), Variant("10"), Ordering::Greater},
        {"Empty is 0", Variant(), Variant(0), Ordering::Equal},
        {"Empty is 0 against negatives", Variant(), Variant(-1), Ordering::Greater},
        {"Empty is the empty text", Variant(), Variant(""), Ordering::Equal},
        {"Empty before text", Variant(), Variant("a"), Ordering::Less},
        {"Empty equals Empty", Variant(), Variant(), Ordering::Equal},
        {"True is -1", Variant(true), Variant(-1), Ordering::Equal},
        {"binary is case-sensitive", Variant("abc"), Variant("ABC"), Ordering::Greater},
        {"text mode ignores case", Variant("abc"), Variant("ABC"), Ordering::Equal, CompareMode::Text},
        {"text mode orders", Variant("a"), Variant("B"), Ordering::Less, CompareMode::Text},
        {"prefix is less", Variant("ab"), Variant("abc"), Ordering::Less},
        {"dates as numbers", Variant::FromDate(45306), Variant(45306), Ordering::Equal},
        {"Null with anything", Variant::Null(), Variant(1), Ordering::Null},
        {"Null with Null", Variant::Null(), Variant::Null(), Ordering::Null},
    };
    for (const Case& c : cases) EXPECT_EQ(Compare(c.a, c.b, c.mode, c.numericStrings), c.expected) << c.what;

    // With numericStrings on, text that is no number cannot be ordered against one, so the error
    // is raised instead of falling back to the text rule.
    EXPECT_EQ(ErrorNumberOf([] { (void)Compare(Variant("x"), Variant(1), CompareMode::Binary, true); }),
              err::kTypeMismatch);
    // CompareValues turns the ordering into a Boolean Variant; Equal satisfies Le but not Ne.
    EXPECT_EQ(CompareValues(CompareOp::Le, Variant(1), Variant(1)), Variant(true));
    EXPECT_EQ(CompareValues(CompareOp::Ne, Variant(1), Variant(1)), Variant(false));
    // Even Null = Null is Null and not True, so equality cannot be used to test for Null.
    EXPECT_TRUE(CompareValues(CompareOp::Eq, Variant::Null(), Variant::Null()).IsNull());
}

}  // namespace
}  // namespace sv::automation
