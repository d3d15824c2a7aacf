// Reading pages leaves nothing behind that fails when the process ends: a process that read
// pages of two different PDF files, on their own and through a program-wide image object
// (made on first use and destroyed with the program's statics, as the listing's is), ends
// with status 0. The test starts this program again to do the reading, so the libraries
// have done nothing before, as in a command-line run.
#include "tests/support/Fixtures.h"

#include "platform/vexilon/codecs/PageLoader.h"
#include "platform/vexilon/objects/ImageObject.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace sv::vx {
namespace {

// Set in the started program: the files to read, "|" between them.
constexpr const char* kFilesVariable = "SV_VX_EXIT_TEST_FILES";

ImageObject& ProgramImage() {
    static ImageObject image;
    return image;
}

// The started program's part: reads the first page of each file and exits (3 for a
// failed read, else 0 unless ending fails).
[[noreturn]] void ReadAndExit(const std::string& files) {
    ImageObject& image = ProgramImage();
    for (std::size_t start = 0; start <= files.size();) {
        const std::size_t end = std::min(files.find('|', start), files.size());
        const std::string file = files.substr(start, end - start);
        try {
            LoadPage(file, 1);
            image.OpenPage(file, 1);
            if (image.RunCommand("TiffInfoXml[" + file + "?1]").empty()) std::_Exit(3);
        } catch (...) {
            std::_Exit(3);
        }
        start = end + 1;
    }
    std::exit(0);
}

// The wait status of this program started again on this test with the files to read.
int RunReader(const std::vector<std::string>& files) {
    std::string list;
    for (const std::string& f : files) list += (list.empty() ? "" : "|") + f;
    const std::string variable = std::string(kFilesVariable) + "=" + list;
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) env.push_back(*e);
    env.push_back(const_cast<char*>(variable.c_str()));
    env.push_back(nullptr);
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    char program[] = "/proc/self/exe";
    char* argv[] = {program, const_cast<char*>(filter.c_str()), nullptr};
    // Its own test report would read as this one's.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program, &quiet, nullptr, argv, env.data());
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return status;
}

TEST(ProcessExit, AfterReadingPagesOfTwoPdfFiles) {
    if (const char* files = std::getenv(kFilesVariable)) ReadAndExit(files);
    test::TempDir dir;
    const std::string first = dir.File("first.pdf"), second = dir.File("second.pdf");
    test::PdfPage scanned;
    scanned.kind = test::PdfPage::Kind::ScannedImage;
    scanned.image = test::MakePattern(240, 320, 1, 100, 1);
    scanned.encoding = test::PdfPage::Encoding::G4;
    test::WritePdf(first, {scanned, test::PdfPage{}});
    test::WritePdf(second, {test::PdfPage{}, scanned});

    const int status = RunReader({first, second, first});
    ASSERT_TRUE(WIFEXITED(status)) << (WIFSIGNALED(status) ? "ended by signal " + std::to_string(WTERMSIG(status))
                                                           : "wait status " + std::to_string(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace sv::vx
