/*
 * Checks the texts that belong to error numbers, and that an error raised by its number alone
 * carries them. The lookup is tested directly first, for numbers with and without a text. The last
 * test then goes through RaiseStandardError and reads number, source and description back from the
 * caught SvError.
 */
#include "foundation/ErrorCatalogue.h"

#include "foundation/SvError.h"

#include <gtest/gtest.h>

namespace sv {
namespace {

TEST(ErrorCatalogue, NamedNumbersHaveVbsStandardTexts) {
    const std::pair<std::int32_t, const char*> cases[] = {
        {err::kInvalidCall, "Invalid procedure call or argument"},
        {err::kOverflow, "Overflow"},
        {err::kSubscriptOutOfRange, "Subscript out of range"},
        {err::kTypeMismatch, "Type mismatch"},
        {err::kObjectNotSet, "Object variable not set"},
        {err::kDuplicateKey, "This key is already associated with an element of this collection"},
        {err::kWrongArgCount, "Wrong number of arguments or invalid property assignment"},
        {err::kUndefined, "Variable is undefined"},
        {err::kExpectedEos, "Expected end of statement"},
        {err::kUnexpectedNext, "Unexpected 'Next'"},
        {32811, "Element not found"},  // the last entry of the table
        {3, "Return without GoSub"},   // the first
    };
    for (const auto& [number, text] : cases) EXPECT_EQ(ErrorDescription(number), text) << number;
}

TEST(ErrorCatalogue, NumbersWithoutTextAreUnknownRuntimeErrors) {
    // 2 and 4 lie on either side of the entry for 3, and 32812 is one past the last entry, 32811,
    // so a lookup that settled for a neighbouring entry would fail here.
    for (std::int32_t number : {0, 1, 2, 4, 1004, 32812, err::kXmlDom, -1}) {
        EXPECT_EQ(ErrorDescription(number), "Unknown runtime error") << number;
    }
}

TEST(ErrorCatalogue, StandardErrorCarriesTheCataloguesText) {
    try {
        RaiseStandardError(err::kOverflow);
        // Reached only when nothing was thrown; without it a raise that did nothing would pass
        // unnoticed.
        FAIL();
    } catch (const SvError& e) {
        EXPECT_EQ(e.number(), 6);
        EXPECT_EQ(e.source(), kAppErrorSource);
        EXPECT_EQ(e.description(), "Overflow");
    }
    try {
        // The second argument takes the place of kAppErrorSource; the description still comes from
        // the number.
        RaiseStandardError(err::kInvalidCall, "ScrambleText");
        FAIL();
    } catch (const SvError& e) {
        EXPECT_EQ(e.source(), "ScrambleText");
        EXPECT_EQ(e.description(), "Invalid procedure call or argument");
    }
}

}  // namespace
}  // namespace sv
