/*
 * Builds the input of a documents run and checks its outcome against what was put in. MakeInput
 * writes real image files, remembers the raster of each page under its page reference, and
 * composes the results XML that Run then processes. The checks read that same XML after the run,
 * following each output page's source attribute back to the remembered raster. Settings have to be
 * in place before Run, and MakeInput has to come before it, as it supplies the results document.
 */
#include <gtest/gtest.h>

#include "DocumentsFixture.h"

#include "foundation/PageReference.h"
#include "foundation/UtilFileSystem.h"
#include "platform/vexilon/codecs/PageLoader.h"
#include "processing/DocumentsPhase.h"
#include "processing/PageCopy.h"
#include "processing/MacroCatalogue.h"
#include "processing/MacroText.h"
#include "support/Fixtures.h"

#include <filesystem>
#include "support/XmlAssertions.h"

namespace sv::test {

namespace {

// Turns a page spec into Barcode elements and adds their number to count, which the caller must
// start at zero. "A+B|F" gives primaries A and B and secondary F, so count grows by 3.
std::string BarcodesXml(const std::string& spec, int& count) {
    std::string xml;
    const std::size_t bar = spec.find('|');
    const std::string primaries = spec.substr(0, bar);
    const std::string secondary = bar == std::string::npos ? "" : spec.substr(bar + 1);
    std::size_t from = 0;
    // An empty primary part yields no element, but "+" alone yields one primary with an empty
    // value: the first piece is empty, and from then equals the size. For the same reason a
    // trailing plus adds nothing, so "A+" is just A.
    while (from < primaries.size()) {
        std::size_t plus = primaries.find('+', from);
        if (plus == std::string::npos) plus = primaries.size();
        xml += "<Barcode id=\"primary\" type=\"Code128\" format=\"Ascii\">" + primaries.substr(from, plus - from) +
               "</Barcode>";
        ++count;
        from = plus + 1;
    }
    if (!secondary.empty()) {
        xml += "<Barcode id=\"secondary\" type=\"Code39\" format=\"Ascii\">" + secondary + "</Barcode>";
        ++count;
    }
    return xml;
}

}  // namespace

DocumentsTest::DocumentsTest() {
    in = dir.Folder("in");
    out = dir.Folder("out");
    exc = dir.path() + "/exc";
    // Must come before the Set calls, which write below the first child of this root.
    settings.doc = OpenXml("<Sortivo><Project/></Sortivo>");
    settings.errOnNotFound = false;
    BuildMacroTable(table);
    Set("Main\\Profile", "105");
    Set("Doc\\FileName", out + "|<BcValue1>|.tif");
    Set("Output\\ExceptionFolder", exc);
    Set("Doc\\IfExists", "100");
    Set("Input\\Sort", "100");
}

void DocumentsTest::Set(const std::string& path, const std::string& value) {
    std::string xpath = path;
    for (char& c : xpath) {
        if (c == '\\') c = '/';
    }
    EnsureElementPath(settings.doc->document_element().first_child(), xpath, false).text().set(value.c_str());
}

// Writes both settings each time, so a call without a file mode goes back to 101 instead of
// keeping an earlier 103.
void DocumentsTest::Profile(int docProfile, int fileMode) {
    Set("Doc\\Profile", std::to_string(docProfile));
    Set("Doc\\FileMode", std::to_string(fileMode));
}

std::string DocumentsTest::Page(const std::string& name, int n) const { return MakePageReference(in + "/" + name, n); }

// Looks at one level only, and lists subfolders by name as well. The existence check is needed
// because directory_iterator throws on a missing folder.
std::set<std::string> FilesIn(const std::string& folder) {
    std::set<std::string> names;
    if (!std::filesystem::exists(folder)) return names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

void DocumentsTest::MakeInput(const std::vector<InputFile>& files) {
    // Goes on counting across calls and tests in the process, so a page swapped with another one
    // shows up as a pixel difference.
    static unsigned seed = 1;
    std::string xml = "<SortivoResults><session sessionId=\"s1\" pass=\"1\"><folder path=\"" + in + "\">";
    for (const InputFile& file : files) {
        const std::string path = in + "/" + file.name;
        std::vector<vx::Raster> pages;
        std::string images;
        for (std::size_t i = 0; i < file.pages.size(); ++i) {
            const std::string& spec = file.pages[i];
            const std::string ref = MakePageReference(path, static_cast<int>(i + 1));
            // G4 codes only bilevel pages, so TIFF and PDF input gets 1 here and JPEG gets 8.
            const bool jpeg = PathExtPart(path) == "jpg";
            pages.push_back(vx::test::MakePattern(120, 96, jpeg ? 8 : 1, 200, seed++));
            expected[ref] = pages.back();
            // A blank page gets no Results element, but its raster is already stored above, so it
            // still takes its place in the file and later pages keep their numbers.
            if (spec == "#") {
                images += "<image path=\"" + ref + "\" isBlank=\"true\"/>";
                continue;
            }
            int count = 0;
            const std::string barcodes = BarcodesXml(spec, count);
            images += "<image path=\"" + ref + "\" bcCount=\"" + std::to_string(count) +
                      "\"><Results type=\"Barcode\" count=\"" + std::to_string(count) + "\">" + barcodes +
                      "</Results></image>";
        }
        const std::string ext = PathExtPart(path);
        // A name may contain a subfolder, as in "sub/b.tif", and tests remove the whole input
        // folder between cases.
        CreateFolderPath(GetParentFolderName(path), false);
        if (ext == "pdf") {
            std::vector<vx::test::PdfPage> pdfPages;
            for (const vx::Raster& page : pages) {
                pdfPages.push_back({vx::test::PdfPage::Kind::ScannedImage, page, vx::test::PdfPage::Encoding::G4});
            }
            vx::test::WritePdf(path, pdfPages);
        } else if (ext == "jpg") {
            // Only the first page is written, so a JPEG input must be given exactly one page.
            vx::test::WriteBytes(path, vx::test::MakeJpeg(pages.front(), 95));
            expected[MakePageReference(path, 1)] = vx::LoadPage(path, 1).raster;  // what JPEG keeps
        } else {
            vx::test::WriteTiff(path, pages, vx::test::TiffOptions{4});
        }
        // The pass attribute marks the file as read; a test removes it to stand for a file whose
        // reading was stopped.
        xml += "<file path=\"" + path + "\" pass=\"1\" images=\"" + std::to_string(file.pages.size()) +
               "\" modif=\"2024-01-01  00:00:00.000\">" + images + "</file>";
    }
    // Replaces the whole results document, so the checks see only the latest run, while entries in
    // expected stay until the same reference is made again.
    results = ParsedXml(xml + "</folder></session></SortivoResults>");
}

void DocumentsTest::Run() { CreateDocuments(run, results, table, {}); }

// Counts output and exception pages together: 0 means the page was lost, 2 that it was written
// twice.
int DocumentsTest::Copies(const std::string& pageRef) const {
    int copies = 0;
    for (const char* xpath : {"//document/page", "//docExcept/pageExcept"}) {
        for (const pugi::xpath_node& found : SelectNodes(results->document_element(), xpath)) {
            if (pageRef == found.node().attribute("source").value()) ++copies;
        }
    }
    return copies;
}

void DocumentsTest::ExpectBalance(const std::set<std::string>& dropped) const {
    for (const pugi::xpath_node& found : SelectNodes(results->document_element(), "//file/image")) {
        const std::string ref = found.node().attribute("path").value();
        EXPECT_EQ(Copies(ref), dropped.count(ref) ? 0 : 1) << ref;
    }
    std::map<std::string, std::set<int>> pagesOfFile;
    for (const char* xpath : {"//document/page", "//docExcept/pageExcept"}) {
        for (const pugi::xpath_node& found : SelectNodes(results->document_element(), xpath)) {
            const std::string path = found.node().attribute("path").value();
            const std::string file = StripPageQuery(path);
            const int number = GetPageNumber(path);
            pagesOfFile[file].insert(number);
            const auto want = expected.find(found.node().attribute("source").value());
            // Guards the use of want below; it leaves only this method, not the calling test.
            ASSERT_NE(want, expected.end());
            const vx::Raster got = vx::LoadPage(file, number).raster;
            // Pixels are compared rather than bytes, because a page may be stored in another
            // format than its input.
            EXPECT_EQ(vx::test::CountDifferentPixels(got, want->second), 0) << path;
        }
    }
    for (const auto& [file, numbers] : pagesOfFile) {
        // Together these two checks require pages 1 to n without gaps: {1, 3} has size 2 but ends
        // at 3 and fails. They hold only for files created by this run. Two pages appended to a
        // file of two give numbers {3, 4} against a page count of 4.
        EXPECT_EQ(vx::PageCount(file), static_cast<int>(numbers.size())) << file;
        EXPECT_EQ(*numbers.rbegin(), static_cast<int>(numbers.size())) << file;
    }
    EXPECT_FALSE(SelectSingleNode(results->document_element(), "//temp").node());
}

std::map<std::string, int> DocumentsTest::Documents(const char* element) const {
    std::map<std::string, int> docs;
    for (const pugi::xpath_node& found : SelectNodes(results->document_element(), std::string("//") + element)) {
        std::string path = found.node().attribute("path").value();
        // The slash in each root keeps a folder whose name merely begins alike from matching. A
        // path under neither root stays in full.
        for (const std::string& root : {out + "/", exc + "/"}) {
            if (path.rfind(root, 0) == 0) path = path.substr(root.size());
        }
        docs[path] = found.node().attribute("images").as_int();
    }
    return docs;
}

// Texts come in document order. An unknown page reference gives an empty list, just like a page
// without exceptions.
std::vector<std::string> DocumentsTest::Exceptions(const std::string& pageRef) const {
    std::vector<std::string> texts;
    for (const pugi::xpath_node& found : SelectNodes(results->document_element(), "//image")) {
        if (pageRef != found.node().attribute("path").value()) continue;
        for (const pugi::xml_node e : found.node().children("Exception")) texts.push_back(e.text().get());
    }
    return texts;
}

}  // namespace sv::test
