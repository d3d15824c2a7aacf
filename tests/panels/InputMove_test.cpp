// A move into a folder on another file system copies the input: the copy is on the disk before
// the input is deleted, and a copy the system cannot make last leaves the input where it was.
#include "panels/InputMove.h"

#include "foundation/SvError.h"
#include "tests/support/PermissionBits.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace sv {
namespace {

namespace fs = std::filesystem;
using test::ReadText;
using test::TempDir;

// A folder in /dev/shm, a memory file system on Linux and as a rule not the one the temporary
// folder is on; removed with the object.
struct OtherFileSystem {
    std::string folder = "/dev/shm/sv-test-XXXXXX";
    bool made = false;
    explicit OtherFileSystem(const std::string& here) {
        struct stat a {}, b {};
        made = ::mkdtemp(folder.data()) != nullptr;
        made = made && ::stat(here.c_str(), &a) == 0 && ::stat(folder.c_str(), &b) == 0 && a.st_dev != b.st_dev;
    }
    ~OtherFileSystem() {
        std::error_code error;
        fs::remove_all(folder, error);
    }
};

TEST(InputMove, ACopyIsOnTheDiskBeforeTheInputIsDeletedAndOneThatCannotBeLeavesTheInput) {
    TempDir dir;
    const OtherFileSystem other(dir.path());
    if (!other.made) GTEST_SKIP() << "no /dev/shm on another file system here";
    struct Case {
        const char* name;
        bool syncs;
    };
    for (const Case c : {Case{"synced", true}, Case{"the system refuses", false}}) {
        SCOPED_TRACE(c.name);
        const std::string input = dir.Write(std::string("in/") + c.name + ".tif", "the scanned pages");
        const std::string target = other.folder + "/" + c.name + ".tif";
        std::vector<std::string> synced;
        const auto sync = [&](const std::string& copy) {
            synced.push_back(copy);
            EXPECT_TRUE(fs::exists(input)) << "the input went before its copy was on the disk";
            EXPECT_EQ(ReadText(copy), "the scanned pages");
            return c.syncs;
        };
        if (c.syncs) {
            MoveInputFile(input, target, sync);
            EXPECT_FALSE(fs::exists(input));
            EXPECT_EQ(ReadText(target), "the scanned pages");
        } else {
            try {
                MoveInputFile(input, target, sync);
                ADD_FAILURE() << "the move did not raise";
            } catch (const SvError& error) {
                EXPECT_EQ(error.description(), "Copy of the input file could not be written to the disk: " + target);
            }
            EXPECT_EQ(ReadText(input), "the scanned pages");
            EXPECT_FALSE(fs::exists(target));
        }
        EXPECT_EQ(synced, std::vector<std::string>{target});
    }
}

// An input that cannot be deleted once copied (its folder may not be written) stays alone: its
// copy is removed, so the next run that moves it files it once.
TEST(InputMove, AnInputThatCannotBeDeletedAfterItsCopyStaysAlone) {
    TempDir dir;
    const OtherFileSystem other(dir.path());
    if (!other.made) GTEST_SKIP() << "no /dev/shm on another file system here";
    const std::string input = dir.Write("in/a.tif", "the scanned pages");
    const test::FolderMode readOnly(dir.File("in"), S_IRUSR | S_IXUSR);
    const test::PermissionBitsHold hold;  // the bits hold for the superuser too
    const std::string target = other.folder + "/a.tif";
    try {
        MoveInputFile(input, target, [](const std::string&) { return true; });
        GTEST_SKIP() << "permissions cannot be made to hold here: the input was moved";
    } catch (const SvError& error) {
        EXPECT_EQ(error.description(),
                  "Input file was copied to " + target + " but could not be deleted: Permission denied");
    }
    EXPECT_EQ(ReadText(input), "the scanned pages");
    EXPECT_FALSE(fs::exists(target));
}

}  // namespace
}  // namespace sv
