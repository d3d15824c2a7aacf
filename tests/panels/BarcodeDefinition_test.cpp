/*
 * Turns barcode definitions written into a project document into reader settings, then uses those
 * settings on drawn pages to see that they find the right symbology. Each test fills a small
 * document through Settings, asks DefinitionReaderSettings for the readers of one definition, and
 * expects a single reader or none. Two tables, one of expected settings and one of drawn symbols,
 * collect the codes they cover and compare them with kBarcodeTypes, so a type added there needs a
 * row in both. The combo lists the panels offer are checked against the same codes.
 */
#include "panels/BarcodeDefinition.h"

#include "panels/BarcodeTypes.h"
#include "panels/ControlBinder.h"
#include "panels/ProjectDocument.h"
#include "platform/vexilon/barcodes/Code32.h"
#include "tests/support/BarcodePages.h"
#include "tests/support/FourStatePages.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace sv {
namespace {

using vx::BarcodeReaderKind;
using vx::ReaderSettings;

// A settings reader over a project document holding the given settings (backslash paths).
struct Settings {
    XmlDoc doc = NewProjectDocument();
    // Works on the same document as doc, so a value set later is seen by answers already built on
    // this reader; AQueryIsAskedOnlyWhenItsSharedReaderExists depends on that.
    clsXmlSettings reader;

    Settings() {
        // The project root has to exist first, because Set selects it and writes below the node it
        // gets back.
        EnsureElementPath(doc->document_element(), kProjectRootPath, false);
        reader.doc = doc;
    }
    // The path is taken below the project root, and the returned reference lets calls be chained.
    Settings& Set(const std::string& path, const std::string& value) {
        WriteNodeText(SelectSingleNode(doc->document_element(), kProjectRootPath).node(), path, value);
        return *this;
    }
};

// Builds a fresh document for each call, so no setting of one code reaches the next. The default
// orientation 7 is the "Any Angle" item of the orientation list.
std::vector<ReaderSettings> DocumentReaders(std::int32_t type, std::int32_t orientation = 7) {
    Settings settings;
    settings.Set("Barcode1\\Type", std::to_string(type)).Set("Barcode1\\Orientation", std::to_string(orientation));
    return DefinitionReaderSettings(DocumentDefinitionAnswers(settings.reader), "Barcode1");
}

// Holds the values that vary with the type code. Those that are the same for each row, such as the
// directions, are checked directly in the loop.
struct ExpectedReader {
    BarcodeReaderKind kind;
    std::int32_t type;
    std::int32_t algorithm;
    std::int32_t validateOptChecksum;
};

TEST(DocumentDefinitionTest, EveryTypeCodeMakesOneReaderWithTheValuesOfItsQuery) {
    constexpr auto kOneD = BarcodeReaderKind::OneD;
    // The codes above 1000 are variants of a plain code with the same symbology value. 1002, 2002
    // and 3002 keep the 2 of code 2: 1002 adds algorithm 1024, 2002 adds the checksum mask 0xFFFF,
    // and 3002 has both. 2001 does the same for code 1 with the mask alone. The postal codes 33,
    // 34 and 35 share one value, so the settings checked here do not tell them apart.
    const struct {
        std::int32_t code;
        ExpectedReader reader;
    } cases[] = {
        {2, {kOneD, 2, 0, 0}},           {3, {kOneD, 4, 0, 0}},
        {17, {kOneD, 1048576, 0, 0}},    {1, {kOneD, 1, 0, 0}},
        {7, {kOneD, 64, 0, 0}},          {4, {kOneD, 8, 0, 0}},
        {5, {kOneD, 16, 0, 0}},          {8, {kOneD, 128, 0, 0}},
        {6, {kOneD, 32, 0, 0}},          {9, {kOneD, 256, 0, 0}},
        {19, {kOneD, 16777216, 0, 0}},   {33, {kOneD, 33554432, 0, 0}},
        {34, {kOneD, 33554432, 0, 0}},   {35, {kOneD, 33554432, 0, 0}},
        {18, {kOneD, 2097152, 0, 0}},    {16, {kOneD, 524288, 0, 0}},
        {12, {kOneD, 8388608, 0, 0}},    {1002, {kOneD, 2, 1024, 0}},
        {2002, {kOneD, 2, 0, 0xFFFF}},   {3002, {kOneD, 2, 1024, 0xFFFF}},
        {2001, {kOneD, 1, 0, 0xFFFF}},   {31, {BarcodeReaderKind::Pdf417, 0, 0, 0}},
        {30, {BarcodeReaderKind::DataMatrix, 0, 0, 0}}, {36, {BarcodeReaderKind::Qr, 0, 0, 0}},
    };
    std::set<std::int32_t> covered;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        covered.insert(c.code);
        const auto readers = DocumentReaders(c.code);
        // Fatal on purpose: the checks below index the first reader, which must exist.
        ASSERT_EQ(readers.size(), 1u);
        EXPECT_EQ(readers[0].kind, c.reader.kind);
        EXPECT_EQ(readers[0].type, c.reader.type);
        EXPECT_EQ(readers[0].algorithm, c.reader.algorithm);
        EXPECT_EQ(readers[0].validateOptChecksum, c.reader.validateOptChecksum);
        EXPECT_FALSE(readers[0].autoDetect1D);
        EXPECT_EQ(readers[0].directions, 7);
        // The encodings are compared just for the kinds with a reader of their own (PDF417,
        // DataMatrix and QR), whose type, algorithm and checksum stay 0.
        if (c.reader.kind != kOneD) {
            EXPECT_EQ(readers[0].encodings, 3);
        }
    }
    // Looks from the other side: a code in the type table without a row above fails here and is
    // named.
    for (const BarcodeTypeInfo& type : kBarcodeTypes) EXPECT_TRUE(covered.count(type.code)) << type.code;
}

TEST(DocumentDefinitionTest, NoneAndUnknownTypesMakeNoReader) {
    // 101 is the coded NONE item; the other numbers stand for no type, and both cases must end in
    // an empty list rather than a reader with default values.
    for (const std::int32_t code : {101, 0, 10, 5000, -2}) EXPECT_TRUE(DocumentReaders(code).empty()) << code;
}

TEST(DocumentDefinitionTest, OrientationCodeIsHandedOverUnchanged) {
    // Walks the orientation table itself, so a new orientation is covered without a change here.
    // Code 3 is an arbitrary 1-D type that yields a reader.
    for (const OrientationInfo& orientation : kOrientations) {
        const auto readers = DocumentReaders(3, orientation.code);
        ASSERT_EQ(readers.size(), 1u);
        EXPECT_EQ(readers[0].directions, orientation.code);
    }
}

// A project is always rebuilt from the panels, so a definition it leaves out is what a new panel
// shows: Code 39 Full ASCII at any angle. The session's loaded settings and a reader over the
// same document answer alike.
TEST(DocumentDefinitionTest, AMissingTypeOrOrientationTakesThePanelDefault) {
    const struct {
        // A null pointer leaves the element out of the document, which is not the same as storing
        // an empty text.
        const char* type;
        const char* orientation;
        BarcodeReaderKind kind;
        std::int32_t symbology;
        std::int32_t directions;
    } cases[] = {
        {nullptr, nullptr, BarcodeReaderKind::OneD, 2, 7},
        {nullptr, "1", BarcodeReaderKind::OneD, 2, 1},
        {"31", nullptr, BarcodeReaderKind::Pdf417, 0, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type ? c.type : "-") + "/" + (c.orientation ? c.orientation : "-"));
        Settings settings;
        if (c.type != nullptr) settings.Set("Barcode2\\Type", c.type);
        if (c.orientation != nullptr) settings.Set("Barcode2\\Orientation", c.orientation);
        // Loaded after the values are set, so both sources compared below answer from the same
        // document content.
        const ReadingSettings loaded = ReadingSettings::Load(settings.reader);
        // Runs the same checks on the answers read from the document and on those from the loaded
        // settings; a default applied in just one of them fails here.
        for (const auto& readers : {DefinitionReaderSettings(DocumentDefinitionAnswers(settings.reader), "Barcode2"),
                                    DefinitionReaderSettings(DocumentDefinitionAnswers(loaded), "Barcode2")}) {
            ASSERT_EQ(readers.size(), 1u);
            EXPECT_EQ(readers[0].kind, c.kind);
            EXPECT_EQ(readers[0].type, c.symbology);
            EXPECT_EQ(readers[0].directions, c.directions);
        }
    }
}

TEST(DocumentDefinitionTest, AQueryIsAskedOnlyWhenItsSharedReaderExists) {
    Settings settings;
    settings.Set("Barcode1\\Type", "36");
    // Built once and kept while the type changes below. The last check needs it to read the new
    // value: with the old 36 and no QR reader the list would be empty, not one long.
    const DocumentDefinitionAnswers answers(settings.reader);
    // The designated initializer switches off one shared reader and leaves the others at their
    // defaults.
    EXPECT_TRUE(DefinitionReaderSettings(answers, "Barcode1", {.qr = false}).empty());
    settings.Set("Barcode1\\Type", "3");
    EXPECT_TRUE(DefinitionReaderSettings(answers, "Barcode1", {.oneD = false}).empty());
    // A missing QR reader must not affect a 1-D definition.
    EXPECT_EQ(DefinitionReaderSettings(answers, "Barcode1", {.qr = false}).size(), 1u);
}

TEST(BarcodeTypesTest, ListsHoldTheCodedItemsInTheirOrder) {
    const auto withNone = BarcodeTypeComboItems(true);
    const auto without = BarcodeTypeComboItems(false);
    // The sizes must follow the type table: 24 codes, and one more item when NONE is put in front.
    ASSERT_EQ(without.size(), 24u);
    ASSERT_EQ(withNone.size(), 25u);
    EXPECT_EQ(withNone.front(), "[101]NONE");
    EXPECT_EQ(without.front(), "[2]1-D: Code 39 Full ASCII");
    EXPECT_EQ(without.back(), "[2001]1-D: Inteleaved 2/5 with checksum");
    EXPECT_EQ(OrientationComboItems(),
              (std::vector<std::string>{"[7]Any Angle", "[1]Horizontal", "[2]Vertical", "[3]Horizontal or Vertical"}));
}

// Puts two symbols of one format well apart on the same page, so a reader that does not verify the
// check character would find two and fail the single-hit check.
void DrawTwo(vx::test::PageCanvas& page, ZXing::BarcodeFormat format, const std::string& first,
             const std::string& second) {
    page.Place(vx::test::ZxSymbol(format, first), 1200, 800, 3);
    page.Place(vx::test::ZxSymbol(format, second), 1200, 1600, 3);
}

// Every type code, read back from a page by the reader its definition makes: the bits and
// variants the table hands over are what the imaging component reads.
TEST(DocumentDefinitionTest, TheReaderOfEveryTypeReadsItsSymbology) {
    using ZXing::BarcodeFormat;
    using vx::test::PageCanvas;
    using vx::test::ZxSymbol;
    // The local values are captured by reference in the drawing functions, which is sound because
    // those run before this test returns.
    const std::string imbTracking = "00040123456200800001";
    const std::string royal = "LU178XE2B";
    const std::string code32 = "012345676";
    // The check characters can be worked out by hand. For CODE39 the Code 39 values
    // 12+24+13+14+3+9 give 75, and 75 mod 43 is 32, which is W, so CODE39X is dropped. For 1234567
    // the weighted sum is 60, so the check digit is 0 and 12345678 is dropped. Codes 2 and 1002
    // read the same bars: the first decodes the pair +A to a, the second returns the characters as
    // printed.
    const struct {
        std::int32_t code;
        std::function<void(PageCanvas&)> draw;
        // Empty means that the text is not compared; the number of hits and their type still are.
        std::string expected;
    } cases[] = {
        {2, [](PageCanvas& p) { p.Place(ZxSymbol(BarcodeFormat::Code39, "+A+B-12"), 1200, 800, 3); }, "ab-12"},
        {1002, [](PageCanvas& p) { p.Place(ZxSymbol(BarcodeFormat::Code39, "+A+B-12"), 1200, 800, 3); }, "+A+B-12"},
        // The checksum variants drop the second symbol, whose check character is wrong.
        {2002, [](PageCanvas& p) { DrawTwo(p, BarcodeFormat::Code39, "CODE39W", "CODE39X"); }, "CODE39"},
        {3002, [](PageCanvas& p) { DrawTwo(p, BarcodeFormat::Code39, "CODE39W", "CODE39X"); }, "CODE39"},
        {3, [](PageCanvas& p) { p.Place(ZxSymbol(BarcodeFormat::Code128, "SV-12345"), 1200, 800, 3); }, "SV-12345"},
        {17, [](PageCanvas& p) { p.Place(ZxSymbol(BarcodeFormat::Code128, "\xF1" "0112345678901231"), 1200, 800, 3); },
         ""},
        {1, [](PageCanvas& p) { p.Place(ZxSymbol(BarcodeFormat::ITF, "12345678"), 1200, 800, 3); }, "12345678"},
        {2001, [](PageCanvas& p) { DrawTwo(p, BarcodeFormat::ITF, "12345670", "12345678"); }, ""},
        {7, [](PageCanvas& p) { p.Place(ZxSymbol(BarcodeFormat::Code93, "CODE93 TEST"), 1200, 800, 3); }, "CODE93 TEST"},
        {4, [](PageCanvas& p) { p.Place(ZxSymbol(BarcodeFormat::Codabar, "A40156B"), 1200, 800, 3); }, "A40156B"},
        {5, [](PageCanvas& p) { p.Place(ZxSymbol(BarcodeFormat::UPCA, "036000291452"), 1200, 800, 3); }, "036000291452"},
        {8, [](PageCanvas& p) { p.Place(ZxSymbol(BarcodeFormat::UPCE, "01234565"), 1200, 800, 3); }, "01234565"},
        {6, [](PageCanvas& p) { p.Place(ZxSymbol(BarcodeFormat::EAN8, "96385074"), 1200, 800, 3); }, "96385074"},
        {9, [](PageCanvas& p) { p.Place(ZxSymbol(BarcodeFormat::EAN13, "5901234123457"), 1200, 800, 3); },
         "5901234123457"},
        {12, [&](PageCanvas& p) { p.Place(ZxSymbol(BarcodeFormat::Code39, vx::Code32ToCode39(code32)), 1200, 800, 3); },
         "A" + code32},
        {16, [](PageCanvas& p) { p.Place(vx::test::Airline25Symbol("12345678"), 1200, 800, 3); }, "12345678"},
        {18, [](PageCanvas& p) { p.Place(vx::test::PatchSymbol('T', 300), 1200, 900, 1, 0, 90); }, ""},
        {19, [](PageCanvas& p) { p.Place(vx::test::PostnetSymbol("12345" + std::string(1, vx::test::PostnetCheck("12345")), false, 300), 1200, 1000, 1); },
         "12345"},
        {33, [&](PageCanvas& p) {
             // The text read back is the 20-digit tracking code followed by the 11-digit routing
             // code, 31 digits together.
             p.Place(vx::test::FourStateSymbol(vx::test::IntelligentMailBars(imbTracking, "01234567891"),
                                               vx::test::kIntelligentMailSize, 300), 1200, 1000, 1);
         }, imbTracking + "01234567891"},
        {34, [&](PageCanvas& p) {
             // The check character is drawn with the symbol but is not part of the expected text.
             p.Place(vx::test::RoyalMailSymbol(royal + vx::test::RoyalMailCheck(royal), 300), 1200, 1000, 1);
         }, royal},
        {35, [](PageCanvas& p) {
             p.Place(vx::test::FourStateSymbol(vx::test::AustraliaPostBars("11", "39987520"), vx::test::kAustraliaPostSize, 300),
                     1200, 1000, 1);
         }, "1139987520"},
        {31, [](PageCanvas& p) { p.Place(ZxSymbol(BarcodeFormat::PDF417, "PDF VALUE"), 1240, 1750, 3); }, "PDF VALUE"},
        {30, [](PageCanvas& p) { p.Place(ZxSymbol(BarcodeFormat::DataMatrix, "DM VALUE"), 1240, 1750, 6); }, "DM VALUE"},
        {36, [](PageCanvas& p) { p.Place(ZxSymbol(BarcodeFormat::QRCode, "QR VALUE"), 1240, 1750, 5); }, "QR VALUE"},
    };
    std::set<std::int32_t> covered;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        covered.insert(c.code);
        // A new page for each row, so the hit count below belongs to this row's symbols alone.
        PageCanvas page(300);
        c.draw(page);
        const vx::Raster raster = page.Finish(8);
        const auto readers = DocumentReaders(c.code);
        ASSERT_EQ(readers.size(), 1u);
        const auto hits = vx::ReadPageBarcodes(readers[0], raster);
        // Exactly one hit also proves the rejection in the rows that draw two symbols.
        ASSERT_EQ(hits.size(), 1u);
        if (!c.expected.empty()) {
            EXPECT_EQ(hits[0].text, c.expected);
        }
        const BarcodeTypeInfo* type = FindBarcodeType(c.code);
        ASSERT_NE(type, nullptr);
        // Postal hits are tested by family bits, as several postal codes share one symbology
        // value; one common bit is enough. Other hits must report exactly the value their table
        // entry holds.
        if (type->query == BarcodeQuery::Postal) {
            EXPECT_NE(hits[0].type & (vx::sym::kPostnetFamily | vx::sym::kFourStateFamily), 0);
        } else {
            EXPECT_EQ(hits[0].type, type->symbology);
        }
    }
    for (const BarcodeTypeInfo& type : kBarcodeTypes) EXPECT_TRUE(covered.count(type.code)) << type.code;
}

}  // namespace
}  // namespace sv
