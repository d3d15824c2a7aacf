/*
 * Runs two tiny scripts through RunMain: an addition, and a loop that joins numbers into text.
 */
#include "ScriptTestUtil.h"

#include <gtest/gtest.h>

namespace sv::vbs::test {
TEST(VbsSmoke, Basics) {
    EXPECT_EQ(RunMain("Function Main()\n Main = 1 + 2\nEnd Function"), "3");
    EXPECT_EQ(RunMain("Function Main()\n Dim s, i\n For i = 1 To 3\n s = s & i\n Next\n Main = s\nEnd Function"), "123");
}
}  // namespace sv::vbs::test
