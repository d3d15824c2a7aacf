/*
 * Exercises the step that handles input files with exceptions after a pass, copying them into an
 * exception folder and writing a text report beside each, and the function that renders the
 * results summary. The fixture tests build a results document by hand, run the step on it, then
 * compare the records added to the session with the files on disk. Document, run state and
 * exception folder last for a whole test, so a second run meets what the first one left. The
 * summary test stands apart and drives a session timer with a clock of its own.
 */
#include "engine/InputExceptions.h"

#include "sessioncore/RunState.h"
#include "sessioncore/SessionResults.h"
#include "sessioncore/StatusEvents.h"
#include "foundation/UtilFileSystem.h"
#include "processing/MacroContext.h"
#include "processing/clsMacros.h"
#include "tests/engine/EngineFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace sv::test {
namespace {

class InputExceptionsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        SetSetting("Output\\ExceptionFolder", temp.File("exceptions"));
        NewDocument();
    }

    // Replaces the whole document, so node handles taken from the old one must not be used
    // afterwards. The session starts in pass 1, and inputs need that same number to count as files
    // of the pass.
    void NewDocument() {
        doc = NewXmlDocument(kResultsRoot);
        SetAttribute(GetSessionNode(doc), "pass", "1");
    }

    // An input file of the pass below a folder element of the session, with exceptions on the
    // file itself and on its pages.
    pugi::xml_node Input(const std::string& relative, const std::string& pass, const std::vector<std::string>& fileErrors,
                         const std::vector<std::string>& pageErrors = {}) {
        // The content names the relative path, so a copy can be traced to its input even when two
        // inputs share a file name.
        const std::string path = temp.Write(relative, "data of " + relative);
        // A folder element is appended on each call, even for a folder already listed. Calling
        // again with the same relative path rewrites the file on disk and adds a second file
        // element with the same path.
        pugi::xml_node folder = GetSessionNode(doc).append_child("folder");
        SetAttribute(folder, "path", GetParentFolderName(path));
        pugi::xml_node file = folder.append_child("file");
        SetAttribute(file, "path", path);
        SetAttribute(file, "pass", pass);
        for (const std::string& text : fileErrors) AddError(file, text, "Reader");
        pugi::xml_node image = file.append_child("image");
        // A page is addressed as the file path plus "?image=2"; the report is expected to split
        // this into the File= part and a trailing image=2.
        SetAttribute(image, "path", path + "?image=2");
        for (const std::string& text : pageErrors) AddError(image, text, "BarcodeReading");
        return file;
    }

    static void AddError(pugi::xml_node node, const std::string& text, const std::string& source) {
        pugi::xml_node exception = node.append_child("Exception");
        exception.text().set(text.c_str());
        SetAttribute(exception, "source", source);
    }

    // The macro table is built afresh from empty project settings, so only the run state, the
    // document and the disk carry over between two calls in one test.
    void Run() {
        MacroContext context;
        clsXmlSettings noProject;
        clsMacros table(context, noProject);
        ProcessInputExceptions(run, doc, table);
    }

    // "element path" of the session's docExcept and report children, paths relative to the
    // exceptions folder.
    std::vector<std::string> Records() const {
        std::vector<std::string> records;
        const std::string folder = temp.File("exceptions") + "/";
        for (const pugi::xml_node child : GetSessionNode(doc).children()) {
            // Folder elements and the session's own Exception elements are skipped; what remains
            // keeps document order, which the tests compare as well.
            if (std::string(child.name()) != "docExcept" && std::string(child.name()) != "report") continue;
            std::string path = GetAttribute(child, "path");
            // A path outside the exceptions folder stays whole, so a record pointing to the wrong
            // place fails the comparison instead of looking right.
            if (path.starts_with(folder)) path = path.substr(folder.size());
            records.push_back(std::string(child.name()) + " " + path);
        }
        return records;
    }

    XmlDoc doc;
};

using Strings = std::vector<std::string>;

TEST_F(InputExceptionsTest, CopiesAndReportsFilesOfThePassWithExceptions) {
    SetSetting("Input\\Exception", "101");
    const pugi::xml_node a = Input("x/a.tif", "1", {"Bad file"}, {"No barcode"});
    Input("x/ok.tif", "1", {});
    // Has an exception, but its pass 0 differs from the session's pass 1, so it must leave no
    // record.
    Input("x/old.tif", "0", {"From an earlier pass"});
    const std::string a_path = GetAttribute(a, "path");
    Run();

    EXPECT_EQ(Records(), (Strings{"docExcept a.tif", "report a.tif.txt"}));
    EXPECT_EQ(ReadText(temp.File("exceptions/a.tif")), "data of x/a.tif");
    // The file's own exceptions come before those of its pages, lines end in CR LF, and only a
    // page entry carries the image number.
    EXPECT_EQ(ReadText(temp.File("exceptions/a.tif.txt")),
              "Bad file\r\n   Source: Reader\r\n   File=" + a_path + "\r\n"
              "No barcode\r\n   Source: BarcodeReading\r\n   File=" + a_path + "   image=2\r\n");
    const pugi::xml_node copy = GetSessionNode(doc).child("docExcept");
    // The record's path is the copy in the exceptions folder, so the source attribute is what
    // leads back to the input.
    EXPECT_EQ(GetAttribute(copy, "source"), a_path);
    EXPECT_EQ(GetAttribute(copy, "pass"), "1");
    EXPECT_EQ(GetAttribute(GetSessionNode(doc).child("report"), "type"), "InputException");
}

TEST_F(InputExceptionsTest, SameNamedInputsFromTwoFoldersAreKeptApart) {
    SetSetting("Input\\Exception", "101");
    Input("x/scan.tif", "1", {"First"});
    Input("y/scan.tif", "1", {"Second"});
    Run();
    // The number goes before the extension, and the report takes its name from the numbered copy
    // rather than from the input, which keeps each pair together.
    EXPECT_EQ(Records(), (Strings{"docExcept scan.tif", "report scan.tif.txt", "docExcept scan._0001_.tif",
                                  "report scan._0001_.tif.txt"}));
    EXPECT_EQ(ReadText(temp.File("exceptions/scan._0001_.tif")), "data of y/scan.tif");
    EXPECT_TRUE(ReadText(temp.File("exceptions/scan._0001_.tif.txt")).starts_with("Second\r\n"));

    // Taken again in a later pass (the file rewritten): the first copy and report stay, and a
    // third file of the name gets a number of its own.
    SetAttribute(GetSessionNode(doc), "pass", "2");
    Input("y/scan.tif", "2", {"Again"});
    Input("z/scan.tif", "2", {"Third"});
    Run();
    // Four records from pass 1 plus one copy and one report for z/scan.tif make six. The
    // y/scan.tif taken again adds none, so index 4 is already the third file's copy.
    EXPECT_EQ(Records().size(), 6u);
    EXPECT_EQ(Records()[4], "docExcept scan._0002_.tif");
    EXPECT_TRUE(ReadText(temp.File("exceptions/scan._0001_.tif.txt")).starts_with("Second\r\n"));
}

TEST_F(InputExceptionsTest, ModesAndMissingInputs) {
    struct Case {
        const char* mode;
        Strings records;
    };
    // Mode 100 leaves nothing, while 102 and 7 both give the report without the copy; 101, used by
    // the other tests, gives both.
    const Case cases[] = {
        {"100", {}},
        {"102", {"report a.tif.txt"}},
        {"7", {"report a.tif.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // A new document for each mode keeps the records of the mode before out of the comparison,
        // as removing the folder at the end of the loop does for its files.
        NewDocument();
        SetSetting("Input\\Exception", c.mode);
        Input("x/a.tif", "1", {"Bad"});
        Run();
        EXPECT_EQ(Records(), c.records);
        EXPECT_EQ(IsExistingFile(temp.File("exceptions/a.tif")), false);
        std::filesystem::remove_all(temp.File("exceptions"));
    }

    // An input file gone before the step: an exception, and the report all the same.
    NewDocument();
    SetSetting("Input\\Exception", "101");
    // The path is read from the element while the file exists; the file is then removed, so the
    // document still lists an input that the disk no longer has.
    const std::string gone = GetAttribute(Input("x/gone.tif", "1", {"Bad"}), "path");
    std::filesystem::remove(gone);
    Run();
    // The copy fails and leaves no docExcept, but the report is drawn from the exceptions in the
    // document and needs no input file.
    EXPECT_EQ(Records(), (Strings{"report gone.tif.txt"}));
    // Looks at direct children of the session only, so it finds the exception the step added and
    // not the "Bad" one below the file element.
    const pugi::xml_node exception = GetSessionNode(doc).child("Exception");
    EXPECT_EQ(std::string(exception.child_value()), "Input file does not exists: " + gone);
    EXPECT_EQ(GetAttribute(exception, "source"), "InputException");
}

TEST(ResultsSummary, CountsTimeAndAbort) {
    clsXmlSettings settings;
    RunState run(settings);
    double now = 0;
    // The timer reads this variable through the lambda, so moving it from 0 to 2.5 after Start
    // makes exactly 2500 ms of session time without waiting.
    run.gSessionTimer().SetClock([&now] { return now; });
    run.gSessionTimer().Start();
    now = 2.5;
    const XmlDoc doc = OpenXml(
        R"(<SortivoResults><session><file><image><Results/></image><image><Results/></image><image/></file>)"
        R"(</session></SortivoResults>)");
    struct Case {
        std::int32_t state;
        const XmlDoc* doc;
        std::string text;
    };
    const XmlDoc none;
    const XmlDoc empty = OpenXml("<SortivoResults><session/></SortivoResults>");
    // Three image elements, two with Results, give 2500 / 2 = 1250 mSec per page: the divisor is
    // the measured pages, not the total. With none measured the text stops after the total time,
    // without a per-page figure and without the abort line even when terminating. A
    // default-constructed document gives the heading alone.
    const Case cases[] = {
        {SVState::running, &doc,
         "RESULTS SUMMARY\nImages Total: 3    Measured: 2\nTotal test time: 2500.00mSec  Per Page: 1250 mSec\n"},
        {SVState::terminating, &doc,
         "RESULTS SUMMARY\nImages Total: 3    Measured: 2\nTotal test time: 2500.00mSec  Per Page: 1250 mSec\n"
         "\nPROCESSING ABORTED\n"},
        {SVState::terminating, &empty, "RESULTS SUMMARY\nImages Total: 0    Measured: 0\nTotal test time: 2500.00mSec"},
        {SVState::running, &none, "RESULTS SUMMARY\n"},
    };
    for (const Case& c : cases) {
        run.gState() = c.state;
        EXPECT_EQ(ResultsSummary(run, *c.doc), c.text);
    }
    run.gState() = SVState::stopped;
    // The clock lambda refers to now, which is declared after run and so destroyed before it;
    // replacing the clock here keeps run from holding a dangling reference.
    run.gSessionTimer().SetClock({});
}

}  // namespace
}  // namespace sv::test
