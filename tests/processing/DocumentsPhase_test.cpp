#include "DocumentsFixture.h"

#include "foundation/UtilFileSystem.h"
#include "platform/vexilon/codecs/ImageFormat.h"
#include "platform/vexilon/codecs/PageLoader.h"
#include "processing/DocumentsPhase.h"
#include "processing/PageCopy.h"
#include "support/FileSizeLimit.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using sv::test::DocumentsTest;
using sv::test::InputFile;
using Docs = std::map<std::string, int>;

constexpr int kRename = 100;
constexpr int kSeparate = 101;
constexpr int kSeparateCont = 102;
constexpr int kAssemble = 103;

TEST_F(DocumentsTest, RenameCopiesWholeFilesAndSendsTheRestToExceptions) {
    Profile(kRename);
    MakeInput({{"b.tif", {"B", "", ""}}, {"a.tif", {"A", ""}}, {"c.tif", {"", "C"}}, {"d.tif", {"D+E", ""}}});
    Run();
    EXPECT_EQ(Documents(), (Docs{{"A.tif", 2}, {"B.tif", 3}}));
    EXPECT_EQ(Documents("docExcept"), (Docs{{"c.P1-2.tif", 2}, {"d.P1-2.tif", 2}}));
    EXPECT_EQ(Exceptions(Page("c.tif", 1)), std::vector<std::string>{"No barcode on expected DocumentID page"});
    EXPECT_EQ(Exceptions(Page("d.tif", 1)), std::vector<std::string>{"Multiple barcodes on DocumentID page"});
    // The whole input file was copied byte for byte.
    EXPECT_EQ(sv::vx::ReadImageFileBytes(out + "/B.tif"), sv::vx::ReadImageFileBytes(in + "/b.tif"));
    const pugi::xml_node docResults =
        sv::SelectSingleNode(results->document_element(), "//image[1]/Results[@type='Document']").node();
    EXPECT_STREQ(docResults.attribute("isDocId").value(), "1");
    EXPECT_STREQ(docResults.attribute("bc1val").value(), "B");
    EXPECT_STREQ(docResults.attribute("bc1type").value(), "Code128");
    ExpectBalance();
}

// The compression of every page of a TIFF file.
std::vector<int> Compressions(const std::string& path) {
    std::vector<int> codes;
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (tif == nullptr) return codes;
    do {
        std::uint16_t compression = 0;
        TIFFGetField(tif, TIFFTAG_COMPRESSION, &compression);
        codes.push_back(compression);
    } while (TIFFReadDirectory(tif));
    TIFFClose(tif);
    return codes;
}

TEST_F(DocumentsTest, PagesKeepTheirCodingAndConvertToPdf) {
    Profile(kSeparate);
    MakeInput({{"a.tif", {"A", "", "", "B"}}, {"b.pdf", {"C", ""}}});
    Run();
    EXPECT_EQ(Compressions(out + "/A.tif"), (std::vector<int>{4, 4, 4}));  // G4 pages copied as stored
    ExpectBalance();

    std::filesystem::remove_all(out);
    Set("Doc\\FileName", out + "|<BcValue1>|.pdf");
    MakeInput({{"a.tif", {"A", "", "B"}}, {"b.pdf", {"C", ""}}});
    Run();
    EXPECT_EQ(Documents(), (Docs{{"A.pdf", 2}, {"B.pdf", 1}, {"C.pdf", 2}}));
    ExpectBalance();
}

TEST_F(DocumentsTest, EveryProfileAccountsForEveryPage) {
    struct Case {
        int profile;
        std::vector<InputFile> files;
        Docs documents;
        Docs exceptions;
    };
    const Case cases[] = {
        {kSeparate, {{"a.tif", {"A", "", "B", ""}}, {"b.tif", {"", "C"}}}, {{"A.tif", 2}, {"B.tif", 2}, {"C.tif", 1}},
         {{"b.P1-1.tif", 1}}},
        {kSeparateCont, {{"a.tif", {"A", ""}}, {"b.tif", {"", "B"}}}, {{"A.tif", 3}, {"B.tif", 1}}, {}},
        {kSeparateCont, {{"a.tif", {"A"}}, {"sub/b.tif", {"", "B"}}}, {{"A.tif", 1}, {"B.tif", 1}},
         {{"b.P1-1.tif", 1}}},
        {kAssemble, {{"a.tif", {"A", "B", "A"}}, {"b.pdf", {"B", "A"}}}, {{"A.tif", 3}, {"B.tif", 2}}, {}},
        {kSeparate, {{"a.pdf", {"A", "", "B"}}, {"b.jpg", {"C"}}}, {{"A.tif", 2}, {"B.tif", 1}, {"C.tif", 1}}, {}},
        {kSeparate, {{"a.tif", {"", "", "A", "B+C", ""}}}, {{"A.tif", 1}},
         {{"a.P1-2.tif", 2}, {"a.P4-4.tif", 1}, {"a.P5-5.tif", 1}}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(++n);
        std::filesystem::remove_all(out);
        std::filesystem::remove_all(exc);
        std::filesystem::remove_all(in);
        Profile(c.profile);
        MakeInput(c.files);
        Run();
        EXPECT_EQ(Documents(), c.documents);
        EXPECT_EQ(Documents("docExcept"), c.exceptions);
        ExpectBalance();
    }
}

// A stopped pass's reading workers may read a file whole after an earlier one whose reading was
// stopped: its pages would go into the documents before that file's, where the next run appends
// them. Only the files before the first one not read are finished (and of those not a file whose
// open document may go on into it: Separate with continuation); the others wait for the next
// run, which adds every page where one run would have.
TEST_F(DocumentsTest, AStoppedPassLeavesEveryFileAfterOneItDidNotReadToTheNextRun) {
    const std::vector<InputFile> files{{"a.tif", {"A", "B"}}, {"b.tif", {"A", "B"}}, {"c.tif", {"A", "B"}}};
    for (const int profile : {kRename, kSeparate, kSeparateCont, kAssemble}) {
        SCOPED_TRACE(profile);
        std::filesystem::remove_all(out);
        std::filesystem::remove_all(exc);
        std::filesystem::remove_all(in);
        Profile(profile);
        MakeInput(files);
        // b.tif's reading was stopped; c.tif was read whole.
        pugi::xml_node stopped = sv::SelectSingleNode(results->document_element(), "//file[2]").node();
        ASSERT_TRUE(stopped.remove_attribute("pass"));
        sv::DocumentsPlan plan = sv::PlanDocuments(run, results, table, {stopped});
        std::vector<std::string> left;
        for (const pugi::xml_node file : plan.leftForNextRun) left.push_back(sv::PathLastPart(file.attribute("path").value()));
        const bool continued = profile == kSeparateCont;
        const std::vector<std::string> leftOut =
            continued ? std::vector<std::string>{"a.tif", "c.tif"} : std::vector<std::string>{"c.tif"};
        EXPECT_EQ(left, leftOut);
        sv::WriteDocuments(run, results, table, plan, {});
        const Docs written = continued           ? Docs{}
                             : profile == kRename ? Docs{{"A.tif", 2}}
                                                  : Docs{{"A.tif", 1}, {"B.tif", 1}};
        EXPECT_EQ(Documents(), written);
        EXPECT_EQ(Copies(Page("c.tif", 1)) + Copies(Page("c.tif", 2)), 0);
    }
}

// A file left out for an exception of its reading (a page it could not read, a separator page its
// script failed on) may hold the document or the folder the files after it go on with: their
// pages never go on with a document or folder of the files before it (Separate with
// continuation, Assemble in the folders of Folder ID pages), whose separator or Folder ID page
// they are not under.
TEST_F(DocumentsTest, AFileLeftOutForItsExceptionBreaksWhatGoesOnFromTheFilesBeforeIt) {
    struct Case {
        int profile;
        int fileMode;
        std::vector<InputFile> files;  // b.tif is left out
        Docs documents;
        const char* exception;  // of c.tif's first page
    };
    const Case cases[] = {
        {kSeparateCont, 101, {{"a.tif", {"A", ""}}, {"b.tif", {"B", ""}}, {"c.tif", {"", "C"}}},
         {{"A.tif", 2}, {"C.tif", 1}}, "No barcode on expected DocumentID page"},
        {kSeparate, 101, {{"a.tif", {"A", ""}}, {"b.tif", {"B", ""}}, {"c.tif", {"", "C"}}},
         {{"A.tif", 2}, {"C.tif", 1}}, "No barcode on expected DocumentID page"},
        {kAssemble, 103, {{"a.tif", {"|F1", "A"}}, {"b.tif", {"|F2", "A"}}, {"c.tif", {"A", "|F3", "A"}}},
         {{"F1/A.tif", 1}, {"F3/A.tif", 1}}, "No barcode on expected FolderID page"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(++n);
        std::filesystem::remove_all(out);
        std::filesystem::remove_all(exc);
        std::filesystem::remove_all(in);
        Profile(c.profile, c.fileMode);
        if (c.fileMode == 103) {
            Set("Doc\\FileName", out + "/<BcValue2>|<BcValue1>|.tif");
            Set("Doc\\SecondaryBc", "104");
            Set("Doc\\DeleteFolderIdPage", "1");
        }
        MakeInput(c.files);
        pugi::xml_node page = sv::SelectSingleNode(results->document_element(), "//file[2]/image").node();
        pugi::xml_node exception = page.append_child("Exception");
        exception.append_attribute("source").set_value("BarcodeReading");
        exception.text().set("Split.vbs: Script error 11 at line:col=4:16  Dscr: Division by zero");
        Run();
        EXPECT_EQ(Documents(), c.documents);
        EXPECT_EQ(Exceptions(Page("c.tif", 1)), std::vector<std::string>{c.exception});
        EXPECT_EQ(Copies(Page("b.tif", 1)) + Copies(Page("b.tif", 2)), 0);
    }
}

TEST_F(DocumentsTest, SettingsThatDropPages) {
    Profile(kSeparate);
    Set("Doc\\DeleteBlankPage", "1");
    Set("Doc\\DeleteDocIdPage", "1");
    MakeInput({{"a.tif", {"A", "#", "", "B", "C", ""}}});
    Run();
    EXPECT_EQ(Documents(), (Docs{{"A.tif", 1}, {"C.tif", 1}}));  // B has no pages: no file
    EXPECT_FALSE(sv::IsExistingFile(out + "/B.tif"));
    ExpectBalance({Page("a.tif", 1), Page("a.tif", 2), Page("a.tif", 4), Page("a.tif", 5)});
    EXPECT_STREQ(sv::SelectSingleNode(results->document_element(), "//image[2]/Results[@type='Document']")
                     .node()
                     .attribute("isBlank")
                     .value(),
                 "1");
}

TEST_F(DocumentsTest, IfExistsRules) {
    struct Case {
        const char* ifExists;
        Docs documents;
        Docs exceptions;
        int pagesOfA;
    };
    const Case cases[] = {
        {"100", {{"A.tif", 4}}, {}, 4},                  // appended to the 2 pages there
        {"101", {{"A._0001_.tif", 2}}, {}, 2},            // a numbered name
        {"102", {}, {{"a.P1-2.tif", 2}}, 2},             // exception, the file untouched
        {"203", {{"A.tif", 2}}, {}, 2},                  // replaced
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ifExists);
        std::filesystem::remove_all(out);
        std::filesystem::remove_all(exc);
        std::filesystem::remove_all(in);
        Profile(kSeparate);
        Set("Doc\\IfExists", c.ifExists);
        MakeInput({{"old.tif", {"", ""}}, {"a.tif", {"A", ""}}});
        sv::CreateFolderPath(out, false);
        std::filesystem::copy_file(in + "/old.tif", out + "/A.tif");
        const auto before = sv::vx::ReadImageFileBytes(out + "/A.tif");
        results->document_element().child("session").child("folder").remove_child(
            sv::SelectSingleNode(results->document_element(), "//file[1]").node());
        Run();
        EXPECT_EQ(Documents(), c.documents);
        EXPECT_EQ(Documents("docExcept"), c.exceptions);
        EXPECT_EQ(sv::vx::PageCount(out + "/A.tif"), c.pagesOfA);
        if (std::string(c.ifExists) == "102") {
            EXPECT_EQ(sv::vx::ReadImageFileBytes(out + "/A.tif"), before);
            EXPECT_EQ(Exceptions(Page("a.tif", 1)), std::vector<std::string>{"Document file already exists: " + out + "/A.tif"});
        }
        if (std::string(c.ifExists) == "100") {
            const sv::vx::Raster third = sv::vx::LoadPage(out + "/A.tif", 3).raster;
            EXPECT_EQ(sv::vx::test::CountDifferentPixels(third, expected[Page("a.tif", 1)]), 0);
        }
    }
}

// A folder standing at the document's name is named as such, whatever the if-exists rule, and the
// pages go to an exception document.
TEST_F(DocumentsTest, AFolderAtTheDocumentNameSendsThePagesToExceptions) {
    for (const char* ifExists : {"100", "101", "203"}) {
        SCOPED_TRACE(ifExists);
        std::filesystem::remove_all(out);
        std::filesystem::remove_all(exc);
        std::filesystem::remove_all(in);
        Profile(kSeparate);
        Set("Doc\\IfExists", ifExists);
        MakeInput({{"a.tif", {"A", ""}}});
        std::filesystem::create_directories(out + "/A.tif");
        Run();
        EXPECT_EQ(Documents(), Docs{});
        EXPECT_EQ(Documents("docExcept"), (Docs{{"a.P1-2.tif", 2}}));
        EXPECT_EQ(Exceptions(Page("a.tif", 1)),
                  std::vector<std::string>{"Document file name is taken by a folder: " + out + "/A.tif"});
        EXPECT_TRUE(std::filesystem::is_directory(out + "/A.tif"));
    }
}

// A document and then its exception document that fail (a full disk; here a file standing where
// their folders would begin) are one problem of the page: one line, saying both when the reasons
// differ, once when they are alike.
TEST_F(DocumentsTest, APageWhoseDocumentAndExceptionDocumentFailGetsOneLine) {
    const std::string blocked = dir.Write("blocked", "a file"), other = dir.Write("other", "a file");
    const std::string inTheWay = ": a file of that name is in the way";
    struct Case {
        std::string excFolder;
        std::string line;
    };
    const Case cases[] = {
        {blocked + "/exc", "Cannot create folder " + blocked + "/" + inTheWay},
        {other + "/exc", "Cannot create folder " + blocked + "/" + inTheWay + "; its pages could not be kept in an "
                         "exception document either: Cannot create folder " + other + "/" + inTheWay},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.excFolder);
        std::filesystem::remove_all(in);
        run.gCmdErrors().clear();
        Profile(kSeparate);
        Set("Doc\\FileName", blocked + "/out|<BcValue1>|.tif");
        Set("Output\\ExceptionFolder", c.excFolder);
        MakeInput({{"a.tif", {"A", ""}}});
        Run();
        EXPECT_EQ(Documents(), Docs{});
        EXPECT_EQ(Documents("docExcept"), Docs{});
        EXPECT_EQ(Exceptions(Page("a.tif", 1)), std::vector<std::string>{c.line});
        EXPECT_EQ(run.gCmdErrors().find('\n'), std::string::npos) << run.gCmdErrors();
        EXPECT_TRUE(Exceptions(Page("a.tif", 2)).empty());
    }
}

// A full disk (a file-size limit here) fails the document and then its exception document: one
// line on the page, naming each file (not the temporary file it was built in) with the system's
// reason.
TEST_F(DocumentsTest, AFullDiskIsOneLineNamingTheDocumentAndTheSystemsReason) {
    Profile(kSeparate);
    MakeInput({{"a.tif", {"A", ""}}});
    const sv::test::LimitedRun full = sv::test::RunWithFileSizeLimit(100, [&] {
        Run();
        return run.gCmdErrors();
    });
    ASSERT_EQ(full.result, sv::test::LimitedRun::kReturned) << full.text;
    const std::string reason = std::strerror(EFBIG);
    EXPECT_EQ(full.text, in + "/a.tif page 1: Cannot write " + out + "/A.tif: " + reason +
                             "; its pages could not be kept in an exception document either: Cannot write " + exc +
                             "/a.P1-2.tif: " + reason);
    for (const std::string& folder : {out, exc}) {
        std::error_code error;
        EXPECT_EQ(std::distance(std::filesystem::recursive_directory_iterator(folder, error),
                                std::filesystem::recursive_directory_iterator()),
                  0)
            << "a file was left in " << folder;
    }
}

TEST_F(DocumentsTest, UniqueIndexNumbersDocumentsOfOneValue) {
    Profile(kSeparate);
    Set("Doc\\FileName", out + "|<BcValue>_<BcValue:u>|.tif");
    Set("Doc\\UniqueLength", "3");
    MakeInput({{"a.tif", {"A", "A", "B"}}});
    Run();
    EXPECT_EQ(Documents(), (Docs{{"A_001.tif", 1}, {"A_002.tif", 1}, {"B_001.tif", 1}}));
    ExpectBalance();
}

TEST_F(DocumentsTest, FolderIdPagesStartFolders) {
    Profile(kSeparate, 103);
    Set("Doc\\FileName", out + "/<BcValue2>|<BcValue1>|.tif");
    Set("Doc\\SecondaryBc", "104");
    MakeInput({{"a.tif", {"|F1", "A", "", "|F1", "B", "|F2", ""}}, {"b.tif", {"C"}}});
    Run();
    EXPECT_EQ(Documents(), (Docs{{"F1/A.tif", 2}, {"F1/B.tif", 1}}));
    // Folder ID pages are kept (not deleted) and so go to exception documents of their own.
    EXPECT_EQ(Exceptions(Page("a.tif", 1)), std::vector<std::string>{"Folder ID page is in no document"});
    EXPECT_EQ(Exceptions(Page("a.tif", 7)), std::vector<std::string>{"No Document ID is found"});
    EXPECT_EQ(Exceptions(Page("b.tif", 1)), std::vector<std::string>{"No barcode on expected FolderID page"});
    const pugi::xml_node doc = sv::SelectSingleNode(results->document_element(), "//document[1]").node();
    EXPECT_EQ(std::string(doc.attribute("folderId").value()), Page("a.tif", 1));
    ExpectBalance();

    // With Folder ID pages deleted they are in no output.
    std::filesystem::remove_all(out);
    std::filesystem::remove_all(exc);
    Set("Doc\\DeleteFolderIdPage", "1");
    MakeInput({{"a.tif", {"|F1", "A", ""}}});
    Run();
    EXPECT_EQ(Documents(), (Docs{{"F1/A.tif", 2}}));
    ExpectBalance({Page("a.tif", 1)});
}

TEST_F(DocumentsTest, NamesStayInsideTheTemplateFolder) {
    Profile(kSeparate);
    Set("Doc\\InvalidChr", "103");
    MakeInput({{"a.tif", {"../../evil", "", "A/12", "/tmp/x", "ok?"}}});
    Run();
    EXPECT_EQ(Documents(), (Docs{{"A/12.tif", 1}, {"ok.tif", 1}}));
    EXPECT_EQ(Exceptions(Page("a.tif", 1)),
              std::vector<std::string>{"Barcode value leads outside the document folder: ../../evil"});
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/evil.tif"));
    ExpectBalance();
}

TEST_F(DocumentsTest, ExceptionDocumentsOfSameNamedInputsStayApart) {
    Profile(kSeparate);
    MakeInput({{"x/scan.tif", {"", ""}}, {"y/scan.tif", {"", ""}}});
    Run();
    EXPECT_EQ(Documents("docExcept"), (Docs{{"scan.P1-2.tif", 2}, {"scan.P1-2._0001_.tif", 2}}));
    ExpectBalance();
}

TEST_F(DocumentsTest, FailedWriteLeavesTheEarlierDocument) {
    Profile(kSeparate);
    MakeInput({{"old.tif", {"", ""}}, {"a.tif", {"A", "", ""}}});
    results->document_element().child("session").child("folder").remove_child(
        sv::SelectSingleNode(results->document_element(), "//file[1]").node());
    std::filesystem::copy_file(in + "/old.tif", out + "/A.tif");
    const auto before = sv::vx::ReadImageFileBytes(out + "/A.tif");
    // A source page that cannot be read any more: the input file lost its end.
    const auto bytes = sv::vx::ReadImageFileBytes(in + "/a.tif");
    sv::test::WriteText(in + "/a.tif", std::string(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() / 3)));
    Run();
    EXPECT_EQ(sv::vx::ReadImageFileBytes(out + "/A.tif"), before);
    EXPECT_TRUE(Documents().empty());
    EXPECT_FALSE(Exceptions(Page("a.tif", 1)).empty());

    // An output folder that cannot be made (a file stands in its place).
    std::filesystem::remove_all(in);
    std::filesystem::remove_all(exc);
    sv::test::WriteText(dir.path() + "/blocked", "x");
    Set("Doc\\FileName", dir.path() + "/blocked/sub|<BcValue1>|.tif");
    MakeInput({{"b.tif", {"B"}}});
    Run();
    EXPECT_TRUE(Documents().empty());
    EXPECT_EQ(Exceptions(Page("b.tif", 1)).size(), 1u);
    ExpectBalance();  // the page went to the exceptions folder
}

}  // namespace

namespace {

TEST_F(DocumentsTest, RenameWithFolderIdPagesAndDroppedBlanks) {
    // File mode 103 under Rename: page 1 names the folder, page 2 the document, the rest follow.
    Profile(kRename, 103);
    Set("Doc\\FileName", out + "/<BcValue2>|<BcValue1>|.tif");
    Set("Doc\\SecondaryBc", "104");
    Set("Doc\\DeleteFolderIdPage", "1");
    MakeInput({{"a.tif", {"|F", "A", "", ""}}, {"b.tif", {"B", ""}}});
    Run();
    EXPECT_EQ(Documents(), (Docs{{"F/A.tif", 3}}));
    EXPECT_EQ(Exceptions(Page("b.tif", 1)), std::vector<std::string>{"No barcode on expected FolderID page"});
    ExpectBalance({Page("a.tif", 1)});

    // A dropped blank page: the document is written page by page, not copied whole.
    std::filesystem::remove_all(out);
    std::filesystem::remove_all(exc);
    Profile(kRename);
    Set("Doc\\FileName", out + "|<BcValue1>|.tif");
    Set("Doc\\DeleteBlankPage", "1");
    MakeInput({{"c.tif", {"C", "#", ""}}, {"e.tif", {"", "E"}}});
    Run();
    EXPECT_EQ(Documents(), (Docs{{"C.tif", 2}}));
    EXPECT_EQ(Exceptions(Page("e.tif", 1)), std::vector<std::string>{"No barcode on expected DocumentID page"});
    ExpectBalance({Page("c.tif", 2)});
}

TEST_F(DocumentsTest, AnEmptyBarcodeValueNamesNoDocument) {
    // The name would be only the extension: the pages go to an exception document that says why.
    Profile(kSeparate);
    MakeInput({{"a.tif", {"A", "+", "", "B"}}});
    Run();
    EXPECT_EQ(Documents(), (Docs{{"A.tif", 1}, {"B.tif", 1}}));
    EXPECT_EQ(Exceptions(Page("a.tif", 2)),
              std::vector<std::string>{"Empty document name (the barcode value is empty): " + out + "/.tif"});
    EXPECT_TRUE(Exceptions(Page("a.tif", 3)).empty());
    EXPECT_EQ(Documents("docExcept"), (Docs{{"a.P2-3.tif", 2}}));
    EXPECT_FALSE(std::filesystem::exists(out + "/.tif"));
    ExpectBalance();

    // A value whose every character is dropped from names leaves no name either.
    std::filesystem::remove_all(out);
    std::filesystem::remove_all(exc);
    Set("Doc\\InvalidChr", "103");
    MakeInput({{"b.tif", {"??", ""}}});
    Run();
    EXPECT_TRUE(Documents().empty());
    EXPECT_EQ(Exceptions(Page("b.tif", 1)), std::vector<std::string>{"Empty document name: " + out + "/.tif"});
    EXPECT_EQ(Documents("docExcept"), (Docs{{"b.P1-2.tif", 2}}));
    ExpectBalance();
}

}  // namespace

namespace {

using sv::test::FilesIn;

TEST_F(DocumentsTest, SinglePageFormatsKeepEveryPage) {
    // A group of several pages cannot be one PNG: an output group is refused before anything is
    // written, and exception documents hold one page each, in the format chosen.
    const std::string refusal = "All profiles except Rename require TIFF or PDF as Output format. Current format is: PNG";
    Set("Doc\\FileName", out + "|<BcValue1>|.png");
    Profile(kSeparate);
    MakeInput({{"a.tif", {"", "", "A", "B", ""}}});
    Run();
    EXPECT_EQ(Documents(), (Docs{{"A.png", 1}}));  // page 3 of the input file alone
    EXPECT_EQ(FilesIn(out), (std::set<std::string>{"A.png"}));
    EXPECT_EQ(FilesIn(exc), (std::set<std::string>{"a.P1-1.png", "a.P2-2.png", "a.P4-4.png", "a.P5-5.png"}));
    EXPECT_EQ(Exceptions(Page("a.tif", 4)), std::vector<std::string>{refusal});
    ExpectBalance();

    // Pages of one document that do not follow each other: nothing of it is left in the output.
    std::filesystem::remove_all(out);
    std::filesystem::remove_all(exc);
    Set("Doc\\DeleteBlankPage", "1");
    MakeInput({{"b.tif", {"A", "#", "", "B"}}});
    Run();
    EXPECT_EQ(Documents(), (Docs{{"B.png", 1}}));
    EXPECT_EQ(FilesIn(out), (std::set<std::string>{"B.png"}));
    EXPECT_EQ(FilesIn(exc), (std::set<std::string>{"b.P1-1.png", "b.P3-3.png"}));
    EXPECT_EQ(Exceptions(Page("b.tif", 1)), std::vector<std::string>{refusal});
    ExpectBalance({Page("b.tif", 2)});
    Set("Doc\\DeleteBlankPage", "0");

    // An exception document of that name already there is kept; the page gets a numbered name.
    std::filesystem::remove_all(out);
    Profile(kSeparate);
    MakeInput({{"b.tif", {"", "C"}}});
    const auto before = sv::vx::ReadImageFileBytes(exc + "/b.P1-1.png");
    Run();
    EXPECT_EQ(sv::vx::ReadImageFileBytes(exc + "/b.P1-1.png"), before);
    EXPECT_EQ(Documents("docExcept"), (Docs{{"b.P1-1._0001_.png", 1}}));
    ExpectBalance();
}

TEST_F(DocumentsTest, AnExtensionOfNoImageFormatKeepsPagesAsTiff) {
    for (const char* ext : {".xyz", ""}) {
        SCOPED_TRACE(ext);
        std::filesystem::remove_all(out);
        std::filesystem::remove_all(exc);
        Set("Doc\\FileName", out + "|<BcValue1>|" + ext);
        Profile(kSeparate);
        MakeInput({{"a.tif", {"A", ""}}});
        Run();
        EXPECT_TRUE(Documents().empty());
        EXPECT_EQ(Exceptions(Page("a.tif", 1)),
                  std::vector<std::string>{"Unsupported extension of destination file: " + out + "/A" + ext});
        EXPECT_EQ(Documents("docExcept"), (Docs{{"a.P1-2.tif", 2}}));
        ExpectBalance();
    }
}

}  // namespace
