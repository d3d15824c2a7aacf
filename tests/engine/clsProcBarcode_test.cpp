/*
 * Runs the barcode processor over small pages written to a temporary folder and checks the XML it
 * leaves behind. A test usually writes its pages, lists them in a results document, sets options,
 * settings or scripts on the fixture's processor, calls Process, then reads back the Results,
 * Barcode and Exception elements and their counts. Between them the tests fix which pages are
 * read, which values are kept, how readers and scripts combine on one page, and how failures and
 * stops are recorded.
 */
#include "engine/ScriptLibrary.h"
#include "engine/clsProcBarcode.h"
#include "engine/clsScript.h"
#include "sessioncore/ExceptionRecords.h"
#include "sessioncore/RunState.h"
#include "sessioncore/StatusEvents.h"
#include "foundation/UtilXmlAPI.h"
#include "platform/vexilon/objects/ReaderObject.h"
#include "processing/MacroCatalogue.h"
#include "tests/engine/EngineFixture.h"
#include "tests/support/Fixtures.h"
#include "tests/support/MessageBoxCapture.h"
#include "tests/support/PermissionBits.h"
#include "tests/support/TempDir.h"

#include <sys/stat.h>

namespace sv::test {
namespace {

// Gives each test its own processor with one Code 128 reader already in place. A test that calls
// Init loses that reader and has to push a new one before it can read again.
class ProcBarcodeTest : public EngineTest {
protected:
    // The base set-up goes first, since the processor is built on the fixture's run.
    void SetUp() override {
        EngineTest::SetUp();
        proc = std::make_shared<clsProcBarcode>(run);
        proc->cReaders.push_back(Code128Reader());
    }

    // pugixml gives an empty text for an attribute that is not there, so a check against "" also
    // passes when the attribute is missing. Checks that need the difference test the attribute
    // itself.
    std::string Attr(pugi::xml_node node, const char* name) { return node.attribute(name).value(); }
    // The Results elements of a page.
    static std::vector<pugi::xml_node> Results(pugi::xml_node image) {
        // Takes direct children only, in document order. The nodes are handles into the document,
        // so the document has to outlive the vector.
        std::vector<pugi::xml_node> r;
        for (pugi::xml_node n : image.children("Results")) r.push_back(n);
        return r;
    }
    // A script file in the test's scripts folder (plain scripts go to Raw/).
    std::string Script(const std::string& name, const std::string& text) {
        // "Mark.vbs" lands in Scripts/Raw/Mark.vbs, yet the tests name it as "Mark.vbs" in
        // Scripts, so the lookup in Raw is left to the processor.
        return temp.Write("Scripts/" + std::string(IsPlainScriptPath(name) ? "Raw/" : "") + name, text);
    }
    std::string ScriptsFolder() const { return temp.File("Scripts"); }

    std::shared_ptr<clsProcBarcode> proc;
};

TEST_F(ProcBarcodeTest, PlainReadWritesResultsBarcodesAndCounts) {
    const std::string file = WritePages("a.tif", {Page({{"DOC-0001"}}), Page({})});
    XmlDoc doc = ResultsFor({{file, 2}});
    // Set before the read, because TimeMS is expected below on the result as well as on the page.
    run.gMeasureTimes() = true;
    proc->Process(doc, run.gRunControl());

    const auto images = Images(doc);
    // An ASSERT leaves the test here, so the indexing that follows cannot run past the end of a
    // short list.
    ASSERT_EQ(images.size(), 2u);
    const auto first = Results(images[0]);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(Attr(first[0], "type"), "Barcode");
    EXPECT_EQ(Attr(first[0], "count"), "1");
    EXPECT_FALSE(Attr(first[0], "TimeMS").empty());
    EXPECT_FALSE(Attr(first[0], "id").empty());
    EXPECT_EQ(BarcodeTexts(images[0]), std::vector<std::string>{"DOC-0001"});
    EXPECT_EQ(Attr(first[0].child("Barcode"), "index"), "1");
    EXPECT_EQ(Attr(images[0], "bcCount"), "1");
    EXPECT_FALSE(Attr(images[0], "TimeMS").empty());
    // A page that was read without finding anything still carries a Results element with count 0.
    // That is what tells it from a page that was not read, which has none.
    EXPECT_EQ(Attr(Results(images[1])[0], "count"), "0");
    EXPECT_EQ(Attr(images[1], "bcCount"), "0");
    // The file's count is the sum over its pages, here 1 + 0.
    EXPECT_EQ(Attr(doc->document_element().child("session").child("file"), "bcCount"), "1");
    EXPECT_TRUE(doc->select_node("//session/TestDefinition"));
    EXPECT_EQ(Attr(run.gStatusDoc()->document_element(), "MeasuredPageCount"), "2");

    proc->Purge(doc);  // the readers' definitions go, with the results that carry them
    EXPECT_FALSE(doc->select_node("//TestDefinition"));
    EXPECT_FALSE(doc->select_node("//Results"));
}

TEST_F(ProcBarcodeTest, WithoutReadersNothingChanges) {
    const std::string file = WritePages("a.tif", {Page({{"X1"}})});
    XmlDoc doc = ResultsFor({{file, 1}});
    const std::string before = XmlText(doc);
    // Init drops the reader that SetUp added. Process then returns the document's text unchanged,
    // and an empty text when there is no document.
    proc->Init();
    EXPECT_EQ(proc->Process(doc, run.gRunControl()), before);
    EXPECT_EQ(proc->Process(nullptr, run.gRunControl()), "");
}

TEST_F(ProcBarcodeTest, PageLimitsOfTheRenameProfile) {
    const std::string file = WritePages("three.tif", {Page({{"P1"}}), Page({{"P2"}}), Page({{"P3"}})});
    struct Case {
        bool firstOnly, alsoSecond;
        std::vector<std::string> read;
    };
    // With three pages in the file, no limit reads all three, the first flag alone reads one, and
    // both flags together read two.
    const Case cases[] = {{false, false, {"P1", "P2", "P3"}}, {true, false, {"P1"}}, {true, true, {"P1", "P2"}}};
    for (const Case& c : cases) {
        // Each case needs a new document: pages that already hold results would be skipped, and
        // the later cases would see the reads of the first.
        XmlDoc doc = ResultsFor({{file, 3}});
        proc->bFirstPageOnly = c.firstOnly;
        proc->bAlsoSecondPage = c.alsoSecond;
        proc->Process(doc, run.gRunControl());
        EXPECT_EQ(BarcodeTexts(doc->document_element()), c.read) << c.firstOnly << c.alsoSecond;
        // Counts the pages that hold a Results element of whatever count, so a page beyond the
        // limit must have none at all and not just an empty one.
        EXPECT_EQ(doc->select_nodes("//image[Results]").size(), c.read.size());
    }
}

TEST_F(ProcBarcodeTest, BlankPagesAreMarkedAndNotRead) {
    SetSetting("Doc\\DeleteBlankPage", "1");
    const std::string file = WritePages("b.tif", {Page({{"P1"}}), BlankPage(), Page({{"P3"}}), BlankPage()});
    XmlDoc doc = ResultsFor({{file, 4}});
    proc->bFirstPageOnly = true;  // blank pages are still tested beyond the limit
    proc->Process(doc, run.gRunControl());
    // The four images are P1, blank, P3, blank. The one at index 3 shows the blank test running
    // past the first-page limit, and the one at index 2 shows that reading does not.
    const auto images = Images(doc);
    EXPECT_EQ(Attr(images[0], "isBlank"), "");
    EXPECT_EQ(Attr(images[1], "isBlank"), "true");
    EXPECT_EQ(Attr(images[3], "isBlank"), "true");
    EXPECT_TRUE(Results(images[1]).empty());
    EXPECT_TRUE(Results(images[2]).empty());  // beyond the limit
    EXPECT_EQ(BarcodeTexts(doc->document_element()), std::vector<std::string>{"P1"});
}

TEST_F(ProcBarcodeTest, PagesWithResultsAreNotReadAgain) {
    const std::string file = WritePages("r.tif", {Page({{"NEW"}})});
    XmlDoc doc = ResultsFor({{file, 1}});
    pugi::xml_node image = Images(doc)[0];
    // A result made by hand, with a count of 7 that one page with one code could not give. If the
    // 7 survives, the page was skipped.
    SetAttribute(image.append_child("Results"), "type", "Barcode");
    SetAttribute(image, "bcCount", "7");
    proc->Process(doc, run.gRunControl());
    EXPECT_EQ(Results(image).size(), 1u);
    EXPECT_EQ(Attr(image, "bcCount"), "7");

    // The flag lifts the skip, so the same page in the same document is now read and its real code
    // appears.
    proc->bProcessImageWithResults = true;
    proc->Process(doc, run.gRunControl());
    EXPECT_EQ(BarcodeTexts(image), std::vector<std::string>{"NEW"});
}

TEST_F(ProcBarcodeTest, FilesWithoutPagesGetAnException) {
    SetSetting("Input\\Exception", "102");  // reported (the default skips them silently)
    // Each says what is wrong with the file.
    const std::string vector = temp.File("vector.pdf");
    // A valid PDF whose single page holds no picture, so there is nothing to read although the
    // file itself is sound.
    vx::test::WritePdf(vector, {vx::test::PdfPage{}});
    const std::string whole = WritePages("whole.tif", {Page({{"A"}}), Page({{"B"}})});
    // The bytes of a good two-page TIFF serve twice: cut short by 40 bytes for the damaged case,
    // and whole for the locked file further down.
    const std::string bytes = test::ReadText(whole);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {temp.File("gone.tif"), "File does not exists"},
        {temp.Write("zero.tif", ""), "Empty file (0 bytes)"},
        {temp.Write("letter.tif", "x"), "Not an image file of a format the program reads (TIFF, PDF, JPEG, BMP, PNG, GIF)"},
        {temp.Write("scan.pdf", "%PDF-1.4\n"), "Damaged or incomplete PDF file"},
        {vector, "PDF File has no scanned or faxed images"},
        {temp.Write("cut.tif", bytes.substr(0, bytes.size() - 40)), "Damaged or incomplete TIFF file"},
    };
    std::vector<ListedFile> listed;
    // The files are listed with 0 pages, so the exception has to be found on the file element and
    // not on an image.
    for (const auto& [path, reason] : cases) listed.push_back({path, 0});
    XmlDoc doc = ResultsFor(listed);
    proc->Process(doc, run.gRunControl());
    const auto files = doc->select_nodes("//file");
    ASSERT_EQ(files.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::vector<std::string> found = Exceptions(files[i].node());
        ASSERT_EQ(found.size(), 1u) << cases[i].first;
        // rfind with position 0 asks whether the text starts with the reason, so more detail may
        // follow it.
        EXPECT_EQ(found[0].rfind(cases[i].second, 0), 0u) << found[0];
    }
    // Index 2 is letter.tif: a file that could not be read still gets a count of 0.
    EXPECT_EQ(Attr(files[2].node(), "bcCount"), "0");

    // The same missing file as in the first case, but under this value nothing is recorded for it.
    SetSetting("Input\\Exception", "100");
    XmlDoc quiet = ResultsFor({{temp.File("gone.tif"), 0}});
    proc->Process(quiet, run.gRunControl());
    EXPECT_TRUE(Exceptions(quiet->document_element()).empty());

    // A file that is there but cannot be opened is said all the same, with the system's reason.
    const std::string locked = temp.Write("locked.tif", bytes);
    ::chmod(locked.c_str(), 0);
    const test::PermissionBitsHold hold;  // the bits hold for the superuser too
    // Where the system lets the file be read in spite of its bits, the expected failure cannot
    // arise, so the rest of the test is skipped rather than failed.
    if (!test::PermissionDeniedToReaders(locked)) GTEST_SKIP() << "file permissions cannot be made to hold here";
    XmlDoc unopened = ResultsFor({{locked, 0}});
    // The setting is still "100" here, the value that kept the missing file quiet above. The
    // exception for a file that cannot be opened must come through regardless.
    proc->Process(unopened, run.gRunControl());
    EXPECT_EQ(Exceptions(unopened->select_node("//file").node()),
              std::vector<std::string>{"File cannot be opened: Permission denied"});
}

TEST_F(ProcBarcodeTest, APageThatCannotBeOpenedEndsOnlyThatPage) {
    // Listed with one page although it holds no image, so the failure comes up while that page is
    // read. It stands before the good file to show that reading goes on after it.
    const std::string bad = temp.Write("bad.tif", "not an image");
    const std::string good = WritePages("good.tif", {Page({{"OK1"}})});
    XmlDoc doc = ResultsFor({{bad, 1}, {good, 1}});
    proc->Process(doc, run.gRunControl());
    const auto images = Images(doc);
    ASSERT_EQ(Exceptions(images[0]).size(), 1u);
    EXPECT_EQ(Attr(images[0].child("Exception"), "source"), "BarcodeReading");
    EXPECT_EQ(BarcodeTexts(images[1]), std::vector<std::string>{"OK1"});
}

TEST_F(ProcBarcodeTest, AStoppedRunReadsNoFurther) {
    const std::string file = WritePages("s.tif", {Page({{"S1"}})});
    XmlDoc doc = ResultsFor({{file, 1}});
    // Turning the stop control off is how a pressed Stop shows itself to Process. It is done
    // before the call, so not even the first page may be read.
    run.gRunControl().SetStopEnabled(false);
    proc->Process(doc, run.gRunControl());
    EXPECT_TRUE(doc->select_nodes("//Results").empty());
}

// Values on one page, each its own symbol, under one validation rule of the reporting root.
TEST_F(ProcBarcodeTest, ValidationDecidesWhichValuesAreKept) {
    struct Case {
        const char* validation;
        const char* setting;  // the setting the rule reads
        std::string value;
        std::vector<std::string> codes;
        std::vector<std::string> kept;
    };
    const std::string digit = AnyNumberChar();
    // The length limit includes its bound: with 5, "ABCD" goes and "ABCDE" stays. A pattern covers
    // the whole value, so "A" and two digits keeps "A12" but neither "A1B" nor "A123". An empty
    // pattern keeps everything. A prefix must stand at the start, so "XINV" is dropped while "INV"
    // alone is enough.
    const Case cases[] = {
        {"101", "MinBcLength", "5", {"ABCD", "ABCDE", "ABCDEFG"}, {"ABCDE", "ABCDEFG"}},
        {"102", "Pattern", std::string("A") + digit + digit, {"A12", "A1B", "A123"}, {"A12"}},
        {"102", "Pattern", std::string("A") + NumbersToEndChar(), {"A1", "A12345", "A12B"}, {"A1", "A12345"}},
        {"102", "Pattern", "", {"ANY", "THING"}, {"ANY", "THING"}},
        {"103", "StartWith", "INV", {"INV", "INVOICE-7", "IN", "XINV"}, {"INV", "INVOICE-7"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SetSetting("Barcode\\Validation", c.validation);
        // All three rule values are reset before the case sets its own, so nothing carries over
        // from the case before.
        SetSetting("Barcode\\MinBcLength", "0");
        SetSetting("Barcode\\Pattern", "");
        SetSetting("Barcode\\StartWith", "");
        SetSetting(std::string("Barcode\\") + c.setting, c.value);
        std::vector<PlacedCode> codes;
        // The codes stand 600 apart, at 400, 1000, 1600 and so on. Each needs its own place, since
        // a symbol found at the place of an earlier one is not written again.
        for (std::size_t i = 0; i < c.codes.size(); ++i) codes.push_back({c.codes[i], 1200, 400 + 600.0 * i});
        const std::string file = WritePages("v" + std::to_string(++n) + ".tif", {Page(codes)});
        XmlDoc doc = ResultsFor({{file, 1}});
        proc->Process(doc, run.gRunControl());
        EXPECT_EQ(BarcodeTexts(doc->document_element()), c.kept) << c.validation << " " << c.value;
    }
}

TEST_F(ProcBarcodeTest, TheSameSymbolFoundTwiceIsWrittenOnce) {
    // A second reader of the same kind finds the same symbol, which is what brings two findings to
    // one place.
    proc->cReaders.push_back(Code128Reader("Barcode", "again"));
    const std::string file = WritePages("d.tif", {Page({{"TWICE"}})});
    XmlDoc doc = ResultsFor({{file, 1}});
    proc->Process(doc, run.gRunControl());
    const auto results = Results(Images(doc)[0]);
    // Each reader writes its own Results element, even when its only finding was dropped as a
    // repeat. The first therefore counts 1 and the second 0.
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(Attr(results[0], "count"), "1");
    EXPECT_EQ(Attr(results[1], "count"), "0");

    // With the check off both findings are kept, and the page's count rises to 2.
    proc->bDoNotCheckNewImageBar = true;
    XmlDoc all = ResultsFor({{file, 1}});
    proc->Process(all, run.gRunControl());
    EXPECT_EQ(BarcodeTexts(all->document_element()), (std::vector<std::string>{"TWICE", "TWICE"}));
    EXPECT_EQ(Attr(Images(all)[0], "bcCount"), "2");
    // The brackets pick the second Barcode of the whole document. Without them XPath would look
    // for a second Barcode inside one Results element, and each has only one. Its index of 2 shows
    // that numbering runs on across the page's readers.
    EXPECT_EQ(Attr(all->select_node("(//Barcode)[2]").node(), "index"), "2");
}

TEST(SameBarcodePlaceTest, SmallSymbolsStillMeetTheirSecondReading) {
    struct Case {
        vx::BarcodeRect a, b;
        bool same;
    };
    // Readings a few pixels apart count as one place, and so do thin ones that only touch, such as
    // x 100 to 101 beside x 101 to 102. In the last pair the overlap runs from x 396 to 400, which
    // is 4 pixels against a shrink of 5, so they stay two symbols.
    const Case cases[] = {
        {{100, 100, 400, 200}, {102, 101, 398, 203}, true},
        {{100, 100, 400, 200}, {500, 100, 800, 200}, false},
        {{100, 100, 108, 106}, {100, 100, 108, 106}, true},  // 8 x 6: shrinking by 5 would invert it
        {{100, 100, 101, 300}, {101, 100, 102, 300}, true},  // a 2-pixel thick rotated reading
        {{100, 100, 108, 106}, {140, 100, 148, 106}, false},
        {{100, 100, 400, 200}, {396, 100, 700, 200}, false},  // overlapping by less than the shrink
    };
    for (const Case& c : cases)
        EXPECT_EQ(SameBarcodePlace(c.a, c.b), c.same) << c.a.left << "," << c.a.top << " / " << c.b.left;
}

TEST_F(ProcBarcodeTest, ScriptListsStopAtTheLimitAndMarkTheScript) {
    // The script has to compile and define Enhance, but it leaves the picture alone, so any
    // difference between the reads comes from the list and not from the page.
    Script("Mark.vbs", "Sub Enhance()\r\nProc.xdX = 0\r\nEnd Sub\r\n");
    // Two spaces between the names must not make an empty entry. No_Script is an entry of its own,
    // which gives two in total.
    ASSERT_TRUE(proc->AddScriptsList("No_Script  Mark.vbs", ScriptsFolder()));
    ASSERT_EQ(proc->cScripts.size(), 2u);
    // The limit is met per page. On the first page the plain read finds one code, so Mark.vbs is
    // not run. The second page has no code, so both entries run and leave a result each.
    proc->maxBarcodesToRead = 1;
    const std::string file = WritePages("m.tif", {Page({{"FOUND"}}), Page({})});
    XmlDoc doc = ResultsFor({{file, 2}});
    proc->Process(doc, run.gRunControl());
    const auto images = Images(doc);
    EXPECT_EQ(Results(images[0]).size(), 1u);
    const auto second = Results(images[1]);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(Attr(second[0], "script"), "");
    EXPECT_EQ(Attr(second[1], "script"), "Mark.vbs");
}

// Each script gets the page as it was opened, and a read without script after a script reads that
// page too, whatever the script did to its copy and to the shared image it knows as "Image".
TEST_F(ProcBarcodeTest, EveryEntryReadsThePageAsOpened) {
    const std::string blank = WritePages("blank.tif", {Page({})});
    // Replaces both the script's own copy and the shared image with an empty page, the strongest
    // change a script could pass on to the next entry.
    Script("Swap.vbs", "Sub Enhance()\r\nProc.xImage.OpenPage \"" + blank + "\", 1\r\nImage.OpenPage \"" + blank +
                           "\", 1\r\nEnd Sub\r\n");
    ASSERT_TRUE(proc->AddScriptsList("Swap.vbs No_Script Swap.vbs No_Script", ScriptsFolder()));
    // Two pages, so that a picture swapped on the first would also show if it lingered into the
    // second.
    const std::string file = WritePages("keep.tif", {Page({{"KEEP"}}), Page({{"ALSO"}})});
    XmlDoc doc = ResultsFor({{file, 2}});
    proc->Process(doc, run.gRunControl());
    for (const pugi::xml_node image : Images(doc)) {
        std::vector<std::string> counts;
        for (const pugi::xml_node r : Results(image)) counts.push_back(Attr(r, "count"));
        // The second read without script finds the same symbol at the same place again.
        EXPECT_EQ(counts, (std::vector<std::string>{"0", "1", "0", "0"})) << Attr(image, "path");
    }
    EXPECT_EQ(BarcodeTexts(doc->document_element()), (std::vector<std::string>{"KEEP", "ALSO"}));
}

TEST_F(ProcBarcodeTest, AScriptThatImprovesThePageFindsTheFaintCode) {
    // Bars a few grey levels darker than the paper: the plain read misses the code.
    constexpr std::uint8_t kFaint = 235;
    vx::Raster page = Page({{"FAINT-42", 1200, 800, 4}}, 8);
    // Pixels below 128 become 235 and the rest 255, which leaves 20 grey levels between bars and
    // paper. The page has to be 8 bits deep to hold such values.
    for (std::size_t i = 0; i < page.data.size(); ++i) page.data[i] = page.data[i] < 128 ? kFaint : 255;
    const std::string file = WritePages("faint.tif", {page});
    // The tools object is made once when the script loads and is given the page in each call. A
    // threshold of 240 lies between 235 and 255, so the bars part from the paper again.
    Script("Dark.vbs",
           "Dim t\r\nSet t = VxServer.CreateTools()\r\n"
           "Sub Enhance()\r\nSet t.Image = Proc.xImage\r\nt.Threshold 240\r\nEnd Sub\r\n");
    // The plain read comes first and must count 0. That proves the code is really out of reach
    // before the script's read finds it.
    ASSERT_TRUE(proc->AddScriptsList("No_Script Dark.vbs", ScriptsFolder()));
    XmlDoc doc = ResultsFor({{file, 1}});
    proc->Process(doc, run.gRunControl());
    const auto results = Results(Images(doc)[0]);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(Attr(results[0], "count"), "0");
    EXPECT_EQ(Attr(results[1], "count"), "1");
    EXPECT_EQ(BarcodeTexts(doc->document_element()), std::vector<std::string>{"FAINT-42"});
}

TEST_F(ProcBarcodeTest, PositionsOnAScaledCopyAreGivenOnThePageAsRead) {
    const std::string file = WritePages("scale.tif", {Page({{"SCALED", 900, 1400}})});
    // The plain read is done before the script is added to the same processor, so its positions
    // are the reference.
    XmlDoc plain = ResultsFor({{file, 1}});
    proc->Process(plain, run.gRunControl());
    ASSERT_TRUE(proc->AddScriptsList("ScaleUp.cbs", GetScriptsFolder()));
    XmlDoc scaled = ResultsFor({{file, 1}});
    proc->Process(scaled, run.gRunControl());
    const pugi::xml_node a = plain->select_node("//Barcode").node();
    const pugi::xml_node b = scaled->select_node("//Barcode").node();
    ASSERT_TRUE(a && b);
    // Makes sure the second position comes from the scaled read, or the comparison would prove
    // nothing.
    EXPECT_EQ(Attr(b.parent(), "script"), "ScaleUp.cbs");
    // A few pixels are allowed for rounding. Positions left in the scaled copy's own measure would
    // be off by the scale and fail.
    for (const char* side : {"l", "t", "r", "b"})
        EXPECT_NEAR(a.attribute(side).as_int(), b.attribute(side).as_int(), 3) << side;
}

TEST_F(ProcBarcodeTest, ARunawayScriptEndsByItsTimeLimitAndIsRecorded) {
    // The limit is in milliseconds and is set before the script is loaded.
    SetSetting("Scripts\\TimeLimit", "100");
    Script("Forever.vbs", "Sub Enhance()\r\nDo\r\nLoop\r\nEnd Sub\r\n");
    ASSERT_TRUE(proc->AddScriptsList("Forever.vbs No_Script", ScriptsFolder()));
    const std::string file = WritePages("loop.tif", {Page({{"AFTER"}})});
    XmlDoc doc = ResultsFor({{file, 1}});
    proc->Process(doc, run.gRunControl());
    const auto exceptions = Exceptions(Images(doc)[0]);
    // A time-out stays on the page even though the next entry read a barcode there. An ordinary
    // script error on a page that was read is not recorded.
    ASSERT_EQ(exceptions.size(), 1u);
    EXPECT_EQ(exceptions[0].rfind("Forever.vbs: Script error 18", 0), 0u) << exceptions[0];
    EXPECT_EQ(BarcodeTexts(doc->document_element()), std::vector<std::string>{"AFTER"});
    // Running out of time costs the script its read but does not end the session.
    EXPECT_TRUE(run.gFatalError().empty());
}

TEST_F(ProcBarcodeTest, ScriptsThatCannotRunReadNothing) {
    // Procedure names match by exact case, so "enhance" does not serve as "Enhance".
    Script("Lower.vbs", "Sub enhance()\r\nEnd Sub\r\n");
    Script("Fatal.vbs", "Option Explicit\r\nSub Enhance()\r\nnotDeclared = 1\r\nEnd Sub\r\n");
    ASSERT_TRUE(proc->AddScriptsList("Lower.vbs Fatal.vbs", ScriptsFolder()));
    const std::string file = WritePages("n.tif", {Page({{"UNREAD"}})});
    XmlDoc doc = ResultsFor({{file, 1}});
    proc->Process(doc, run.gRunControl());
    // The entry without "Enhance" stands as a read that found nothing; the undefined variable ends
    // the session, said on the page with the script's name, and is the fatal error's line.
    const pugi::xml_node image = Images(doc)[0];
    std::vector<std::string> reads;
    for (const pugi::xml_node r : Results(image)) reads.push_back(Attr(r, "script") + ":" + Attr(r, "count"));
    EXPECT_EQ(reads, std::vector<std::string>{"Lower.vbs:0"});
    EXPECT_TRUE(BarcodeTexts(image).empty());
    const auto exceptions = Exceptions(image);
    ASSERT_EQ(exceptions.size(), 1u);
    EXPECT_EQ(exceptions[0].rfind("Fatal.vbs: Script error 500", 0), 0u) << exceptions[0];
    EXPECT_EQ(Attr(image.child("Exception"), "status"), "fatal");
    // The session's error is the page's exception with the file and page number put before it.
    EXPECT_EQ(run.gFatalError(), file + " page 1: " + exceptions[0]);
    EXPECT_TRUE(proc->ScriptEndedSession());
}

// A script error on a page that no entry kept a barcode on makes the page an exception of the
// page, naming the script and its error, and the page keeps no result (it counts as a page whose
// reading failed, never as one without barcodes); a page another entry read is read. A script test
// run, which only compares the scripts, keeps the reads that found nothing.
TEST_F(ProcBarcodeTest, AScriptErrorOnAPageNoEntryReadIsAnExceptionOfThePage) {
    Script("Raise.vbs", "Sub Enhance()\r\nErr.Raise 5\r\nEnd Sub\r\n");
    const std::string file = WritePages("r.tif", {Page({{"FOUND"}}), Page({})});
    for (const bool testRun : {false, true}) {
        SCOPED_TRACE(testRun);
        // Clears the reader and scripts of the round before, so the reader is pushed again.
        proc->Init();
        proc->cReaders.push_back(Code128Reader());
        // A read without script after the script, or before it in a script test run.
        ASSERT_TRUE(proc->AddScriptsList(testRun ? "Raise.vbs" : "Raise.vbs No_Script", ScriptsFolder()));
        run.gScriptTestMode() = testRun;
        XmlDoc doc = ResultsFor({{file, 2}});
        proc->Process(doc, run.gRunControl());
        // Put back before the checks, since a failed ASSERT leaves the test at once.
        run.gScriptTestMode() = false;
        const auto images = Images(doc);
        // In both rounds the one result has no script name. The failed script leaves none, and in
        // a test run the plain read is there although the list does not name it.
        ASSERT_EQ(Results(images[0]).size(), 1u);
        EXPECT_EQ(Attr(Results(images[0])[0], "script"), "");
        EXPECT_TRUE(Exceptions(images[0]).empty());
        if (testRun) {
            ASSERT_EQ(Results(images[1]).size(), 1u);
            EXPECT_TRUE(Exceptions(images[1]).empty());
        } else {
            EXPECT_TRUE(Results(images[1]).empty());
            const auto exceptions = Exceptions(images[1]);
            ASSERT_EQ(exceptions.size(), 1u);
            // Err.Raise stands on the script's second line, which is the line reported.
            EXPECT_EQ(exceptions[0].rfind("Raise.vbs: Script error 5 at line:col=2:", 0), 0u) << exceptions[0];
        }
        EXPECT_EQ(BarcodeTexts(doc->document_element()), std::vector<std::string>{"FOUND"});
    }

    // Stop is pressed while the only entry's script fails.
    class StopOnFailure final : public StopHook {
    public:
        explicit StopOnFailure(const clsScript& script) : script_(script) {}
        // The stop shows as soon as the script has left an error text, which is right after the
        // failure and before the page is finished.
        bool StopRequested() const override { return !script_.LastErrorText().empty(); }

    private:
        const clsScript& script_;
    };
    proc->Init();
    proc->cReaders.push_back(Code128Reader());
    ASSERT_TRUE(proc->AddScriptsList("Raise.vbs", ScriptsFolder()));
    // The hook keeps a reference to the loaded script, so it is made after the list is added, and
    // the list must not change while it is in use.
    const StopOnFailure stop(*proc->cScripts[0]);
    XmlDoc stopped = ResultsFor({{WritePages("s.tif", {Page({})}), 1}});
    proc->Process(stopped, stop);
    // The stop outranks the failure: the page keeps neither an empty result nor the script's
    // exception.
    EXPECT_TRUE(stopped->select_nodes("//Results").empty());
    EXPECT_TRUE(stopped->select_nodes("//Exception[contains(., 'Raise.vbs')]").empty());
}

// Stop is pressed while a page's first reader reads: the page says once that its reading was
// stopped, however many readers were still to read it, keeps nothing of its reading (it counts as
// a page not read, never as one without barcodes), and the pages after it are not read.
TEST_F(ProcBarcodeTest, AStopWhileAPageIsReadIsSaidOnce) {
    class StopOnceReading final : public StopHook {
    public:
        explicit StopOnceReading(const XmlDoc& doc) : doc_(doc) {}
        // The first Results element sets off the stop, and the answer is then remembered. The page
        // loses its results again, so asking the document afresh each time would let the stop
        // disappear. The member is mutable because the method is const.
        bool StopRequested() const override {
            stopped_ = stopped_ || doc_->select_node("//image/Results");
            return stopped_;
        }

    private:
        const XmlDoc& doc_;
        mutable bool stopped_ = false;
    };
    // With a second reader still to come, a message written once per reader would show up twice.
    proc->cReaders.push_back(Code128Reader());
    const std::string file = WritePages("s.tif", {Page({{"STOPPED"}}), Page({{"NEVER"}})});
    XmlDoc doc = ResultsFor({{file, 2}});
    const StopOnceReading stop(doc);
    proc->Process(doc, stop);
    const auto images = Images(doc);
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(Exceptions(images[0]), std::vector<std::string>{"Barcode reading stopped"});
    EXPECT_EQ(run.gCmdErrors(), file + " page 1: Barcode reading stopped");
    EXPECT_TRUE(BarcodeTexts(doc->document_element()).empty());
    EXPECT_TRUE(ReadingStopped(images[0]));
    EXPECT_FALSE(images[0].child("Results"));
    // Neither a result nor a count may remain, as a count of 0 would pass for a page without
    // barcodes.
    EXPECT_FALSE(images[0].attribute("bcCount"));
    EXPECT_FALSE(proc->FileReadWhole(images[0].parent()));
    EXPECT_FALSE(images[1].child("Results"));
}

TEST_F(ProcBarcodeTest, ScriptListProblemsAreRecorded) {
    Script("Broken.vbs", "Sub Enhance(\r\nEnd Sub\r\n");
    // The list is added outside Process here, so the document that receives the problems is set by
    // hand.
    proc->doc = ResultsFor({});
    const pugi::xml_node session = proc->doc->document_element().child("session");
    EXPECT_FALSE(proc->AddScriptsList("Broken.vbs", ScriptsFolder()));
    // Each of the three names is refused and recorded on its own, even Raw/Broken.vbs, which does
    // exist. With one record from the call before and one from the call after, that makes five.
    EXPECT_FALSE(proc->AddScriptsList("../Broken.vbs /etc/passwd Raw/Broken.vbs", ScriptsFolder()));
    EXPECT_FALSE(proc->AddScriptsList("Missing.cbs", ScriptsFolder()));
    EXPECT_TRUE(proc->cScripts.empty());
    const auto recorded = Exceptions(session);
    ASSERT_EQ(recorded.size(), 5u);
    EXPECT_EQ(recorded[0].rfind("Script Broken.vbs was not loaded: Script error ", 0), 0u) << recorded[0];
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(recorded[i].rfind("Script name refused", 0), 0u) << recorded[i];
    EXPECT_EQ(recorded[4], "Script file or folder does not exists: " + ScriptsFolder() + "/Missing.cbs");
}

// With a window the script that does not compile is also shown in a box; the session records it
// all the same, so the window's run says it as a run without window does.
TEST_F(ProcBarcodeTest, AScriptThatDoesNotCompileIsRecordedAlsoWhenABoxShowsIt) {
    Script("Broken.vbs", "Sub Enhance(\r\nEnd Sub\r\n");
    proc->doc = ResultsFor({});
    // Has to exist before the list is added, so that it catches the box.
    const test::MessageBoxCapture boxes;
    EXPECT_FALSE(proc->AddScriptsList("Broken.vbs", ScriptsFolder()));
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(boxes.Texts()[0].rfind("Script error ", 0), 0u) << boxes.Texts()[0];
    const auto recorded = Exceptions(proc->doc->document_element().child("session"));
    ASSERT_EQ(recorded.size(), 1u);
    // The box and the record carry the same error text, but only the record names the script.
    EXPECT_EQ(recorded[0], "Script Broken.vbs was not loaded: " + boxes.Texts()[0]);
}

TEST_F(ProcBarcodeTest, AFolderGivesEveryEncodedScript) {
    EXPECT_TRUE(proc->AddScripts(GetScriptsFolder()));
    std::vector<std::string> names;
    for (const auto& s : proc->cScripts) names.push_back(s->shortName());
    // The comparison covers order too, so the scripts must come sorted by name whatever order the
    // folder gives them in.
    EXPECT_EQ(names, (std::vector<std::string>{"Deskew.cbs", "Despeckle.cbs", "Normalize.cbs", "ScaleUp.cbs",
                                               "Threshold.cbs"}));
}

TEST_F(ProcBarcodeTest, ATestMessageWithoutADisplayIsRecorded) {
    Script("Say.vbs", "Sub Enhance()\r\nProc.xTestMessage \"hello\"\r\nEnd Sub\r\n");
    ASSERT_TRUE(proc->AddScriptsList("Say.vbs", ScriptsFolder()));
    // The page is empty, so the message is the only thing that could be recorded on it.
    const std::string file = WritePages("say.tif", {Page({})});
    XmlDoc doc = ResultsFor({{file, 1}});
    proc->Process(doc, run.gRunControl());
    EXPECT_EQ(Exceptions(Images(doc)[0]), std::vector<std::string>{"Script message: hello"});
}

}  // namespace
}  // namespace sv::test
