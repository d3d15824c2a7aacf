#include "foundation/UtilStrings.h"

#include "foundation/SvError.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sv {
namespace {

namespace fs = std::filesystem;

class TextFileTest : public ::testing::Test {
protected:
    // Every name in the folder: a failed write must leave no temporary file behind.
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
        return names;
    }
    test::TempDir temp;
    const std::string dir = temp.path();
};

TEST_F(TextFileTest, BytesRoundTripUnchanged) {
    const std::string text = std::string("line 1\r\nline 2\n\xC3\xA9t\xC3\xA9 \xE2\x82\xAC\0 after nul\r", 33);
    ASSERT_TRUE(StringToFile(dir + "/a.txt", text, false));
    EXPECT_EQ(FileToString(dir + "/a.txt"), text);
    EXPECT_EQ(fs::file_size(dir + "/a.txt"), text.size());  // nothing added: no byte-order mark
}

TEST_F(TextFileTest, WriteReplacesTheWholeOldContent) {
    ASSERT_TRUE(StringToFile(dir + "/a.txt", "a long old content that is longer", false));
    ASSERT_TRUE(StringToFile(dir + "/a.txt", "short", false));
    EXPECT_EQ(FileToString(dir + "/a.txt"), "short");
    ASSERT_TRUE(StringToFile(dir + "/a.txt", "", false));
    EXPECT_TRUE(fs::exists(dir + "/a.txt"));
    EXPECT_EQ(fs::file_size(dir + "/a.txt"), 0u);
    EXPECT_EQ(Names(), std::vector<std::string>{"a.txt"});
}

TEST_F(TextFileTest, WriteCreatesMissingFoldersAndReadsBackslashes) {
    ASSERT_TRUE(StringToFile(dir + "\\new\\deeper/b.txt", "x", false));
    EXPECT_EQ(FileToString(dir + "/new/deeper/b.txt"), "x");
    EXPECT_EQ(FileToString(dir + "\\new\\deeper\\b.txt"), "x");
}

TEST_F(TextFileTest, BlankPathAndFolderPath) {
    EXPECT_FALSE(StringToFile("", "x", false));
    EXPECT_FALSE(StringToFile("   ", "x", false));
    try {
        StringToFile(dir, "x", false);
        FAIL() << "expected an error";
    } catch (const SvError& e) {
        EXPECT_EQ(e.number(), 1);
        EXPECT_EQ(e.source(), "StringToFile");
        EXPECT_EQ(e.description(), "Filename is the same as existing folder name: " + dir);
    }
}

TEST_F(TextFileTest, PermissionsAndLinksOfTheTargetSurvive) {
    const std::string path = dir + "/perm.txt";
    ASSERT_TRUE(StringToFile(path, "one", false));
    // A new file gets the usual permissions, not those of a private temporary file.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(fs::status(path).permissions(), static_cast<fs::perms>(0666 & ~mask));

    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(StringToFile(path, "two", false));
    EXPECT_EQ(fs::status(path).permissions(), static_cast<fs::perms>(0640));

    fs::create_symlink(path, dir + "/link.txt");
    ASSERT_TRUE(StringToFile(dir + "/link.txt", "three", false));
    EXPECT_TRUE(fs::is_symlink(dir + "/link.txt"));
    EXPECT_EQ(FileToString(path), "three");
}

TEST_F(TextFileTest, SpecialFilesAreWrittenNotReplaced) {
    // A pipe (like a device) is written to; replacing it with a regular file would break it.
    const std::string fifo = dir + "/pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ASSERT_TRUE(StringToFile(fifo, "through the pipe", false));
    char buffer[64] = {};
    EXPECT_EQ(::read(reader, buffer, sizeof buffer), 16);
    EXPECT_STREQ(buffer, "through the pipe");
    ::close(reader);
    EXPECT_TRUE(fs::is_fifo(fifo));
}

TEST_F(TextFileTest, ReadOnlyFileIsNotOverwritten) {
    const std::string path = dir + "/ro.txt";
    ASSERT_TRUE(StringToFile(path, "old", false));
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    try {
        StringToFile(path, "new", false);
        FAIL() << "expected an error";
    } catch (const SvError& e) {
        EXPECT_EQ(e.number(), 70);
        EXPECT_EQ(e.description(), "Permission denied: " + path);
    }
    EXPECT_EQ(FileToString(path), "old");
}

TEST_F(TextFileTest, FailedWriteKeepsTheOldContent) {
    const std::string path = dir + "/keep.txt";
    ASSERT_TRUE(StringToFile(path, "precious", false));

    // A file-size limit makes the write fail half-way, for every user including root.
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    bool raised = false;
    try {
        StringToFile(path, std::string(100000, 'x'), false);
    } catch (const SvError& e) {
        raised = true;
        EXPECT_NE(e.description().find(path), std::string::npos);
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_TRUE(raised) << "a failed write is not a success";
    EXPECT_EQ(FileToString(path), "precious");
    EXPECT_EQ(Names(), std::vector<std::string>{"keep.txt"});
}

TEST_F(TextFileTest, UnreadableFilesGiveEmptyText) {
    std::ofstream(dir + "/empty.txt").close();
    EXPECT_EQ(FileToString(dir + "/empty.txt"), "");
    EXPECT_EQ(FileToString(dir + "/missing.txt"), "");
    EXPECT_EQ(FileToString(dir), "");
    EXPECT_EQ(FileToString(""), "");
}

TEST(UtilStrings, TrimAtNull) {
    EXPECT_EQ(TrimAtNull(""), "");
    EXPECT_EQ(TrimAtNull("abc"), "abc");
    EXPECT_EQ(TrimAtNull(std::string("ab\0cd\0", 6)), "ab");
    EXPECT_EQ(TrimAtNull(std::string("\0x", 2)), "");
}

TEST(UtilStrings, RemoveAll) {
    const struct {
        const char* text;
        const char* find;
        const char* expected;
    } cases[] = {
        {"aabb", "ab", ""},  // removal brings new occurrences together
        {"a-b--c", "-", "abc"},
        {"abc", "", "abc"},
        {"abc", "x", "abc"},
        {"ABab", "ab", "AB"},  // exact comparison
        {"", "ab", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(RemoveAll(c.text, c.find), c.expected) << c.text << " / " << c.find;
}

}  // namespace
}  // namespace sv
