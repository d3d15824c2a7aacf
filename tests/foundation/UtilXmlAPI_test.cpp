/*
 * Checks the XML functions built on pugixml: making, loading and saving documents, reading and
 * writing values by path, and removing and copying nodes. Cases compare single values or the
 * serialised text from XmlText, where attribute order and empty elements count. OpenXml takes a
 * source that begins with a less-than sign as XML and other text that is not blank as a file path;
 * it reports failure by a null document or, when asked, by an SvError. Loading and saving files
 * retry for a given time, which is why several calls pass a short one.
 */
#include "foundation/SvError.h"
#include "foundation/UtilRadix64.h"
#include "foundation/UtilXmlAPI.h"
#include "foundation/XmlEncoding.h"

#include "tests/support/TempDir.h"
#include "tests/support/XmlAssertions.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <thread>

namespace sv {
namespace {

namespace fs = std::filesystem;

using sv::test::CaughtError;
using sv::test::ParsedXml;
using sv::test::ReadText;
using sv::test::TempDir;
using sv::test::WriteText;

// ---- Documents, files and encodings ----

TEST(UtilXmlAPI, NewDocumentHasLatin1DeclarationAndEmptyRoot) {
    const XmlDoc doc = NewXmlDocument("Sortivo");
    EXPECT_EQ(XmlText(doc), "<?xml version='1.0' encoding='ISO-8859-1'?>\n<Sortivo/>");
    EXPECT_STREQ(doc->document_element().name(), "Sortivo");
    // A name that starts with a digit or holds a space is no XML name, and is refused when the
    // document is made, not when it is saved.
    EXPECT_EQ(CaughtError([] { NewXmlDocument("1 bad"); }).number(), err::kXmlDom);
}

TEST(UtilXmlAPI, SaveAndLoadKeepCharactersInsideAndOutsideLatin1) {
    TempDir dir;
    const std::string path = dir.File("sub/folder/doc.xml");  // folders that do not exist yet
    // Characters inside and outside Latin-1, the last one beyond 16 bits, so both the one-byte
    // form and the character references are used.
    const std::string text = "Preis 5 \xE2\x82\xAC f\xC3\xBCr M\xC3\xBCller \xF0\x9F\x93\x84";  // €, ü, 📄
    XmlDoc doc = NewXmlDocument("Sortivo");
    pugi::xml_node item = AddTextElement(doc->document_element(), "Root/Item", text);
    SetAttribute(item, "name", text);
    // By default pugixml drops text that is only white space when it parses, so these two blanks
    // come back only if the load asks for them to be kept.
    AddTextElement(doc->document_element(), "Root/Blanks", "  ");
    ASSERT_TRUE(SaveXml(doc, path));

    const std::string bytes = ReadText(path);
    // rfind from position 0 can match only at the start, so this is a test for a prefix.
    EXPECT_EQ(bytes.rfind("<?xml version='1.0' encoding='ISO-8859-1'?>", 0), 0u);
    EXPECT_NE(bytes.find("f\xFCr M\xFCller"), std::string::npos) << "u-umlaut is one Latin-1 byte";
    EXPECT_NE(bytes.find("&#8364;"), std::string::npos) << "the euro sign is a character reference";
    // U+1F4C4 is 128196: one reference for the whole character, not two for the halves of a UTF-16
    // pair.
    EXPECT_NE(bytes.find("&#128196;"), std::string::npos);

    const XmlDoc loaded = OpenXml(path, true);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(GetXmlValue(*loaded, "/Sortivo/Root/Item"), text);
    EXPECT_EQ(GetXmlValue(*loaded, "/Sortivo/Root/Item/@name"), text);
    EXPECT_EQ(GetXmlValue(*loaded, "/Sortivo/Root/Blanks"), "  ");
    // Comparing the whole texts also catches a difference in a node that the single reads above do
    // not touch.
    EXPECT_EQ(XmlText(loaded), XmlText(doc));
}

TEST(UtilXmlAPI, LoadsFilesByTheirDeclaredEncoding) {
    TempDir dir;
    struct Case {
        const char* name;
        std::string bytes;
        std::string expected;
    };
    // The declaration does not decide alone. In the last case the bytes C3 BC would be two
    // characters in Latin-1, but they form valid UTF-8 and are read as the one letter ü.
    const Case cases[] = {
        {"latin1", "<?xml version='1.0' encoding='ISO-8859-1'?><a>f\xFCr</a>", "f\xC3\xBCr"},
        {"latin1 lower case", "<?xml version=\"1.0\" encoding=\"latin1\"?>\n<a>\xE9</a>", "\xC3\xA9"},
        {"utf8 declared", "<?xml version='1.0' encoding='UTF-8'?><a>f\xC3\xBCr</a>", "f\xC3\xBCr"},
        {"no declaration", "<a>f\xC3\xBCr</a>", "f\xC3\xBCr"},
        {"utf8 with bom", "\xEF\xBB\xBF<a>f\xC3\xBCr</a>", "f\xC3\xBCr"},
        // UTF-8 text written under a Latin-1 declaration stays readable.
        {"utf8 bytes under latin1", "<?xml version='1.0' encoding='ISO-8859-1'?><a>f\xC3\xBCr</a>", "f\xC3\xBCr"},
    };
    for (const Case& c : cases) {
        const std::string path = dir.File("f.xml");
        WriteText(path, c.bytes);
        const XmlDoc doc = OpenXml(path, true);
        ASSERT_TRUE(doc) << c.name;
        EXPECT_EQ(GetXmlValue(*doc, "/a"), c.expected) << c.name;
    }
}

// Latin-1 text whose bytes happen to form UTF-8 ("\xC3\xA9" is "é" in UTF-8) must not be read
// back as UTF-8.
TEST(UtilXmlAPI, LatinTextThatLooksLikeUtf8ReadsBackUnchanged) {
    TempDir dir;
    // In Latin-1 these two characters are the bytes C3 A9. The loader would take those for UTF-8
    // and give é, so the writer must not put them out as they are.
    const std::string text = "\xC3\x83\xC2\xA9";  // U+00C3 U+00A9
    XmlDoc doc = NewXmlDocument("a");
    AddTextElement(doc->document_element(), "t", text);
    ASSERT_TRUE(SaveXml(doc, dir.File("saved.xml")));
    // Both ways to the bytes are checked: SaveXml, and XmlFileBytes applied to the text of the
    // document.
    WriteText(dir.File("written.xml"), xml::XmlFileBytes(XmlText(doc)));
    for (const char* name : {"saved.xml", "written.xml"}) {
        const XmlDoc loaded = OpenXml(dir.File(name), true);
        ASSERT_TRUE(loaded) << name;
        EXPECT_EQ(GetXmlValue(*loaded, "/a/t"), text) << name;
    }
    // Plain Latin-1 text keeps its one-byte form.
    AddTextElement(doc->document_element(), "u", "f\xC3\xBCr");
    // With t gone, the single byte FC that is left cannot be taken for UTF-8, so there is no need
    // for another form.
    doc->document_element().remove_child("t");
    EXPECT_NE(xml::XmlFileBytes(XmlText(doc)).find("<u>f\xFCr</u>"), std::string::npos);
}

TEST(UtilXmlAPI, DocumentWithoutDeclarationIsSavedAsUtf8) {
    TempDir dir;
    const XmlDoc doc = ParsedXml("<a>\xE2\x82\xAC</a>");
    ASSERT_TRUE(SaveXml(doc, dir.File("u.xml")));
    // No declaration is added, and the euro sign stays as its three UTF-8 bytes. XML without a
    // declaration is read as UTF-8, so the two fit together.
    EXPECT_EQ(ReadText(dir.File("u.xml")), "<a>\xE2\x82\xAC</a>");
}

TEST(UtilXmlAPI, OtherDeclaredEncodingsAreWrittenAsAscii) {
    TempDir dir;
    XmlDoc doc = NewXmlDocument("a", "US-ASCII");
    AddTextElement(doc->document_element(), "t", "f\xC3\xBCr");
    ASSERT_TRUE(SaveXml(doc, dir.File("a.xml")));
    // The letter ü is U+00FC, which is 252. ASCII has no byte for it, so it goes out as a
    // reference that reads back the same.
    EXPECT_NE(ReadText(dir.File("a.xml")).find("<t>f&#252;r</t>"), std::string::npos);
    EXPECT_EQ(GetXmlValue(*OpenXml(dir.File("a.xml")), "/a/t"), "f\xC3\xBCr");
}

TEST(UtilXmlAPI, ParseErrorInALongLineShowsTheTextAroundIt) {
    // A single line of 10014 characters. The first 3 + 5000 + 3 = 5006 come before the closing tag
    // that does not match, and the error points at the name in that tag, behind its two signs, at
    // 5009. The bound on the length shows that only a part of the line is quoted.
    const std::string text = "<a>" + std::string(5000, 'x') + "<b></a>" + std::string(5000, 'y') + "</a>";
    const std::string description = CaughtError([&] { OpenXml(text, true); }).description();
    EXPECT_NE(description.find("(line/char 1/5009): 'xxx"), std::string::npos) << description.substr(0, 120);
    EXPECT_LT(description.size(), 600u);
}

TEST(UtilXmlAPI, OpenXmlSourcesThatAreNoDocument) {
    // A blank source is no error in either mode: the result is null, so callers that ask for
    // errors still have to check for it.
    for (const bool raise : {false, true}) {
        EXPECT_EQ(OpenXml("", raise), nullptr);
        EXPECT_EQ(OpenXml("   ", raise), nullptr);
    }
    EXPECT_EQ(OpenXml("/no/such/file.xml", false), nullptr);
    // Only spaces count as blanks: a line break is taken for a file name.
    EXPECT_EQ(CaughtError([] { OpenXml("\n", true); }).description(), "XML file does not exits: \n");

    // Blanks before "<" make the source a file path.
    const SvError e = CaughtError([] { OpenXml("  <a/>", true); });
    EXPECT_EQ(e.number(), 1);
    EXPECT_EQ(e.source(), "OpenXml");
    EXPECT_EQ(e.description(), "XML file does not exits:   <a/>");
}

TEST(UtilXmlAPI, ParseErrorOfTextNamesReasonLineAndColumn) {
    EXPECT_EQ(OpenXml("<a><b></a>", false), nullptr);
    const SvError e = CaughtError([] { OpenXml("<a>\r\n  <b>\xC3\xBC</c>\r\n</a>", true); });
    EXPECT_EQ(e.number(), 4002);
    EXPECT_EQ(e.source(), "OpenXml");
    // The column counts characters, not bytes: two blanks, the three signs of the opening tag, ü
    // at 6 and the two signs of the closing tag put the name c at 9. Counting ü as two bytes would
    // give 10. CR LF counts as one line end.
    EXPECT_EQ(e.description(),
              "Error loading XML: \r\nReason: Start-end tags mismatch\r\n"
              "XML-Source (line/char 2/9): '  <b>\xC3\xBC</c>'\r\n");
}

TEST(UtilXmlAPI, CharacterReferencesThatNameNoCharacterAreRefusedOnLoad) {
    // 1114112 is 0x110000, one above the highest code point, and D800 is half of a surrogate pair.
    // 99999999999 does not fit in 32 bits and the long hexadecimal number not in 64, so the check
    // has to hold for values that overflow.
    for (const char* text : {"<a>&#99999999999;</a>", "<a>&#1114112;</a>", "<a>&#x110000;</a>", "<a>&#xD800;</a>",
                             "<a>&#0;</a>", "<a x='&#x0;'/>", "<a>ok\n&#xFFFFFFFFFFFFFFFFFF1;</a>",
                             // Control characters but tab, line feed and carriage return, U+FFFE and U+FFFF.
                             "<a>&#x1;</a>", "<a x='&#x1F;'/>", "<a>&#8;&#11;</a>", "<a>&#xFFFE;</a>", "<a x='&#xFFFF;'/>",
                             // After what looks like the start of markup in a literal of the document type.
                             "<!DOCTYPE r [<!ENTITY e \"<!--\">]><r a=\"&#x110000;\"/>",
                             "<!DOCTYPE r SYSTEM \"<?\"><r a=\"&#0;b\"/>",
                             "<!DOCTYPE r [<!ENTITY e '<![CDATA['>]><r>&#1;</r>",
                             // In the document type itself, as before.
                             "<!DOCTYPE r [<!ENTITY e \"&#0;\">]><r/>"}) {
        SCOPED_TRACE(text);
        const SvError e = CaughtError([&] { OpenXml(text, true); });
        EXPECT_EQ(e.number(), 4002);
        // The document type cases are refused only if the scan stays in step: one that took the
        // quoted start of a comment for a real one would skip the reference behind it.
        EXPECT_NE(e.description().find("Reason: Invalid character reference.\r\n"), std::string::npos) << e.description();
    }
    EXPECT_NE(CaughtError([] { OpenXml("<a>\n b &#99999999999;</a>", true); }).description().find("(line/char 2/4)"),
              std::string::npos);
    // The highest code, references in comments, CDATA and processing instructions, and text that is
    // no complete reference are read as before.
    const XmlDoc doc = OpenXml("<a x='&#x10FFFF;'><!-- &#0; --><![CDATA[&#0;]]><?p &#0;?>&#233;&amp;#0;</a>", false);
    ASSERT_TRUE(doc);
    EXPECT_EQ(std::string(doc->document_element().attribute("x").value()), "\xF4\x8F\xBF\xBF");
    // text() gives the first text or CDATA child, here the CDATA section, in which the reference
    // is plain text.
    EXPECT_EQ(std::string(doc->document_element().text().get()), "&#0;");
    TempDir dir;
    // The saved file has to load again, so saving must keep the ampersand in front of #0; escaped.
    // A bare one would make a reference that is refused.
    ASSERT_TRUE(SaveXml(doc, dir.File("kept.xml"), 0));
    EXPECT_TRUE(OpenXml(dir.File("kept.xml"), false));
}

// A raw "<" in an attribute value is not XML; one that opens what looks like a comment, CDATA
// section or instruction hid the rest of the document from the check of character references.
TEST(UtilXmlAPI, AttributeValuesHoldingARawLessThanSignAreRefused) {
    // The first two texts also hold a bad reference, yet the less-than sign is the reason that is
    // reported.
    for (const char* text : {"<Root a=\"<!--&#x110000;\"/>", "<Root a=\"<!--\"><b>&#99999999999;</b></Root>",
                             "<Root a='<?x &#0;'/>", "<Root a=\"<![CDATA[\"/>", "<Root><b c='1' d=\"x<y\"/></Root>"}) {
        SCOPED_TRACE(text);
        const SvError e = CaughtError([&] { OpenXml(text, true); });
        EXPECT_EQ(e.number(), 4002);
        EXPECT_NE(e.description().find("Reason: The character '<' cannot be used in an attribute value.\r\n"),
                  std::string::npos)
            << e.description();
    }
    // Quotes of the other kind, ">" and escaped "<" are values like any other.
    const XmlDoc doc = OpenXml("<Root a='\"&lt;!--' b=\"'>\"><c d='&#60;?'/></Root>", false);
    ASSERT_TRUE(doc);
    // The rule is about the raw text. Once decoded, a value may well hold a less-than sign, as a
    // and d do.
    EXPECT_EQ(std::string(doc->document_element().attribute("a").value()), "\"<!--");
    EXPECT_EQ(std::string(doc->document_element().attribute("b").value()), "'>");
    EXPECT_EQ(std::string(doc->document_element().child("c").attribute("d").value()), "<?");
}

TEST(UtilXmlAPI, ParseErrorOfFileNamesTheFile) {
    TempDir dir;
    const std::string path = dir.File("bad.xml");
    WriteText(path, "<?xml version='1.0' encoding='ISO-8859-1'?>\n<a>\n<b x='\xFC'>\n</a>");
    // The file never becomes valid, and loading tries again until its time is up, so 0.1 keeps the
    // wait short.
    const SvError e = CaughtError([&] { OpenXml(path, true, 0.1); });
    EXPECT_EQ(e.number(), 4002);
    EXPECT_NE(e.description().find("XML-Source (line/char 4/3): '</a>'\r\n"), std::string::npos) << e.description();
    EXPECT_TRUE(e.description().ends_with("\r\nFile: " + path)) << e.description();
}

TEST(UtilXmlAPI, DocumentsWithMoreThanOneRootOrTopLevelTextDoNotParse) {
    // pugixml itself accepts several top-level elements and skips text beside them, so these
    // refusals need a check of their own. Comments, instructions and line breaks around the root
    // are allowed.
    EXPECT_EQ(OpenXml("<a/><b/>", false), nullptr);
    EXPECT_EQ(OpenXml("<a/>text", false), nullptr);
    EXPECT_TRUE(OpenXml("<a/>\n", false));
    EXPECT_TRUE(OpenXml("<!-- note --><a/><?pi x?>", false));
}

TEST(UtilXmlAPI, FileLoadRetriesUntilTheFileParses) {
    TempDir dir;
    const std::string path = dir.File("late.xml");
    WriteText(path, "<a><b>");  // still being written by another program
    EXPECT_EQ(OpenXml(path, false, 0.1), nullptr);

    // The new text is written under another name and renamed into place, so the reader meets
    // either the old file or the whole new one, not a part of it.
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        WriteText(dir.File("done.tmp"), "<a><b/></a>");
        fs::rename(dir.File("done.tmp"), path);
    });
    // Five seconds is far above the writer's 150 ms, so a slow machine does not make the load give
    // up too early.
    const XmlDoc doc = OpenXml(path, true, 5.0);
    // Joined before the ASSERT, which may return: destroying a thread that is still joinable ends
    // the program.
    writer.join();
    ASSERT_TRUE(doc);
    EXPECT_TRUE(doc->document_element().child("b"));
}

TEST(UtilXmlAPI, SaveFailsAfterItsRetriesWithoutLeavingTemporaryFiles) {
    TempDir dir;
    const std::string target = dir.File("taken");
    fs::create_directory(target);  // a folder where the file should go: every attempt fails
    EXPECT_FALSE(SaveXml(NewXmlDocument("a"), target, 0.2));
    // The one entry is the folder itself. A temporary file left by a failed attempt would make it
    // two.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(UtilXmlAPI, FailedSaveKeepsTheOldFile) {
    TempDir dir;
    const std::string path = dir.File("keep.xml");
    ASSERT_TRUE(SaveXml(NewXmlDocument("Old"), path));
    const std::string before = ReadText(path);

    XmlDoc big = NewXmlDocument("New");
    // More than 64 KB once serialised, so the limit of 4096 bytes stops the write in the middle.
    AddTextElement(big->document_element(), "Data", std::string(64 * 1024, 'x'));

    // Writes beyond 4 KB fail now, as on a full disk.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Without this the signal would end the process instead of letting the write return an error.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // Kept for later, so that the limit and the handler are restored before the result is checked.
    const bool saved_ok = SaveXml(big, path, 0.1);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saved_ok);
    EXPECT_EQ(ReadText(path), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(UtilXmlAPI, SaveReplacesAnExistingFileAndKeepsItsMode) {
    TempDir dir;
    const std::string path = dir.File("mode.xml");
    WriteText(path, "old");
    // Mode 0640, which has to pass to the saved file. The old content is no XML, which does not
    // matter, since saving replaces it.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(SaveXml(NewXmlDocument("a"), path));
    EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_TRUE(OpenXml(path));
}

TEST(UtilXmlAPI, SaveRaisesWhenTheFolderCannotBeMadeAndNamesTheFolderOnce) {
    TempDir dir;
    WriteText(dir.File("file"), "x");
    // A file stands where the folder itself, or a parent of it, should be: the error names the
    // folder that cannot be made, once, and why.
    const std::string inTheWay = "Cannot create folder " + dir.File("file") + "/: a file of that name is in the way";
    // In the second path sub is missing as well, but the obstacle is its parent, so the message is
    // the same. A write that fails gives false; a folder that cannot be made raises an error.
    for (const char* target : {"file/doc.xml", "file/sub/doc.xml"}) {
        const SvError error = CaughtError([&] { SaveXml(NewXmlDocument("a"), dir.File(target)); });
        EXPECT_EQ(error.description(), inTheWay) << target;
    }
}

// ---- Reading ----

TEST(UtilXmlAPI, GetXmlValueSelectsElementsAndAttributes) {
    const XmlDoc doc = ParsedXml("<r><a x='1'>one<b>two</b></a><e/><c><!--note--></c></r>");
    const pugi::xml_node r = doc->document_element();
    struct Case {
        const char* xpath;
        const char* expected;
    };
    // An empty element has a value, the empty text, so e does not give the default. The default
    // stands in when nothing matches and when the match is a text or comment node. The value of a
    // joins the text of its descendants: one and two give onetwo.
    const Case cases[] = {
        {"a/@x", "1"},          {"a", "onetwo"},       {"a/b", "two"},  {"e", ""},
        {"missing", "dflt"},    {"a/@missing", "dflt"}, {"a/text()", "dflt"}, {"c/comment()", "dflt"},
        {"/r/a/b", "two"},
    };
    for (const Case& c : cases) EXPECT_EQ(GetXmlValue(r, c.xpath, "dflt"), c.expected) << c.xpath;
    // A null node gives empty text and not the default, whereas GetAttribute and GetXmlTextTrimmed
    // raise kObjectNotSet for it.
    EXPECT_EQ(GetXmlValue(pugi::xml_node(), "a", "dflt"), "");
    EXPECT_EQ(CaughtError([&] { GetXmlValue(r, "a[[", ""); }).number(), err::kXmlDom);
}

TEST(UtilXmlAPI, BinaryTypedValuesRoundTrip) {
    TempDir dir;
    // The length is given because the first byte is zero, where a plain C string would already
    // end.
    const std::string bytes("\x00\x01\xFF\xFEtext", 8);
    XmlDoc doc = NewXmlDocument("r");
    SetBinBase64Value(EnsureElementPath(doc->document_element(), "b64", false), bytes);
    SetBinHexValue(EnsureElementPath(doc->document_element(), "hex", false), bytes);
    ASSERT_TRUE(SaveXml(doc, dir.File("t.xml")));
    const XmlDoc loaded = OpenXml(dir.File("t.xml"));
    ASSERT_TRUE(loaded);
    const pugi::xml_node r = loaded->document_element();
    // GetXmlValue decodes by the data type stored with the element, even after saving and loading;
    // GetNodeText returns the encoded text as it stands.
    EXPECT_EQ(GetXmlValue(r, "b64"), bytes);
    EXPECT_EQ(GetXmlValue(r, "hex"), bytes);
    EXPECT_EQ(GetNodeText(r.child("b64")), Radix64Encode(bytes));
    EXPECT_EQ(GetNodeText(r.child("hex")), "0001fffe74657874");
    // Written by another program with its own prefix:
    const XmlDoc other = ParsedXml("<r xmlns:q='urn:schemas-microsoft-com:datatypes'><v q:dt='bin.hex'>4142</v>"
                               "<w dt:dt='bin.hex' xmlns:dt='elsewhere'>4142</w></r>");
    // The namespace decides, not the prefix. Here q is bound to the data types namespace, so 41 42
    // becomes AB; in w the usual prefix dt is bound to another one, and the text stays.
    EXPECT_EQ(GetXmlValue(*other, "/r/v"), "AB");
    EXPECT_EQ(GetXmlValue(*other, "/r/w"), "4142") << "dt of another namespace is no data type";
}

TEST(UtilXmlAPI, TextGetters) {
    const XmlDoc doc = ParsedXml("<r><a>  padded  </a><c><![CDATA[cd]]>t<b/></c><n a='1' b='2'/></r>");
    const pugi::xml_node r = doc->document_element();
    EXPECT_EQ(GetXmlTextTrimmed(r, "a", "d"), "padded");
    // The default is handed back as given; only text that was found is trimmed.
    EXPECT_EQ(GetXmlTextTrimmed(r, "zz", " d "), " d ");
    // The CDATA section does not count as text here, so cd is left out.
    EXPECT_EQ(GetNodeText(r.child("c"), "d"), "t");
    EXPECT_EQ(GetNodeText(r.child("n"), "d"), "d");
    EXPECT_EQ(GetNodeText(pugi::xml_node(), "d"), "d");
    EXPECT_EQ(GetAttribute(r.child("n"), "b", "d"), "2");
    EXPECT_EQ(GetAttribute(r.child("n"), "B", "d"), "d");
    EXPECT_EQ(CaughtError([] { GetAttribute(pugi::xml_node(), "a"); }).number(), err::kObjectNotSet);
    EXPECT_EQ(CaughtError([] { GetXmlTextTrimmed(pugi::xml_node(), "a"); }).number(), err::kObjectNotSet);
}

TEST(UtilXmlAPI, GetAttributeNumber) {
    // Blanks around a number and an exponent are accepted: -1.5e2 gives -150. A missing attribute
    // gives the default, but one that is there and empty is an error.
    const XmlDoc doc = ParsedXml("<n a='12 ' b=' -1.5e2' c='abc' d=''/>");
    const pugi::xml_node n = doc->document_element();
    EXPECT_EQ(GetAttributeNumber(n, "a", 0), 12);
    EXPECT_EQ(GetAttributeNumber(n, "b", 0), -150);
    EXPECT_EQ(GetAttributeNumber(n, "missing", 7), 7);
    const SvError e = CaughtError([&] { GetAttributeNumber(n, "c", 0); });
    EXPECT_EQ(e.number(), err::kNonNumeric);
    EXPECT_EQ(e.description(), "Non-numeric value for 'c' is 'abc'");
    EXPECT_EQ(CaughtError([&] { GetAttributeNumber(n, "d", 0); }).description(), "Non-numeric value for 'd' is ''");
}

TEST(UtilXmlAPI, IsTrueTextAndIsNumericText) {
    for (const char* yes : {"1", "yes", "YES", "True", "tRUE"}) EXPECT_TRUE(IsTrueText(yes)) << yes;
    // Letter case does not matter but blanks do, in contrast to IsNumericText, which allows them
    // at both ends.
    for (const char* no : {"", " yes", "true ", "0", "no", "y", "2"}) EXPECT_FALSE(IsTrueText(no)) << no;
    for (const char* num : {"0", "12", " 12 ", "+3", "-3.5", ".5", "5.", "1e3", "1E-3"}) {
        EXPECT_TRUE(IsNumericText(num)) << num;
    }
    for (const char* bad : {"", " ", "-", ".", "1.2.3", "1e", "12a", "a12", "1 2", "0x10"}) {
        EXPECT_FALSE(IsNumericText(bad)) << bad;
    }
}

// ---- Writing ----

TEST(UtilXmlAPI, SetAttributeWritesNothingForAnEmptyValue) {
    XmlDoc doc = ParsedXml("<n a='old'/>");
    pugi::xml_node n = doc->document_element();
    // An empty value neither sets nor clears: the old value stays and a null attribute comes back.
    // The text 0 is a value like any other.
    EXPECT_FALSE(SetAttribute(n, "a", ""));
    EXPECT_EQ(GetAttribute(n, "a"), "old");
    EXPECT_TRUE(SetAttribute(n, "a", "0"));
    EXPECT_EQ(GetAttribute(n, "a"), "0");
    EXPECT_EQ(XmlText(n), "<n a=\"0\"/>");
    // A document node cannot carry attributes; they belong on its root element.
    EXPECT_EQ(CaughtError([&] { SetAttribute(*doc, "a", "1"); }).number(), err::kXmlDom);
    EXPECT_EQ(CaughtError([&] { SetAttribute(n, "bad name", "1"); }).number(), err::kXmlDom);
}

TEST(UtilXmlAPI, EnsureElementPathFindsOrCreates) {
    XmlDoc doc = ParsedXml("<r><a><b/></a></r>");
    pugi::xml_node r = doc->document_element();
    // Leading, doubled and trailing slashes are ignored, so this is the path a/b. A path without a
    // single step gives a null node, even when new elements are asked for.
    EXPECT_EQ(EnsureElementPath(r, "/a//b/", false), r.child("a").child("b"));
    EXPECT_FALSE(EnsureElementPath(r, "", false));
    EXPECT_FALSE(EnsureElementPath(r, "//", true));
    EXPECT_EQ(XmlText(r), "<r><a><b/></a></r>");

    EnsureElementPath(r, "a/c", false);  // only the missing step is made
    EXPECT_EQ(XmlText(r), "<r><a><b/><c/></a></r>");
    EnsureElementPath(r, "a/b", true);  // every step is new
    EXPECT_EQ(XmlText(r), "<r><a><b/><c/></a><a><b/></a></r>");
    // A document has one root element only.
    EXPECT_EQ(CaughtError([&] { EnsureElementPath(*doc, "other", false); }).number(), err::kXmlDom);
}

TEST(UtilXmlAPI, AddTextElement) {
    XmlDoc doc = ParsedXml("<r/>");
    pugi::xml_node r = doc->document_element();
    // No text means no element: not even the first step of the path is made.
    EXPECT_FALSE(AddTextElement(r, "a/b", ""));
    EXPECT_EQ(XmlText(r), "<r/>");
    AddTextElement(r, "a/b", "1");
    // The path is built anew for each value, so there are two a elements. The text X leaves its
    // element empty.
    AddTextElement(r, "a/b", "X");
    EXPECT_EQ(XmlText(r), "<r><a><b>1</b></a><a><b/></a></r>");
    // A value with no element to hold it is an error, not a silent loss.
    EXPECT_EQ(CaughtError([&] { AddTextElement(r, "/", "lost"); }).number(), err::kObjectNotSet);
}

TEST(UtilXmlAPI, SetAttributeAtPath) {
    XmlDoc doc = ParsedXml("<r><a/></r>");
    pugi::xml_node r = doc->document_element();
    // An empty value leaves the document as it is. Otherwise, unlike in AddTextElement, steps that
    // exist are reused: a is found twice, and only y is added below it.
    EXPECT_FALSE(SetAttributeAtPath(r, "x/y", "n", ""));
    EXPECT_EQ(XmlText(r), "<r><a/></r>");
    EXPECT_EQ(SetAttributeAtPath(r, "a", "n", "1"), r.child("a"));
    SetAttributeAtPath(r, "a/y", "n", "2");
    EXPECT_EQ(XmlText(r), "<r><a n=\"1\"><y n=\"2\"/></a></r>");
}

// ---- Removing and copying ----

TEST(UtilXmlAPI, RemovingNodesAndAttributes) {
    XmlDoc doc = ParsedXml("<r a='1' b='2'><x/><y/><x><x/></x></r>");
    pugi::xml_node r = doc->document_element();
    // Both direct children named x go, and the nested x goes with its parent.
    EXPECT_EQ(DeleteNodes(r, "x"), "");
    EXPECT_EQ(XmlText(r), "<r a=\"1\" b=\"2\"><y/></r>");
    RemoveAttribute(r, "a");
    RemoveAttribute(r, "missing");
    RemoveAttributeIfPresent(r, "b");
    RemoveAttributeIfPresent(r, "missing");
    EXPECT_EQ(XmlText(r), "<r><y/></r>");

    XmlDoc deep = ParsedXml("<r><a><b/></a></r>");
    // The match is a grandchild of the node passed in. Only children of that node can be removed;
    // anything deeper raises an error.
    EXPECT_EQ(CaughtError([&] { RemoveNodes(deep->document_element(), "//b"); }).number(), err::kXmlDom);
}

TEST(UtilXmlAPI, CopyingNodesAndAttributes) {
    const XmlDoc src = ParsedXml("<s><i n='1'><c/></i><i n='2'>t</i></s>");
    XmlDoc dst = ParsedXml("<d/>");
    pugi::xml_node d = dst->document_element();
    CopyNodes(d, src->document_element(), "i", false);
    // With false the attributes are copied but neither children nor text, so c and t are missing.
    EXPECT_EQ(XmlText(d), "<d><i n=\"1\"/><i n=\"2\"/></d>");
    EXPECT_EQ(CopyNode(d, src->document_element(), "i[2]", true).text().get(), std::string("t"));
    EXPECT_FALSE(CopyNode(d, src->document_element(), "none", true));
    EXPECT_EQ(XmlText(d), "<d><i n=\"1\"/><i n=\"2\"/><i n=\"2\">t</i></d>");

    // A node copied into itself is copied as it was before the copy.
    XmlDoc self = ParsedXml("<r><a x='1'><b/></a></r>");
    pugi::xml_node a = self->document_element().child("a");
    CopyNodes(a, self->document_element(), "a", true);
    EXPECT_EQ(XmlText(*self), "<r><a x=\"1\"><b/><a x=\"1\"><b/></a></a></r>");
    EXPECT_EQ(CaughtError([&] { CopyNodes(*self, a, "b", true); }).number(), err::kXmlDom) << "second root";

    XmlDoc attrs = ParsedXml("<a><from x='1' y='2'/><to y='old' z='3'/><empty/></a>");
    a = attrs->document_element();
    EXPECT_TRUE(CopyAttributes(a.child("to"), a.child("from"), ""));
    // An empty name copies all attributes: y is overwritten in place, x is added at the end, and
    // z, which the source lacks, stays.
    EXPECT_EQ(XmlText(a.child("to")), "<to y=\"2\" z=\"3\" x=\"1\"/>");
    EXPECT_FALSE(CopyAttributes(a.child("to"), a.child("empty"), ""));
    // False means that nothing was copied: the source has no attributes, as above, or none of the
    // name asked for.
    EXPECT_FALSE(CopyAttributes(a.child("empty"), a.child("from"), "q"));
    EXPECT_TRUE(CopyAttributes(a.child("empty"), a.child("from"), "y"));
    EXPECT_EQ(XmlText(a.child("empty")), "<empty y=\"2\"/>");
}

TEST(UtilXmlAPI, SplitToCollection) {
    struct Case {
        const char* text;
        const char* separator;
        const char* others;
        bool trim;
        std::vector<std::string> expected;
    };
    // Empty parts are dropped, so a lone separator gives no part at all. Each character of the
    // third field is a further separator and is matched whole: § is C2 A7 and ° is C2 B0, and a
    // match by bytes would split at the C2 they share. That literal is cut behind A7 because b is
    // a hexadecimal digit and would join the escape.
    const Case cases[] = {
        {"a;;b ; c;", ";", "", true, {"a", "b", "c"}},
        {"a;;b ; c;", ";", "", false, {"a", "b ", " c"}},
        {"a,b|c;d", ";", ",|", false, {"a", "b", "c", "d"}},
        {"a<>b<>", "<>", "", false, {"a", "b"}},
        {"a|b", "<>", "|", false, {"a", "b"}},
        {"a\xC2\xA7" "b\xC2\xB0" "c", ";", "\xC2\xA7", false, {"a", "b\xC2\xB0" "c"}},  // others "§" leaves "°"
        {" ; ", ";", "", true, {}},
        {"", ";", "", false, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SplitToCollection(c.text, c.separator, c.others, c.trim), c.expected) << c.text;
    }
}

}  // namespace
}  // namespace sv
