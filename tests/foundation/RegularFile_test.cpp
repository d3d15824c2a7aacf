// Files are opened and read only when they are regular files, and nothing waits on what is not
// one: a FIFO without a writer, a device or a folder in a file's place is refused at once.
#include "foundation/RegularFile.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace sv {
namespace {

using test::TempDir;

TEST(RegularFile, OnlyRegularFilesAreOpenedOrRead) {
    TempDir dir;
    const std::string file = dir.Write("page.pdf", "%PDF-1.4\n");
    const std::string fifo = dir.File("fifo.pdf");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const std::string link = dir.File("link.pdf");
    std::filesystem::create_symlink(file, link);
    struct Case {
        std::string path;
        std::string why;  // empty: opened
    };
    for (const Case& c : {Case{file, ""}, Case{link, ""}, Case{fifo, kNotRegularFile}, Case{dir.path(), kNotRegularFile},
                          Case{"/dev/null", kNotRegularFile}, Case{"/dev/zero", kNotRegularFile},
                          Case{dir.File("missing.pdf"), "No such file or directory"}}) {
        std::string why;
        const int fd = OpenRegularFile(c.path, why);
        EXPECT_EQ(fd >= 0, c.why.empty()) << c.path;
        EXPECT_EQ(fd >= 0 ? "" : why, c.why) << c.path;
        if (fd >= 0) {
            char head[8] = {};
            EXPECT_EQ(::read(fd, head, 5), 5);  // reads as usual
            ::close(fd);
        }
        EXPECT_EQ(RegularFileError(c.path), c.why) << c.path;
        std::string bytes = "left over";
        EXPECT_EQ(ReadRegularFile(c.path, bytes, why), c.why.empty()) << c.path;
        EXPECT_EQ(bytes, c.why.empty() ? "%PDF-1.4\n" : "") << c.path;
        if (!c.why.empty()) EXPECT_EQ(why, c.why) << c.path;
    }
}

TEST(RegularFile, AFileLargerThanItsReaderTakesIsNotRead) {
    TempDir dir;
    const std::string file = dir.Write("large.ini", std::string((3 << 20) + 1, 'x'));
    std::string bytes, why;
    EXPECT_FALSE(ReadRegularFile(file, bytes, why, 3 << 20));
    EXPECT_EQ(why, "larger than 3 MB");
    EXPECT_TRUE(bytes.empty());
    EXPECT_TRUE(ReadRegularFile(file, bytes, why, (3 << 20) + 1));
    EXPECT_EQ(bytes.size(), (3u << 20) + 1);
}

}  // namespace
}  // namespace sv
