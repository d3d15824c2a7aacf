/*
 * Checks that a raised error keeps its number, source and description, and that one error can be
 * held as pending until it is cleared.
 */
#include "foundation/SvError.h"

#include <gtest/gtest.h>

namespace sv {
namespace {

TEST(SvError, CarriesNumberSourceAndDescription) {
    try {
        RaiseError(err::kXmlParse, "OpenXml", "bad xml");
        FAIL();
    } catch (const SvError& e) {
        EXPECT_EQ(e.number(), 4002);
        EXPECT_EQ(e.source(), "OpenXml");
        EXPECT_EQ(e.description(), "bad xml");
        EXPECT_STREQ(e.what(), "bad xml");
    }
    EXPECT_EQ(err::kNonNumeric, -2147221501);
}

TEST(SvError, PendingErrorIsSetAndCleared) {
    // Starts from a known state, since a pending error outlasts the code that set it.
    ClearPendingError();
    EXPECT_FALSE(PendingError().has_value());
    try {
        throw std::runtime_error("disk full");
    } catch (...) {
        // Converted inside the handler, where the exception is still current; a plain standard
        // exception gets number 1 and its what() as description.
        SetPendingError(CurrentErrorAsSvError("CopyFile"));
    }
    ASSERT_TRUE(PendingError().has_value());
    EXPECT_EQ(PendingError()->number(), 1);
    EXPECT_EQ(PendingError()->source(), "CopyFile");
    EXPECT_EQ(PendingError()->description(), "disk full");
    ClearPendingError();
    EXPECT_FALSE(PendingError().has_value());
}

}  // namespace
}  // namespace sv
