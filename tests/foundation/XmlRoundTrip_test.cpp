// What OpenXml accepts, SaveXml writes so that it opens again with the same content; what could
// not be written back so (a mangled XML declaration, bytes that are no text of the declared
// encoding) is refused with error 4002 and the reason.
#include "foundation/SvError.h"
#include "foundation/UtilXmlAPI.h"

#include "tests/support/TempDir.h"
#include "tests/support/XmlAssertions.h"

#include <gtest/gtest.h>

#include <string>

namespace sv {
namespace {

using sv::test::CaughtError;
using sv::test::ReadText;
using sv::test::TempDir;
using sv::test::WriteText;

// Runs each declaration through OpenXml twice, once handed over as text and once read from a file,
// because both ways must refuse it with the same number and reason. The sentences below are
// compared word for word, so a change of wording in the errors has to be made here as well.
TEST(XmlRoundTrip, MangledDeclarationsAreRefusedWithTheirReason) {
    const std::string kStart = "The XML declaration must stand at the start of the document.";
    const std::string kOrder = "Invalid XML declaration: only version, encoding and standalone may follow, in this order.";
    const std::string kEncoding = "Invalid XML declaration: the encoding name is not valid.";
    const std::string kReference = "Invalid XML declaration: it may hold no character or entity references.";
    const struct {
        const char* text;
        std::string reason;
        const char* position;  // "line/char" of the error
    } cases[] = {
        // Character references that name no character, in the declaration's values.
        {"<?xml version='1.0' encoding='&#xD800;'?><a/>", kReference, "1/1"},
        {"<?xml version='1.0' encoding='&#x110000;'?><a/>", kReference, "1/1"},
        {"<?xml version='1.0' encoding='ISO-8859-1&gt;'?><a/>", kReference, "1/1"},
        {"<?xml version='1.0' encoding='ISO&#45;8859-1'?><a/>", kReference, "1/1"},
        {"<?xml version=\"1.0\" encoding=\"ISO'8859-1\"?><a/>", kEncoding, "1/1"},
        {"<?xml version='1.0' encoding=''?><a/>", kEncoding, "1/1"},
        {"<?xml version='1.0' encoding='8859-1'?><a/>", kEncoding, "1/1"},
        {"<?xml?><a/>", "Invalid XML declaration: the version must come first.", "1/1"},
        {"<?xml encoding='ISO-8859-1' version='1.0'?><a/>", "Invalid XML declaration: the version must come first.",
         "1/1"},
        {"<?xml version='2.0'?><a/>", "Invalid XML declaration: the version number is not valid.", "1/1"},
        {"<?xml version='1.&#48;'?><a/>", kReference, "1/1"},
        {"<?xml version='1.0' standalone='maybe'?><a/>", "Invalid XML declaration: standalone must be 'yes' or 'no'.",
         "1/1"},
        {"<?xml version='1.0' version='1.0'?><a/>", kOrder, "1/1"},
        {"<?xml version='1.0' standalone='no' encoding='UTF-8'?><a/>", kOrder, "1/1"},
        {"<?xml version='1.0' encoding='ISO-8859-1' foo='bar'?><a/>", kOrder, "1/1"},
        {"<?XML version='1.0'?><a/>", "The XML declaration must be written in lower case.", "1/1"},
        {"<!-- first --><?xml version='1.0'?><a/>", kStart, "1/15"},
        {"<?xml version='1.0'?>\n<?xml version='1.0'?><a/>", kStart, "2/1"},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // With two arguments OpenXml takes the document itself; the call with a third argument
        // further down takes a path.
        const SvError fromText = CaughtError([&] { OpenXml(c.text, true); });
        EXPECT_EQ(fromText.number(), 4002);
        EXPECT_EQ(fromText.source(), "OpenXml");
        // Reason, CRLF and position are searched as one piece, so nothing may stand between them
        // and the reason must end exactly where the table's text ends.
        EXPECT_NE(fromText.description().find("Reason: " + c.reason + "\r\nXML-Source (line/char " + c.position),
                  std::string::npos)
            << fromText.description();
        const std::string path = dir.File("mangled.xml");
        WriteText(path, c.text);
        const SvError fromFile = CaughtError([&] { OpenXml(path, true, 0); });
        EXPECT_EQ(fromFile.number(), 4002);
        EXPECT_NE(fromFile.description().find("Reason: " + c.reason), std::string::npos) << fromFile.description();
        // The path must be the very last thing in the description, without a line break after it.
        EXPECT_TRUE(fromFile.description().ends_with("File: " + path));
    }
    // Blanks before the declaration: a file whose declaration the encoding detection cannot see.
    WriteText(dir.File("blanks.xml"), "  <?xml version='1.0' encoding='ISO-8859-1'?><a>f\xFCr</a>");
    // The file also holds the byte 0xFC, which is not UTF-8. The misplaced declaration has to be
    // the reason given, not that byte.
    EXPECT_NE(CaughtError([&] { OpenXml(dir.File("blanks.xml"), true, 0); }).description().find("Reason: " + kStart),
              std::string::npos);
}

// 0xE9 opens a three-byte sequence in UTF-8, so with '<' right after it the byte cannot be read as
// UTF-8. The two rows differ in the reason: windows-1252 is named as an encoding that is not read,
// while US-ASCII gets the short sentence.
TEST(XmlRoundTrip, BytesThatAreNoTextOfTheDeclaredEncodingAreRefused) {
    TempDir dir;
    const struct {
        const char* bytes;
        std::string reason;
    } cases[] = {
        {"<?xml version='1.0' encoding='windows-1252'?>\n<a>caf\xE9</a>",
         "Invalid character: byte 0xE9 is not UTF-8 text, and the encoding 'windows-1252' is not read (only UTF-8 "
         "and ISO-8859-1 are)."},
        {"<?xml version='1.0' encoding='US-ASCII'?>\n<a>caf\xE9</a>", "Invalid character: byte 0xE9 is not UTF-8 text."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        WriteText(dir.File("bytes.xml"), c.bytes);
        const SvError e = CaughtError([&] { OpenXml(dir.File("bytes.xml"), true, 0); });
        EXPECT_EQ(e.number(), 4002);
        EXPECT_NE(e.description().find("Reason: " + c.reason + "\r\nXML-Source (line/char 2/7)"), std::string::npos)
            << e.description();
    }
    // Text handed to OpenXml is UTF-8 whatever its declaration says.
    EXPECT_NE(CaughtError([] { OpenXml("<?xml version='1.0' encoding='ISO-8859-1'?><a>\xE9</a>", true); })
                  .description()
                  .find("Reason: Invalid character: byte 0xE9 is not UTF-8 text.\r\n"),
              std::string::npos);
}

// Each document is loaded from a file, saved, loaded again and saved again: the two loads give
// the same document and the two saves the same bytes.
TEST(XmlRoundTrip, EveryDocumentAcceptedIsSavedSoThatItReopensTheSame) {
    // A std::string, so that the rows can put literals behind it with +.
    const std::string kLatin1 = "<?xml version='1.0' encoding='ISO-8859-1'?>";
    // Little-endian UTF-16: the mark FF FE, then eight characters of two bytes each, 18 bytes in
    // all. The \0 written at the end is the upper half of the last '>', not the terminator; the
    // terminator is what the "- 1" at the use of sizeof takes off.
    static constexpr char kUtf16[] = "\xFF\xFE<\0a\0>\0\xE9\0<\0/\0a\0>\0";
    const struct {
        const char* name;
        // Held with its length, because the UTF-16 row contains zero bytes at which a plain C
        // string would end.
        std::string bytes;
    } cases[] = {
        {"declared in double quotes, standalone", "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><a/>"},
        {"version 1.1, no encoding", "<?xml version='1.1'?><a>f\xC3\xBCr</a>"},
        {"Latin-1 bytes", kLatin1 + "<a x='\xE9'>f\xFCr</a>"},
        {"UTF-8 bytes under Latin-1", kLatin1 + "<a x='\xE2\x82\xAC'>\xC3\xA9</a>"},
        {"line breaks in values", kLatin1 + "<a x='1&#13;2&#10;3&#9;4\r\n5'/>"},
        {"raw line breaks", "<a>x\r\ny\rz\n</a>"},
        {"names and comments outside Latin-1", kLatin1 + "<a\xE2\x82\xAC x='\xC3\xA9'><!--\xE2\x82\xAC--></a\xE2\x82\xAC>"},
        {"CDATA and instructions outside Latin-1",
         kLatin1 + "<a><![CDATA[\xE2\x82\xAC\xC3\xA9]]><?pi \xE2\x82\xAC?>\xC3\xA9</a>"},
        {"names with Latin-1 letters", kLatin1 + "<caf\xE9 n\xE9='\xE9'>\xE9</caf\xE9>"},
        {"ASCII declared, text outside it", "<?xml version='1.0' encoding='US-ASCII'?><caf\xC3\xA9><!--\xC3\xA9-->"
                                            "\xE2\x82\xAC</caf\xC3\xA9>"},
        {"unknown encoding, ASCII bytes", "<?xml version='1.0' encoding='x-custom'?><a>&#233;</a>"},
        {"no declaration, bytes that are no UTF-8", "<a x='\xE9'>\xFC</a>"},
        {"doctype and top-level comments", kLatin1 + "<!DOCTYPE a [<!ENTITY e 'v>'>]><!-- c --><a>\xE9</a><?end?>"},
        {"highest codes and the controls XML allows", "<a x='&#x10FFFF;&#9;'>&#xFFFD;&#x10000;&#x20;&#xD7FF;</a>"},
        {"carriage returns in text", "<a x='&#xD;'>x&#xD;y&#13;\r\n</a>"},
        {"literals of a document type holding markup starts",
         "<!DOCTYPE a SYSTEM \"<?\" [<!ENTITY e \"<!--\"><!-- '\" -->]><a x='&#233;'>&#xD;</a>"},
        {"UTF-8 with byte-order mark", "\xEF\xBB\xBF<?xml version='1.0' encoding='UTF-8'?><a>\xC3\xA9</a>"},
        {"UTF-16 with byte-order mark", std::string(kUtf16, sizeof kUtf16 - 1)},
    };
    TempDir dir;
    // The output is never compared with in.xml, since a document may be spelled differently once
    // written (other quotes, other forms of a reference). What counts is that the first save is
    // already stable: loading and saving it again changes nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteText(dir.File("in.xml"), c.bytes);
        const XmlDoc first = OpenXml(dir.File("in.xml"), true, 0);
        // A failed ASSERT leaves the whole test, so the rows after it do not run; the trace names
        // the row that stopped it.
        ASSERT_TRUE(first);
        ASSERT_TRUE(SaveXml(first, dir.File("once.xml"), 0));
        const XmlDoc second = OpenXml(dir.File("once.xml"), true, 0);
        ASSERT_TRUE(second);
        EXPECT_EQ(XmlText(second), XmlText(first));
        // Text is read as UTF-8 even where the document declares ISO-8859-1, so XmlText has to
        // give UTF-8 and keep the declaration from spoiling the second reading.
        EXPECT_EQ(XmlText(OpenXml(XmlText(first), true)), XmlText(first)) << "the text form reads back too";
        ASSERT_TRUE(SaveXml(second, dir.File("twice.xml"), 0));
        // Equal bytes show more than equal content: a save that added, say, one line break each
        // time would be caught here.
        EXPECT_EQ(ReadText(dir.File("twice.xml")), ReadText(dir.File("once.xml")));
    }
}

// A carriage return in text reads back as a carriage return, not as the line feed a raw one
// becomes; control characters that a program put into a document, and U+FFFE and U+FFFF (a file
// name may hold them), which no reference may name, are written as they are, so that the
// document still reads back the same in every encoding it may be declared in.
TEST(XmlRoundTrip, CarriageReturnsAndControlCharactersOfTheDocumentReadBack) {
    const XmlDoc doc = OpenXml("<a x='1'>x&#xD;y</a>", true);
    ASSERT_TRUE(doc);
    // A handle into doc, not a copy. It stays usable in the loop below because only declarations
    // are removed there, never this element.
    pugi::xml_node a = doc->document_element();
    EXPECT_EQ(std::string(a.text().get()), "x\ry");
    EXPECT_EQ(XmlText(doc), "<a x=\"1\">x&#13;y</a>");
    // EF BF BE is U+FFFE. Under the XML rules a raw tab or carriage return in an attribute reads
    // back as a blank, so these two survive only if they are written as references. The é at the
    // end fits Latin-1 but not ASCII.
    const std::string attribute = "b\x01\x1F\r\t\xEF\xBF\xBE\xC3\xA9";
    // EF BF BF is U+FFFF, and the euro sign after it fits neither Latin-1 nor ASCII. The carriage
    // return stands before 'z', apart from the line feed, so that the two do not form one line
    // break.
    const std::string text = "\x02\x0B\rz\n\xEF\xBF\xBF\xE2\x82\xAC";
    a.attribute("x").set_value(attribute.c_str());
    // The value goes into a new child, which leaves the element's own text "x\ry" in place, so
    // both texts are saved.
    a.append_child("c").text().set(text.c_str());
    TempDir dir;
    // The empty name must come first: it saves the document without a declaration, and the later
    // rounds put one in that stays until the next round replaces it.
    for (const char* encoding : {"", "ISO-8859-1", "US-ASCII"}) {
        SCOPED_TRACE(encoding);
        if (*encoding) {
            // In the ISO-8859-1 round the first child is still the element, so an empty node is
            // passed and pugixml removes nothing. In the US-ASCII round the first child is the
            // declaration of the round before, which has to go, as a second one would be refused
            // on reading.
            doc->remove_child(doc->first_child().type() == pugi::node_declaration ? doc->first_child() : pugi::xml_node());
            // Prepended, and with version set before encoding, because OpenXml refuses a
            // declaration that is not at the start or does not begin with the version.
            pugi::xml_node declaration = doc->prepend_child(pugi::node_declaration);
            declaration.append_attribute("version").set_value("1.0");
            declaration.append_attribute("encoding").set_value(encoding);
        }
        ASSERT_TRUE(SaveXml(doc, dir.File("controls.xml"), 0));
        const XmlDoc back = OpenXml(dir.File("controls.xml"), true, 0);
        ASSERT_TRUE(back);
        EXPECT_EQ(std::string(back->document_element().attribute("x").value()), attribute);
        EXPECT_EQ(std::string(back->document_element().child("c").text().get()), text);
        EXPECT_EQ(XmlText(back), XmlText(doc));
    }
}

}  // namespace
}  // namespace sv
