#include "foundation/ReplacingFile.h"

#include "foundation/SvError.h"
#include "foundation/UtilStrings.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace sv {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ReplacingFile, WriterByNameThenCommitReplacesKeepingThePermissions) {
    test::TempDir dir;
    const std::string path = dir.Write("page.tif", "old");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    {
        ReplacingFile file(path);
        ASSERT_TRUE(file.Ok()) << file.ErrorText();
        EXPECT_EQ(fs::path(file.TempPath()).parent_path(), fs::path(path).parent_path());
        std::ofstream(file.TempPath(), std::ios::binary | std::ios::trunc) << "new content";  // as libtiff would
        EXPECT_EQ(FileToString(path), "old");  // nothing visible before the commit
        ASSERT_TRUE(file.Commit()) << file.ErrorText();
    }
    EXPECT_EQ(FileToString(path), "new content");
    EXPECT_EQ(fs::status(path).permissions(), static_cast<fs::perms>(0640));
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"page.tif"});
}

TEST(ReplacingFile, GivenPermissionsHoldFromTheTemporaryFileOnWhateverTheDestinationHad) {
    // A private file (0600) is never readable by others: not while written, not after the
    // rename, also when it replaces a world-readable file of the same name.
    test::TempDir dir;
    const std::string existing = dir.Write("trace.txt", "old");
    ASSERT_EQ(::chmod(existing.c_str(), 0644), 0);
    for (const std::string& path : {existing, dir.File("new-trace.txt")}) {
        SCOPED_TRACE(path);
        ReplacingFile file(path, 0600);
        ASSERT_TRUE(file.Ok()) << file.ErrorText();
        EXPECT_EQ(fs::status(file.TempPath()).permissions(), static_cast<fs::perms>(0600));
        ASSERT_TRUE(file.Write("private"));
        ASSERT_TRUE(file.Commit()) << file.ErrorText();
        EXPECT_EQ(fs::status(path).permissions(), static_cast<fs::perms>(0600));
        EXPECT_EQ(FileToString(path), "private");
    }
}

TEST(ReplacingFile, AbandonedOrFailedReplacementLeavesTheDestination) {
    test::TempDir dir;
    const std::string path = dir.Write("keep.xml", "precious");
    {
        ReplacingFile file(path);
        ASSERT_TRUE(file.Write("half of a"));
    }  // no commit: the write was given up
    EXPECT_EQ(FileToString(path), "precious");
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"keep.xml"});

    // A destination that a file cannot replace (a folder with content): the rename fails.
    const std::string folder = dir.Write("taken/inside", "x");
    ReplacingFile file(dir.File("taken"));
    ASSERT_TRUE(file.Write("bytes"));
    EXPECT_FALSE(file.Commit());
    EXPECT_NE(file.Error(), 0);
    EXPECT_TRUE(file.ErrorText().starts_with("Cannot replace " + dir.File("taken") + ": ")) << file.ErrorText();
    EXPECT_EQ(FileToString(folder), "x");
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"keep.xml", "taken"}));
}

TEST(ReplacingFile, FolderThatCannotTakeTheTemporaryFile) {
    test::TempDir dir;
    const std::string path = dir.File("missing/doc.xml");
    ReplacingFile file(path);
    EXPECT_FALSE(file.Ok());
    EXPECT_EQ(file.Error(), ENOENT);
    EXPECT_EQ(file.ErrorText(), "Cannot create a temporary file in " + dir.File("missing") + ": No such file or directory");
    EXPECT_FALSE(file.Write("x"));
    EXPECT_FALSE(file.Commit());

    EXPECT_EQ(ReplaceFileContent(path, "x"), ENOENT);
    EXPECT_EQ(ReplaceFileContent(dir.File("doc.xml"), "<a/>"), 0);
    EXPECT_EQ(FileToString(dir.File("doc.xml")), "<a/>");
}

// A copy whose source is a pipe (no writer), a device or a folder fails at once and leaves the
// destination as it was; so does reading a whole file of that kind.
TEST(ReplacingFile, ACopyOfWhatIsNoRegularFileFailsWithoutWaiting) {
    test::TempDir dir;
    const std::string path = dir.Write("copy.tif", "before");
    const std::string pipe = dir.File("pipe.tif");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    for (const std::string& source : {pipe, std::string("/dev/zero"), dir.Folder("folder.tif")}) {
        std::string why;
        EXPECT_NE(ReplaceFileWithCopy(path, source, &why), 0) << source;
        EXPECT_EQ(why, "Cannot read " + source + ": not a regular file");
        EXPECT_EQ(FileToString(path), "before");
        EXPECT_THROW(ReadWholeFile(source), SvError) << source;
    }
}

}  // namespace
}  // namespace sv
