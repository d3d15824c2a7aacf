/*
 * Drives SessionsManager without a window: sessions are stored in a temporary folder, Init() lists
 * them, and the tests select, sort, delete and open through the calls a window would make. Row 0
 * of the grid is the header, so n sessions make n + 1 rows and the newest is in row 1. Deleting is
 * tested most: what the question counts, which output files go with a session and which stay
 * because another session needs them. Message boxes are captured and answered by the fixture, and
 * the answer, once set, holds for later questions too.
 */
#include "reports/SessionsManager.h"

#include "StoredSessions.h"
#include "listing/CHourGlass.h"
#include "reports/ExceptionsDump.h"
#include "reports/SessionLogReport.h"
#include "reports/SessionSummaries.h"
#include "sessioncore/RunState.h"
#include "foundation/clsXmlSettings.h"
#include "processing/MacroCatalogue.h"
#include "processing/clsMacros.h"
#include "support/MessageBoxCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace sv::test {

namespace {

namespace fs = std::filesystem;

// Each test gets its own folder, so sessions of one test are never listed in another. Nothing is
// listed before Init(), and sessions stored after it appear with the next Init().
class SessionsManagerTest : public ::testing::Test {
protected:
    // A summary that can not be saved is given up at once instead of holding up the test.
    SessionsManagerTest() { manager.summaryRetrySeconds = 0; }

    // A stored session of the given id with its output below <tmp>/out/<SessionID>.
    std::string Store(const std::string& id, int inputFiles = 2, std::vector<std::string> exceptions = {}) {
        // Also puts one document, Output/doc.pdf, and one report, Reports/session.csv, on disk
        // below the session's own root, so the tests can see what a delete removes.
        return StoreSessionWithOutputs(folder, tmp.path() + "/out", id, inputFiles, std::move(exceptions));
    }
    std::string Root(const std::string& id) const { return tmp.path() + "/out/" + id; }
    // A stored session whose output root is <tmp>/out, listing the documents.
    std::string StoreWithDocuments(const std::string& id, std::vector<std::string> documents) {
        // The root is the same for all sessions stored this way, so that two of them can list one
        // file that lies inside the folders of both. The documents are listed but not created; a
        // test that needs them on disk calls MakeFiles.
        StoredSession s;
        s.sessionId = id;
        s.outputRoot = tmp.path() + "/out";
        s.documents = std::move(documents);
        return WriteStoredSession(folder, s);
    }
    // A stored session whose run appended its session log to the log file of the folder.
    std::string StoreAppendingToLog(const std::string& logFolder, const std::string& id) {
        StoredSession s;
        s.sessionId = id;
        s.outputRoot = tmp.path() + "/out";
        // The report runs on the document before it is saved, so a report element it adds is in
        // the stored results file. The first session to write a log gets such an element; one that
        // merges into a log with other sessions does not, and its stored file names no log.
        const XmlDoc doc = OpenXml(StoredSessionXml(s), true, 0.0);
        clsXmlSettings settings;
        settings.doc = NewXmlDocument("Sortivo");
        MacroContext context;
        clsMacros table(context, settings);
        BuildMacroTable(table);
        RunState state(settings);
        ReportRun reportRun{state, table};
        SessionLogReport report;
        report.logFolder = logFolder;
        report.ifExists = kReportIfExistsAppend;
        report.ProcessResults(doc, "Logs", reportRun);
        const std::string path = folder + id + ".scanhost.svr.xml";
        EXPECT_TRUE(SaveXml(doc, path, 0.0));
        return path;
    }
    // The ids of the sessions the log file holds, each followed by ";".
    static std::string SessionsInLog(const std::string& log) {
        std::string ids;
        // A log that is gone or does not parse gives an empty text, not a failure.
        const XmlDoc doc = OpenXml(log, false, 0.0);
        if (!doc) return ids;
        for (const pugi::xpath_node& found : SelectNodes(doc->document_element(), "//session")) {
            ids += GetAttribute(found.node(), "sessionId") + ";";
        }
        return ids;
    }
    // Starts at row 1 to leave out the caption.
    std::vector<std::string> Column(int col) const {
        std::vector<std::string> cells;
        for (int r = 1; r < manager.Rows(); ++r) cells.push_back(manager.Cell(r, col));
        return cells;
    }
    std::vector<std::string> Captions() const {
        std::vector<std::string> captions;
        for (int c = 0; c < kSessionsColumns; ++c) captions.push_back(manager.Cell(0, c));
        return captions;
    }

    // The order matters: folder is made from tmp, and manager, declared last, is made from the
    // members above it.
    TempDir tmp;
    std::string folder = tmp.path() + "/Sessions/";
    FakeOpener opener;
    StoredProjectReader projects;
    MessageBoxCapture boxes;
    SessionsManager manager{opener, projects, folder};
};

TEST_F(SessionsManagerTest, ListsEveryStoredSessionNewestFirst) {
    // Expected below: the fixture gives each input file 2 pages and 2 barcodes, so 3 files make 6
    // and 6, and 2 files make 4 and 4.
    const std::string older = Store("2026-12-13_08-00-00", 3, {"Stopped"});
    const std::string newer = Store("2026-12-14_10-00-00");
    tmp.Write("Sessions/2026-12-15_00-00-00.x.svr.xml", "<SvReport><session sessionId='other root'/></SvReport>");
    tmp.Write("Sessions/2026-12-16_00-00-00.x.svr.xml", "<SortivoResults><session>");  // does not load

    manager.Init();
    // The header and two sessions. The file with another root and the one that does not load are
    // left out without a message; their names are the newest, so if listed they would push the
    // others down.
    ASSERT_EQ(manager.Rows(), 3);
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Path", "Session ID", "Computer", "Project File", "Profile", "Files",
                                                    "Pages", "Barcodes", "Documents", "Reports", "Exceptions"}));
    const std::vector<std::string> first = {newer, " 2026-12-14_10-00-00", "scanhost", "Invoices.svp", "2 - 101",
                                            "2", "4", "4", "1", "1", "0"};
    const std::vector<std::string> second = {older, " 2026-12-13_08-00-00", "scanhost", "Invoices.svp", "2 - 101",
                                             "3", "6", "6", "1", "1", "1"};
    for (int c = 0; c < kSessionsColumns; ++c) {
        EXPECT_EQ(manager.Cell(1, c), first[c]) << "column " << c;
        EXPECT_EQ(manager.Cell(2, c), second[c]) << "column " << c;
    }
    // Listing has the side effect of saving the summaries, from which the next listing can read.
    EXPECT_TRUE(fs::exists(SessionSummaryPath(newer)));
    EXPECT_TRUE(manager.IsOpen());

    // The first session is selected; it has no exceptions.
    EXPECT_EQ(manager.SelectedPath(), newer);
    EXPECT_FALSE(manager.Menus().exceptions);
    EXPECT_TRUE(manager.Menus().edit && manager.Menus().view && manager.Menus().help);
    EXPECT_TRUE(manager.Menus().deleteSessions);
    EXPECT_TRUE(manager.Menus().loadVisible);
    manager.Select(2, 2);
    EXPECT_TRUE(manager.Menus().exceptions);
    // With the header selected no session is meant, so the session commands go off, although there
    // are sessions in the list.
    manager.Select(0, 0);
    EXPECT_FALSE(manager.Menus().exceptions || manager.Menus().edit || manager.Menus().view || manager.Menus().help);

    manager.bSessionsOnly = true;
    manager.Init();
    EXPECT_FALSE(manager.Menus().loadVisible);
}

// "Delete Sessions" needs two listed sessions, and the selection on session rows.
TEST_F(SessionsManagerTest, DeleteNeedsTwoListedSessions) {
    manager.Init();
    EXPECT_EQ(manager.Rows(), 1);
    EXPECT_EQ(manager.SelectedPath(), "");
    EXPECT_FALSE(manager.Menus().exceptions || manager.Menus().edit || manager.Menus().deleteSessions);
    // Should a question come up against expectation, this answer would let the delete go on; the
    // check below would then see the box.
    boxes.AnswerWith(MsgAnswer::No);
    manager.DeleteSessions();
    EXPECT_TRUE(boxes.Texts().empty()) << "nothing to ask about";

    // One stored session: selected, yet neither the menu nor the Del key deletes it.
    const std::string only = Store("2026-12-14_10-00-00");
    manager.Init();
    EXPECT_EQ(manager.SelectedPath(), only);
    EXPECT_FALSE(manager.Menus().deleteSessions);
    manager.DeleteSessions();
    EXPECT_TRUE(boxes.Texts().empty());
    EXPECT_TRUE(fs::exists(only));
    EXPECT_EQ(manager.Rows(), 2);

    // Two: the menu follows the selection of session rows.
    const std::string second = Store("2026-12-15_10-00-00");
    manager.Init();
    EXPECT_TRUE(manager.Menus().deleteSessions);
    // Two sessions are listed now, so the selection alone makes the difference.
    manager.Select(0, 0);
    EXPECT_FALSE(manager.Menus().deleteSessions) << "the header row is no session";
    // Row 1 is the newer session. The No set at the start is still in force, so its results file
    // goes and its output stays.
    manager.Select(1, 1);
    manager.DeleteSessions();
    EXPECT_EQ(boxes.Texts().size(), 1u);
    EXPECT_FALSE(fs::exists(second));
    EXPECT_TRUE(fs::exists(Root("2026-12-15_10-00-00") + "/Output/doc.pdf")) << "No keeps the output files";
    EXPECT_EQ(manager.Rows(), 2);
    EXPECT_FALSE(manager.Menus().deleteSessions) << "one session left";
}

TEST_F(SessionsManagerTest, HeaderClicksSortAndMarkTheColumn) {
    Store("2026-12-13_08-00-00", 9);
    Store("2026-12-14_10-00-00", 10);
    Store("2026-12-12_07-00-00", 2);
    manager.Init();
    EXPECT_EQ(Column(5), (std::vector<std::string>{"10", "9", "2"}));

    // The first argument is the row, the second the column.
    manager.GridMouseUp(1, 1);  // not the header: nothing
    EXPECT_EQ(manager.Cell(0, 1), "Session ID");

    // The first click on a column sorts ascending and puts > before its caption, the next one
    // turns the order and the mark. Afterwards the header row is current, so no command can act on
    // a session that moved under the selection.
    manager.GridMouseUp(0, 1);
    EXPECT_EQ(manager.Cell(0, 1), "> Session ID");
    EXPECT_EQ(Column(1), (std::vector<std::string>{" 2026-12-12_07-00-00", " 2026-12-13_08-00-00", " 2026-12-14_10-00-00"}));
    EXPECT_EQ(manager.Row(), 0);
    EXPECT_FALSE(manager.Menus().edit || manager.Menus().view || manager.Menus().help);

    manager.GridMouseUp(0, 1);
    EXPECT_EQ(manager.Cell(0, 1), "< Session ID");
    EXPECT_EQ(Column(1), (std::vector<std::string>{" 2026-12-14_10-00-00", " 2026-12-13_08-00-00", " 2026-12-12_07-00-00"}));

    // Another column starts ascending and takes the mark over. As text the order would be 10, 2,
    // 9.
    manager.GridMouseUp(0, 5);
    EXPECT_EQ(manager.Cell(0, 5), "> Files");
    EXPECT_EQ(manager.Cell(0, 1), "Session ID");
    EXPECT_EQ(Column(5), (std::vector<std::string>{"2", "9", "10"})) << "counts sort as numbers";
    // Rows move whole: the path stays with its session.
    EXPECT_NE(manager.Cell(1, kColPath).find("2026-12-12_07-00-00"), std::string::npos);

    // Opened again: no mark, but the memory holds: Files was last sorted ascending.
    manager.Init();
    EXPECT_EQ(manager.Cell(0, 5), "Files");
    manager.GridMouseUp(0, 5);
    EXPECT_EQ(manager.Cell(0, 5), "< Files");
    EXPECT_EQ(Column(5), (std::vector<std::string>{"10", "9", "2"}));
}

TEST_F(SessionsManagerTest, DeleteAsksAndCancelKeepsEverything) {
    const std::string a = Store("2026-12-13_08-00-00");
    Store("2026-12-14_10-00-00");
    manager.Init();
    // Both sessions are selected, rows 1 to 2.
    manager.Select(1, 2);
    manager.DeleteSessions();  // windowless default: Cancel
    ASSERT_EQ(boxes.Requests().size(), 1u);
    const MessageBoxRequest& ask = boxes.Requests()[0];
    EXPECT_EQ(ask.title, "Delete session files");
    // Two documents and two reports in four folders; the list comes on request.
    EXPECT_EQ(ask.text, "Click Yes to delete all session log, session documents and reports.\n"
                        "Click No to delete only session log.  Documents and reports are not deleted.\n"
                        "Click Cancel to abort delete.\n\n"
                        "Yes deletes 4 files in 4 folders (and the folders that are left empty).");
    // Files stand in the order of the rows, and within a session the documents come before the
    // reports. The four folders of the text are Output and Reports of each session.
    EXPECT_EQ(ask.details, Root("2026-12-14_10-00-00") + "/Output/doc.pdf\n" + Root("2026-12-14_10-00-00") +
                               "/Reports/session.csv\n" + Root("2026-12-13_08-00-00") + "/Output/doc.pdf\n" +
                               Root("2026-12-13_08-00-00") + "/Reports/session.csv");
    EXPECT_EQ(ask.buttons, MsgButtons::YesNoCancel);
    // Closing the box or pressing Enter without reading must not delete anything.
    EXPECT_EQ(ask.defaultAnswer, MsgAnswer::Cancel);
    EXPECT_EQ(manager.Rows(), 3);
    EXPECT_TRUE(fs::exists(a));
}

TEST_F(SessionsManagerTest, DeleteWithNoKeepsTheOutputFiles) {
    const std::string a = Store("2026-12-12_07-00-00");
    const std::string b = Store("2026-12-13_08-00-00");
    const std::string c = Store("2026-12-14_10-00-00");
    manager.Init();  // c, b, a
    // Selected upwards, from row 3 to row 2: the order of the two rows must not matter.
    manager.Select(3, 2);
    boxes.AnswerWith(MsgAnswer::No);
    manager.DeleteSessions();

    EXPECT_EQ(Column(kColPath), std::vector<std::string>{c});
    for (const std::string& gone : {a, b}) {
        EXPECT_FALSE(fs::exists(gone));
        // The cached summary goes with its results file, otherwise it would stay behind with
        // nothing to belong to.
        EXPECT_FALSE(fs::exists(SessionSummaryPath(gone)));
    }
    EXPECT_TRUE(fs::exists(Root("2026-12-12_07-00-00") + "/Output/doc.pdf"));
    EXPECT_TRUE(fs::exists(Root("2026-12-13_08-00-00") + "/Reports/session.csv"));
    // The selection moves to a row that still exists.
    EXPECT_EQ(manager.Row(), 1);
    EXPECT_FALSE(manager.Menus().deleteSessions) << "one session left";
}

TEST_F(SessionsManagerTest, DeleteWithYesRemovesOutputsAndKeepsAFailedSession) {
    const std::string a = Store("2026-12-12_07-00-00");
    const std::string b = Store("2026-12-13_08-00-00");
    const std::string c = Store("2026-12-14_10-00-00");
    const std::string d = Store("2026-12-15_10-00-00");
    const std::string locked = Root("2026-12-13_08-00-00") + "/Output/doc.pdf";
    // On POSIX a read-only file in a writable folder can still be unlinked, so the refusal
    // expected below has to come from the deleting code looking at the file's own permission.
    ASSERT_EQ(::chmod(locked.c_str(), 0444), 0);
    manager.Init();  // d, c, b, a
    // The row of this session is still in the list and in the selection. Its output is known from
    // the results file alone, so without that file none of it is deleted and the row just goes.
    fs::remove(c);   // removed by another program since the listing
    // Rows 2 to 4 are c, b and a; d in row 1 is not selected.
    manager.Select(2, 4);
    boxes.AnswerWith(MsgAnswer::Yes);
    manager.DeleteSessions();

    EXPECT_EQ(Column(kColPath), (std::vector<std::string>{d, b}));
    // The first text is compared with itself, so this checks the number of boxes and the second
    // text: one question and one message about the locked file.
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{boxes.Texts()[0],
                                                       "File '" + locked + "' can not be deleted\nPermission denied"}));
    EXPECT_TRUE(fs::exists(b) && fs::exists(SessionSummaryPath(b))) << "the failed session stays listed";
    EXPECT_TRUE(fs::exists(locked));
    // A failure on one file does not stop the others of the session. Emptied folders are removed,
    // here Reports, while Output stays because the locked file is in it.
    EXPECT_FALSE(fs::exists(Root("2026-12-13_08-00-00") + "/Reports")) << "its other files went";
    EXPECT_FALSE(fs::exists(a));
    EXPECT_FALSE(fs::exists(Root("2026-12-12_07-00-00")));
    EXPECT_TRUE(fs::exists(Root("2026-12-14_10-00-00") + "/Output/doc.pdf")) << "no results file, nothing deleted";
    EXPECT_TRUE(fs::exists(Root("2026-12-15_10-00-00") + "/Output/doc.pdf"));
    EXPECT_TRUE(fs::is_directory(tmp.path() + "/out"));
    // The selection ends on the session that failed, so the user can try it again.
    EXPECT_EQ(manager.Row(), 2);
    EXPECT_EQ(manager.SelectedPath(), b);
}

TEST_F(SessionsManagerTest, FilesOutsideTheSessionsFoldersAreListedAndKept) {
    // Makes a second listed session, without which nothing could be deleted.
    Store("2026-12-12_07-00-00");
    StoredSession s;
    s.sessionId = "2026-12-13_08-00-00";
    // With the id in the root, the session's own folder is out/2026-12-13_08-00-00. The document
    // lies in it and the report in shared does not.
    s.outputRoot = tmp.path() + "/out/<SessionID>";
    s.documents = {Root(s.sessionId) + "/Output/doc.pdf"};
    s.reports = {tmp.path() + "/shared/log.csv"};
    MakeFiles({s.documents[0], s.reports[0]});
    WriteStoredSession(folder, s);
    manager.Init();
    manager.Select(1, 1);
    boxes.AnswerWith(MsgAnswer::Yes);

    // The return value is the list of files left alone for lying outside.
    EXPECT_EQ(manager.DeleteSessions(), s.reports);
    EXPECT_EQ(boxes.Requests()[0].details, s.documents[0]) << "the question counts only what it deletes";
    EXPECT_TRUE(fs::exists(s.reports[0]));
    EXPECT_FALSE(fs::exists(s.documents[0]));
    // The question first, then the notice after the delete.
    ASSERT_EQ(boxes.Texts().size(), 2u);
    EXPECT_EQ(boxes.Texts()[1], "These files lie outside the output folders of their session and were not deleted:\n" +
                                    s.reports[0]);
    EXPECT_EQ(manager.Rows(), 2) << "the session itself is deleted";
}

// A document that two sessions wrote into (appended to) stays while another stored session lists
// it, and goes with the last one.
TEST_F(SessionsManagerTest, AFileAnotherStoredSessionListsStaysUntilItsLastSessionGoes) {
    const std::string shared = tmp.path() + "/out/Output/batch.pdf";
    const std::string own = tmp.path() + "/out/Output/own.pdf";
    const std::string a = StoreWithDocuments("2026-12-12_07-00-00", {shared, own});
    const std::string b = StoreWithDocuments("2026-12-13_08-00-00", {shared});
    // Keeps two sessions in the list after the first delete, so the second one is still allowed.
    Store("2026-12-14_10-00-00");
    MakeFiles({shared, own});
    manager.Init();  // c, b, a
    ASSERT_EQ(manager.RowPath(2), b);
    manager.Select(2, 2);
    boxes.AnswerWith(MsgAnswer::Yes);
    manager.DeleteSessions();
    EXPECT_FALSE(fs::exists(b));
    EXPECT_TRUE(fs::exists(shared)) << "the older session still lists it";
    // The shared document is the one file b lists, and it stays, so there is nothing to show. The
    // file lies inside the output root: it is kept because of the other session, not because of
    // its place.
    EXPECT_EQ(boxes.Requests()[0].details, "") << "the question does not count it";

    ASSERT_EQ(manager.RowPath(2), a);
    // No new Select() is needed: a moved up to row 2, where the selection stayed.
    manager.DeleteSessions();
    EXPECT_FALSE(fs::exists(a));
    EXPECT_FALSE(fs::exists(shared)) << "no stored session lists it any more";
    EXPECT_FALSE(fs::exists(own));
}

// Sessions deleted together lay no claim on each other's files: a document both wrote into goes
// with them, and the question counts it (it said nothing of it and then deleted it).
TEST_F(SessionsManagerTest, AFileOnlyTheSelectedSessionsListGoesWithThemAndIsCounted) {
    const std::string shared = tmp.path() + "/out/Output/batch.pdf";
    const std::string kept = tmp.path() + "/out/Output/kept.pdf";
    const std::string a = StoreWithDocuments("2026-12-12_07-00-00", {shared, kept});
    const std::string b = StoreWithDocuments("2026-12-13_08-00-00", {shared});
    // The session that is not selected lists kept, which makes it the counterpart of shared: of
    // the two files that a lists, one goes and one stays.
    StoreWithDocuments("2026-12-14_10-00-00", {kept});
    MakeFiles({shared, kept});
    manager.Init();  // c, b, a
    ASSERT_EQ(manager.RowPath(2), b);
    ASSERT_EQ(manager.RowPath(3), a);
    manager.Select(2, 3);
    boxes.AnswerWith(MsgAnswer::Yes);
    // Reading the stored sessions before the question shows the busy pointer, gone by the time
    // the question is asked.
    std::vector<std::string> pointer;
    // Notes each change of the pointer with the number of boxes shown so far, so the text tells
    // whether it came before or after the question.
    const HourGlassHandler previous = SetHourGlassHandler([&](bool busy) {
        pointer.push_back(std::string(busy ? "busy" : "normal") + " after " + std::to_string(boxes.Requests().size()));
    });
    manager.DeleteSessions();
    // The handler refers to local variables of this test and must be gone before they are.
    SetHourGlassHandler(previous);
    // Exactly one busy phase, finished with no box shown yet; the delete after the answer adds
    // none.
    EXPECT_EQ(pointer, (std::vector<std::string>{"busy after 0", "normal after 0"}));
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_NE(boxes.Requests()[0].text.find("Yes deletes 1 file in 1 folder"), std::string::npos)
        << boxes.Requests()[0].text;
    EXPECT_EQ(boxes.Requests()[0].details, shared);
    EXPECT_FALSE(fs::exists(a));
    EXPECT_FALSE(fs::exists(b));
    EXPECT_FALSE(fs::exists(shared));
    EXPECT_TRUE(fs::exists(kept)) << "the newest session, not deleted, lists it";
}

// Two runs append their session logs to one log file: deleting either session with Yes keeps
// the log, which holds the other session's log too.
TEST_F(SessionsManagerTest, ALogAppendedToByTwoSessionsOutlivesEitherOfThem) {
    const std::string logFolder = tmp.path() + "/out/Logs/";
    const std::string log = logFolder + "$Session.svr.xml";
    // The order of the two calls matters. The earlier session starts the log and gets it as its
    // report; the later one merges into it and gets no report element. Each delete below therefore
    // tests another reason for keeping the log.
    const std::string earlier = StoreAppendingToLog(logFolder, "2026-12-12_07-00-00");
    const std::string later = StoreAppendingToLog(logFolder, "2026-12-13_08-00-00");
    ASSERT_EQ(SessionsInLog(log), "2026-12-12_07-00-00;2026-12-13_08-00-00;");
    Store("2026-12-14_10-00-00");
    manager.Init();  // other, later, earlier
    boxes.AnswerWith(MsgAnswer::Yes);

    // Deleting the later session: its stored file does not name the log, so the log is not among
    // its output.
    ASSERT_EQ(manager.RowPath(2), later);
    manager.Select(2, 2);
    manager.DeleteSessions();
    EXPECT_FALSE(fs::exists(later));
    EXPECT_NE(SessionsInLog(log).find("2026-12-12_07-00-00;"), std::string::npos) << "the earlier session's log is kept";

    // Now the session that does list the log. No stored session names it any more, so looking
    // through the stored lists would let it go; what keeps it is the later session inside the log,
    // although that one's results file is already deleted.
    ASSERT_EQ(manager.RowPath(2), earlier);
    manager.DeleteSessions();
    EXPECT_FALSE(fs::exists(earlier));
    EXPECT_NE(SessionsInLog(log).find("2026-12-13_08-00-00;"), std::string::npos)
        << "the log holds the later session too";
}

// Deleted together with Yes, the sessions whose logs a log file holds take it with them, and the
// question counts it.
TEST_F(SessionsManagerTest, ALogOfOnlyTheSelectedSessionsGoesWithThem) {
    const std::string logFolder = tmp.path() + "/out/Logs/";
    const std::string log = logFolder + "$Session.svr.xml";
    const std::string earlier = StoreAppendingToLog(logFolder, "2026-12-12_07-00-00");
    const std::string later = StoreAppendingToLog(logFolder, "2026-12-13_08-00-00");
    Store("2026-12-14_10-00-00");
    manager.Init();  // other, later, earlier
    ASSERT_EQ(manager.RowPath(2), later);
    // Rows 2 and 3 are the two sessions in the log. The session left over in row 1 has no part in
    // it.
    manager.Select(2, 3);
    boxes.AnswerWith(MsgAnswer::Yes);
    manager.DeleteSessions();
    ASSERT_EQ(boxes.Requests().size(), 1u);
    // Listed once, by way of the earlier session. Both sessions found in the log are being
    // deleted, so nothing holds it back.
    EXPECT_EQ(boxes.Requests()[0].details, log);
    EXPECT_FALSE(fs::exists(earlier));
    EXPECT_FALSE(fs::exists(later));
    EXPECT_FALSE(fs::exists(log));
}

TEST_F(SessionsManagerTest, CommandsOnTheSelectedSession) {
    const std::string a = Store("2026-12-13_08-00-00", 2, {"Stopped"});
    // One session is enough here: unlike the delete, these commands need no second one.
    manager.Init();

    manager.ViewResultXml();
    manager.ViewExceptions();
    // The results file is opened as it is, while the exceptions are first written as text into a
    // dump file, which is then opened.
    EXPECT_EQ(opener.opened, (std::vector<std::string>{a, ExceptionsDumpPath()}));
    EXPECT_NE(ReadText(ExceptionsDumpPath()).find("EXCEPTION: Stopped"), std::string::npos);
    EXPECT_EQ(manager.FileList(), (std::vector<std::string>{Root("2026-12-13_08-00-00") + "/Output/doc.pdf",
                                                            Root("2026-12-13_08-00-00") + "/Reports/session.csv"}));

    // Changed into something unreadable since the listing: shown, the window goes on.
    WriteText(a, "<SortivoResults>");
    manager.ViewExceptions();
    // The list is read from the results file at the time of the call and not from the listing, so
    // it is empty now. This call and the one before each show one message, which makes the two
    // boxes counted below.
    EXPECT_TRUE(manager.FileList().empty());
    ASSERT_EQ(boxes.Texts().size(), 2u);
    EXPECT_NE(boxes.Texts()[0].find(a), std::string::npos) << boxes.Texts()[0];
    // Still the two files from before: the failed view must not open the old dump as if it were
    // new.
    EXPECT_EQ(opener.opened.size(), 2u);

    manager.LoadProjectAndExit();
    // Loading takes the path from the listed row, so it works although the file no longer parses;
    // reading it is left to whoever uses sLoadConfig.
    EXPECT_EQ(manager.sLoadConfig, a);
    EXPECT_FALSE(manager.IsOpen());
    // Opening the window again forgets the choice of last time, so a caller does not load that
    // project once more.
    manager.Init();
    EXPECT_EQ(manager.sLoadConfig, "");
}

}  // namespace

}  // namespace sv::test
