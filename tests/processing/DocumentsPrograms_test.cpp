// Two programs writing documents of the same names into one folder at the same time: under
// "Create unique file name" each document, and each exception document, lands in a file of its
// own, with its own pages. SV_TRIALS raises the number of trials (1 by default).
#include "DocumentsFixture.h"

#include "platform/vexilon/codecs/PageLoader.h"
#include "tests/support/StartLine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <unistd.h>

namespace sv::test {
namespace {

namespace fs = std::filesystem;

constexpr int kProgramsSeparate = 101;
constexpr int kProgramsDocuments = 16;

// The files of a folder with their page counts.
std::map<std::string, int> ProgramsPagesOfFiles(const std::string& folder) {
    std::map<std::string, int> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        files[name] = name.front() == '.' ? -1 : vx::PageCount(entry.path().string());
    }
    return files;
}

TEST_F(DocumentsTest, TwoProgramsChoosingFreeNamesInOneFolderEachWriteFilesOfTheirOwn) {
    Profile(kProgramsSeparate);
    Set("Doc\\IfExists", "101");  // Create unique file name
    Set("Output\\ExceptionFolder", out);
    // A page without a document ID first (an exception document a.P1-1.tif), then 16 documents
    // named A of two pages each.
    std::vector<std::string> pages{""};
    for (int i = 0; i < kProgramsDocuments; ++i) pages.insert(pages.end(), {"A", ""});
    MakeInput({{"a.tif", pages}});
    const int trials = CountFromEnvironment("SV_TRIALS");
    int merged = 0;
    for (int trial = 0; trial < trials; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial + 1));
        fs::remove_all(out);
        fs::create_directories(out);
        StartLine start;
        std::vector<pid_t> programs;
        for (int program = 0; program < 2; ++program) {
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                start.Wait();
                try {
                    Run();
                } catch (...) {
                    ::_exit(2);
                }
                ::_exit(0);
            }
            programs.push_back(child);
        }
        start.Go();
        for (const pid_t child : programs) EXPECT_EQ(ExitCodeOf(child), 0);
        const std::map<std::string, int> files = ProgramsPagesOfFiles(out);
        int documents = 0, exceptions = 0;
        for (const auto& [name, count] : files) {
            if (name.rfind("A.", 0) == 0) {
                ++documents;
                EXPECT_EQ(count, 2) << name;
            } else if (name.rfind("a.P1-1.", 0) == 0) {
                ++exceptions;
                EXPECT_EQ(count, 1) << name;
            } else {
                ADD_FAILURE() << "unexpected file " << name;
            }
        }
        EXPECT_EQ(documents, 2 * kProgramsDocuments);
        EXPECT_EQ(exceptions, 2);
        if (documents != 2 * kProgramsDocuments || exceptions != 2) ++merged;
    }
    if (trials > 1) std::cout << "trials with files merged or lost: " << merged << " of " << trials << "\n";
}

}  // namespace
}  // namespace sv::test
