// The main of every test program: Google Test with the program's own temporary XDG folders
// in place before the first test, so no test reads or writes the user's settings.
#include "tests/support/XdgFolders.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    sv::test::UseTestXdgFolders();
    return RUN_ALL_TESTS();
}
