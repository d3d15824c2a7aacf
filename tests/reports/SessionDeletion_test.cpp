#include "reports/SessionDeletion.h"

#include "StoredSessions.h"
#include "reports/SessionSummaries.h"
#include "support/MessageBoxCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace sv::test {

namespace {

namespace fs = std::filesystem;

class SessionDeletionTest : public ::testing::Test {
protected:
    // A stored session whose project puts its output below <base>/jobs/out/<SessionID>.
    std::string Store(StoredSession s) {
        s.outputRoot = tmp.path() + "/jobs/out/<SessionID>";
        return WriteStoredSession(tmp.path() + "/Sessions", s);
    }
    std::string Root(const std::string& id = "2026-12-14_10-00-00") const { return tmp.path() + "/jobs/out/" + id; }

    TempDir tmp;
    StoredProjectReader projects;
    MessageBoxCapture boxes;
};

TEST_F(SessionDeletionTest, DeletesOnlyWhatLiesInsideTheSessionsFolders) {
    const std::string root = Root();
    const std::string base = tmp.path();
    StoredSession s;
    s.documents = {root + "/Output/INV1/INV1.pdf", root + "/Output/INV2.pdf", root + "/Output/gone.pdf",
                   root + "/Linked/doc.pdf", root + "/../../victim.txt"};
    s.reports = {root + "/Reports/session.csv", base + "/elsewhere/report.csv"};
    s.exceptionDocs = {root + "/Exceptions/batch1.P1-1.tif"};
    MakeFiles({root + "/Output/INV1/INV1.pdf", root + "/Output/INV2.pdf", root + "/Reports/session.csv",
               root + "/Exceptions/batch1.P1-1.tif", base + "/elsewhere/report.csv", base + "/jobs/victim.txt",
               base + "/secret/doc.pdf"});
    fs::create_directory_symlink(base + "/secret", root + "/Linked");
    const std::string results = Store(s);

    SessionDeletion deletion(projects);
    EXPECT_TRUE(deletion.DeleteOutputFiles(results));
    EXPECT_TRUE(boxes.Texts().empty());

    for (const char* gone : {"/Output", "/Reports", "/Exceptions"}) EXPECT_FALSE(fs::exists(root + gone)) << gone;
    EXPECT_TRUE(fs::is_symlink(root + "/Linked")) << "a link to a folder is no output file";
    EXPECT_TRUE(fs::exists(root)) << "the root still holds the link";
    for (const char* kept : {"/elsewhere/report.csv", "/jobs/victim.txt", "/secret/doc.pdf"}) {
        EXPECT_TRUE(fs::exists(base + kept)) << kept;
    }
    EXPECT_EQ(deletion.Outside(), (std::vector<std::string>{root + "/Linked/doc.pdf", root + "/../../victim.txt",
                                                            base + "/elsewhere/report.csv"}));
}

TEST_F(SessionDeletionTest, TidyingRemovesEmptyFoldersUpToTheRootOnly) {
    StoredSession s;
    s.documents = {Root() + "/a/b/c/doc.pdf", Root() + "/a/side/doc2.pdf"};
    s.exceptionFolder = tmp.path() + "/exc";
    s.exceptionDocs = {tmp.path() + "/exc/deep/x.P1-1.tif"};
    MakeFiles({Root() + "/a/b/c/doc.pdf", Root() + "/a/side/doc2.pdf", tmp.path() + "/exc/deep/x.P1-1.tif"});
    const std::string results = Store(s);

    SessionDeletion deletion(projects);
    EXPECT_TRUE(deletion.DeleteOutputFiles(results));
    EXPECT_FALSE(fs::exists(Root())) << "the emptied root goes too";
    EXPECT_TRUE(fs::is_directory(tmp.path() + "/jobs/out")) << "never above the root, empty or not";
    EXPECT_FALSE(fs::exists(tmp.path() + "/exc"));
    EXPECT_TRUE(fs::is_directory(tmp.path()));
    EXPECT_TRUE(deletion.Outside().empty());
}

TEST_F(SessionDeletionTest, AReadOnlyFileStaysAndFailsItsSession) {
    StoredSession s;
    s.documents = {Root() + "/Output/locked.pdf", Root() + "/Output/free.pdf"};
    MakeFiles(s.documents);
    ASSERT_EQ(::chmod(s.documents[0].c_str(), 0444), 0);
    const std::string results = Store(s);

    SessionDeletion deletion(projects);
    EXPECT_FALSE(deletion.DeleteOutputFiles(results));
    EXPECT_TRUE(fs::exists(s.documents[0]));
    EXPECT_FALSE(fs::exists(s.documents[1]));
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"File '" + s.documents[0] + "' can not be deleted\nPermission denied"});
}

TEST_F(SessionDeletionTest, WithoutAStoredProjectNothingIsDeleted) {
    StoredSession s;  // no output root: the results file holds no project
    s.documents = {tmp.path() + "/out/doc.pdf"};
    MakeFiles(s.documents);
    const std::string results = WriteStoredSession(tmp.path() + "/Sessions", s);

    SessionDeletion deletion(projects);
    EXPECT_TRUE(deletion.DeleteOutputFiles(results));
    EXPECT_TRUE(fs::exists(s.documents[0]));
    EXPECT_EQ(deletion.Outside(), s.documents);

    // A results file that does not load touches nothing.
    const std::string corrupt = tmp.Write("Sessions/bad.svr.xml", "<SortivoResults>");
    EXPECT_TRUE(deletion.DeleteOutputFiles(corrupt));
    EXPECT_TRUE(fs::exists(s.documents[0]));
}

TEST_F(SessionDeletionTest, ResultsFileGoesWithItsSummary) {
    const std::string results = Store(StoredSession{});
    SummarySaving saving;
    ASSERT_TRUE(LoadSessionSummary(results, saving));
    ASSERT_TRUE(fs::exists(SessionSummaryPath(results)));

    SessionDeletion deletion(projects);
    EXPECT_TRUE(deletion.DeleteResultsFile(results));
    EXPECT_FALSE(fs::exists(results));
    EXPECT_FALSE(fs::exists(SessionSummaryPath(results)));

    StoredSession later;
    later.sessionId = "2026-12-14_11-00-00";
    const std::string locked = Store(later);
    ASSERT_EQ(::chmod(locked.c_str(), 0444), 0);
    EXPECT_FALSE(deletion.DeleteResultsFile(locked));
    EXPECT_TRUE(fs::exists(locked));
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(boxes.Texts()[0], "File '" + locked + "' can not be deleted\nPermission denied");
}

}  // namespace

}  // namespace sv::test
