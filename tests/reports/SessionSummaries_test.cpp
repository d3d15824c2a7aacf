/*
 * Checks how a small summary is built from a session's results file, cached beside it and read
 * back. A test writes a results file into a temporary folder, calls LoadSessionSummary() and looks
 * at the returned document and at the file SessionSummaryPath() names. Whether a load read the
 * cache or rebuilt it can not be seen from the counts, so the tests put a foreign attribute into
 * the cached file and see if it comes back. The SummarySaving object carries a failed save from
 * one load to the next, so one object stands for one listing.
 */
#include "reports/SessionSummaries.h"

#include "StoredSessions.h"
#include "foundation/FileTimeStamp.h"
#include "support/TempDir.h"
#include "support/XmlAssertions.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>

namespace sv::test {

namespace {

namespace fs = std::filesystem;

class SessionSummariesTest : public ::testing::Test {
protected:
    // Returns the path of the written results file; with an empty fileName WriteStoredSession
    // chooses the name.
    std::string Stored(const StoredSession& s, const std::string& fileName = "") {
        return WriteStoredSession(folder, s, fileName);
    }
    // The first summary at any depth, or an empty node when the document has none, which one test
    // relies on.
    static pugi::xml_node Summary(const XmlDoc& doc) {
        return SelectSingleNode(doc->document_element(), "//summary").node();
    }
    // The summary's attributes as "name=value" in their order (path and modif left out).
    static std::string Counts(pugi::xml_node summary) {
        // Every pair is followed by a space, the last one too, so the expected strings end with
        // one. The order matters as well: a count written in another place fails the comparison.
        std::string out;
        for (const pugi::xml_attribute a : summary.attributes()) {
            const std::string name = a.name();
            if (name == "path" || name == "modif") continue;
            out += name + "=" + a.value() + " ";
        }
        return out;
    }
    // Marks the cached summary file so a later load shows whether it was read or rebuilt.
    static void MarkSummaryFile(const std::string& resultsPath, const std::string& xpath = "//summary",
                                const char* attribute = "cachedMark", const char* value = "1") {
        // Edits the summary file and not the results file, whose time stamp must stay the one
        // noted in the summary. A null value leaves the attribute out, an empty string keeps it
        // with no content; the two are different cases of an incomplete cache. A failed ASSERT in
        // here ends this helper, not the calling test.
        const XmlDoc cached = OpenXml(SessionSummaryPath(resultsPath));
        ASSERT_TRUE(cached);
        pugi::xml_node node = SelectSingleNode(cached->document_element(), xpath).node();
        node.remove_attribute(attribute);
        if (value != nullptr) node.append_attribute(attribute).set_value(value);
        ASSERT_TRUE(SaveXml(cached, SessionSummaryPath(resultsPath)));
    }

    // tmp must stay above folder, which is initialised from its path.
    TempDir tmp;
    std::string folder = tmp.path() + "/Sessions/";
    SummarySaving saving;
};

TEST_F(SessionSummariesTest, SummaryPathReplacesTheEndingOnly) {
    // The ending is found in any letter case and written back in small letters. The same text
    // inside a folder name is left alone, and a path without the ending, even an empty one, gets
    // .sum.xml added.
    const std::pair<const char*, const char*> cases[] = {
        {"/s/2026-12-14_10-00-00.HOST.svr.xml", "/s/2026-12-14_10-00-00.HOST.svr.sum.xml"},
        {"/s/X.SVR.XML", "/s/X.svr.sum.xml"},
        {"/s/X.Svr.Xml", "/s/X.svr.sum.xml"},
        {"/old.svr.xml/a.svr.xml", "/old.svr.xml/a.svr.sum.xml"},
        {"/s/plain.xml", "/s/plain.xml.sum.xml"},
        {"", ".sum.xml"},
    };
    for (const auto& [results, summary] : cases) EXPECT_EQ(SessionSummaryPath(results), summary) << results;
}

TEST_F(SessionSummariesTest, BuiltSummaryDropsTheInputTreeAndCountsTheWholeDocument) {
    // The expected counts come from here: 3 input files with 2 pages and 2 barcodes each, plus one
    // file with one image in the added folder, make file=4, image=7 and Barcode=6. The exceptions
    // are the session's own, the one below a page and the one on a document, so 3. The document in
    // docExcept does not count as a document.
    StoredSession s;
    s.outputRoot = "/out";
    s.inputFiles = 3;
    s.documents = {"/out/A.pdf", "/out/B.pdf"};
    s.exceptionDocs = {"/out/Exceptions/x.P1-1.tif"};
    s.reports = {"/out/session.csv"};
    s.sessionExceptions = {"Stopped"};
    XmlDoc results = ParsedXml(StoredSessionXml(s));
    pugi::xml_node session = results->document_element().child("session");
    // An exception deep below a page, a folder of the input tree, and one on an output document.
    session.child("file").child("image").child("Results").append_child("Exception").text().set("deep");
    // Put before the files, the folder is a second kind of input tree that must go from the
    // summary, yet its file and image are counted. Counting therefore has to come before the
    // removal.
    session.prepend_child("folder").append_child("file").append_child("image");
    session.child("document").append_child("Exception").text().set("on a document");
    const std::string path = folder + "2026-12-14_10-00-00.scanhost.svr.xml";
    ASSERT_TRUE(SaveXml(results, path));

    const XmlDoc summary = LoadSessionSummary(path, saving);
    ASSERT_TRUE(summary);
    const pugi::xml_node summarySession = summary->document_element().child("session");
    EXPECT_FALSE(summarySession.child("file"));
    EXPECT_FALSE(summarySession.child("folder"));
    for (const char* kept : {"TestDefinition", "document", "docExcept", "report", "Exception", "project"}) {
        EXPECT_TRUE(summarySession.child(kept)) << kept;
    }
    EXPECT_EQ(std::string(summarySession.last_child().name()), "summary");
    EXPECT_EQ(Counts(summarySession.last_child()), "file=4 image=7 Barcode=6 document=2 report=1 Exception=3 ");
    EXPECT_EQ(GetAttribute(summarySession.last_child(), "path"), path);
    // The noted time is that of the results file; a later load compares it to find out whether the
    // summary is stale.
    EXPECT_EQ(GetAttribute(summarySession.last_child(), "modif"), GetFileTimeStamp(path, kFileTimeModified));
    EXPECT_EQ(std::string(summarySession.attribute("sessionId").value()), s.sessionId);

    // The same summary was saved beside the results file, which stays as it was.
    EXPECT_EQ(XmlText(OpenXml(SessionSummaryPath(path))), XmlText(summary));
    EXPECT_EQ(XmlText(OpenXml(path)), XmlText(results));
}

TEST_F(SessionSummariesTest, ValidCacheIsReadAndStaleOrIncompleteOnesAreRebuilt) {
    // The first load has no cache and creates the file that the marks below are put into.
    const std::string path = Stored(StoredSession{});
    ASSERT_TRUE(LoadSessionSummary(path, saving));
    ASSERT_TRUE(fs::exists(SessionSummaryPath(path)));

    // A valid cache is read, not rebuilt: the mark survives.
    MarkSummaryFile(path);
    EXPECT_EQ(GetAttribute(Summary(LoadSessionSummary(path, saving)), "cachedMark"), "1");

    // A path differing only in letter case and a count of 0 are still valid.
    {
        // The whole path is put in capitals, folders included, so the comparison has to ignore
        // letter case throughout.
        std::string upper = path;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        MarkSummaryFile(path, "//summary", "path", upper.c_str());
    }
    // A 0 is a count like any other; it must not be taken for a missing one.
    MarkSummaryFile(path, "//summary", "document", "0");
    EXPECT_EQ(GetAttribute(Summary(LoadSessionSummary(path, saving)), "cachedMark"), "1");

    struct Case {
        const char* what;
        std::function<void()> spoil;
    };
    // Each entry spoils one condition of a valid cache. The results file keeps its content and
    // gets a time 5 seconds later, so the time stamp alone makes that summary stale.
    const Case cases[] = {
        {"written for another path", [&] { MarkSummaryFile(path, "//summary", "path", "/other.svr.xml"); }},
        {"a count missing", [&] { MarkSummaryFile(path, "//summary", "Exception", nullptr); }},
        {"a count empty", [&] { MarkSummaryFile(path, "//summary", "Barcode", ""); }},
        {"results file written again",
         [&] { fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(5)); }},
        {"summary does not parse", [&] { WriteText(SessionSummaryPath(path), "<SortivoResults><session>"); }},
        {"summary missing", [&] { fs::remove(SessionSummaryPath(path)); }},
    };
    for (const Case& c : cases) {
        // Marking needs a summary that parses, so a case depends on the one before having rebuilt
        // the file. The mark goes in before the spoiling: without it a rebuild could not be told
        // from a read.
        MarkSummaryFile(path);
        c.spoil();
        const XmlDoc summary = LoadSessionSummary(path, saving);
        ASSERT_TRUE(summary) << c.what;
        // GetAttribute gives an empty text for a missing attribute, so this means the mark is gone
        // and the summary was built anew.
        EXPECT_EQ(GetAttribute(Summary(summary), "cachedMark"), "") << c.what;
        EXPECT_EQ(GetAttribute(Summary(summary), "modif"), GetFileTimeStamp(path, kFileTimeModified)) << c.what;
        EXPECT_EQ(XmlText(OpenXml(SessionSummaryPath(path))), XmlText(summary)) << c.what << ": cache rewritten";
    }
}

TEST_F(SessionSummariesTest, DocumentsOfOtherShapes) {
    // No session element: nothing to summarise, so nothing is ever valid and each load rebuilds.
    const std::string noSession = tmp.Write("Sessions/a.svr.xml", "<SortivoResults><file path='/x.tif'/></SortivoResults>");
    XmlDoc summary = LoadSessionSummary(noSession, saving);
    ASSERT_TRUE(summary);
    EXPECT_FALSE(Summary(summary));
    EXPECT_TRUE(summary->document_element().child("file")) << "only the input tree of a session is removed";

    // Two sessions: two summaries with the same whole-document counts.
    const std::string two = tmp.Write("Sessions/b.svr.xml",
                                      "<SortivoResults><session><file><image/></file></session>"
                                      "<session><file/><document path='/o.pdf'/></session></SortivoResults>");
    // The counts are of the document, not of the session they stand in: 1 + 1 files, one image and
    // one document appear in both summaries.
    summary = LoadSessionSummary(two, saving);
    const pugi::xpath_node_set summaries = SelectNodes(summary->document_element(), "session/summary");
    ASSERT_EQ(summaries.size(), 2u);
    EXPECT_EQ(Counts(summaries[0].node()), "file=2 image=1 Barcode=0 document=1 report=0 Exception=0 ");
    EXPECT_EQ(Counts(summaries[1].node()), Counts(summaries[0].node()));

    // Another root still gets a summary.
    const std::string other = tmp.Write("Sessions/c.svr.xml", "<SvReport><session><file/></session></SvReport>");
    summary = LoadSessionSummary(other, saving);
    ASSERT_TRUE(summary);
    EXPECT_EQ(std::string(summary->document_element().name()), "SvReport");
    EXPECT_TRUE(fs::exists(SessionSummaryPath(other)));
}

TEST_F(SessionSummariesTest, ResultsFileThatDoesNotLoadGivesNothingAndTouchesNoSummary) {
    const std::string corrupt = tmp.Write("Sessions/bad.svr.xml", "<SortivoResults><session>");
    EXPECT_FALSE(LoadSessionSummary(corrupt, saving));
    EXPECT_FALSE(fs::exists(SessionSummaryPath(corrupt)));

    const std::string old = tmp.Write("Sessions/old.svr.sum.xml", "<SortivoResults/>");
    // The results file does not exist here. Its old summary must be neither emptied nor removed,
    // and a file that can not be read is no failed save, so saving stays enabled for the other
    // sessions of the listing.
    EXPECT_FALSE(BuildSessionSummary(folder + "old.svr.xml", saving));
    EXPECT_EQ(ReadText(old), "<SortivoResults/>");
    EXPECT_FALSE(saving.disabled);
}

TEST_F(SessionSummariesTest, ResultsFileWithCapitalEndingKeepsItsContent) {
    // Were the ending matched in small letters alone, the summary would not be at the expected
    // name. Comparing the text before and after makes sure the save did not go into the results
    // file itself.
    const std::string path = Stored(StoredSession{}, "X.SVR.XML");
    const std::string before = ReadText(path);
    const XmlDoc summary = LoadSessionSummary(path, saving);
    ASSERT_TRUE(summary);
    EXPECT_EQ(ReadText(path), before);
    EXPECT_TRUE(fs::exists(folder + "X.svr.sum.xml"));
    // Read back from its cache the next time.
    MarkSummaryFile(path);
    EXPECT_EQ(GetAttribute(Summary(LoadSessionSummary(path, saving)), "cachedMark"), "1");
}

TEST_F(SessionSummariesTest, AfterOneFailedSaveTheListingSavesNoMoreSummaries) {
    StoredSession s;
    const std::string first = Stored(s);
    s.sessionId = "2026-12-14_11-00-00";
    const std::string second = Stored(s);
    // A folder in the first summary's place: its save fails.
    fs::create_directories(SessionSummaryPath(first) + "/inside");
    // No waiting for a save that can not succeed.
    saving.retrySeconds = 0;

    const XmlDoc a = LoadSessionSummary(first, saving);
    ASSERT_TRUE(a);
    EXPECT_EQ(GetAttribute(Summary(a), "file"), "2") << "the built summary serves the listing";
    EXPECT_TRUE(saving.disabled);

    // The second summary could be saved without trouble; it is held back because saving was
    // disabled by the first. A folder that can not be written thus costs one failed attempt and
    // not one per session.
    const XmlDoc b = LoadSessionSummary(second, saving);
    ASSERT_TRUE(b);
    EXPECT_FALSE(fs::exists(SessionSummaryPath(second))) << "no save tried after the first failure";

    // The next listing tries again.
    SummarySaving next;
    // The disabled state lives in the SummarySaving object, so a new object starts with saving
    // enabled.
    ASSERT_TRUE(LoadSessionSummary(second, next));
    EXPECT_TRUE(fs::exists(SessionSummaryPath(second)));
}

}  // namespace

}  // namespace sv::test
