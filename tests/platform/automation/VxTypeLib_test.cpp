#include "platform/automation/VxTypeLib.h"

#include <gtest/gtest.h>

#include "AutomationTestUtil.h"
#include "SampleObjects.h"
#include "foundation/UtilXmlAPI.h"

namespace sv::automation {
namespace {

using testing::LooseObject;
using testing::SampleReader;
using testing::SampleTypeLib;

TEST(VxTypeLib, EnumNamesForValues) {
    struct Case {
        const char* enumName;
        std::int32_t value;
        bool flags;
        const char* expected;
    };
    const Case cases[] = {
        {"smpBarcodeType", 2, false, "smpCode39"},
        {"SMPBARCODETYPE", 1, false, "smpCode128"},  // enumeration name in any letter case
        {"smpBarcodeType", 4, false, "smpQRCode"},   // of two members with one value the later wins
        {"smpBarcodeType", 0, false, "smpNone"},
        {"smpBarcodeType", 3, false, ""},            // no member has the value
        {"smpBarcodeType", 5, true, "smpCode128 smpQR smpQRCode"},
        {"smpBarcodeType", 3, true, "smpCode128 smpCode39"},
        {"smpBarcodeType", 0, true, ""},             // 0 shares no bit
        {"smpRotation", 90, false, "smpRot90"},
        {"smpMissing", 1, false, ""},
        {"SampleReader", 0, false, ""},              // a class is no enumeration
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetTypeLibEnumNames(*SampleTypeLib(), c.enumName, c.value, c.flags), c.expected)
            << c.enumName << " " << c.value << (c.flags ? " flags" : "");
}

TEST(VxTypeLib, PropertyEnumTypesAndValueNames) {
    const Variant reader(std::make_shared<SampleReader>());
    EXPECT_EQ(GetPropertyEnumType(reader, "type"), "smpBarcodeType");
    EXPECT_EQ(GetPropertyEnumType(reader, "Threshold"), "Long");
    EXPECT_EQ(GetPropertyEnumType(reader, "Colour"), "");

    EXPECT_EQ(GetPropertyValueNames(reader, "Type", Variant(2)), "smpCode39");
    EXPECT_EQ(GetPropertyValueNames(reader, "TYPE", Variant("1"), Variant(true)), "smpCode128");
    EXPECT_EQ(GetPropertyValueNames(reader, "$smpRotation", Variant(180.0)), "smpRot180");
    EXPECT_EQ(GetPropertyValueNames(reader, "$smprotation", Variant(2)), "");
    EXPECT_EQ(GetPropertyValueNames(reader, "Colour", Variant(2)), "");
    EXPECT_EQ(GetEnumNamesForValue(reader, "smpRotation", 90, false), "smpRot90");

    EXPECT_THROW(GetEnumNamesForValue(Variant(std::make_shared<LooseObject>()), "smpRotation", 0, false), SvError);
    EXPECT_EQ(ErrorNumberOf([] { (void)GetPropertyEnumType(Variant::Nothing(), "Type"); }), err::kObjectNotSet);
}

TEST(VxTypeLib, ObjectPropertiesToXmlWritesSettablePlainPropertiesAndVersion) {
    auto reader = std::make_shared<SampleReader>();
    reader->name = "X";    // kept as it is, not taken for the empty-element marker
    reader->note = "";     // an empty value still gives an element
    reader->ratio = 0.25;
    XmlDoc doc = NewXmlDocument("TestDefinition");
    pugi::xml_node node = doc->document_element();
    node.append_child("option").text().set("earlier child");

    const std::string text = ObjectPropertiesToXml(Variant(reader), node);

    EXPECT_EQ(GetAttribute(node, "type"), "SampleReader");
    EXPECT_EQ(GetAttribute(node, "GUID"), "{12345678-9ABC-DEF0-1234-56789ABCDEF0}");
    // Not written: read-only Count, hidden Secret, object Image, Broken (its read fails),
    // the method Scan and the property read with an argument Item.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Type", "2"}, {"Threshold", "128"}, {"Name", "X"}, {"Ratio", "0.25"},
        {"Enabled", "True"}, {"Note", ""}, {"Version", "2.1"},
    };
    std::vector<std::pair<std::string, std::string>> written;
    for (pugi::xml_node p : node.children("property")) written.emplace_back(p.attribute("name").value(), p.text().get());
    EXPECT_EQ(written, expected);
    EXPECT_STREQ(node.first_child().name(), "option");
    EXPECT_EQ(text, "{12345678-9ABC-DEF0-1234-56789ABCDEF0}2128X0.25True2.1");

    // The same configuration gives the same text; a changed property a different one.
    XmlDoc again = NewXmlDocument("TestDefinition");
    EXPECT_EQ(ObjectPropertiesToXml(Variant(reader), again->document_element()), text);
    reader->threshold = 129;
    EXPECT_NE(ObjectPropertiesToXml(Variant(reader), again->document_element()), text);
}

// Read-only and write-only spellings: the version in capitals, a property whose writer is
// spelled in another letter case (not settable: the names must match exactly).
class SpelledObject : public DispatchObject {
public:
    const TypeInfo& GetTypeInfo() const override {
        using S = SpelledObject;
        static const TypeInfo info = DispatchClass<S>("SpelledObject", "{00000000-0000-0000-0000-0000000000B2}")
                                         .Property("VERSION", vbtype::kString, [](S&) { return "3"; })
                                         .Property("Build", vbtype::kLong, [](S&) { return 17; })
                                         .Property("Mode", vbtype::kLong, [](S&) { return 1; })
                                         .Method("mode", 1, [](S&, std::vector<Variant>&) {}, vbtype::kVoid, 0,
                                                 InvokeKind::PropertyLet)
                                         .Build();
        return info;
    }
};

TEST(VxTypeLib, ObjectPropertiesToXmlMatchesVersionInAnyCaseAndWritersExactly) {
    XmlDoc doc = NewXmlDocument("TestDefinition");
    pugi::xml_node node = doc->document_element();
    EXPECT_EQ(ObjectPropertiesToXml(Variant(std::make_shared<SpelledObject>()), node),
              "{00000000-0000-0000-0000-0000000000B2}3");
    std::vector<std::string> names;
    for (pugi::xml_node p : node.children("property")) names.push_back(p.attribute("name").value());
    EXPECT_EQ(names, std::vector<std::string>{"VERSION"});
}

}  // namespace
}  // namespace sv::automation
