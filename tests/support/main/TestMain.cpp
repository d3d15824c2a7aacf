// The main of every test program: Google Test with the program's own temporary XDG folders
// in place before the first test, so no test reads or writes the user's settings, and a data
// folder of its own for each test, so no test sees what another stored.
#include "tests/support/XdgFolders.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    sv::test::UseTestXdgFolders();
    sv::test::GiveEachTestItsOwnDataFolder();
    return RUN_ALL_TESTS();
}
