/*
 * Checks the folder that holds the program's sockets: where it lies, how it is made private, what
 * may not stand in its place, and which names and peers are accepted. The path cases change
 * XDG_RUNTIME_DIR through RuntimeDirScope, so a setting ends with its block. The folder cases work
 * in a TempDir and read the result back from the file system through ModeOf.
 */
#include "platform/ipc/SocketFolder.h"

#include "foundation/KnownFolders.h"
#include "tests/platform/ipc/RuntimeDirScope.h"
#include "tests/support/TempDir.h"
#include "tests/support/XmlAssertions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace sv::ipc {
namespace {

using sv::test::CaughtError;
using sv::test::TempDir;

mode_t ModeOf(const std::string& path) {
    // lstat does not follow a link, so a link at this path would show its own mode and not that of
    // its target.
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 0777;
}

TEST(SocketFolderTest, FolderFollowsTheRuntimeVariableOrFallsBackToAPrivateTemporaryFolder) {
    {
        RuntimeDirScope scope("/run/user/1000");
        EXPECT_EQ(SocketFolder(), "/run/user/1000/sortivo/");
        EXPECT_EQ(StatusPipePath("mon"), "/run/user/1000/sortivo/pipe/mon");
        EXPECT_EQ(MailslotPath("42.in"), "/run/user/1000/sortivo/42.in");
    }
    // Null unsets the variable and "" sets it to nothing; both must lead to the fallback. The cast
    // gives the list one element type, without which it would not compile.
    for (const char* unset : {static_cast<const char*>(nullptr), ""}) {
        RuntimeDirScope scope(unset);
        EXPECT_EQ(SocketFolder(), TempFolder() + "sortivo-" + std::to_string(::geteuid()) + "/");
    }
}

TEST(SocketFolderTest, PrivateFolderIsMadeOrNarrowedToTheUser) {
    TempDir dir;
    const std::string made = dir.File("run/sortivo");
    EnsurePrivateFolder(made + "/");
    EXPECT_EQ(ModeOf(made), 0700u);

    const std::string wide = dir.Folder("wide");
    ::chmod(wide.c_str(), 0777);
    EnsurePrivateFolder(wide);
    EXPECT_EQ(ModeOf(wide), 0700u);
}

TEST(SocketFolderTest, LinksAndFilesInThePlaceOfTheFolderAreRefused) {
    TempDir dir;
    const std::string target = dir.Folder("elsewhere");
    const std::string link = dir.File("link");
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    EXPECT_EQ(CaughtError([&] { EnsurePrivateFolder(link); }).number(), 70);
    const std::string file = dir.Write("file", "x");
    EXPECT_EQ(CaughtError([&] { EnsurePrivateFolder(file); }).number(), 70);
    EXPECT_EQ(ModeOf(target) & 0700, 0700u);
}

TEST(SocketFolderTest, OnlyPlainNamesAreSocketNames) {
    // Two dots are refused as a whole name but allowed inside a longer one. The name with a zero
    // byte needs its length of 3, or it would end as the plain name "a".
    const std::pair<std::string, bool> cases[] = {
        {"status", true},  {"1234.in", true}, {"a..b", true},  {"", false},   {".", false},
        {"..", false},     {"a/b", false},    {"/abs", false}, {"..\\x", false}, {std::string("a\0b", 3), false},
    };
    for (const auto& [name, plain] : cases) {
        EXPECT_EQ(IsPlainSocketName(name), plain) << name;
        if (!plain) {
            EXPECT_EQ(CaughtError([&] { CheckSocketName(name, "status pipe"); }).number(), 5) << name;
        }
    }
    EXPECT_NE(CaughtError([] { CheckSocketName("../etc", "status pipe"); }).description().find("'../etc'"),
              std::string::npos);
}

TEST(SocketFolderTest, SameUserCheckComparesTheUid) {
    // The first and last numbers are the same in both checks, so the uid alone decides the answer.
    EXPECT_TRUE(SameUserOnly(PeerCredentials{1, ::geteuid(), 0}));
    EXPECT_FALSE(SameUserOnly(PeerCredentials{1, ::geteuid() + 1, 0}));
}

}  // namespace
}  // namespace sv::ipc
