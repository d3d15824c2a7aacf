/*
 * Passes Open an empty path, a missing name and a missing name that ends in a slash, and expects
 * false each time.
 */
#include "shell/XdgDesktopOpener.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace sv {
namespace {

TEST(XdgDesktopOpener, APathThatIsNotThereIsAFailureWithoutAskingTheDesktop) {
    test::TempDir dir;
    XdgDesktopOpener opener;
    EXPECT_FALSE(opener.Open(""));
    EXPECT_FALSE(opener.Open(dir.File("gone.xml")));
    EXPECT_FALSE(opener.Open(dir.File("gone/")));
}

}  // namespace
}  // namespace sv
