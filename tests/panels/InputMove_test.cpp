// A move places the input's copy under the target name first (a second name on one file system,
// a copy on another) and removes the input only then: the copy stands there whole, with the
// input's last write time, or not at all, and never in the place of a file that has the name.
#include "panels/InputMove.h"

#include "foundation/SvError.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/PermissionBits.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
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

std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A copy that a full disk cuts short leaves nothing beside the input's target, neither a part of
// the input nor an empty file, and the input as it was; one with room is the whole input, with its
// last write time, and the input stays until it is removed.
TEST(InputMove, ACopyIsPlacedWholeOrNotAtAll) {
    TempDir dir;
    const OtherFileSystem other(dir.path());
    if (!other.made) GTEST_SKIP() << "no /dev/shm on another file system here";
    const std::string pages(200000, 'p');
    const std::string input = dir.Write("in/a.tif", pages);
    const fs::file_time_type lastWrite = fs::last_write_time(input) - std::chrono::hours(30);
    fs::last_write_time(input, lastWrite);
    const std::string target = other.folder + "/a.tif";
    struct Case {
        const char* name;
        std::uint64_t room;  // what a file may hold
    };
    for (const Case c : {Case{"a full disk", 4096}, Case{"no room at all", 0}}) {
        SCOPED_TRACE(c.name);
        const test::LimitedRun run = test::RunWithFileSizeLimit(c.room, [&] {
            PlaceInputCopy(input, target);
            return std::string();
        });
        EXPECT_EQ(run.result, test::LimitedRun::kRaised);
        EXPECT_EQ(run.text.rfind("Input file could not be copied to " + target + ": ", 0), 0u) << run.text;
        EXPECT_EQ(NamesIn(other.folder), std::vector<std::string>{});
        EXPECT_EQ(ReadText(input), pages);
    }
    PlaceInputCopy(input, target);
    EXPECT_EQ(ReadText(target), pages);
    EXPECT_EQ(fs::last_write_time(target), lastWrite);
    EXPECT_EQ(NamesIn(other.folder), std::vector<std::string>{"a.tif"});
    EXPECT_TRUE(fs::exists(input));
    RemoveMovedInput(input);
    EXPECT_FALSE(fs::exists(input));
}

// A file that has the target name, on this or another file system, stays as it is: the place
// fails, and the input stays.
TEST(InputMove, AFileOfTheTargetNameIsNeverReplaced) {
    TempDir dir;
    const OtherFileSystem other(dir.path());
    std::vector<std::string> folders{dir.Folder("same")};
    if (other.made) folders.push_back(other.folder);
    for (const std::string& folder : folders) {
        SCOPED_TRACE(folder);
        const std::string input = dir.Write("in/a.tif", "the scanned pages");
        const std::string target = folder + "/a.tif";
        test::WriteText(target, "another file");
        try {
            PlaceInputCopy(input, target);
            ADD_FAILURE() << "placed over another file";
        } catch (const SvError& error) {
            EXPECT_EQ(error.description(), "File already exists: " + target);
        }
        EXPECT_EQ(ReadText(target), "another file");
        EXPECT_EQ(ReadText(input), "the scanned pages");
        EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"a.tif"});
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
        MoveInputFile(input, target);
        GTEST_SKIP() << "permissions cannot be made to hold here: the input was moved";
    } catch (const SvError& error) {
        EXPECT_EQ(error.description(),
                  "Input file could not be removed from the input folder: " + input + ": Permission denied");
    }
    EXPECT_EQ(ReadText(input), "the scanned pages");
    EXPECT_FALSE(fs::exists(target));
}

}  // namespace
}  // namespace sv
