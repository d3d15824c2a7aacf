/*
 * Checks, through real files in a temporary folder and through tables of inputs and results, how
 * text files are written, appended and read and how strings are folded, trimmed and split. The
 * file cases share a fixture; they write with one call, read back with FileToString, and look at
 * the folder or the file mode for side effects. Two of them lower the process's file-size limit to
 * force a short write, and have to put it back before they go on. The string cases share no state.
 */
#include "foundation/UtilStrings.h"

#include "foundation/SvError.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sv {
namespace {

namespace fs = std::filesystem;

// GoogleTest builds this fixture anew for each test, so each case works with its own TempDir
// object.
class TextFileTest : public ::testing::Test {
protected:
    // Every name in the folder: a failed write must leave no temporary file behind.
    std::vector<std::string> Names() {
        // directory_iterator gives the entries in no set order, so a comparison with more than one
        // expected name would need a sort first.
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
        return names;
    }
    // Declared before dir, because members are initialised in this order and dir takes its value
    // from temp.
    test::TempDir temp;
    const std::string dir = temp.path();
};

TEST_F(TextFileTest, BytesRoundTripUnchanged) {
    // The length is given because a plain C string would end at the zero byte, after 24 bytes.
    const std::string text = std::string("line 1\r\nline 2\n\xC3\xA9t\xC3\xA9 \xE2\x82\xAC\0 after nul\r", 33);
    ASSERT_TRUE(StringToFile(dir + "/a.txt", text, false));
    EXPECT_EQ(FileToString(dir + "/a.txt"), text);
    EXPECT_EQ(fs::file_size(dir + "/a.txt"), text.size());  // nothing added: no byte-order mark
}

TEST_F(TextFileTest, WriteReplacesTheWholeOldContent) {
    ASSERT_TRUE(StringToFile(dir + "/a.txt", "a long old content that is longer", false));
    // Shorter than before: a write that did not cut the file would leave the tail of the old text
    // behind.
    ASSERT_TRUE(StringToFile(dir + "/a.txt", "short", false));
    EXPECT_EQ(FileToString(dir + "/a.txt"), "short");
    // Empty text still counts as a write: the call gives true and the file stays, with size 0.
    ASSERT_TRUE(StringToFile(dir + "/a.txt", "", false));
    EXPECT_TRUE(fs::exists(dir + "/a.txt"));
    EXPECT_EQ(fs::file_size(dir + "/a.txt"), 0u);
    EXPECT_EQ(Names(), std::vector<std::string>{"a.txt"});
}

TEST_F(TextFileTest, WriteCreatesMissingFoldersAndReadsBackslashes) {
    // Both kinds of separator are mixed in one path, and neither new nor deeper exists yet.
    // Reading translates the path too, so either spelling finds the file.
    ASSERT_TRUE(StringToFile(dir + "\\new\\deeper/b.txt", "x", false));
    EXPECT_EQ(FileToString(dir + "/new/deeper/b.txt"), "x");
    EXPECT_EQ(FileToString(dir + "\\new\\deeper\\b.txt"), "x");
}

TEST_F(TextFileTest, BlankPathAndFolderPath) {
    // A path that is empty or only blanks is refused by the return value; a path that names a
    // folder raises an error instead, so callers have to handle both.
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
    // umask returns the old mask only while setting a new one, hence the second call that puts it
    // back. With a mask of 022 the expected mode is 0666 & ~022 = 0644.
    EXPECT_EQ(fs::status(path).permissions(), static_cast<fs::perms>(0666 & ~mask));

    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    // The second write has to keep the mode the file has by now, not the one a new file would get.
    ASSERT_TRUE(StringToFile(path, "two", false));
    EXPECT_EQ(fs::status(path).permissions(), static_cast<fs::perms>(0640));

    fs::create_symlink(path, dir + "/link.txt");
    // Written through the link: it stays a link, and the file it points to gets the new text.
    ASSERT_TRUE(StringToFile(dir + "/link.txt", "three", false));
    EXPECT_TRUE(fs::is_symlink(dir + "/link.txt"));
    EXPECT_EQ(FileToString(path), "three");
}

TEST_F(TextFileTest, SpecialFilesAreWrittenNotReplaced) {
    // A pipe (like a device) is written to; replacing it with a regular file would break it.
    const std::string fifo = dir + "/pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The read end is opened first and without waiting. Opening a pipe for writing blocks until
    // there is a reader, so without this the write below would hang.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ASSERT_TRUE(StringToFile(fifo, "through the pipe", false));
    char buffer[64] = {};
    // The text is 16 bytes long, and the zeroed buffer keeps it terminated for the string
    // comparison.
    EXPECT_EQ(::read(reader, buffer, sizeof buffer), 16);
    EXPECT_STREQ(buffer, "through the pipe");
    ::close(reader);
    EXPECT_TRUE(fs::is_fifo(fifo));
}

// Whoever runs the program (root too): neither replaced, appended to nor emptied.
TEST_F(TextFileTest, ReadOnlyFileIsNotOverwritten) {
    const std::string path = dir + "/ro.txt";
    ASSERT_TRUE(StringToFile(path, "old", false));
    // Mode bits do not stop root, so for that user the refusal cannot come from a failed open.
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    const std::function<void()> writes[] = {
        [&] { StringToFile(path, "new", false); },
        [&] { AppendStringToFile(path, "new"); },
        [&] { EmptyFile(path); },
    };
    for (const auto& write : writes) {
        try {
            write();
            // ADD_FAILURE instead of FAIL, which would return and leave the remaining calls
            // untried.
            ADD_FAILURE() << "expected an error";
        } catch (const SvError& e) {
            EXPECT_EQ(e.number(), 70);
            EXPECT_EQ(e.description(), "Permission denied: " + path);
        }
    }
    EXPECT_EQ(FileToString(path), "old");
}

TEST_F(TextFileTest, FailedWriteKeepsTheOldContent) {
    const std::string path = dir + "/keep.txt";
    ASSERT_TRUE(StringToFile(path, "precious", false));

    // A file-size limit makes the write fail half-way, for every user including root.
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ ends the process. Ignored, it lets the write fail with EFBIG, which can
    // then be reported as an error.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered: an ordinary user may raise it again up to the hard limit,
    // but could not restore a lowered hard limit.
    small.rlim_cur = 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The outcome is only recorded here. An ASSERT that returned before the limit and the handler
    // are restored would leave them in force for the tests that follow.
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

// A log written as it goes: each text lands at the end, a new file and its folder are made, and
// a text the disk takes only part of leaves the file as it was.
TEST_F(TextFileTest, AppendAddsAtTheEndAndTakesBackWhatDidNotFit) {
    const std::string path = dir + "/logs/run.txt";
    AppendStringToFile(path, "one\r\n");
    AppendStringToFile(path, "two\r\n");
    EXPECT_EQ(FileToString(path), "one\r\ntwo\r\n");

    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // The file holds 10 bytes by now, so 6 of the 35 bytes of the next text fit. Those 6 have to
    // be cut off again.
    small.rlim_cur = 16;  // room for a part of the next text only
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // Stays empty if nothing is thrown, so the search for the path further down fails in that case
    // too.
    std::string failure;
    try {
        AppendStringToFile(path, "a line too long for the room left\r\n");
    } catch (const SvError& e) {
        failure = e.description();
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_NE(failure.find(path), std::string::npos) << "a failed append is not a success: " << failure;
    EXPECT_EQ(FileToString(path), "one\r\ntwo\r\n");

    EXPECT_THROW(AppendStringToFile(dir, "x"), SvError);
}

TEST_F(TextFileTest, UnreadableFilesGiveEmptyText) {
    // An empty file, a missing one, a folder and an empty path all read as empty text without an
    // error, so callers cannot tell them apart by the result.
    std::ofstream(dir + "/empty.txt").close();
    EXPECT_EQ(FileToString(dir + "/empty.txt"), "");
    EXPECT_EQ(FileToString(dir + "/missing.txt"), "");
    EXPECT_EQ(FileToString(dir), "");
    EXPECT_EQ(FileToString(""), "");
}

TEST(UtilStrings, LetterCase) {
    // The two functions differ outside ASCII: ToLowerAscii leaves the bytes C3 84 alone, while
    // ToLowerText turns them into C3 A4.
    const struct {
        const char* text;
        const char* ascii;    // ToLowerAscii
        const char* unicode;  // ToLowerText
    } cases[] = {
        {"", "", ""},
        {"ABC xyz 09_", "abc xyz 09_", "abc xyz 09_"},
        {"\xC3\x84RGER \xC3\x89T\xC3\x89", "\xC3\x84rger \xC3\x89t\xC3\x89", "\xC3\xA4rger \xC3\xA9t\xC3\xA9"},
        {"BAD\xFF UTF-8", "bad\xFF utf-8", "bad\xFF utf-8"},  // not UTF-8: only ASCII letters change
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToLowerAscii(c.text), c.ascii) << c.text;
        EXPECT_EQ(ToLowerText(c.text), c.unicode) << c.text;
    }

    // Equality and order can disagree. The last pair is equal with Unicode folding, yet the byte
    // 84 sorts before A4, so a zero from CompareNoCaseAscii is not the same test as EqualsNoCase.
    const struct {
        const char* a;
        const char* b;
        bool equal;
        int ascii;  // sign of CompareNoCaseAscii
    } pairs[] = {
        {"Software", "SOFTWARE", true, 0},  {"abc", "abd", false, -1},  {"abc", "ab", false, 1},
        {"", "", true, 0},                  {"a", "", false, 1},        {"[", "a", false, -1},  // '[' < 'a' though > 'A'
        {"\xC3\x84rger", "\xC3\xA4RGER", true, -1},  // Unicode folding for equality; bytes for the order
    };
    for (const auto& p : pairs) {
        EXPECT_EQ(EqualsNoCase(p.a, p.b), p.equal) << p.a << " / " << p.b;
        const int order = CompareNoCaseAscii(p.a, p.b);
        // Only the sign of the result is relied on, so it is reduced to -1, 0 or 1 first: an order
        // of 5 gives 1 - 0 = 1.
        EXPECT_EQ((order > 0) - (order < 0), p.ascii) << p.a << " / " << p.b;
    }
}

TEST(UtilStrings, Blanks) {
    // The three trims run on the same input. Of two spaces at each end, a one-sided trim leaves
    // the pair at the other end in place.
    const struct {
        const char* text;
        bool blank;
        const char* both;
        const char* leading;
        const char* trailing;
    } cases[] = {
        {"", true, "", "", ""},
        {"   ", true, "", "", ""},
        {"  a b  ", false, "a b", "a b  ", "  a b"},
        {"\ta\t", false, "\ta\t", "\ta\t", "\ta\t"},  // only code 32 is a blank
        {"x", false, "x", "x", "x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsBlank(c.text), c.blank) << '"' << c.text << '"';
        EXPECT_EQ(TrimBlanks(c.text), c.both) << '"' << c.text << '"';
        EXPECT_EQ(TrimLeadingBlanks(c.text), c.leading) << '"' << c.text << '"';
        EXPECT_EQ(TrimTrailingBlanks(c.text), c.trailing) << '"' << c.text << '"';
    }
}

TEST(UtilStrings, TrimAtNull) {
    EXPECT_EQ(TrimAtNull(""), "");
    EXPECT_EQ(TrimAtNull("abc"), "abc");
    // The length argument gets the zero bytes into the string. Everything from the first one on is
    // cut, so the second does not matter.
    EXPECT_EQ(TrimAtNull(std::string("ab\0cd\0", 6)), "ab");
    EXPECT_EQ(TrimAtNull(std::string("\0x", 2)), "");
}

TEST(UtilStrings, RemoveAll) {
    // Removal has to go on until nothing is found: aabb becomes ab after one removal and empty
    // after the next. An empty search text changes nothing.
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

TEST(UtilStrings, SplitByDelimiterKeepsEmptyParts) {
    // Empty parts count here, unlike in SplitToCollection, which drops them: text that ends in the
    // delimiter gives a last empty part, and empty text gives one empty part. An empty delimiter
    // leaves the text whole.
    const struct {
        std::string text, delimiter;
        bool trim;
        std::vector<std::string> parts;
    } cases[] = {
        {"a,,b", ",", false, {"a", "", "b"}},
        {" a , b ", ",", true, {"a", "b"}},
        {" a , b ", ",", false, {" a ", " b "}},
        {"", ",", false, {""}},
        {"a,", ",", false, {"a", ""}},
        {"a::b::", "::", false, {"a", "b", ""}},
        {"a,b", "", false, {"a,b"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SplitByDelimiter(c.text, c.delimiter, c.trim), c.parts) << c.text;
    }
}

}  // namespace
}  // namespace sv
