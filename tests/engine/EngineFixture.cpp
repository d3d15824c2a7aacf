/*
 * Builds the state an engine test runs against: an XML project, a run context reading it, TIFF
 * pages carrying barcodes, and a results document listing those files. SetUp must come first,
 * since it makes the document that SetSetting writes into and the context that SetSetting reloads.
 * A test then changes settings, writes its pages, passes their paths on through ResultsFor and
 * reads the outcome back with the XPath helpers at the end.
 */
#include "tests/engine/EngineFixture.h"

#include "engine/ReadingPhase.h"
#include "engine/clsProcBarcode.h"
#include "sessioncore/ResultsElements.h"
#include "sessioncore/RunState.h"
#include "sessioncore/SdkObjects.h"
#include "sessioncore/StatusEvents.h"
#include "foundation/clsXmlSettings.h"
#include "platform/vexilon/barcodes/SymbologyTypes.h"
#include "platform/vexilon/objects/ReaderObject.h"
#include "tests/support/BarcodePages.h"
#include "tests/support/Fixtures.h"

namespace sv::test {

void EngineTest::SetUp() {
    settings = clsXmlSettings();
    // Replaces the context made with the fixture's members. The new one is built in the optional's
    // own storage, so the reference run stays bound to it, also when a test calls SetUp again.
    context_.emplace(settings);
    InitSdkObjects(run.gSdkObjects());
    run.gRunControl().SetStopEnabled(true);
    run.gEngineServices().processing = &processing;
    settings.doc = NewXmlDocument("SortivoProject");
    settings.doc->document_element().append_child("Root");
    // Needs the Root element added just above: SetSetting starts its walk at the first child of
    // the document element.
    SetProcessingMode(5);
    // The image-list phase has counted the pages before the reading phase runs.
    RaisePhaseChange(run, "");
    SetAttribute(run.gStatusDoc()->document_element(), "InputPageCount", "1000");
}

void EngineTest::TearDown() {}

void EngineTest::SetSetting(const std::string& path, const std::string& value) {
    pugi::xml_node node = settings.doc->document_element().first_child();
    std::size_t start = 0;
    // Walks one name per round, reusing elements that exist and adding the others, so setting a
    // path twice overwrites its value. For "Main\Profile" start goes 0, 5, 13, and 13 is past the
    // length of 12, which ends the loop.
    while (start <= path.size()) {
        std::size_t end = path.find('\\', start);
        if (end == std::string::npos) end = path.size();
        const std::string name = path.substr(start, end - start);
        pugi::xml_node child = node.child(name.c_str());
        node = child ? child : node.append_child(name.c_str());
        start = end + 1;
    }
    node.text().set(value.c_str());
    run.LoadProject();
}

void EngineTest::SetProcessingMode(int mode) {
    // Mode 1 gives profile 100 and mode 4 gives 103, both with 105 as the main profile. Modes 0
    // and 5 leave an earlier Doc\Profile as it was.
    if (mode >= 1 && mode <= 4) SetSetting("Doc\\Profile", std::to_string(99 + mode));
    SetSetting("Main\\Profile", mode == 5 ? "104" : mode == 0 ? "0" : "105");
}

vx::Raster EngineTest::Page(const std::vector<PlacedCode>& codes, int bitsPerPixel) {
    vx::test::PageCanvas canvas(300);
    for (const PlacedCode& c : codes)
        canvas.Place(vx::test::ZxSymbol(ZXing::BarcodeFormat::Code128, c.text), c.x, c.y, c.unit);
    return canvas.Finish(bitsPerPixel);
}

vx::Raster EngineTest::BlankPage() { return vx::test::PageCanvas(300).Finish(1); }

std::string EngineTest::WritePages(const std::string& name, const std::vector<vx::Raster>& pages) {
    const std::string path = temp.File(name);
    vx::test::TiffOptions options;
    // One compression value covers the whole file, so a single page that is not 1-bit switches all
    // its pages to the other value.
    options.compression = 4;
    for (const vx::Raster& p : pages)
        if (p.bitsPerPixel != 1) options.compression = 5;
    vx::test::WriteTiff(path, pages, options);
    return path;
}

XmlDoc EngineTest::ResultsFor(const std::vector<ListedFile>& files) {
    XmlDoc doc = NewXmlDocument("SortivoResults");
    pugi::xml_node session = doc->document_element().append_child("session");
    SetAttribute(session, "pass", "1");
    for (const ListedFile& f : files) {
        pugi::xml_node file = session.append_child("file");
        SetAttribute(file, "pass", "1");
        SetAttribute(file, "path", f.path);
        // Page numbers start at 1: a two-page file gets "?image=1" and "?image=2" after its path.
        for (int p = 1; p <= f.pages; ++p)
            SetAttribute(file.append_child("image"), "path", f.path + "?image=" + std::to_string(p));
    }
    return doc;
}

std::shared_ptr<clsBarcodeReader> EngineTest::Code128Reader(const std::string& root, const std::string& id) {
    auto record = std::make_shared<clsBarcodeReader>();
    record->reader = vx::CreateReader1D();
    record->reader->settings.type = vx::sym::kCode128;
    record->nodeRoot = root;
    record->id = id;
    return record;
}

std::vector<std::string> EngineTest::BarcodeTexts(pugi::xml_node node) {
    std::vector<std::string> texts;
    for (const pugi::xpath_node& b : node.select_nodes("descendant::Barcode")) texts.push_back(b.node().text().get());
    return texts;
}

std::vector<pugi::xml_node> EngineTest::Images(const XmlDoc& doc) {
    std::vector<pugi::xml_node> images;
    for (const pugi::xpath_node& i : doc->select_nodes("//image")) images.push_back(i.node());
    return images;
}

std::vector<std::string> EngineTest::Exceptions(pugi::xml_node node) {
    std::vector<std::string> texts;
    for (const pugi::xpath_node& e : node.select_nodes("descendant-or-self::*/Exception"))
        texts.push_back(e.node().text().get());
    return texts;
}

}  // namespace sv::test
