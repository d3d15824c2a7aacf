// Each test of a program has a data folder of its own: what one test stores (here a session in
// the sessions folder) is never found by the next, whichever runs first.
#include "foundation/UtilStrings.h"
#include "sessioncore/DataFolders.h"
#include "tests/support/XdgFolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace sv {
namespace {

// Stores one session file and expects it to be the only one.
void StoreTheOnlySession(const std::string& name) {
    const std::string folder = GetSessionsFolder();
    EXPECT_EQ(folder.rfind(test::UseTestXdgFolders().data, 0), 0u) << folder;
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(std::filesystem::is_empty(folder)) << "a session of another test is here";
    ASSERT_TRUE(StringToFile(folder + name + ".svr.xml", "<Session/>", false));
}

TEST(TestDataFolders, TheFirstTestStoresASessionOfItsOwn) { StoreTheOnlySession("first"); }

TEST(TestDataFolders, TheSecondTestStoresASessionOfItsOwn) { StoreTheOnlySession("second"); }

}  // namespace
}  // namespace sv
