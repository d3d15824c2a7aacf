/*
 * Checks the conversion of barcode values between raw bytes, text and an escaped form in which
 * unprintable bytes stand as hex groups. A value marked as Base64 is decoded and rendered in the
 * requested format, while plain text changes only where a format removes or replaces unprintable
 * characters. The byte-level helpers are tested first, then the conversion of a whole barcode
 * element, which also reports through its format and data type parameters.
 */
#include "processing/BarcodeValueText.h"

#include "foundation/UtilRadix64.h"
#include "foundation/UtilXmlAPI.h"

#include "MacroFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using sv::test::CaughtError;

const std::string kSeven("A\0/<>\x7f" "B", 7);  // 41 00 2F 3C 3E 7F 42

TEST(BarcodeValueText, FormatNamesAndListCodes) {
    const char* names[] = {"Ascii", "Binary", "AsciiHex", "Hex", "Base64", "SkipBinary", "Replace", "AsciiCsv"};
    for (int f = 0; f < 8; ++f) EXPECT_EQ(sv::BarcodeTextFormatName(f), names[f]);
    EXPECT_EQ(sv::BarcodeTextFormatName(8), "");
    EXPECT_EQ(sv::BarcodeTextFormatName(-1), "");

    // List codes 100 to 104 map to formats 2 to 6, and 111 maps to format 1; the others tried here
    // give 0, Ascii.
    const int codes[][2] = {{100, 2}, {101, 3}, {102, 4}, {103, 5}, {104, 6}, {111, 1}, {0, 0}, {105, 0}, {-1, 0}};
    for (const auto& c : codes) EXPECT_EQ(sv::GetBinDataFormat(c[0]), c[1]) << c[0];
}

TEST(BarcodeValueText, PlainText) {
    EXPECT_TRUE(sv::IsPlainText(""));
    // DEL passes as plain here, although BytesToEscapedText writes it as a hex group.
    EXPECT_TRUE(sv::IsPlainText("a\tb\r\nc~\x7f"));
    EXPECT_FALSE(sv::IsPlainText("a\x07"));
    EXPECT_FALSE(sv::IsPlainText("caf\xC3\xA9"));  // UTF-8 bytes are 128 and above
}

// A slash escapes: / becomes //, < becomes /< and > becomes />, while a run of unprintable bytes
// becomes one hex group. So the three characters //< turn into //, // and /<, written without
// gaps, and an escaped bracket cannot be mistaken for the start of a group.
TEST(BarcodeValueText, EscapedTextRoundTrips) {
    struct Case {
        std::string bytes;
        const char* escaped;
    } cases[] = {
        {"", ""},
        {"\r\n", "<0d0a>"},
        {"a/b", "a//b"},
        {kSeven, "A<00>///</><7f>B"},
        {"/\x01", "//<01>"},        // a slash before a byte group
        {"//<", "/////<"},
        {"\xFF\xFE\xE9", "<fffee9>"},
        {"<x>", "/<x/>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sv::BytesToEscapedText(c.bytes), c.escaped);
        EXPECT_EQ(sv::ParseEscapedText(c.escaped, false, "", true), c.bytes) << c.escaped;
    }
}

TEST(BarcodeValueText, UnescapingAndBrokenGroups) {
    EXPECT_EQ(sv::UnescapeText("a//b/<c/>d/e"), "a/b<c>d/e");
    EXPECT_EQ(sv::ParseEscapedText("ab<41", false, "", true), "ab41");  // the unclosed "<" is dropped
    EXPECT_EQ(sv::ParseEscapedText("<0d0a>", true, "_", true), "__");
    EXPECT_EQ(sv::ParseEscapedText("<0d0a>", true, "", true), "");
    // Each group gets half as many replacements as it has digits: 3 make 1.5, rounded to 2; 1
    // makes 0.5, rounded to 0; 5 make 2.5, rounded to 2.
    EXPECT_EQ(sv::ParseEscapedText("<0d0>x<0>y<0d0a0>", true, "_", true), "__xy__");  // halves to even
    EXPECT_EQ(sv::ParseEscapedText("a<4G>b", false, "", false), "ab");
    EXPECT_EQ(CaughtError([] { sv::ParseEscapedText("a<4G>b", false, "", true); }).description(),
              "Invalid Hex Character in '4G'");
}

TEST(BarcodeValueText, HexToBin) {
    EXPECT_EQ(sv::HexToBin("4a4B", true), "JK");
    EXPECT_EQ(sv::HexToBin("414", true), "A");
    EXPECT_EQ(sv::HexToBin("", true), "");
    // Without the error flag, one bad digit discards the whole result, the valid 41 included,
    // whereas an odd last digit is simply dropped.
    EXPECT_EQ(sv::HexToBin("414G", false), "");
    const sv::SvError e = CaughtError([] { sv::HexToBin("4G", true); });
    EXPECT_EQ(e.number(), 1);
    EXPECT_EQ(e.source(), "HexToBin");
    EXPECT_EQ(e.description(), "Invalid Hex Character in '4G'");
}

TEST(BarcodeValueText, Utf16Markers) {
    EXPECT_EQ(sv::EscapedTextToUnicode("<fffe>A<00>B<00>", true), "AB");
    EXPECT_EQ(sv::EscapedTextToUnicode("<FEFF><00>A<00>B", true), "AB");
    // The marker counts only as a group of its own. Here the first data bytes are joined to it, so
    // the text is not taken as UTF-16.
    EXPECT_EQ(sv::EscapedTextToUnicode("<fffee900>", true), "");  // no marker of its own
    EXPECT_EQ(sv::EscapedTextToUnicode("<fffe>A", true), "");       // the marker alone, an odd byte
    EXPECT_EQ(sv::EscapedTextToUnicode("ab", true), "");
    EXPECT_EQ(sv::EscapedTextToUnicode("plain text", true), "");
    // Characters beyond Latin-1 and beyond 16 bits come back as UTF-8.
    EXPECT_EQ(sv::EscapedTextToUnicode("<fffe>" + sv::BytesToEscapedText(std::string("\xAC\x20\x3D\xD8\x00\xDE", 6)), true),
              "\xE2\x82\xAC\xF0\x9F\x98\x80");
    // What BytesToEscapedText shows of UTF-16 with a printable first character reads back.
    const std::string utf16le("\xFF\xFE" "H\0i\0", 6);
    EXPECT_EQ(sv::EscapedTextToUnicode(sv::BytesToEscapedText(utf16le), true), "Hi");
}

// A `Barcode` element as the page processor writes it.
pugi::xml_node BarcodeElement(const sv::XmlDoc& doc, const std::string& format, const std::string& text) {
    pugi::xml_node e = doc->document_element().append_child("Barcode");
    if (!format.empty()) e.append_attribute("format") = format.c_str();
    e.text().set(text.c_str());
    return e;
}

TEST(BarcodeValueText, ConvertsBinaryValues) {
    const sv::XmlDoc doc = sv::NewXmlDocument("r");
    const pugi::xml_node binary = BarcodeElement(doc, "Base64", sv::Radix64Encode(kSeven));
    ASSERT_EQ(sv::GetNodeText(binary), "QQAvPD5/Qg==");
    struct Case {
        std::int32_t format;
        std::string value;
        const char* dataType;
    } cases[] = {
        {1, kSeven, ""},
        {2, "A<00>///</><7f>B", ""},
        {3, "41002f3c3e7f42", "bin.hex"},
        {4, "QQAvPD5/Qg==", "bin.base64"},
        {5, "A/<>B", ""},
        {6, "A?/<>?B", ""},
        {0, "", "unchanged"},
        {7, "", "unchanged"},
        {9, "", "unchanged"},
    };
    for (const Case& c : cases) {
        std::int32_t format = c.format;
        // This starting value shows that formats 0, 7 and 9 leave the data type unwritten.
        std::string dataType = "unchanged";
        EXPECT_EQ(sv::ConvertBarcodeValue(binary, format, "?", dataType), c.value) << c.format;
        EXPECT_EQ(format, c.format);
        EXPECT_EQ(dataType, c.dataType) << c.format;
    }
}

TEST(BarcodeValueText, ConvertsPlainValues) {
    const sv::XmlDoc doc = sv::NewXmlDocument("r");
    const pugi::xml_node plain = BarcodeElement(doc, "Ascii", "12\r\n34");
    const pugi::xml_node bare = BarcodeElement(doc, "", "12\r\n34");
    // Formats 5 and 6 come back as 7, with CR and LF handled one by one, so a blank as replacement
    // gives two blanks. Formats 2 and 4 come back as 0 and leave the text alone.
    struct Case {
        std::int32_t format;
        const char* replacement;
        const char* value;
        std::int32_t formatAfter;
    } cases[] = {
        {5, "", "1234", 7},
        {6, " ", "12  34", 7},
        {2, "", "12\r\n34", 0},
        {4, "", "12\r\n34", 0},
    };
    for (const pugi::xml_node element : {plain, bare}) {
        for (const Case& c : cases) {
            std::int32_t format = c.format;
            std::string dataType = "kept";
            EXPECT_EQ(sv::ConvertBarcodeValue(element, format, c.replacement, dataType), c.value) << c.format;
            EXPECT_EQ(format, c.formatAfter) << c.format;
            EXPECT_EQ(dataType, "kept");
        }
    }
    std::int32_t format = 2;
    std::string dataType;
    // An unknown format attribute yields empty text, unlike a missing one, which the bare element
    // above shows is treated as Ascii.
    EXPECT_EQ(sv::ConvertBarcodeValue(BarcodeElement(doc, "Other", "x"), format, "", dataType), "");
}

}  // namespace
