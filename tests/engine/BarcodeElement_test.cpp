/*
 * Checks how a barcode read from a page is written as an element of the results document and read
 * back from it. A test first calls AddResultsNode, which sets the current results element in the
 * run state; AddBarcodeNode then appends to that element. The value is written as plain text or as
 * Base64, depending on its bytes, and a preference chooses an extra readable form for binary
 * values. One test saves and reopens the document to show that values survive the trip.
 */
#include "engine/BarcodeElement.h"

#include "foundation/SvError.h"
#include "foundation/clsXmlSettings.h"
#include "platform/vexilon/barcodes/SymbologyTypes.h"
#include "platform/vexilon/objects/BarcodeResult.h"
#include "sessioncore/ResultsElements.h"
#include "sessioncore/RunState.h"
#include "tests/support/TempDir.h"
#include "tests/support/XmlAssertions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sv::test {
namespace barcode_element_test {

// Names come in document order, so comparing the whole list checks the order of the attributes as
// well as their presence.
std::vector<std::string> AttributeNames(pugi::xml_node node) {
    std::vector<std::string> names;
    for (pugi::xml_attribute a : node.attributes()) names.push_back(a.name());
    return names;
}

// Text and data hold the same bytes, and the rectangle is left, top, right, bottom. A module size
// of 0 stands for none known, and the element then gets no modPix.
vx::BarcodeResult Barcode(const std::string& text, double moduleSize = 0) {
    vx::BarcodeHit hit;
    hit.type = vx::sym::kCode128;
    hit.text = text;
    hit.data = text;
    hit.rect = {10, 20, 310, 80};
    hit.rotation = vx::rot::k90;
    hit.encoding = vx::enc::kText;
    hit.moduleSize = moduleSize;
    return vx::BarcodeResult(hit);
}

// The preference "Readable binary barcode format in XML Result:".
class ChosenFormat : public IPreferences {
public:
    int BinDataListCode() override { return code; }
    // Read again for each barcode written, so a test can change it between two calls. At 0 no
    // readable form is written.
    int code = 0;
};

// A run state without processing services: writing a barcode needs none.
class BarcodeElementTest : public ::testing::Test {
protected:
    // The body runs after all members are built, so the run state can take the address of
    // preferences although that is declared after it. The image node is a handle into doc and
    // stays good as long as doc does.
    BarcodeElementTest() {
        run.gEngineServices().preferences = &preferences;
        image = doc->document_element().child("session").child("file").child("image");
    }

    clsXmlSettings settings;
    RunState run{settings};
    ChosenFormat preferences;
    XmlDoc doc = ParsedXml("<SortivoResults><session><file path='/in/a.tif'><image path='/in/a.tif?image=1'/>"
                           "</file></session></SortivoResults>");
    pugi::xml_node image;
};

TEST_F(BarcodeElementTest, AttributesAndPlainValue) {
    AddResultsNode(run, image, "Barcode");
    pugi::xml_node bc = AddBarcodeNode(run, Barcode("12345", 2.5), 1);
    // The module size of 2.5 adds modPix, written with two decimals as 2.50.
    EXPECT_EQ(AttributeNames(bc), (std::vector<std::string>{"index", "l", "t", "r", "b", "type", "length",
                                                             "rotation", "enc", "modPix", "format"}));
    EXPECT_EQ(GetAttribute(bc, "index"), "1");
    EXPECT_EQ(GetAttribute(bc, "l"), "10");
    EXPECT_EQ(GetAttribute(bc, "t"), "20");
    EXPECT_EQ(GetAttribute(bc, "r"), "310");
    EXPECT_EQ(GetAttribute(bc, "b"), "80");
    EXPECT_EQ(GetAttribute(bc, "type"), "Code128");
    EXPECT_EQ(GetAttribute(bc, "length"), "5");
    EXPECT_EQ(GetAttribute(bc, "rotation"), "90");
    EXPECT_EQ(GetAttribute(bc, "enc"), "Text");
    EXPECT_EQ(GetAttribute(bc, "modPix"), "2.50");
    EXPECT_EQ(GetAttribute(bc, "format"), "Ascii");
    EXPECT_EQ(GetNodeText(bc), "12345");
    EXPECT_EQ(bc.parent(), run.Cursor().resultsNode);

    EXPECT_FALSE(AddBarcodeNode(run, Barcode("7"), 2).attribute("modPix"));  // no module size
}

TEST_F(BarcodeElementTest, ValueFormsFollowPlainTextAndReadBack) {
    struct Case {
        std::string text;
        const char* format;
    };
    // A NUL or a byte of 128 or above turns the value to Base64, while tab, LF and CR stay plain.
    // The NUL case gives its length, or the string would end at A; the C8 literal is split because
    // B and C would otherwise be taken as more hex digits.
    const Case cases[] = {
        {"  ab c  ", "Ascii"},      // blanks at the ends are kept
        {"a\tb\nc", "Ascii"},
        {"X", "Ascii"},
        {std::string("A\0B", 3), "Base64"},
        {"\xC8" "BC", "Base64"},     // a byte of 128 or above
        {"line\r\nnext", "Ascii"},   // a CR comes back from a saved document as a CR
        {"tail\r", "Ascii"},
    };
    AddResultsNode(run, image, "Barcode");
    int index = 0;
    for (const Case& c : cases) {
        pugi::xml_node bc = AddBarcodeNode(run, Barcode(c.text), ++index);
        EXPECT_EQ(GetAttribute(bc, "format"), c.format) << c.text;
    }

    // Whatever was written reads back from a saved document as the value read.
    TempDir dir;
    ASSERT_TRUE(SaveXml(doc, dir.File("results.svr.xml")));
    XmlDoc back = OpenXml(dir.File("results.svr.xml"), true);
    const pugi::xpath_node_set barcodes = SelectNodes(back->root(), "//Barcode");
    // Stops the test on a wrong count, since the loop below indexes the cases by the position of
    // the element.
    ASSERT_EQ(barcodes.size(), std::size(cases));
    for (std::size_t i = 0; i < barcodes.size(); ++i) {
        // The typed value undoes Base64 where the format says so, so both forms compare with the
        // original bytes.
        EXPECT_EQ(GetNodeTypedValue(barcodes[i].node()), cases[i].text) << i;
    }
}

TEST_F(BarcodeElementTest, BinaryValueCarriesTheReadableFormThePreferenceChooses) {
    AddResultsNode(run, image, "Barcode");
    // The five bytes are 01 FF 61 3C 62, two unprintable ones followed by a<b. The split keeps the
    // a from being read as part of the hex escape.
    const std::string bytes("\x01\xFF" "a<b", 5);
    pugi::xml_node none = AddBarcodeNode(run, Barcode(bytes), 1);
    EXPECT_EQ(GetAttribute(none, "format"), "Base64");
    EXPECT_FALSE(none.attribute("text"));  // nothing chosen: no readable form
    EXPECT_EQ(GetNodeTypedValue(none), bytes);

    // In the escaped form the unprintable run stands as hex in angle brackets, so a real < gets a
    // slash before it to tell them apart.
    const std::pair<int, const char*> choices[] = {
        {100, "<01ff>a/<b"},  // escaped display text
        {101, "01ff613c62"},  // hex
        {103, "a<b"},         // printable characters only
        {104, "??a<b"},       // each other byte replaced by "?"
    };
    for (const auto& [code, text] : choices) {
        preferences.code = code;
        pugi::xml_node bc = AddBarcodeNode(run, Barcode(bytes), 2);
        EXPECT_EQ(GetAttribute(bc, "text"), text) << code;
        EXPECT_EQ(AttributeNames(bc).back(), "text");
    }
}

TEST_F(BarcodeElementTest, NeedsACurrentResultsElement) {
    // Without AddResultsNode there is no element to append to, so the call must raise an error and
    // leave the image without a barcode.
    EXPECT_NE(CaughtError([this] { AddBarcodeNode(run, Barcode("1"), 1); }).number(), 0);
    EXPECT_FALSE(image.child("Barcode"));
}

}  // namespace barcode_element_test
}  // namespace sv::test
