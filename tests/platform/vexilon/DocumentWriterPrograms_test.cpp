// Writers of two programs appending to the same documents at the same time: each append lands
// whole, none writes over the other's pages.

#include "tests/support/Fixtures.h"
#include "WriterSupport.h"

#include "foundation/SvError.h"
#include "platform/vexilon/codecs/DocumentWriter.h"
#include "platform/vexilon/codecs/FolderWriteLock.h"
#include "platform/vexilon/codecs/PageLoader.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace sv::vx::test {
namespace {

TEST(DocumentWriterPrograms, AppendsOfTwoProgramsToOneDocumentAllLand) {
    TempDir dir;
    const Raster page = MakePattern(200, 160, 1, 200, 7);
    constexpr int kAppends = 25;
    for (const char* name : {"doc.tif", "doc.pdf"}) {
        SCOPED_TRACE(name);
        const std::string dest = dir.File(name);
        {
            DocumentWriter first(dest, DocumentWriter::Start::New, {});
            first.AppendPage(page, nullptr);
            first.Commit();
        }
        std::vector<pid_t> programs;
        for (int program = 0; program < 2; ++program) {
            const pid_t child = ::fork();
            if (child == 0) {
                try {
                    for (int i = 0; i < kAppends; ++i) {
                        DocumentWriter doc(dest, DocumentWriter::Start::Append, {});
                        doc.AppendPage(page, nullptr);
                        doc.Commit();
                    }
                } catch (...) {
                    ::_exit(2);
                }
                ::_exit(0);
            }
            programs.push_back(child);
        }
        for (const pid_t child : programs) {
            int status = 0;
            ::waitpid(child, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        }
        EXPECT_EQ(PageCount(dest), 1 + 2 * kAppends);
    }
}

// A writer held up by another one past its patience gives up with an error and writes nothing;
// the folder is free again once the other one lets go.
TEST(DocumentWriterPrograms, AWriterThatCannotHaveTheFolderWritesNothing) {
    TempDir dir;
    const std::string dest = dir.File("doc.tif");
    FolderWriteLock other(dest);
    try {
        FolderWriteLock waiting(dest, std::chrono::milliseconds(0));
        ADD_FAILURE() << "the folder was taken twice";
    } catch (const SvError& error) {
        EXPECT_NE(error.description().find("is not written"), std::string::npos) << error.description();
    }
    other.Release();
    DocumentWriter doc(dest, DocumentWriter::Start::New, {});
    doc.AppendPage(MakePattern(200, 160, 1, 200, 7), nullptr);
    doc.Commit();
    EXPECT_EQ(PageCount(dest), 1);
}

}  // namespace
}  // namespace sv::vx::test
