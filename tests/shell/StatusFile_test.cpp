/*
 * Checks how the status file's name follows from the command line, what the status document holds,
 * and how the writer puts it on disk. The name tests pass a fixed process id and data folder, so
 * whole paths can be compared. The document tests fill the facts by hand and read the tree that
 * BuildServiceStatus returns. The writer tests configure a writer, give it the fixture's run, call
 * Write, and then read back the file or the run's error text.
 */
#include "shell/StatusFile.h"

#include "foundation/UtilStrings.h"
#include "tests/shell/CmdLineTestSupport.h"
#include "tests/shell/FakeServiceTarget.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTimeZone>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

namespace sv {
namespace {

using test::ParsedArgs;

TEST(StatusFileName, FollowsTheSrOptionAndTheProject) {
    struct Case {
        test::Strings args;
        std::string expected;
    };
    // The data folder comes with its closing slash, and names are appended to it directly. With no
    // project the base name is empty, so a bare -sr gives this folder plus ".status.xml".
    const std::string data = "/home/u/.local/share/Koreth/Sortivo/";
    // With process id 1234, <cbase> becomes "scan" and <pid> becomes "1234", while backslashes
    // turn into slashes. Only the last extension is dropped: scan.v2.svp gives scan.v2.status.xml.
    // A placeholder in other case stays in the name as it was typed.
    const Case cases[] = {
        {{"-p", "-c/jobs/scan.svp"}, ""},  // no -sr: no status file
        {{"-sr/status/<cbase>_<pid>.xml", "-c/jobs/scan.svp"}, "/status/scan_1234.xml"},
        {{"-sr\\status\\<cbase>_<pid>.xml", "-c\\jobs\\scan.svp"}, "/status/scan_1234.xml"},
        {{"-sr", "-c/jobs/scan.v2.svp"}, "/jobs/scan.v2.status.xml"},
        {{"-sr<cpath>/<CBASE>.xml", "-c/jobs/scan.svp"}, "/jobs/<CBASE>.xml"},  // exact case only
        {{"-sr<pid>/<pid>.xml"}, "1234/1234.xml"},
        // Without -c the project folder is the data folder, never the root folder.
        {{"-sr"}, data + ".status.xml"},
        {{"-sr<cpath>/s.xml"}, data + "s.xml"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front());
        EXPECT_EQ(StatusFileName(ParsedArgs(c.args), 1234, data), c.expected);
    }
}

TEST(StatusFileName, ARelativeProjectIsTakenFromTheWorkingFolder) {
    // Read at run time, as the test may be started from any folder. The data folder "/data/" must
    // not show up in the result, because a project is given.
    const std::string cwd = QDir::currentPath().toStdString();
    EXPECT_EQ(StatusFileName(ParsedArgs({"-sr", "-cjobs/scan.svp"}), 7, "/data/"),
              cwd + "/jobs/scan.status.xml");
}

class ServiceStatusTest : public ::testing::Test {
protected:
    test::FakeServiceTarget target;

    // A live status document with a pass summary and a pass-exceptions message.
    static XmlDoc LiveStatus() {
        XmlDoc doc = OpenXml(
            "<Status State='running' InputPageCount='12'>"
            "<Message type='passSummary'>12 pages</Message>"
            "<Message type='passExceptions'>scan.tif: no barcode</Message>"
            "</Status>");
        // A fatal ASSERT can't be used here, since it returns without a value and this function
        // has to return the document.
        EXPECT_TRUE(doc);
        return doc;
    }
};

TEST_F(ServiceStatusTest, TheDocumentCarriesItsAttributesInOrder) {
    ServiceStatusFacts facts;
    facts.visible = true;
    facts.service = true;
    facts.pid = 4321;
    facts.time = "2026-12-14T23:05:01+01:00";
    facts.command = "stop";
    facts.idx = "7";
    // The empty node means that there is no live status, so the root must end up without children.
    const XmlDoc doc = BuildServiceStatus(facts, pugi::xml_node());
    // A pugixml node is only a handle into its document, so the document is kept in a variable for
    // as long as the node is read.
    const pugi::xml_node root = doc->document_element();
    EXPECT_STREQ(root.name(), "SvServiceStatus");
    // Joining all attributes into one string checks their order and values and also that there are
    // no others; the command, for instance, must not appear among them.
    std::string order;
    for (const pugi::xml_attribute a : root.attributes())
        order += std::string(a.name()) + "=" + a.value() + " ";
    EXPECT_EQ(order, "status=idle time=2026-12-14T23:05:01+01:00 visible=1 process=4321 idx=7 service=1 ");
    EXPECT_FALSE(root.first_child());

    // The same facts are used again with three values changed. An empty idx and a false service
    // leave their attributes out, but a false visible is still written, as "0".
    facts.idx.clear();
    facts.service = false;
    facts.visible = false;
    const XmlDoc bareDoc = BuildServiceStatus(facts, pugi::xml_node());
    const pugi::xml_node bare = bareDoc->document_element();
    EXPECT_FALSE(bare.attribute("idx"));
    EXPECT_FALSE(bare.attribute("service"));
    EXPECT_STREQ(bare.attribute("visible").value(), "0");
}

TEST_F(ServiceStatusTest, TheStatusIsTheLastTestThatHolds) {
    struct Case {
        bool processing, paused;
        const char* expected;
    };
    // The last case sets both flags and expects "paused", so a paused monitor outranks running.
    for (const Case c :
         {Case{false, false, "idle"}, Case{true, false, "running"}, Case{true, true, "paused"}}) {
        ServiceStatusFacts facts;
        facts.processing = c.processing;
        facts.monitorPaused = c.paused;
        // The temporary document lives until the end of the full expression, which is long enough
        // for the comparison to read its attribute text.
        EXPECT_STREQ(BuildServiceStatus(facts, {})->document_element().attribute("status").value(),
                     c.expected);
    }
}

TEST_F(ServiceStatusTest, PassExceptionsStayOnlyInTheAnswerToExceptions) {
    const XmlDoc live = LiveStatus();
    // Taking each command as a std::string makes the == further down compare text instead of
    // pointers.
    for (const std::string command : {"status", "exceptions", "stop"}) {
        SCOPED_TRACE(command);
        ServiceStatusFacts facts;
        facts.command = command;
        // The live root is copied in as a child named Status. For "status" and "stop" the copy
        // loses its passExceptions message but keeps passSummary and the page count.
        const XmlDoc doc = BuildServiceStatus(facts, live->document_element());
        const pugi::xml_node status = doc->document_element().child("Status");
        ASSERT_TRUE(status);
        EXPECT_STREQ(status.attribute("InputPageCount").value(), "12");
        EXPECT_TRUE(status.find_child_by_attribute("Message", "type", "passSummary"));
        EXPECT_EQ(bool(status.find_child_by_attribute("Message", "type", "passExceptions")),
                  command == "exceptions");
    }
    // The live document itself keeps its messages.
    EXPECT_TRUE(live->document_element().find_child_by_attribute("Message", "type", "passExceptions"));
}

TEST_F(ServiceStatusTest, TimeIsIso8601WithTheOffset) {
    // The zone is given in seconds east of UTC, so 3600 is written as +01:00. UTC itself is
    // written as Z, not as +00:00.
    const QDateTime time(QDate(2026, 3, 4), QTime(5, 6, 7), QTimeZone(3600));
    EXPECT_EQ(ServiceStatusTime(time), "2026-03-04T05:06:07+01:00");
    EXPECT_EQ(ServiceStatusTime(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC)),
              "2026-03-04T05:06:07Z");
}

TEST_F(ServiceStatusTest, TheWriterWritesTheRunStateAndTheLiveStatusWhole) {
    test::TempDir dir;
    ServiceStatusWriter writer;
    const std::string path = dir.File("answers/status.xml");  // the folder is made
    writer.Configure(path, false, 99);
    writer.SetRun(target.run);
    // A fixed clock makes the time attribute predictable; its zero offset is expected as Z.
    writer.SetClock([] { return QDateTime(QDate(2026, 12, 14), QTime(23, 5, 1), QTimeZone(0)); });
    writer.SetVisibleQuery([] { return true; });
    test::EnterSession(target.run, "paused");
    target.run.gStatusDoc() = LiveStatus();

    // "exceptions" is the command that keeps the passExceptions message, so the live status can be
    // checked whole.
    ASSERT_TRUE(writer.Write("exceptions", "3"));
    const XmlDoc doc = OpenXml(path, true);
    const pugi::xml_node root = doc->document_element();
    EXPECT_STREQ(root.attribute("status").value(), "paused");
    EXPECT_STREQ(root.attribute("time").value(), "2026-12-14T23:05:01Z");
    EXPECT_STREQ(root.attribute("visible").value(), "1");
    EXPECT_STREQ(root.attribute("process").value(), "99");
    EXPECT_STREQ(root.attribute("idx").value(), "3");
    EXPECT_TRUE(root.child("Status").find_child_by_attribute("Message", "type", "passExceptions"));
    // The encoding stands in the XML declaration, so it is looked for in the raw text of the file
    // and not in the parsed tree.
    EXPECT_NE(test::ReadText(path).find("ISO-8859-1"), std::string::npos);
}

TEST_F(ServiceStatusTest, AWriteThatCannotHappenAnswersFalseAndRaisesNothing) {
    ServiceStatusWriter none;  // no -sr
    EXPECT_FALSE(none.Write("status", ""));

    test::TempDir dir;
    ServiceStatusWriter blocked;  // the folder would have to be made inside a file
    // Write returns the path of a regular file, so the status file's parent folder can't be
    // created.
    blocked.Configure(dir.Write("file", "x") + "/status.xml", false, 1);
    blocked.SetRun(target.run);
    EXPECT_FALSE(blocked.Write("status", ""));
}

TEST_F(ServiceStatusTest, AFailedWriteKeepsTheOldFile) {
    // Permission bits don't hold root back, so the write would succeed and the test would fail.
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    test::TempDir dir;
    const std::string folder = dir.Folder("locked");
    const std::string path = folder + "/status.xml";
    test::WriteText(path, "old");
    // Mode 0500 allows reading and entering the folder but no new, renamed or removed entries. An
    // existing file could still be opened and overwritten there, so the expected failure also
    // shows that Write doesn't write into the old file in place.
    ASSERT_EQ(::chmod(folder.c_str(), 0500), 0);
    ServiceStatusWriter writer;
    writer.Configure(path, false, 1);
    writer.SetRun(target.run);
    // Not an ASSERT: the mode must be set back even after a failure, or the temporary folder could
    // not be emptied.
    EXPECT_FALSE(writer.Write("status", ""));
    ::chmod(folder.c_str(), 0700);
    EXPECT_EQ(test::ReadText(path), "old");
}

// A status file that cannot be written is a line of the run's error text (its exit code counts
// it) when that begins and when the reason changes, never at every write (a service writes it
// some twice a second), once an hour while it lasts, and once more when it is written again.
TEST_F(ServiceStatusTest, AStatusFileThatCannotBeWrittenIsSaidOnceAndWhenItChanges) {
    test::TempDir dir;
    const std::string folder = dir.File("status");
    const std::string path = folder + "/status.xml";
    ServiceStatusWriter writer;
    writer.Configure(path, false, 1);
    writer.SetRun(target.run);
    // The writer's problem clock reads this variable by reference, so moving it forward replaces
    // an hour of waiting.
    auto now = std::chrono::steady_clock::time_point{};
    writer.SetProblemClock([&] { return now; });
    const auto lines = [&] { return SplitByDelimiter(target.run.gCmdErrors(), "\r\n", false); };
    const std::string line = "The service status file cannot be written: " + path + ": ";

    dir.Folder("status/status.xml");  // a folder in the file's place
    // The clock stands still and the reason stays the same, so five failures add a single line.
    for (int write = 0; write < 5; ++write) EXPECT_FALSE(writer.Write("status", ""));
    EXPECT_EQ(lines(), std::vector<std::string>{line + "Is a directory"});
    // After a full hour the unchanged reason is said again, which makes two lines.
    now += std::chrono::hours(1);
    EXPECT_FALSE(writer.Write("status", ""));
    EXPECT_EQ(lines().size(), 2u);

    // Now a file stands where the folder should be, so the reason changes. The first failure adds
    // the third line at once, without any clock step, and the second adds none.
    std::filesystem::remove_all(folder);
    dir.Write("status", "a file in the folder's place");
    EXPECT_FALSE(writer.Write("status", ""));
    EXPECT_FALSE(writer.Write("status", ""));
    // Fatal, because back() on an empty list would be undefined.
    ASSERT_EQ(lines().size(), 3u);
    const std::string changed = lines().back();
    // rfind from position 0 matches only at the start. The system's reason after this prefix is
    // left open.
    EXPECT_EQ(changed.rfind(line, 0), 0u) << changed;

    // With the obstacle gone the writer makes the folder itself. The first success adds the fourth
    // line, which repeats the last problem, and the second success is silent.
    std::filesystem::remove(folder);
    EXPECT_TRUE(writer.Write("status", ""));
    EXPECT_TRUE(writer.Write("status", ""));
    EXPECT_EQ(lines().size(), 4u);
    EXPECT_EQ(lines().back(), "No longer so: " + changed);
}

}  // namespace
}  // namespace sv
