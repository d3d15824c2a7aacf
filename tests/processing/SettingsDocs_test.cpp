/*
 * Checks that a settings container survives a round trip through a document, once as plain XML
 * text and once as the same text in Radix64, and that a text box default is replaced instead of
 * piling up. The container used here holds one value and works below whatever root path it is
 * handed, so creating and opening must name the same element for the value to come back.
 */
#include "processing/SettingsDocs.h"

#include "foundation/SvError.h"
#include "foundation/UtilRadix64.h"
#include "support/XmlAssertions.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A container of one value stored at rootPath/Value.
struct OneValue : sv::ISettingsContainer {
    std::string value;
    void SaveSettingsToDoc(const sv::XmlDoc& doc, const std::string& rootPath) override {
        // Must use the same path below rootPath as the load, or the round trip ends in the empty
        // default.
        sv::EnsureElementPath(doc->document_element(), rootPath + "/Value", false).text().set(value.c_str());
    }
    bool LoadSettingsFromDoc(const sv::XmlDoc& doc, const std::string& rootPath) override {
        value = sv::GetXmlValue(doc->document_element(), rootPath + "/Value", "");
        return true;
    }
};

TEST(SettingsDocs, TravelAsXmlOrRadix64) {
    OneValue source;
    source.value = "Invoice ä";
    const sv::XmlDoc doc = sv::CreateSettingsDoc(source, "NameTemplate", "NameEntry");
    EXPECT_EQ(std::string(doc->document_element().name()), "NameTemplate");
    const std::string xml = sv::XmlText(doc);
    ASSERT_TRUE(xml.starts_with("<?xml"));

    // The first pass opens the XML directly, the second must recognise and decode Radix64; both
    // have to give back identical XML.
    for (const std::string& text : {xml, sv::Radix64Encode(xml)}) {
        OneValue target;
        const sv::XmlDoc opened = sv::OpenSettingsDoc(target, text, "NameEntry");
        EXPECT_EQ(target.value, "Invoice ä");
        EXPECT_EQ(sv::XmlText(opened), xml);
    }
    OneValue untouched;
    untouched.value = "keep";
    sv::OpenSettingsDoc(untouched, xml, "Report");  // no such element: nothing loaded
    EXPECT_EQ(untouched.value, "keep");

    // The second text decodes without trouble but yields no XML, and an empty text is refused too
    // instead of counting as empty settings.
    for (const std::string& bad : {std::string("not xml"), sv::Radix64Encode("no xml either"), std::string()}) {
        const sv::SvError e = sv::test::CaughtError([&] { sv::OpenSettingsDoc(untouched, bad, "Report"); });
        EXPECT_EQ(e.number(), 4002) << bad;
    }
}

TEST(SettingsDocs, TextBoxDefaultIsReplacedNotAdded) {
    std::string text;
    // The tag starts with two default parts, one before the title and one after it. Both go, and a
    // single new one is put at the end. A non-empty last argument goes into the tag while the text
    // box shows the third; with an empty one the tag takes the third as well.
    std::string tag = "Node[Doc\\FileName]default[old]title[T]default[old]";
    sv::SetTextBoxDefault(text, tag, "<BcValue1>", "<InpFile>");
    EXPECT_EQ(text, "<BcValue1>");
    EXPECT_EQ(tag, "Node[Doc\\FileName]title[T]default[<InpFile>]");
    sv::SetTextBoxDefault(text, tag, "new", "");
    EXPECT_EQ(tag, "Node[Doc\\FileName]title[T]default[new]");
}

}  // namespace
