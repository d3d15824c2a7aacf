/*
 * Checks what becomes of a session's input files once their pages are written: moved, deleted or
 * kept. The fixture puts real files into a temporary folder and describes them by hand in a
 * results document, where one session element holds the file elements with their pages and the
 * output documents with the source of each page. A test adds files, writes pages into documents
 * and calls Run, which prepares the inputs, reports those that stay and processes the rest. The
 * outcome is read from the file element, where Proc records what was done and Exception why a file
 * is kept, and from the disk.
 */
#include "panels/PostProcessing.h"

#include "foundation/FileTimeStamp.h"
#include "sessioncore/RunState.h"
#include "processing/MacroCatalogue.h"
#include "processing/clsMacros.h"
#include "tests/support/PermissionBits.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace sv {
namespace {

namespace fs = std::filesystem;
using test::ReadText;
using test::TempDir;

// A pass over input files in a temporary folder, with its results document and settings.
struct PostProcessingTest : ::testing::Test {
    TempDir dir;
    clsXmlSettings settings;
    MacroContext context;
    // Members are initialised in the order of their declaration, so the table and the run state
    // must stay below the context and settings they are built from.
    clsMacros table{context, settings};
    RunState run{settings};
    // The session is at pass 2, the value AddFile gives its files by default; a file added with
    // pass 1 belongs to an earlier pass.
    XmlDoc results = OpenXml("<SortivoResults><session pass=\"2\"><folder/></session></SortivoResults>");

    // The settings document has to be in place before the first Set, which writes below its Root
    // element. The session id is fixed so that a name built from it can be predicted. PostProc 101
    // makes moving the default action; a test that wants another one overrides it.
    PostProcessingTest() {
        settings.doc = OpenXml("<Sortivo><Root/></Sortivo>");
        BuildMacroTable(table);
        run.gSessionId() = "2026-12-14_10-00-00";
        Set("Main\\Profile", "105");
        Set("Doc\\Profile", "101");
        Set("Output\\PostProc", "101");
        Set("Output\\PostProcFolder", dir.path() + "/done/<InpBaseName>");
    }
    // Turns a path such as Output\PostProc into Output/PostProc, creates the elements that are
    // missing and replaces the text, so a test can change a setting between two runs.
    void Set(const std::string& path, const std::string& value) {
        std::string xpath = path;
        for (char& c : xpath) c = c == '\\' ? '/' : c;
        EnsureElementPath(settings.doc->document_element().first_child(), xpath, false).text().set(value.c_str());
    }
    pugi::xml_node Session() const { return results->document_element().child("session"); }
    // An input file of `pages` pages, each read (or as given), and the file element.
    pugi::xml_node AddFile(const std::string& name, int pages, const std::string& pass = "2") {
        // The content is plain text, not image data. The test of damaged files relies on this for
        // the reason it expects.
        const std::string path = dir.Write("in/" + name, "content of " + name);
        pugi::xml_node file = Session().child("folder").append_child("file");
        file.append_attribute("path").set_value(path.c_str());
        file.append_attribute("pass").set_value(pass.c_str());
        // Pages count from 1, as in a.tif?image=1. The Results child marks a page as read, and
        // tests take it away to get an unread one. With 0 pages the file element has no image
        // child.
        for (int n = 1; n <= pages; ++n) {
            pugi::xml_node image = file.append_child("image");
            image.append_attribute("path").set_value((path + "?image=" + std::to_string(n)).c_str());
            image.append_child("Results").append_attribute("type").set_value("Document");
        }
        return file;
    }
    // The pages given (1-based) written into an output document, or into an exception document;
    // with a document path, as its pages from `firstPage` on.
    void Write(pugi::xml_node file, std::initializer_list<int> pages, bool exception = false,
               const std::string& documentPath = {}, int firstPage = 1) {
        // The new document goes after those the session has, so the order of the calls to Write is
        // the order in which the documents were written.
        pugi::xml_node document = Session().append_child(exception ? "docExcept" : "document");
        if (!documentPath.empty()) document.append_attribute("path").set_value(documentPath.c_str());
        for (const int n : pages) {
            pugi::xml_node page = document.append_child(exception ? "pageExcept" : "page");
            // Pages {1, 2} with firstPage 3 become ?image=3 and ?image=4 of the output document,
            // while their sources still name pages 1 and 2 of the input. Without a document path a
            // page has its source alone.
            if (!documentPath.empty())
                page.append_attribute("path").set_value((documentPath + "?image=" + std::to_string(firstPage++)).c_str());
            // Has the same form as the path AddFile gives an image, which lets a written page be
            // traced back to its input page.
            page.append_attribute("source").set_value((std::string(file.attribute("path").value()) + "?image=" + std::to_string(n)).c_str());
        }
    }
    // Both later steps work from what PrepareInputFiles returned, so changes to the results, the
    // settings or the disk must be made before this is called.
    void Run() {
        const PreparedInputs prepared = PrepareInputFiles(run, results, table);
        SayStayingInputs(run, prepared);
        PostProcessInputFiles(run, prepared);
    }
    // Gives an empty string when the file has no Proc child, because pugixml answers a missing
    // node or attribute with an empty one.
    static std::string Proc(pugi::xml_node file, const char* attribute) {
        return file.child("Proc").attribute(attribute).value();
    }
    // Reads the file element's own first Exception. A problem recorded on a page sits below its
    // image element and is not seen here.
    static std::string ExceptionText(pugi::xml_node file) { return file.child("Exception").text().get(); }
};

TEST_F(PostProcessingTest, AMoveTakesTheFileIntoTheExpandedFolderAndRecordsWhereItWent) {
    const pugi::xml_node file = AddFile("a.tif", 2);
    Write(file, {1});
    // Page 1 is in an output document and page 2 in an exception document; together they cover the
    // file, so it may leave its folder.
    Write(file, {2}, true);
    const std::string input = file.attribute("path").value();
    Run();
    // For a.tif the macro <InpBaseName> gives a, so the folder is done/a, and the file keeps its
    // full name inside it.
    const std::string target = dir.path() + "/done/a/a.tif";
    EXPECT_EQ(Proc(file, "type"), "Move");
    EXPECT_EQ(Proc(file, "path"), target);
    EXPECT_FALSE(fs::exists(input));
    EXPECT_EQ(ReadText(target), "content of a.tif");
    EXPECT_FALSE(file.child("Exception"));
    Run();  // done already: nothing more
    // Proc reads the first child alone, so a second record would show up only in this count.
    EXPECT_EQ(std::distance(file.children("Proc").begin(), file.children("Proc").end()), 1);
}

// A move into a folder on another file system copies the file; the moved file keeps its last
// write time either way. /dev/shm is a memory file system on Linux, as a rule not the one the
// temporary folder is on.
TEST_F(PostProcessingTest, AMovedFileKeepsItsLastWriteTimeOnThisAndOnAnotherFileSystem) {
    // mkdtemp writes the real name over the six X characters, so the string must be writable and
    // holds the folder's path afterwards.
    std::string other = "/dev/shm/sv-test-XXXXXX";
    struct stat here {}, there {};
    if (::stat(dir.path().c_str(), &here) != 0 || ::mkdtemp(other.data()) == nullptr) GTEST_SKIP() << "no /dev/shm here";
    // Two paths are on the same file system when their st_dev values are equal.
    const bool otherFileSystem = ::stat(other.c_str(), &there) == 0 && there.st_dev != here.st_dev;
    // The first target is beside the input in the temporary folder, the second one in /dev/shm.
    for (const std::string& folder : {dir.path() + "/same", other}) {
        SCOPED_TRACE(folder);
        Set("Output\\PostProcFolder", folder + "/done/");
        // The name is taken from the last part of the folder, as same.tif for the first round, so
        // the two rounds do not share an input file.
        const pugi::xml_node file = AddFile(fs::path(folder).filename().string() + ".tif", 1);
        Write(file, {1});
        const std::string input = file.attribute("path").value();
        // Three hours back, so that a time set afresh by copying could not pass for the one that
        // was kept.
        const auto scanned = fs::file_time_type::clock::now() - std::chrono::hours(3);
        fs::last_write_time(input, scanned);
        Run();
        const std::string target = Proc(file, "path");
        EXPECT_EQ(target, folder + "/done/" + fs::path(input).filename().string());
        EXPECT_FALSE(fs::exists(input));
        EXPECT_EQ(fs::last_write_time(target), scanned);
    }
    // This folder is outside the temporary one and is removed by hand. The skip comes last on
    // purpose: the moves have been checked by then, a failed check still counts, and the report
    // shows that no second file system was involved.
    fs::remove_all(other);
    if (!otherFileSystem) GTEST_SKIP() << "/dev/shm is on the temporary folder's file system here";
}

// Both the plain name and the one with the session id are taken beforehand. The moved file
// therefore goes on to b.<session id>._0001_.tif, and the contents show that neither older file
// was replaced.
TEST_F(PostProcessingTest, ATakenNameGetsTheSessionIdThenANumberAndNothingIsOverwritten) {
    dir.Write("done/b/b.tif", "older");
    dir.Write("done/b/b.2026-12-14_10-00-00.tif", "older still");
    const pugi::xml_node first = AddFile("b.tif", 1);
    Write(first, {1});
    Run();
    EXPECT_EQ(Proc(first, "path"), dir.path() + "/done/b/b.2026-12-14_10-00-00._0001_.tif");
    EXPECT_EQ(ReadText(dir.path() + "/done/b/b.tif"), "older");
    EXPECT_EQ(ReadText(dir.path() + "/done/b/b.2026-12-14_10-00-00.tif"), "older still");
    EXPECT_EQ(ReadText(Proc(first, "path")), "content of b.tif");
}

TEST_F(PostProcessingTest, AFileIsKeptWhileAPageIsInNoWrittenDocument) {
    const pugi::xml_node partly = AddFile("partly.tif", 3);
    // Page 2 is left out and not marked in any way, so it alone holds the file back and is the
    // page the reason names.
    Write(partly, {1, 3});
    const pugi::xml_node dropped = AddFile("dropped.tif", 2);
    Write(dropped, {2});
    // The first child is page 1, the one not written. Its isBlank mark is what tells it from the
    // missing page of the other file.
    dropped.first_child().child("Results").append_attribute("isBlank").set_value("1");
    Run();
    EXPECT_FALSE(partly.child("Proc"));
    EXPECT_EQ(ExceptionText(partly), "Input file is kept: page 2 is in no written output or exception document");
    EXPECT_EQ(std::string(partly.child("Exception").attribute("source").value()), "PostProcessing");
    EXPECT_TRUE(fs::exists(partly.attribute("path").value()));
    EXPECT_EQ(Proc(dropped, "type"), "Move");  // a blank page the project removes counts as handled

    // An ID page the project deletes is handled too.
    Set("Doc\\DeleteDocIdPage", "1");
    const pugi::xml_node separator = AddFile("sep.tif", 2);
    // Page 1 gets a barcode and is left out of the document. With DeleteDocIdPage on, its absence
    // does not hold the file back.
    separator.first_child().child("Results").append_child("Barcode").text().set("DOC1");
    Write(separator, {2});
    Run();
    EXPECT_EQ(Proc(separator, "type"), "Move");
}

// A document written again from its first page (the project overwrites existing documents) no
// longer holds the pages an earlier document of the session put there; appended pages keep them.
TEST_F(PostProcessingTest, AFileWhosePagesWereOverwrittenByALaterDocumentIsKept) {
    for (const bool exception : {false, true}) {
        SCOPED_TRACE(exception ? "exception documents" : "documents");
        // Both rounds add to the same results and folder, and the tag keeps their file and
        // document names apart.
        const std::string tag = exception ? "x" : "d";
        const std::string overwritten = dir.path() + "/out/" + tag + "R0.tif";
        const std::string appended = dir.path() + "/out/" + tag + "R1.tif";
        const pugi::xml_node first = AddFile(tag + "first.tif", 2);
        Write(first, {1, 2}, exception, overwritten);
        const pugi::xml_node second = AddFile(tag + "second.tif", 1);
        // With firstPage left at 1 this document starts again at page 1 of the same path. It has
        // one page, yet the two pages written there before are both gone, and the reason names the
        // first of them.
        Write(second, {1}, exception, overwritten);
        const pugi::xml_node before = AddFile(tag + "before.tif", 2);
        Write(before, {1, 2}, exception, appended);
        const pugi::xml_node after = AddFile(tag + "after.tif", 2);
        // Starting at page 3 continues behind the two pages already there, so the document holds
        // four pages and both input files are covered.
        Write(after, {1, 2}, exception, appended, 3);
        Run();
        EXPECT_FALSE(first.child("Proc"));
        EXPECT_EQ(ExceptionText(first), "Input file is kept: page 1 is in no written output or exception document");
        EXPECT_TRUE(fs::exists(first.attribute("path").value()));
        for (const pugi::xml_node moved : {second, before, after}) EXPECT_EQ(Proc(moved, "type"), "Move");
    }
}

TEST_F(PostProcessingTest, FilesOfOtherPassesUncoveredFilesAndLeaveAreNotTouched) {
    const pugi::xml_node earlier = AddFile("earlier.tif", 1, "1");
    Write(earlier, {1});
    const pugi::xml_node unread = AddFile("unread.tif", 2);
    // Page 2 now counts as unread although a document names it. Such a file is left without a
    // word, unlike one with a page that was read but not written, which gets an Exception.
    unread.last_child().remove_child("Results");
    Write(unread, {1, 2});
    Run();
    EXPECT_FALSE(earlier.child("Proc"));
    EXPECT_FALSE(unread.child("Proc"));
    EXPECT_FALSE(unread.child("Exception"));
    // With 100 a fully written file gets neither a Proc record nor a move.
    Set("Output\\PostProc", "100");
    const pugi::xml_node left = AddFile("left.tif", 1);
    Write(left, {1});
    Run();
    EXPECT_FALSE(left.child("Proc"));
    EXPECT_TRUE(fs::exists(left.attribute("path").value()));
}

// A file written again after the pass listed it (a scanner writing the same name again) holds
// pages the pass did not read: it is neither moved nor deleted.
TEST_F(PostProcessingTest, AFileWrittenAgainSinceThePassListedItIsKept) {
    for (const char* action : {"101", "102"}) {
        SCOPED_TRACE(action);
        Set("Output\\PostProc", action);
        const pugi::xml_node same = AddFile(std::string("same") + action + ".tif", 1);
        const pugi::xml_node rewritten = AddFile(std::string("rewritten") + action + ".tif", 1);
        for (pugi::xml_node file : {same, rewritten}) {
            Write(file, {1});
            const std::string path = file.attribute("path").value();
            // The time is set an hour back before it is recorded, so the rewriting further down
            // gives a different time even where file times are coarse.
            fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(1));
            // Records the modification time the file had when it was listed. AddFile does not set
            // this attribute, so the tests without it do not depend on file times.
            file.append_attribute("modif").set_value(GetFileTimeStamp(path, kFileTimeModified).c_str());
        }
        const std::string path = rewritten.attribute("path").value();
        // Changes the content and the write time on the disk but leaves the modif attribute at the
        // older time.
        dir.Write("in/" + fs::path(path).filename().string(), "pages scanned since");
        Run();
        // The untouched file goes through the same steps and is handled, which shows that the
        // other one is kept for its changed time alone.
        EXPECT_EQ(Proc(same, "type"), std::string(action) == "101" ? "Move" : "Delete");
        EXPECT_FALSE(rewritten.child("Proc"));
        EXPECT_EQ(ExceptionText(rewritten), "Input file is kept: it was changed since the pass read it");
        EXPECT_EQ(ReadText(path), "pages scanned since");
    }
}

// A file its folder does not let go of stays, said once, whatever the action: no copy of it is
// placed in the processed folder, so its pages are never in the documents and beside it there.
TEST_F(PostProcessingTest, AFileThatCannotBeRemovedFromItsFolderStays) {
    for (const char* action : {"101", "102"}) {
        SCOPED_TRACE(action);
        Set("Output\\PostProc", action);
        const pugi::xml_node file = AddFile(std::string("fixed") + action + ".tif", 1);
        Write(file, {1});
        // Removing a file needs write permission on its folder, not on the file, so the folder
        // gets reading and searching only. The next round writes a new file here, so the change
        // must end with this object's scope.
        const test::FolderMode readOnly(dir.File("in"), S_IRUSR | S_IXUSR);
        const test::PermissionBitsHold hold;  // the bits hold for the superuser too
        // If writing is still allowed the file could be removed after all and the expectations
        // below would not apply.
        if (::access(dir.File("in").c_str(), W_OK) == 0) GTEST_SKIP() << "permissions cannot be made to hold here";
        Run();
        EXPECT_FALSE(file.child("Proc"));
        EXPECT_EQ(ExceptionText(file), "Input file is kept: it cannot be removed from its folder: Permission denied");
        EXPECT_TRUE(fs::exists(file.attribute("path").value()));
        // Holds for the move too: the target folder is not even created when the input cannot
        // leave its own.
        EXPECT_FALSE(fs::exists(dir.path() + "/done"));
    }
}

TEST_F(PostProcessingTest, DeleteRemovesTheFileAndRecordsOnlyWhatHappened) {
    Set("Output\\PostProc", "102");
    const pugi::xml_node file = AddFile("c.tif", 1);
    Write(file, {1});
    const pugi::xml_node gone = AddFile("gone.tif", 1);
    Write(gone, {1});
    // The pages are written and the file would be deleted, but it has gone before the run. That
    // gives an Exception with its path and no Proc, since nothing was deleted.
    fs::remove(gone.attribute("path").value());
    Run();
    EXPECT_EQ(Proc(file, "type"), "Delete");
    EXPECT_FALSE(fs::exists(file.attribute("path").value()));
    EXPECT_FALSE(gone.child("Proc"));
    EXPECT_EQ(ExceptionText(gone), "Input file to delete does not exist: " + std::string(gone.attribute("path").value()));
}

TEST_F(PostProcessingTest, AFailureKeepsThatFileAndTheNextFilesGoOn) {
    // A plain file has the name of a folder that the target path runs through, so blocked/d cannot
    // be created.
    dir.Write("blocked", "a file where a folder should be");
    Set("Output\\PostProcFolder", dir.path() + "/blocked/<InpBaseName>");
    const pugi::xml_node blocked = AddFile("d.tif", 1);
    Write(blocked, {1});
    Run();
    EXPECT_FALSE(blocked.child("Proc"));
    EXPECT_TRUE(fs::exists(blocked.attribute("path").value()));
    EXPECT_NE(ExceptionText(blocked), "");

    Set("Output\\PostProcFolder", dir.path() + "/<NoSuchMacro>");
    // Expanding the folder fails for both files. The second is there to show that the first
    // failure did not end the run.
    const pugi::xml_node unknown = AddFile("e.tif", 1);
    Write(unknown, {1});
    const pugi::xml_node next = AddFile("f.tif", 1);
    Write(next, {1});
    Run();
    // A position of 0 means that the text begins with these words.
    EXPECT_EQ(ExceptionText(unknown).find("Unknown Macro"), 0u);
    EXPECT_EQ(ExceptionText(next).find("Unknown Macro"), 0u);
    EXPECT_TRUE(fs::exists(unknown.attribute("path").value()));
}

TEST_F(PostProcessingTest, BarcodeReportingMovesReadFilesButNeverDeletesThem) {
    Set("Main\\Profile", "104");
    const pugi::xml_node file = AddFile("r.tif", 1);
    // Write is not called: under profile 104 a file that was read may be moved though its page is
    // in no document. Deleting asks for more, as the second half shows.
    Run();
    EXPECT_EQ(Proc(file, "type"), "Move");
    Set("Output\\PostProc", "102");
    const pugi::xml_node kept = AddFile("k.tif", 1);
    Run();
    EXPECT_FALSE(kept.child("Proc"));
    EXPECT_TRUE(fs::exists(kept.attribute("path").value()));
    EXPECT_EQ(ExceptionText(kept), "Input file is kept: its pages are in no output document");
}

// A file whose pages could not be counted or read is never moved or deleted, whatever the bad-file
// setting, and each is reported with the reason, once: a problem the listing or the reading
// recorded already is its one line.
TEST_F(PostProcessingTest, ADamagedFileIsNeverMovedOrDeletedAndIsReported) {
    // damage changes the file element after it is built. reason is the text expected from
    // post-processing itself; an empty one means that it adds no line because the problem is
    // recorded already.
    struct Case {
        const char* name;
        std::function<void(pugi::xml_node)> damage;
        std::string reason;
    };
    // The files hold text ("content of ..."), so the reason names that.
    const std::string kNoPage = "Input file is kept: none of its pages was read: Not an image file of a format the "
                                "program reads (TIFF, PDF, JPEG, BMP, PNG, GIF)";
    const std::vector<Case> cases = {
        {"no-pages.pdf", [](pugi::xml_node) {}, kNoPage},
        {"zero-count.tif", [](pugi::xml_node f) { f.append_attribute("images").set_value("0"); },
         kNoPage},
        {"bad-count.tif", [](pugi::xml_node f) { f.append_attribute("images").set_value("x"); },
         kNoPage},
        {"listing.tif",
         [](pugi::xml_node f) {
             pugi::xml_node e = f.append_child("Exception");
             e.append_attribute("source").set_value("Page List Builder");
             e.text().set("File has no images");
         },
         ""},
        {"page-error.tif",
         [](pugi::xml_node f) {
             // This exception has no source, and post-processing adds its own line about page 2.
             // In the next case the source is BarcodeReading and it adds none.
             pugi::xml_node page = f.child("image").next_sibling("image");
             page.remove_child("Results");
             page.append_child("Exception").text().set("Unreadable image data");
         },
         "Input file is kept: page 2 could not be read"},
        {"page-error-said.tif",
         [](pugi::xml_node f) {
             pugi::xml_node page = f.child("image").next_sibling("image");
             page.remove_child("Results");
             pugi::xml_node e = page.append_child("Exception");
             e.append_attribute("source").set_value("BarcodeReading");
             e.text().set("Raise.vbs: Script error 5 at line:col=2:1  Dscr: Invalid procedure call or argument");
         },
         ""},
    };
    // Two actions, three bad-file values and six cases make 36 rounds, and the file has to stay in
    // each of them.
    for (const char* action : {"101", "102"}) {
        for (const char* badFile : {"100", "101", "102"}) {
            Set("Output\\PostProc", action);
            Set("Input\\Exception", badFile);
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(c.name) + " PostProc " + action + " bad-file " + badFile);
                // The listing and page-error cases get two pages, both written, so that the damage
                // alone can hold the file back. The others get no pages at all.
                const bool pages = std::string_view(c.name).find("page-error") == 0 ||
                                   std::string_view(c.name).find("listing") == 0;
                const pugi::xml_node file = AddFile(c.name, pages ? 2 : 0);
                if (pages) Write(file, {1, 2});
                c.damage(file);
                Run();
                EXPECT_FALSE(file.child("Proc"));
                EXPECT_TRUE(fs::exists(file.attribute("path").value()));
                // Looks for the source PostProcessing, so the line of the listing is passed over.
                // A missing node gives empty text, which is what an empty reason expects.
                EXPECT_EQ(file.find_child_by_attribute("Exception", "source", "PostProcessing").text().get(),
                          c.reason);
                // The same names come back in the next round, so the element is taken out and
                // later runs do not meet it again.
                file.parent().remove_child(file);
            }
        }
    }
    EXPECT_FALSE(fs::exists(dir.path() + "/done"));
}

// A file with a page the reading recorded a problem of (a script that ran out of its time, while
// another entry read the page) is in no document for that problem: it is kept, and that problem,
// said already, is its one line.
TEST_F(PostProcessingTest, AFileLeftOutOfTheDocumentsForAReadingProblemIsKeptWithoutAnotherLine) {
    for (const char* action : {"101", "102"}) {
        SCOPED_TRACE(action);
        Set("Output\\PostProc", action);
        const pugi::xml_node file = AddFile(std::string("timed-out-") + action + ".tif", 3);
        pugi::xml_node page = file.child("image").next_sibling("image");
        // Page 2 already has the Results of AddFile. This second one stands for another entry that
        // did read the page, beside the problem recorded below.
        page.append_child("Results").append_attribute("type").set_value("Barcode");
        pugi::xml_node e = page.append_child("Exception");
        e.append_attribute("source").set_value("BarcodeReading");
        e.text().set("Slow.vbs: Script error 18 at line:col=5:4  Dscr: Script time-out");
        // No page of this file is written, which alone would be reported as a page in no document.
        // The problem recorded on page 2 takes the place of that line.
        Run();
        EXPECT_FALSE(file.child("Proc"));
        EXPECT_FALSE(file.child("Exception"));
        EXPECT_TRUE(fs::exists(file.attribute("path").value()));
    }
}

}  // namespace
}  // namespace sv
