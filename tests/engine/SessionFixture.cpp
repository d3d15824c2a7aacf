/*
 * Builds a small project and its input files, runs a session on them and turns what the session
 * leaves into plain values a test can compare. SetUp has to come first, because the folders, the
 * context and the settings document that the other methods use are made there. MakeInput draws
 * pages and remembers each picture under its page reference in one map shared by the whole
 * process. The checks look up the written pages in that map, so they recognise only inputs made
 * since the last SetUp.
 */
#include "tests/engine/SessionFixture.h"

#include "engine/ReadingPhase.h"
#include "sessioncore/EngineServices.h"
#include "sessioncore/RunState.h"
#include "sessioncore/SdkObjects.h"
#include "sessioncore/SessionResults.h"
#include "sessioncore/StatusEvents.h"
#include "foundation/PageReference.h"
#include "foundation/UtilFileSystem.h"
#include "foundation/clsXmlSettings.h"
#include "panels/ProjectDocument.h"
#include "platform/vexilon/codecs/PageLoader.h"
#include "processing/MacroCatalogue.h"
#include "processing/MacroContext.h"
#include "processing/ProcessingServices.h"
#include "processing/clsMacros.h"
#include "reports/SvReports.h"
#include "tests/engine/EngineFixture.h"
#include "tests/support/BarcodePages.h"
#include "tests/support/DocumentPages.h"
#include "tests/support/Fixtures.h"

#include <algorithm>
#include <filesystem>

namespace sv::test {

namespace {

constexpr int kDpi = 200;

// Maps a page reference (input path and page number) to the picture expected in the output. It is
// static because it is reached from a function, not a member, so SetUp and TearDown must clear it
// to keep tests apart.
std::map<std::string, vx::Raster>& DrawnPages() {
    static std::map<std::string, vx::Raster> pages;
    return pages;
}

std::string FileNameOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }

}  // namespace

// May be called again within one test: everything from the last round is replaced, in an order
// that leaves no new object pointing at an old one.
void SessionTest::SetUp() {
    settings = clsXmlSettings();
    DrawnPages().clear();
    // Destroys the previous context and builds the new one in the same storage, which is why the
    // reference run stays usable.
    context_.emplace(settings);
    InitSdkObjects(run.gSdkObjects());
    settings.doc = NewProjectDocument();
    // Set writes below the first child of the root element, so that node has to exist before the
    // first setting.
    EnsureElementPath(settings.doc->document_element(), kProjectRootPath, false);
    BuildMacroTable(run.gMacros());
    panelServices.settings = &settings;
    // Frees the panel of an earlier SetUp, which the new context does not point to yet. The
    // fixture owns the panel; the context gets only a raw pointer.
    barcodeRead = std::make_unique<oucBarcodeRead>(panelServices);
    run.gReadingPanels().barcodeRead = barcodeRead.get();

    // A fresh tree for every SetUp (table-driven tests set up again per case).
    static int runs = 0;
    // The counter lives as long as the process and is raised once here, so the next line reuses
    // the same number: run1, then run1/in.
    root = dir.Folder("run" + std::to_string(++runs));
    in = dir.Folder("run" + std::to_string(runs) + "/in");
    // Only names so far: unlike the input folder, these three are not created here, so a test can
    // put something else in their place.
    out = root + "/out";
    exc = root + "/exc";
    processed = root + "/processed";
    Set("Input\\Source", in);
    Set("Input\\Tiff", "1");
    Set("Input\\Pdf", "1");
    Set("Input\\Jpeg", "1");
    Set("Input\\Sort", "100");
    Set("Input\\Exception", "101");
    Set("Output\\Root", out);
    Set("Output\\ExceptionFolder", exc);
    // 101 moves a finished input to PostProcFolder; tests that want it deleted set 102 afterwards.
    Set("Output\\PostProc", "101");
    Set("Output\\PostProcFolder", processed);
}

void SessionTest::TearDown() {
    // Members are destroyed in reverse order of declaration, so the panel goes before the context,
    // which would otherwise be left with a dangling pointer.
    run.gReadingPanels().barcodeRead = nullptr;
    DrawnPages().clear();
}

void SessionTest::Set(const std::string& path, const std::string& value) {
    std::string xpath = path;
    std::replace(xpath.begin(), xpath.end(), '\\', '/');
    // Looked up on each call, because SetUp replaces the document. Setting a path again overwrites
    // its text.
    pugi::xml_node settingsRoot = settings.doc->document_element().first_child();
    EnsureElementPath(settingsRoot, xpath, false).text().set(value.c_str());
}

void SessionTest::DocumentProject(int docProfile, int barcodeType) {
    Set("Main\\Profile", "105");
    Set("Doc\\Profile", std::to_string(docProfile));
    Set("Doc\\FileMode", "101");
    // With barcode ALPHA this gives ALPHA.tif in the output folder. The value of out is copied in
    // now, so a test that changes out later has to set this again.
    Set("Doc\\FileName", out + "|<BcValue1>|.tif");
    Set("Doc\\IfExists", "100");
    Set("Doc\\SecondaryBc", "101");
    Set("Barcode1\\Type", std::to_string(barcodeType));
}

void SessionTest::ReportingProject() {
    Set("Main\\Profile", "104");
    // With automatic detection off, the two types switched on below are the ones named for
    // reading.
    Set("Barcode\\Autodetect", "0");
    Set("Barcode\\Code128", "1");
    Set("Barcode\\QR", "1");
    SvReports reports;
    reports.NewReport("$RSES", "Daily");
    // The list and the selection come from the same SvReports object and are stored together so
    // that they match.
    Set("Reports\\Reports1", reports.reportsText);
    Set("Reports\\Selected", reports.selectedText);
}

void SessionTest::AppendingReport(const std::string& type, const std::string& name) {
    SvReports reports;
    reports.NewReport(type, name);
    const std::string overwrite = "<IfExists dscr=\"Overwrite\">101</IfExists>";
    const std::size_t at = reports.reportsText.find(overwrite);
    // The search text must match what NewReport writes to the letter. If it does not, this returns
    // from the helper before replace could throw on npos, but the calling test goes on.
    ASSERT_NE(at, std::string::npos) << reports.reportsText;
    reports.reportsText.replace(at, overwrite.size(), "<IfExists>102</IfExists>");  // Append
    Set("Reports\\Reports1", reports.reportsText);
    Set("Reports\\Selected", reports.selectedText);
}

vx::Raster SessionTest::DrawPage(const PageSpec& spec, int bitsPerPixel, unsigned seed) {
    vx::test::PageCanvas canvas(kDpi);
    // The seed makes each page's clutter different, which is what lets a written page be traced to
    // one input page by its pixels.
    canvas.AddTextClutter(seed, 900, 2000);
    // "C:DOC1" draws DOC1. The length test keeps "" and a bare "C:" as content pages; the second
    // character itself is not checked.
    if (spec.size() > 2 && spec[0] == 'C')
        canvas.Place(vx::test::ZxSymbol(ZXing::BarcodeFormat::Code128, spec.substr(2)), 800, 300, 2);
    else if (spec.size() > 2 && spec[0] == 'Q')
        canvas.Place(vx::test::ZxSymbol(ZXing::BarcodeFormat::QRCode, spec.substr(2)), 800, 400, 6);
    return canvas.Finish(bitsPerPixel);
}

std::string SessionTest::MakeInput(const std::string& name, const std::vector<PageSpec>& pages) {
    static unsigned seed = 1;
    const std::string path = in + "/" + name;
    // The name may lead through folders that do not exist yet, such as "../other/in/b.tif".
    CreateFolderPath(GetParentFolderName(path), false);
    const std::string ext = std::filesystem::path(path).extension().string();
    std::vector<vx::Raster> rasters;
    // G4 coding holds only black and white, so TIFF and PDF pages are drawn with 1 bit and JPEG
    // pages with 8. The seed runs on across calls, so no two pages share one.
    for (const PageSpec& spec : pages) rasters.push_back(DrawPage(spec, ext == ".jpg" ? 8 : 1, seed++));
    if (ext == ".jpg") {
        EXPECT_EQ(rasters.size(), 1u) << "a JPEG file holds one page";
        vx::test::WriteBytes(path, vx::test::MakeJpeg(rasters.front(), 92));
        // JPEG is lossy, so the file is read back and that picture is stored; the drawing itself
        // would not match pixel for pixel.
        DrawnPages()[MakePageReference(path, 1)] = vx::LoadPage(path, 1).raster;  // what JPEG keeps
        return path;
    }
    if (ext == ".pdf") {
        std::vector<vx::test::PdfPage> pdf;
        for (const vx::Raster& r : rasters)
            pdf.push_back({vx::test::PdfPage::Kind::ScannedImage, r, vx::test::PdfPage::Encoding::G4});
        vx::test::WritePdf(path, pdf);
    } else {
        vx::test::TiffOptions g4;
        g4.compression = 4;
        vx::test::WriteTiff(path, rasters, g4);
    }
    // G4 is lossless, so the drawings can serve as the expected pictures. Page numbers start at 1,
    // so rasters[0] is stored as page 1.
    for (std::size_t i = 0; i < rasters.size(); ++i)
        DrawnPages()[MakePageReference(path, static_cast<int>(i + 1))] = rasters[i];
    return path;
}

XmlDoc SessionTest::RunSession() {
    XmlDoc doc;
    std::string sources;
    // The sources are built before the run; the text it fills is not needed here.
    run.gSession().BuildSources(sources);
    run.gSession().DoExec(false, doc, false);
    return doc;
}

std::map<std::string, std::vector<std::string>> SessionTest::Documents(const XmlDoc& doc, const char* element) const {
    std::map<std::string, std::vector<std::string>> documents;
    const std::string pageElement = std::string(element) == "document" ? "page" : "pageExcept";
    for (const pugi::xpath_node& d : doc->select_nodes((std::string("//") + element).c_str())) {
        if (!d.node().child(pageElement.c_str())) continue;  // an input file copied for its exceptions
        // A document appended to in a later group (Assemble) is recorded again with its new pages.
        std::vector<std::string>& pages = documents[FileNameOf(d.node().attribute("path").value())];
        // operator[] returns the same list for a file name seen before, so pages of a second
        // record are added after the first. Documents of equal name in different folders would
        // share one list.
        for (pugi::xml_node page : d.node().children(pageElement.c_str())) {
            const std::string source = page.attribute("source").value();
            pages.push_back(FileNameOf(StripPageQuery(source)) + "#" + std::to_string(GetPageNumber(source)));
        }
    }
    return documents;
}

// Passes when the results hold no pages at all, so a test should also check which documents were
// written.
void SessionTest::ExpectPagesEqualTheirSources(const XmlDoc& doc) const {
    for (const char* xpath : {"//document/page", "//docExcept/pageExcept"}) {
        for (const pugi::xpath_node& p : doc->select_nodes(xpath)) {
            const std::string path = p.node().attribute("path").value();
            const auto drawn = DrawnPages().find(p.node().attribute("source").value());
            // A source that was not drawn since the last SetUp ends the check, as there is no
            // picture to compare; a pixel difference below is reported and the loop goes on.
            ASSERT_NE(drawn, DrawnPages().end()) << path;
            const vx::Raster written = vx::LoadPage(StripPageQuery(path), GetPageNumber(path)).raster;
            EXPECT_EQ(vx::test::CountDifferentPixels(written, drawn->second), 0) << path;
        }
    }
}

std::vector<std::string> SessionTest::ExceptionTexts(const XmlDoc& doc) {
    std::vector<std::string> texts;
    for (const pugi::xpath_node& e : doc->select_nodes("//Exception")) texts.push_back(e.node().text().get());
    return texts;
}

void SessionTest::Stop() {
    // Cleared first, so whatever reacts to the state update already finds no active run.
    run.gRunControl().SetStopEnabled(false);
    RaiseStateUpdate(run, SVState::terminating);
}

std::map<std::string, std::vector<std::string>> SessionTest::PagesBelow(const std::string& folder) const {
    // Keys are cut down to forms like "a.tif#2". If two inputs in different folders have the same
    // name and page number, emplace keeps the first.
    test::PageDrawings drawn;
    for (const auto& [source, page] : DrawnPages())
        drawn.emplace(FileNameOf(StripPageQuery(source)) + "#" + std::to_string(GetPageNumber(source)), page);
    return test::PagesBelow(folder, drawn);
}

std::vector<std::string> SessionTest::PagesReportFaults(const std::string& report) const {
    auto documents = PagesBelow(out);
    for (auto it = documents.begin(); it != documents.end();) {
        // Reports lie below the output folder too but are not output documents, so they are left
        // out. erase returns the next position, which keeps the loop valid.
        if (it->first.rfind("Reports/", 0) == 0) it = documents.erase(it);
        else ++it;
    }
    return test::PagesReportFaults(report, out, documents);
}

std::vector<std::string> SessionTest::FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    // With the error code, a folder that does not exist gives an empty list instead of an
    // exception. Subfolders are not entered.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
    // Directory order is unspecified, so the names are sorted to make comparisons stable.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace sv::test
