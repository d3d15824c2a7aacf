#include "reports/ResultFiles.h"

#include "StoredSessions.h"
#include "support/TempDir.h"
#include "support/XmlAssertions.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace sv::test {

namespace {

class ResultFilesTest : public ::testing::Test {
protected:
    std::string Stored(const std::string& id, const std::string& fileName = "") {
        StoredSession s;
        s.sessionId = id;
        return WriteStoredSession(folder, s, fileName);
    }
    std::string Name(const std::string& path) const { return path.substr(folder.size()); }
    std::vector<std::string> Names(const std::vector<std::string>& paths) const {
        std::vector<std::string> names;
        for (const std::string& path : paths) names.push_back(Name(path));
        return names;
    }

    TempDir tmp;
    std::string folder = tmp.path() + "/Sessions/";
};

TEST_F(ResultFilesTest, ListingTakesResultsFilesInAnyLetterCaseInNameOrder) {
    Stored("2026-12-14_10-00-00");
    Stored("2026-12-13_08-00-00", "2026-12-13_08-00-00.OLDHOST.SVR.XML");
    Stored("2026-12-15_07-00-00", "2026-12-15_07-00-00.scanhost.svr.sum.xml");  // a summary
    tmp.Write("Sessions/notes.txt", "not a session");
    tmp.Folder("Sessions/folder.svr.xml");

    EXPECT_EQ(Names(ListResultFiles(false, folder)),
              (std::vector<std::string>{"2026-12-13_08-00-00.OLDHOST.SVR.XML", "2026-12-14_10-00-00.scanhost.svr.xml"}));
    EXPECT_EQ(Names(ListResultFiles(true, folder)),
              (std::vector<std::string>{"2026-12-14_10-00-00.scanhost.svr.xml", "2026-12-13_08-00-00.OLDHOST.SVR.XML"}));
    EXPECT_TRUE(ListResultFiles(true, tmp.File("no-such-folder")).empty());
}

TEST_F(ResultFilesTest, NewestResultsFilePassesOverOtherRootsAndUnreadableFiles) {
    const std::string oldest = Stored("2026-12-10_10-00-00");
    const std::string good = Stored("2026-12-11_10-00-00");
    tmp.Write("Sessions/2026-12-12_10-00-00.scanhost.svr.xml", "<?xml version=\"1.0\"?><SvReport/>");
    tmp.Write("Sessions/2026-12-13_10-00-00.scanhost.svr.xml", "<SortivoResults><session>");  // cut short
    tmp.Write("Sessions/2026-12-14_10-00-00.scanhost.svr.txt", "<SortivoResults/>");

    std::vector<SvError> skipped;
    EXPECT_EQ(FindLastResultsFile(folder, &skipped), good);
    ASSERT_EQ(skipped.size(), 1u);
    EXPECT_EQ(skipped[0].number(), 4002);
    EXPECT_NE(skipped[0].description().find("2026-12-13_10-00-00"), std::string::npos) << skipped[0].description();

    // Only unreadable files and other roots: no answer, each unreadable one reported.
    std::filesystem::remove(good);
    std::filesystem::remove(oldest);
    skipped.clear();
    EXPECT_EQ(FindLastResultsFile(folder, &skipped), "");
    EXPECT_EQ(skipped.size(), 1u);
    EXPECT_EQ(FindLastResultsFile(tmp.File("no-such-folder")), "");
}

TEST_F(ResultFilesTest, SessionOutputFilesByKindInDocumentOrder) {
    StoredSession s;
    const std::string out = tmp.path() + "/out/";
    s.documents = {out + "A.pdf", out + "gone.pdf", out + "A.pdf"};
    s.reports = {out + "session.csv", out + "gone.csv"};
    s.exceptionDocs = {out + "exc/in.P1-1.tif"};
    MakeFiles({out + "A.pdf", out + "session.csv", out + "exc/in.P1-1.tif"});
    XmlDoc doc = ParsedXml(StoredSessionXml(s));
    // A document whose path is missing counts as an empty path.
    doc->document_element().child("session").append_child("document");

    struct Case {
        std::int16_t mask;
        bool existingOnly;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {0, false,
         {out + "A.pdf", out + "gone.pdf", out + "A.pdf", "", out + "session.csv", out + "gone.csv",
          out + "exc/in.P1-1.tif"}},
        {0, true, {out + "A.pdf", out + "A.pdf", out + "session.csv", out + "exc/in.P1-1.tif"}},
        {kOutputReports | kOutputExceptionDocs, true, {out + "session.csv", out + "exc/in.P1-1.tif"}},
        {kOutputDocuments, false, {out + "A.pdf", out + "gone.pdf", out + "A.pdf", ""}},
        {kOutputExceptionDocs, false, {out + "exc/in.P1-1.tif"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetSessionOutputFiles(doc, c.mask, c.existingOnly), c.expected)
            << "mask " << c.mask << " existingOnly " << c.existingOnly;
    }
    EXPECT_TRUE(GetSessionOutputFiles(nullptr, 0, false).empty());
}

}  // namespace

}  // namespace sv::test
