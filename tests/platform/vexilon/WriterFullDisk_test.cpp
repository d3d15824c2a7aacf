// Writers on a full disk: a document whose file cannot be written whole is never committed (nor
// told to the caller as complete, right before its last step), and its one error line names the
// document (not the temporary file it is built in) and the system's reason (not the step of the
// image library that met it).
// The disk fills through a file-size limit set in a child process, at points from the first bytes
// to the last few, which stdio would only notice at its final flush.

#include "tests/support/FileSizeLimit.h"
#include "tests/support/Fixtures.h"
#include "WriterSupport.h"

#include "foundation/ReplacingFile.h"
#include "foundation/SvError.h"
#include "platform/vexilon/codecs/DocumentWriter.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace sv::vx::test {
namespace {

namespace fs = std::filesystem;

using sv::test::LimitedRun;
using sv::test::RunWithFileSizeLimit;

struct FullDiskCase {
    const char* format;
    bool append;  // dest already holds a page
};

class WriterFullDisk : public ::testing::TestWithParam<FullDiskCase> {};

TEST_P(WriterFullDisk, ADocumentCutShortIsNeverCommitted) {
    const FullDiskCase c = GetParam();
    TempDir dir;
    std::vector<Raster> pages;
    for (int i = 0; i < 6; ++i) pages.push_back(MakePattern(400, 300, i % 2 ? 8 : 1, 200, 30 + i));
    const std::string source = dir.File("scan.tif");
    WriteTiff(source, {pages[0], pages[2], pages[4]}, Opt(4));
    WriteTiff(dir.File("grey.tif"), {pages[1], pages[3], pages[5]}, Opt(5));
    const std::string ext = std::string(".") + (std::string(c.format) == "PDF" ? "pdf" : "tif");

    // A commit that told of its last step before it failed says so after its error.
    const auto build = [&](const std::string& dest) {
        DocumentWriter doc(dest, DocumentWriter::Start::Append, WriteOptions{}, c.format);
        doc.AppendPages(source, 1, 3);
        doc.AppendPages(dir.File("grey.tif"), 1, 3);
        bool told = false;
        try {
            doc.Commit([&](const std::string&) { told = true; });
        } catch (const SvError& error) {
            if (told) throw SvError(error.number(), error.source(), error.description() + " (told as complete)");
            throw;
        }
    };
    const std::string seed = dir.File("seed" + ext);
    if (c.append) {
        DocumentWriter doc(seed, DocumentWriter::Start::New, WriteOptions{}, c.format);
        doc.AppendPages(source, 1, 1);
        doc.Commit();
    }
    const std::string oldContent = c.append ? sv::test::ReadText(seed) : std::string();
    const std::string whole = dir.File("whole" + ext);
    if (c.append) fs::copy_file(seed, whole);
    build(whole);
    const auto size = static_cast<std::uint64_t>(fs::file_size(whole));

    for (const std::uint64_t limit : {std::uint64_t{4}, std::uint64_t{200}, size / 2, size - 600, size - 1}) {
        SCOPED_TRACE("limit " + std::to_string(limit) + " of " + std::to_string(size));
        TempDir out;
        const std::string dest = out.File("doc" + ext);
        if (c.append) fs::copy_file(seed, dest);
        const LimitedRun outcome = RunWithFileSizeLimit(limit, [&] {
            build(dest);
            return std::string();
        });
        EXPECT_EQ(outcome.result, LimitedRun::kRaised);
        // One line, naming the document (not its temporary file) and the system's reason.
        EXPECT_EQ(outcome.text, "Cannot write " + dest + ": " + std::strerror(EFBIG));
        if (c.append) {
            EXPECT_EQ(sv::test::ReadText(dest), oldContent);
        } else {
            EXPECT_FALSE(fs::exists(dest));
        }
        EXPECT_EQ(std::distance(fs::directory_iterator(out.path()), fs::directory_iterator()), c.append ? 1 : 0)
            << "a temporary file was left behind";
    }
    // With room enough the same document is written whole.
    TempDir out;
    const std::string dest = out.File("doc" + ext);
    if (c.append) fs::copy_file(seed, dest);
    EXPECT_EQ(RunWithFileSizeLimit(size + 1,
                                   [&] {
                                       build(dest);
                                       return std::string();
                                   })
                  .result,
              LimitedRun::kReturned);
    EXPECT_EQ(sv::test::ReadText(dest), sv::test::ReadText(whole));
}

INSTANTIATE_TEST_SUITE_P(Formats, WriterFullDisk,
                         ::testing::Values(FullDiskCase{"PDF", false}, FullDiskCase{"PDF", true},
                                           FullDiskCase{"TIFF", false}, FullDiskCase{"TIFF", true}),
                         [](const auto& p) {
                             return std::string(p.param.format) + (p.param.append ? "Append" : "New");
                         });

TEST(ReplacingFileFullDisk, AFailedWriteLeavesTheOldContent) {
    TempDir dir;
    const std::string path = dir.Write("notes.txt", "old content");
    const std::string big(100000, 'x');
    EXPECT_EQ(RunWithFileSizeLimit(50000,
                                   [&] {
                                       if (ReplaceFileContent(path, big) != 0) throw SvError(1, "test", "failed");
                                       return std::string();
                                   })
                  .result,
              LimitedRun::kRaised);
    EXPECT_EQ(sv::test::ReadText(path), "old content");
}

}  // namespace
}  // namespace sv::vx::test
