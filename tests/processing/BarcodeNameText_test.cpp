/*
 * Checks how a barcode's text is turned into part of a file name and put back afterwards. The
 * conversion writes the name text into the barcode's XML element itself and returns that element
 * with its former text, which the restore step needs. Path building has to leave the elements as
 * they were, even when it fails. The mode in the settings decides whether forbidden characters are
 * dropped, replaced or refused.
 */
#include "processing/BarcodeNameText.h"

#include "foundation/UtilRadix64.h"

#include "MacroFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class NameTextTest : public sv::test::MacroTest {
protected:
    NameTextTest() { settings.errOnNotFound = false; }

    // As the cases below show, 103 drops forbidden characters, 104 puts the replacement in their
    // place and 105 refuses the value with a message.
    void Mode(std::int32_t invalidChr, const std::string& replacement = "_") {
        SetSetting("Doc\\InvalidChr", std::to_string(invalidChr));
        SetSetting("Doc\\InvalidChrReplace", replacement);
    }

    // A loose barcode element of the given format and text.
    pugi::xml_node Barcode(const std::string& format, const std::string& text) {
        pugi::xml_node bc = loose.append_child("Barcode");
        bc.append_attribute("format") = format.c_str();
        bc.text().set(text.c_str());
        return bc;
    }

    // An xml_node is only a handle, so the document that owns the elements has to live as long as
    // the fixture. Each call of Barcode adds another element beside the earlier ones.
    pugi::xml_document loose;
};

TEST_F(NameTextTest, FindBarcodesByIdKeepsTheFirstOfEachText) {
    const sv::XmlDoc page = sv::test::ParsedXml(R"(<image>
        <Results><Barcode id="primary">A</Barcode><Barcode id="secondary">A</Barcode></Results>
        <Results script="s"><Barcode id="primary">A</Barcode><Barcode id="primary">B</Barcode></Results></image>)");
    const auto primary = sv::FindBarcodesById(page->document_element(), "primary");
    ASSERT_EQ(primary.size(), 2u);
    EXPECT_EQ(sv::GetNodeText(primary[0]), "A");
    EXPECT_EQ(sv::GetNodeText(primary[1]), "B");
    // Compares nodes, not texts: of the equal A values, the first in document order is kept. The
    // secondary A is found separately below, since equal texts are merged only within one id.
    EXPECT_EQ(primary[0], page->document_element().child("Results").child("Barcode"));
    EXPECT_EQ(sv::FindBarcodesById(page->document_element(), "secondary").size(), 1u);
    EXPECT_TRUE(sv::FindBarcodesById(page->document_element(), "other").empty());
}

TEST_F(NameTextTest, ReplaceEachChar) {
    EXPECT_EQ(sv::ReplaceEachChar("a?b*c?", "?*", "_"), "a_b_c_");
    EXPECT_EQ(sv::ReplaceEachChar("a?b", "?", ""), "ab");
    EXPECT_EQ(sv::ReplaceEachChar("a?b", "?b", "b"), "abb");  // characters in the set's order
}

TEST_F(NameTextTest, ValuesBecomeNameTexts) {
    // The length is given because the text holds a null byte, and the literal is split so that B
    // is not read as a further digit of the hex escape.
    const std::string binary = sv::Radix64Encode(std::string("A\0/<>\x7f" "B", 7));
    const std::string utf16 = sv::Radix64Encode(std::string("\xff\xfe" "A\0B\0", 6));
    const std::string outside = "Barcode value leads outside the document folder: ";
    struct Case {
        const char* format;
        std::string text;
        std::int32_t mode;
        std::string name;     // the name text, or
        std::string message;  // why the value is refused
    };
    // For the bytes A 00 / < > 7F B, mode 103 leaves A/B and mode 104 gives A_/___B, as the slash
    // stays. Mode 105 refuses Base64 text without a UTF-16 marker even when it decodes to a plain
    // AB; with the marker it is read as text.
    const Case cases[] = {
        {"Ascii", "A/12", 105, "A/12", ""},
        {"Ascii", "A?B", 103, "AB", ""},
        {"Ascii", "A?B", 104, "A_B", ""},
        {"Ascii", "A?B", 105, "", "Invalid file name character in barcode value: ?"},
        {"Ascii", "A?B*C", 104, "A_B_C", ""},          // every forbidden character, not only the first
        {"Ascii", "A?B*C|D<E>F:G", 103, "ABCDEFG", ""},
        {"Ascii", "A:B", 105, "A:B", ""},              // a colon as second character is not looked for
        {"Ascii", "AB:C", 105, "", "Invalid file name character in barcode value: :"},
        // Control characters are no part of a name: a line feed, a tab, a carriage return, DEL.
        {"Ascii", "INV-1\nrm", 105, "", "Invalid file name character in barcode value: <0a>"},
        {"Ascii", "A\tB\r", 104, "A_B_", ""},
        {"Ascii", "A\x1b[1mB\x7f", 103, "A[1mB", ""},
        {"Ascii", "\x01:x", 104, "_:x", ""},  // a colon as second character still stays
        {"", "plain", 105, "plain", ""},
        {"Base64", sv::Radix64Encode("AB"), 105, "", "Binary characters in barcode value"},
        {"Base64", binary, 103, "A/B", ""},
        {"Base64", binary, 104, "A_/___B", ""},
        {"Base64", utf16, 105, "AB", ""},
        // Nothing leaves the folder the template names, whatever the mode.
        {"Ascii", "../../etc/x", 103, "", outside + "../../etc/x"},
        {"Ascii", "/tmp/x", 104, "", outside + "/tmp/x"},
        {"Ascii", "a/../../b", 105, "", outside + "a/../../b"},
        {"Ascii", "\\tmp\\x", 105, "", outside + "\\tmp\\x"},
        {"Ascii", "a\\..\\b", 105, "", outside + "a\\..\\b"},
        {"Ascii", "..", 105, "", outside + ".."},
        {"Ascii", "a//b", 105, "", outside + "a//b"},
        {"Ascii", "a/", 105, "", outside + "a/"},
        {"Ascii", "a..b/c", 105, "a..b/c", ""},
        {"Ascii", "?/x", 103, "", outside + "/x"},     // what skipping leaves is checked too
    };
    for (const Case& c : cases) {
        Mode(c.mode);
        const pugi::xml_node bc = Barcode(c.format, c.text);
        const sv::NameText prepared = sv::BarcodeValueToNameText(bc, sv::OutputSettings::Load(settings));
        EXPECT_EQ(prepared.message, c.message) << c.text;
        if (c.message.empty()) {
            EXPECT_EQ(prepared.element, bc);
            EXPECT_EQ(sv::GetNodeText(bc), c.name) << c.text;
            EXPECT_EQ(prepared.formerText, c.text);
        } else {
            EXPECT_FALSE(prepared.element);
            EXPECT_EQ(prepared.formerText, "");
        }
        // Called after refusals too: the result then has no element, and the restore must cope
        // with that. Either way the barcode has to read as before.
        sv::RestoreNameText(prepared);
        EXPECT_EQ(sv::GetNodeText(bc), c.text);
    }
    EXPECT_FALSE(sv::BarcodeValueToNameText({}, sv::OutputSettings::Load(settings)).element);
}

TEST_F(NameTextTest, BuildDocumentPathLeavesTheValuesAsRead) {
    Mode(103);
    const pugi::xml_node bc1 = Select("//Barcode[@id='primary']");
    const pugi::xml_node bc2 = Select("//Barcode[@id='secondary']");
    sv::DocumentPath built = sv::BuildDocumentPath(table, "x/<BcValue1>/<BcValue2>-<fidx:i3>", bc1, bc2, 7);
    EXPECT_EQ(built.message, "");
    // The slash inside the second value becomes a folder level, and index 7 is padded to three
    // digits.
    EXPECT_EQ(built.path, "x/INV2024-0815/A/B-007");
    EXPECT_EQ(ctx.gFileIndex, 7);
    EXPECT_EQ(sv::GetNodeText(bc2), "QQAvPD5/Qg==");

    // The unknown macro makes the expansion throw; the check that follows makes sure the second
    // barcode still holds its original text on this path.
    EXPECT_THROW(sv::BuildDocumentPath(table, "<Nope><BcValue2>", bc1, bc2, 1), sv::SvError);
    EXPECT_EQ(sv::GetNodeText(bc2), "QQAvPD5/Qg==");

    Mode(105);
    // The template names only the first barcode, yet the binary value of the second is enough for
    // a refusal.
    built = sv::BuildDocumentPath(table, "<BcValue1>", bc1, bc2, 1);
    EXPECT_EQ(built.path, "");
    EXPECT_EQ(built.message, "Binary characters in barcode value");

    const pugi::xml_node evil = Barcode("Ascii", "../../etc/x");
    built = sv::BuildDocumentPath(table, "<BcValue1>", evil, {}, 1);
    EXPECT_EQ(built.message, "Barcode value leads outside the document folder: ../../etc/x");
    EXPECT_EQ(built.path, "");
    EXPECT_EQ(sv::GetNodeText(evil), "../../etc/x");
}

}  // namespace
