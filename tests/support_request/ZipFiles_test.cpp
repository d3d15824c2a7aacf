/*
 * Exercises ZipFiles against real files in a temporary folder that each test creates for itself.
 * The tests write the inputs, call ZipFiles, then reopen the archive and compare entry names,
 * contents and order. They pin down the size cap, the naming of duplicates, the treatment of
 * backslashes, and what a failed or empty call leaves on disk.
 */
#include "support/ZipFiles.h"

#include "foundation/KnownFolders.h"

#include "support/TempDir.h"
#include "tests/support/ZipEntries.h"

#include <gtest/gtest.h>

#include <QDir>

#include <random>
#include <zip.h>

namespace sv {
namespace {

using test::TempDir;

using test::Noise;

std::vector<std::pair<std::string, std::string>> Entries(const std::string& zipPath) {
    return test::ZipEntries(zipPath);
}

TEST(ZipFilesTest, AddsFilesUnderTheirNamesUntilTheCapIsPassed) {
    TempDir dir;
    const std::vector<std::string> files = {dir.Write("a/one.bin", Noise(150000, 1)),
                                            dir.Write("b/two.bin", Noise(80000, 2)),
                                            dir.Write("c/three.bin", "small")};
    struct Case {
        std::int64_t cap;
        std::size_t entries;
    };
    // With cap 200000 the first file (150000 bytes) stays below it, the second brings the sum to
    // 230000 and is still stored, and the third is left out: 2 entries. Cap 0 means no limit, and
    // cap 100 is passed by the first file alone. Stopping at the cap still returns 0.
    for (const Case c : {Case{200000, 2}, Case{0, 3}, Case{100, 1}}) {
        SCOPED_TRACE(c.cap);
        // Each cap needs its own archive, because ZipFiles appends to one that exists.
        const std::string zip = dir.File("cap" + std::to_string(c.cap) + ".zip");
        const std::string before = QDir::currentPath().toStdString();
        std::string error;
        EXPECT_EQ(ZipFiles(files, 3, zip, 8, false, c.cap, &error), 0) << error;
        EXPECT_EQ(QDir::currentPath().toStdString(), before);
        const auto entries = Entries(zip);
        // Must be an ASSERT: the lines below index entries[0], which an empty result does not
        // have.
        ASSERT_EQ(entries.size(), c.entries);
        EXPECT_EQ(entries[0].first, "one.bin");
        EXPECT_EQ(entries[0].second, test::ReadText(files[0]));
    }
}

TEST(ZipFilesTest, EqualNamesStayApartAndPathsAreKeptOnRequest) {
    TempDir dir;
    const std::string first = dir.Write("a/report.xml", "first");
    const std::string second = dir.Write("b/report.xml", "second");
    const std::string zip = dir.File("req.zip");
    ASSERT_EQ(ZipFiles({first, second}, 2, zip, 8, false, 0), 0);
    // The number continues from names already in the archive, so the same file comes back as
    // "report (3).xml".
    ASSERT_EQ(ZipFiles({first}, 1, zip, 8, false, 0), 0);  // added to the existing archive
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"report.xml", "first"}, {"report (2).xml", "second"}, {"report (3).xml", "first"}};
    EXPECT_EQ(Entries(zip), expected);

    const std::string kept = dir.File("kept.zip");
    ASSERT_EQ(ZipFiles({first}, 1, kept, 8, true, 0), 0);
    // A kept path is the absolute path without its leading slash.
    EXPECT_EQ(Entries(kept).at(0).first, first.substr(1));
}

// A file name holding "\" (an output named after an input may) is stored as one plain name: an
// extractor that reads "\" as a folder separator writes nothing outside its folder.
TEST(ZipFilesTest, BackslashesInANameAreNoFolders) {
    TempDir dir;
    const std::string evil = dir.Write("in/..\\..\\evil.txt", "payload");
    const std::string zip = dir.File("req.zip");
    // Passing one path twice stores it twice; the second entry gets its number before the
    // extension.
    ASSERT_EQ(ZipFiles({evil, evil}, 2, zip, 8, false, 0), 0);
    const std::vector<std::pair<std::string, std::string>> expected = {{".._.._evil.txt", "payload"},
                                                                       {".._.._evil (2).txt", "payload"}};
    EXPECT_EQ(Entries(zip), expected);
    ASSERT_EQ(ZipFiles({evil}, 1, dir.File("kept.zip"), 8, true, 0), 0);
    const std::string kept = Entries(dir.File("kept.zip")).at(0).first;
    EXPECT_EQ(kept.find('\\'), std::string::npos) << kept;
    // Real folder separators survive in a kept path; only the backslashes become underscores.
    EXPECT_TRUE(kept.ends_with("/in/.._.._evil.txt")) << kept;
}

TEST(ZipFilesTest, FailureLeavesTheArchiveAsItWas) {
    TempDir dir;
    const std::string zip = dir.File("req.zip");
    const std::string good = dir.Write("good.txt", "kept");
    ASSERT_EQ(ZipFiles({good}, 1, zip, 8, false, 0), 0);
    // Comparing raw bytes is stricter than comparing entries: a rewritten archive with equal
    // contents could still differ.
    const std::string before = test::ReadText(zip);
    std::string error;
    EXPECT_EQ(ZipFiles({dir.File("missing.txt"), good}, 2, zip, 8, false, 0, &error), 100);
    // Searching with rfind from position 0 matches only at the start, so this checks the message's
    // prefix.
    EXPECT_EQ(error.rfind("Error code returned from zipping function: 100\nERROR# ", 0), 0u) << error;
    EXPECT_NE(error.find("missing.txt"), std::string::npos);
    EXPECT_NE(error.find("\nApplication Path=" + AppFolder()), std::string::npos) << error;
    EXPECT_EQ(test::ReadText(zip), before);

    // Nothing to add makes no archive.
    EXPECT_EQ(ZipFiles({good}, 0, dir.File("none.zip"), 8, false, 0), 0);
    // The count of 0 decides here, although the list holds a file.
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(dir.File("none.zip"))));
}

}  // namespace
}  // namespace sv
