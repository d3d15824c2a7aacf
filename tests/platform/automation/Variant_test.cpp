/*
 * Checks the VB value type Variant and its SafeArray: type codes and names, narrowing of wide
 * integers, accessors that convert nothing, and array bounds, resizing and copying. Expected
 * failures are compared by number, with ErrorNumberOf running a lambda and giving back the number
 * of the error it raised. Each test builds its own values, so the tests share no state and need no
 * order.
 */
#include "platform/automation/Variant.h"

#include <gtest/gtest.h>

#include "AutomationTestUtil.h"

namespace sv::automation {
namespace {

TEST(Variant, VarTypeCodesAndTypeNames) {
    struct Case {
        Variant v;
        std::int32_t code;
        const char* name;
    };
    const Case cases[] = {
        {Variant(), 0, "Empty"},
        {Variant::Null(), 1, "Null"},
        {Variant(std::int16_t{5}), 2, "Integer"},
        {Variant(5), 3, "Long"},
        {Variant(1.5f), 4, "Single"},
        {Variant(1.5), 5, "Double"},
        {Variant(Currency{15000}), 6, "Currency"},
        {Variant::FromDate(45306), 7, "Date"},
        {Variant("x"), 8, "String"},
        {Variant::Nothing(), 9, "Nothing"},
        {Variant::FromError(5), 10, "Error"},
        {Variant(true), 11, "Boolean"},
        {Variant(std::uint8_t{7}), 17, "Byte"},
        {Variant(SafeArray::FromValues({1, 2})), 8204, "Variant()"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.v.VarTypeCode(), c.code) << c.name;
        EXPECT_EQ(c.v.TypeName(), c.name);
    }
}

// 12 fits a 32-bit Long. 2^40 = 1099511627776 lies above 2147483647 and becomes a Double, which
// still holds it exactly because it is below 2^53.
TEST(Variant, WideIntegersBecomeLongOrDouble) {
    EXPECT_EQ(Variant(std::size_t{12}).Type(), VarType::Long);
    EXPECT_EQ(Variant(std::int64_t{1} << 40).Type(), VarType::Double);
    EXPECT_EQ(Variant(std::int64_t{1} << 40).AsDouble(), 1099511627776.0);
}

TEST(Variant, ExactAccessorsRefuseOtherSubtypes) {
    EXPECT_EQ(ErrorNumberOf([] { (void)Variant(1.5).AsLong(); }), err::kTypeMismatch);
    EXPECT_EQ(ErrorNumberOf([] { (void)Variant("1").AsArray(); }), err::kTypeMismatch);
    EXPECT_TRUE(Variant::Missing().IsMissing());
    EXPECT_FALSE(Variant::FromError(5).IsMissing());
}

TEST(SafeArray, MultiDimensionalWithLowerBounds) {
    // Each pair is lower bound and element count, not lower and upper bound: {-1, 2} runs from -1
    // to 0.
    SafeArray a({{1, 3}, {-1, 2}});  // (1 To 3, -1 To 0)
    EXPECT_EQ(a.Dimensions(), 2);
    EXPECT_EQ(a.LBound(1), 1);
    EXPECT_EQ(a.UBound(1), 3);
    EXPECT_EQ(a.LBound(2), -1);
    EXPECT_EQ(a.UBound(2), 0);
    a.At({3, 0}) = Variant("last");
    a.At({1, -1}) = Variant(1);
    EXPECT_EQ(a.Elements().front(), Variant(1));
    EXPECT_EQ(a.Elements().back(), Variant("last"));

    // In turn: below the first lower bound, above the first upper bound, above the second upper
    // bound, too few subscripts, too many.
    for (auto bad : {std::vector<std::int32_t>{0, 0}, {4, 0}, {1, 1}, {1}, {1, 0, 0}})
        EXPECT_EQ(ErrorNumberOf([&] { (void)a.At(bad); }), err::kSubscriptOutOfRange);
    // Dimensions are numbered from 1, so for two dimensions both 3 and 0 are out of range.
    EXPECT_EQ(ErrorNumberOf([&] { (void)a.UBound(3); }), err::kSubscriptOutOfRange);
    EXPECT_EQ(ErrorNumberOf([&] { (void)a.LBound(0); }), err::kSubscriptOutOfRange);
}

TEST(SafeArray, RedimPreserveKeepsElementsAndChangesOnlyTheLastDimension) {
    SafeArray a({{0, 2}, {0, 2}});
    a.At({1, 1}) = Variant(11);
    a.At({0, 1}) = Variant(1);
    a.Redim({{0, 2}, {0, 4}}, true);
    EXPECT_EQ(a.UBound(2), 3);
    EXPECT_EQ(a.At({1, 1}), Variant(11));
    EXPECT_EQ(a.At({0, 1}), Variant(1));
    EXPECT_TRUE(a.At({1, 3}).IsEmpty());

    a.Redim({{0, 2}, {0, 1}}, true);  // shrinking drops the cut elements
    EXPECT_TRUE(a.At({1, 0}).IsEmpty());
    EXPECT_EQ(ErrorNumberOf([&] { (void)a.At({0, 1}); }), err::kSubscriptOutOfRange);

    // Preserve refuses a change to the first dimension, here from 2 elements to 3.
    EXPECT_EQ(ErrorNumberOf([&] { a.Redim({{0, 3}, {0, 1}}, true); }), err::kSubscriptOutOfRange);
    a.Redim({{0, 3}, {0, 1}}, false);  // without Preserve any shape, all Empty
    EXPECT_EQ(a.UBound(1), 2);

    SafeArray fixed({{0, 3}}, true);
    fixed.At({0}) = Variant(1);
    EXPECT_EQ(ErrorNumberOf([&] { fixed.Redim({{0, 5}}, true); }), err::kArrayFixed);
    // Erase on a fixed array empties the elements but keeps the bounds, while the dynamic array
    // below loses its dimensions, so that even UBound fails.
    fixed.Erase();
    EXPECT_EQ(fixed.UBound(), 2);
    EXPECT_TRUE(fixed.At({0}).IsEmpty());

    SafeArray dynamic({{0, 3}});
    dynamic.Erase();
    EXPECT_EQ(ErrorNumberOf([&] { (void)dynamic.UBound(); }), err::kSubscriptOutOfRange);
}

TEST(SafeArray, AssignmentCopiesTheArray) {
    Variant a(SafeArray::FromValues({1, 2, 3}));
    Variant b = a;  // VB's b = a copies
    b.ArrayForWrite().At({0}) = Variant("changed");
    EXPECT_EQ(a.AsArray().At({0}), Variant(1));
    EXPECT_EQ(b.AsArray().At({0}), Variant("changed"));
    EXPECT_FALSE(a == b);

    // An array without elements still has one dimension, 0 To -1, unlike an erased one.
    Variant empty(SafeArray::FromValues({}));  // Array()
    EXPECT_EQ(empty.AsArray().LBound(), 0);
    EXPECT_EQ(empty.AsArray().UBound(), -1);
}

TEST(SafeArray, ImpossibleSizeIsAnErrorNotACrash) {
    // The counts multiply to 10^15 elements; this and a negative count must both end in the
    // overflow error.
    EXPECT_EQ(ErrorNumberOf([] { SafeArray({{0, 100000}, {0, 100000}, {0, 100000}}); }), err::kOverflow);
    EXPECT_EQ(ErrorNumberOf([] { SafeArray({{0, -5}}); }), err::kOverflow);
}

}  // namespace
}  // namespace sv::automation
