/*
 * Checks the reading of settings from a project document by backslash paths that start below its
 * Root element. The tests put a document into the public doc field and then call GetString,
 * GetInteger or GetXmlDoc, which work on whatever doc holds at that moment. When a setting cannot
 * be reached, errOnNotFound decides between the caller's default (null for GetXmlDoc) and an
 * SvError. Values are also converted on the way: marked text is decoded and numbers are rounded.
 */
#include "foundation/SvError.h"
#include "foundation/UtilRadix64.h"
#include "foundation/clsXmlSettings.h"

#include "tests/support/XmlAssertions.h"

#include <gtest/gtest.h>

namespace sv {
namespace {

// Parses the text anew on each call, so a test may change its document without touching that of
// another. Coded holds "@@@" and the Radix64 form of a text with non-ASCII letters, and Mark holds
// the "@@@" alone.
XmlDoc ProjectDoc() {
    const std::string encoded = "@@@" + Radix64Encode("caf\xC3\xA9 \xE2\x82\xAC");
    return OpenXml("<Sortivo><Root>"
                   "<Input><Source>/scans/in</Source><Empty/></Input>"
                   "<Doc FileMode='3'><Count>102</Count><Half>2.5</Half><Odd>3.5</Odd><Big>40000</Big>"
                   "<Huge>1e10</Huge><Word>abc</Word><Mark>@@@</Mark><Coded>" + encoded + "</Coded>"
                   "<Inner>x@@@y</Inner></Doc>"
                   "<Reports><Reports1><SvReports><Report name='a' type='$RLOG'/></SvReports></Reports1></Reports>"
                   "</Root></Sortivo>",
                   true);
}

using sv::test::CaughtError;

// An element that exists but is empty gives "", not the default. The rows that expect "dflt" rely
// on errOnNotFound being false in a new object, as it is not set here.
TEST(clsXmlSettings, GetStringReadsBackslashPathsBelowRoot) {
    clsXmlSettings settings;
    settings.doc = ProjectDoc();
    struct Case {
        const char* path;
        const char* expected;
    };
    const Case cases[] = {
        {"Input\\Source", "/scans/in"},
        {"Input\\Empty", ""},
        {"Doc\\@FileMode", "3"},
        {"Doc\\Mark", ""},                                // "@@@" alone is the empty text
        {"Doc\\Coded", "caf\xC3\xA9 \xE2\x82\xAC"},       // "@@@" + Radix64
        {"Doc\\Inner", "x@@@y"},                          // the mark counts only at the start
        {"Input\\Missing", "dflt"},
        {"\\Input\\Source", "dflt"},                      // absolute: not below Root
    };
    for (const Case& c : cases) EXPECT_EQ(settings.GetString(c.path, "dflt"), c.expected) << c.path;
}

// The three rows fail at successive stages: no document, a document without Root, and a path that
// leads nowhere. The message for the last shows the path with slashes in place of the backslashes.
TEST(clsXmlSettings, MissingSettingsRaiseOnlyWhenAsked) {
    clsXmlSettings settings;
    const XmlDoc noRoot = OpenXml("<Sortivo><!-- only a comment --></Sortivo>");
    struct Case {
        XmlDoc doc;
        const char* path;
        const char* message;
    };
    const Case cases[] = {
        {nullptr, "Input\\Source", "XML is not initialized"},
        {noRoot, "Input\\Source", "XML root is not initialized"},
        {ProjectDoc(), "Input\\No\\Such", "Undefined parameter: Input/No/Such"},
    };
    for (const Case& c : cases) {
        settings.doc = c.doc;
        // Has to be set in each round, because the same settings object comes out of the round
        // before with true.
        settings.errOnNotFound = false;
        EXPECT_EQ(settings.GetString(c.path, "dflt"), "dflt");
        EXPECT_EQ(settings.GetInteger(c.path, 7), 7);
        EXPECT_EQ(settings.GetXmlDoc(c.path), nullptr);

        settings.errOnNotFound = true;
        // Each getter must raise the same error on its own; a default passed along does not
        // prevent it.
        for (const auto& call : std::vector<std::function<void()>>{
                 [&] { settings.GetString(c.path, "dflt"); },
                 [&] { settings.GetInteger(c.path, 7); },
                 [&] { settings.GetXmlDoc(c.path); }}) {
            const SvError e = CaughtError(call);
            EXPECT_EQ(e.number(), 1);
            EXPECT_EQ(e.source(), "XmlSettings");
            EXPECT_EQ(e.description(), c.message);
        }
    }
}

TEST(clsXmlSettings, GetInteger) {
    clsXmlSettings settings;
    settings.doc = ProjectDoc();
    EXPECT_EQ(settings.GetInteger("Doc\\Count", -1), 102);
    EXPECT_EQ(settings.GetInteger("Doc\\@FileMode", -1), 3);
    // Empty text and text that is no number give the default, although GetString would return ""
    // for the empty element.
    EXPECT_EQ(settings.GetInteger("Input\\Empty", -1), -1);
    EXPECT_EQ(settings.GetInteger("Doc\\Word", -1), -1);
    EXPECT_EQ(settings.GetInteger("Doc\\Half", -1), 2);  // halves go to the even neighbour
    EXPECT_EQ(settings.GetInteger("Doc\\Odd", -1), 4);
    // 40000 lies above 32767, so the result must not be limited to 16 bits.
    EXPECT_EQ(settings.GetInteger("Doc\\Big", -1), 40000);
    // 1e10 is a number but exceeds 2147483647. That raises error 6 instead of giving the default,
    // even with errOnNotFound left alone.
    EXPECT_EQ(CaughtError([&] { settings.GetInteger("Doc\\Huge", -1); }).number(), 6);
}

TEST(clsXmlSettings, GetXmlDocCopiesTheSettingElement) {
    clsXmlSettings settings;
    settings.doc = ProjectDoc();
    const XmlDoc reports = settings.GetXmlDoc("Reports\\Reports1");
    ASSERT_TRUE(reports);
    // The copy has the named element itself as its root, not just its children.
    EXPECT_EQ(XmlText(reports), "<Reports1><SvReports><Report name=\"a\" type=\"$RLOG\"/></SvReports></Reports1>");
    // The copy is independent of the project document.
    reports->document_element().remove_children();
    EXPECT_EQ(GetXmlValue(*settings.doc, "//Report/@name"), "a");
    // An attribute cannot become a document, so the result is null although GetInteger reads the
    // same path as 3.
    EXPECT_EQ(settings.GetXmlDoc("Doc\\@FileMode"), nullptr);
}

TEST(clsXmlSettings, EveryCallReadsTheCurrentDocument) {
    clsXmlSettings settings;
    settings.doc = ProjectDoc();
    EXPECT_EQ(settings.GetString("Input\\Source"), "/scans/in");
    // Changes the document in place, behind the back of settings; a value remembered from the
    // first call would still give "/scans/in".
    settings.doc->document_element().child("Root").child("Input").child("Source").text().set("/other");
    EXPECT_EQ(settings.GetString("Input\\Source"), "/other");
    settings.doc = nullptr;
    EXPECT_EQ(settings.GetString("Input\\Source", "dflt"), "dflt");
}

}  // namespace
}  // namespace sv
