/*
 * Checks the text that macro tokens expand to, against the session, settings and context set up by
 * the MacroTest fixture. The tests change that shared state, which is the current nodes in nodes,
 * the fields of ctx and the settings, and then expand a token through table. Values are worked out
 * at the time of the call, so the same token can give different results within one test and the
 * order of assignments and expectations matters. Refused tokens are run inside CaughtError, which
 * hands back the SvError for a look at its source and description.
 */
#include "processing/clsMacros.h"

#include "foundation/UtilFileSystem.h"
#include "processing/BarcodeValueText.h"
#include "processing/OutputFolders.h"

#include "MacroFixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <ctime>
#include <string>

namespace {

using sv::test::MacroTest;
using sv::test::CaughtError;

// The value is a std::string and not a literal, because some rows compute theirs at run time, as
// with sv::GetMyDocumentsFolder().
struct ValueCase {
    const char* text;
    std::string value;
};

// Uses EXPECT and prints the token with a mismatch, so one wrong row names itself and the rows
// after it still run.
void ExpectValues(sv::clsMacros& table, const std::vector<ValueCase>& cases) {
    for (const ValueCase& c : cases) EXPECT_EQ(table.Expand(c.text), c.value) << c.text;
}

TEST_F(MacroTest, NodeModifiersOnTheResultsDocument) {
    // The part before # picks a node and the part after it picks the value read there. Tokens in
    // one text join without a separator, as the four edges of the barcode do. The #file and #dfile
    // forms keep what follows the last slash, which is why the page suffix stays in
    // INV.pdf?image=2.
    ExpectValues(table, {
        {"<fil#path>", "/in/sub/scan.b.tif"},
        {"<dip#path>", "/in/sub/scan.b.tif"},
        {"<fil#file>", "scan.b.tif"},
        {"<fil#fld>", "/in/sub"},
        {"<fil#base>", "scan.b"},
        {"<fil#ext>", "tif"},
        {"<fil#modtime>", "?"},        // the file does not exist
        {"<inp#page>", "1"},
        {"<inp#ptime>", ""},           // pages carry no time of their own
        {"<bcp#time>", "12.50"},       // the time of the barcode's Results
        {"<bcp#val>", "INV2024-0815"},
        {"<bcp#fmt>", "Ascii"},
        {"<bcp#len>", "12"},
        {"<bcp#mod>", "2.5"},
        {"<bcp#nmb>", "1"},
        {"<bcp#id>", "primary"},
        {"<bcp#l><bcp#t><bcp#r><bcp#b>", "102011060"},
        {"<bcp>", "INV2024-0815"},     // a group alone gives its node's own text
        {"<val>", "INV2024-0815"},     // a sub-macro alone, through its own node
        {"<bcp#nothing>", "INV2024-0815"},
        {"<bcp#path>", "/in/sub/scan.b.tif"},  // a sub-macro of another group keeps its own node
        {"<ses#sesid>", "2024-05-06_07-08-09"},
        {"<ses#ProjPath>", "/proj/jobs/Invoices.svp"},
        {"<ses#ProjFolder>", "/proj/jobs"},
        {"<ProjName>", "Invoices"},
        {"<ses#filecnt>", "2"},
        {"<ses#pagecnt>", "3"},
        {"<fil#pagecnt>", "3"},        // counted in the session whatever the group
        {"<ses#doccnt>", "3"},
        {"<doccnt>", "3"},
        {"<ses#bccnt>", "2"},
        {"<fil#bccnt>", "2"},
        {"<inp#bccnt>", "2"},
        {"<bccnt>", ""},               // counted in the group's node: none when used alone
        {"<fil#exccnt>", "1"},
        {"<dip#pbval>", "INV2024-0815"},
        {"<dip#pbtype>", "Code128"},
        {"<dip#pblen>", "12"},
        {"<dip#sblen>", ""},           // strlen of nothing is nothing
        {"<dip#blank>", ""},
        {"<dip#dex>", "Bad page"},
        {"<dpg#did>", "1"},
        {"<dpg#fid>", "0"},
        {"<dpg#dpath>", "/out/Output/INV.pdf?image=2"},  // the page reference as written
        {"<dpg#dpage>", "2"},
        {"<dpg#dfile>", "INV.pdf?image=2"},
        {"<dpg#dpages>", "2"},
        {"<dpg#dmodtime>", "?"},
        {"<ses#pass>", ""},            // no binding: always empty
        {"<ses#sstatus>", ""},
        {"<fil#sstatus>", ""},
    });

    // Only the image node moves to page 2, yet <inp#bccnt> drops from 2 to 0, because that count
    // is taken in the node of its group.
    nodes.gNodeImage = Select("//image[@path='/in/sub/scan.b.tif?image=2']");
    ExpectValues(table, {{"<inp#page>", "2"}, {"<dip#blank>", "true"}, {"<inp#bccnt>", "0"}});
}

TEST_F(MacroTest, BinaryBarcodeValuesFollowTheContextFormat) {
    // Makes the second barcode the primary one, so that the <bcp#...> tokens read its binary
    // value.
    nodes.gNodeBarcode1 = nodes.gNodeBarcode2;
    struct FormatCase {
        std::int32_t format;
        // Must be a std::string built with an explicit length of 7, since the value holds a zero
        // byte that would end a C string. The literal is split before B because \x7f would
        // otherwise take the B as another hex digit. In the AsciiHex row the bytes 00 and 7f
        // become <00> and <7f>, while a real /, < or > gets a slash in front, so the two cannot be
        // confused.
        std::string val;
        const char* fmt;
    } cases[] = {
        {sv::kBcFmtAscii, "", "Ascii"},
        {sv::kBcFmtBinary, std::string("A\0/<>\x7f" "B", 7), "Binary"},
        {sv::kBcFmtAsciiHex, "A<00>///</><7f>B", "AsciiHex"},
        {sv::kBcFmtHex, "41002f3c3e7f42", "Hex"},
        {sv::kBcFmtBase64, "QQAvPD5/Qg==", "Base64"},
        {sv::kBcFmtSkipBinary, "A/<>B", "SkipBinary"},
        {sv::kBcFmtReplace, "A#/<>#B", "Replace"},
    };
    // Shows up in the Replace row alone, where the bytes 00 and 7f each turn into one #.
    ctx.gBcValueReplace = std::string(1, '#');
    for (const FormatCase& c : cases) {
        ctx.gBcValueFormat = c.format;
        EXPECT_EQ(table.Expand("<bcp#val>"), c.val) << c.format;
        EXPECT_EQ(table.Expand("<bcp#fmt>"), c.fmt) << c.format;
        EXPECT_EQ(ctx.gBcValueFormat, c.format);  // the context's format is only read
    }
}

TEST_F(MacroTest, PlainValuesReportTheFormatTheConversionLeft) {
    // For plain text the format reported can differ from the one in the context: SkipBinary drops
    // the line break and reports AsciiCsv, while AsciiHex leaves the text alone and reports Ascii.
    nodes.gNodeBarcode1.text().set("12\r\n34");
    ctx.gBcValueFormat = sv::kBcFmtSkipBinary;
    EXPECT_EQ(table.Expand("<bcp#val>|<bcp#fmt>"), "1234|AsciiCsv");
    ctx.gBcValueFormat = sv::kBcFmtAsciiHex;
    EXPECT_EQ(table.Expand("<bcp#val>|<bcp#fmt>"), "12\r\n34|Ascii");
}

TEST_F(MacroTest, NamedValuesOfTheContext) {
    ctx.gReportName = "Daily";
    ctx.gFileIndex = 7;
    // These names differ in detail from the # forms: <InpFolder> ends in a slash and <InpExt>
    // starts with a dot, whereas <fil#fld> and <fil#ext> have neither.
    ExpectValues(table, {
        {"<InpPath>", "/in/sub/scan.b.tif"},
        {"<InpFolder>", "/in/sub/"},
        {"<InpFile>", "scan.b.tif"},
        {"<InpBaseName>", "scan.b"},
        {"<InpExt>", ".tif"},
        {"<InpPage>", "1"},
        {"<ipcnt>", "2"},
        {"<InpRoot>", "/in/"},
        {"<InpSubFolder>", "sub/"},
        {"<opath>", "/out/Output/INV.pdf"},
        {"<DocFolder>", "/out/Output/"},
        {"<DocFile>", "INV.pdf"},
        {"<opcnt>", "0"},  // counts `image` children, which documents never have
        {"<opage>", "2"},
        {"<TIFF><PDF>", ".tif.pdf"},
        {"<BarcodeNmb>", "1"},
        {"<ReportName>", "Daily"},
        {"<SessionID>", "2024-05-06_07-08-09"},
        {"<BcValue1>", "INV2024-0815"},
        {"<BcValue2>", "QQAvPD5/Qg=="},
        {"<fidx>", "0007"},
        {"<OutputRoot>", "/out/"},
        {"<MyDocuments>", sv::GetMyDocumentsFolder()},
        {"<dscrf>", sv::GetScriptsFolder()},
    });
}

TEST_F(MacroTest, MissingContextGivesEmptyValuesAndDefaults) {
    // Assigning a fresh context also drops the current nodes and the project, but not the
    // settings, so the output root is still /out/.
    ctx = sv::MacroContext();
    ExpectValues(table, {
        {"<SessionID>", ""},
        {"<InpPath><InpFile><InpFolder><InpRoot><InpSubFolder><ipcnt>", ""},
        {"<InpExt>", "."},
        {"<InpPage>", "1"},
        {"<opage>", "1"},
        {"<DocFolder>", "/out/"},  // the output root when no document is current
        {"<BcValue1><BcValue2><BcValue><BarcodeNmb>", ""},
        {"<fil#path><bcp#val><dpg#dpage>", ""},
        {"<ProjFolder>", sv::GetMyDocumentsFolder() + "/Sortivo"},
    });
    // This count raises an error when no document is current, unlike <ipcnt>, which gives an empty
    // text.
    EXPECT_EQ(CaughtError([&] { table.Expand("<opcnt>"); }).source(), "Macros");
}

TEST_F(MacroTest, InputPathsOutsideListedFolders) {
    // This file lies in no listed folder, so root and sub-folder are empty. Its name has no dot,
    // so the base name is the whole name and the extension is a lone dot.
    nodes.gNodeFile = Select("//file[@path='/loose/x']");
    nodes.gNodeImage = Select("//image[@path='/loose/x?image=1']");
    ExpectValues(table, {{"<InpExt>", "."}, {"<InpRoot>", ""}, {"<InpSubFolder>", ""}, {"<InpBaseName>", "x"}});

    // A file directly in the listed root folder has no sub-folder.
    pugi::xml_node root = Select("//folder[@path='/in']");
    pugi::xml_node file = root.append_child("file");
    file.append_attribute("path") = "/in/top.pdf";
    nodes.gNodeFile = file;
    // With no current image, the values have to come from the file node.
    nodes.gNodeImage = {};
    ExpectValues(table, {{"<InpRoot>", "/in/"}, {"<InpSubFolder>", ""}, {"<InpFolder>", "/in/"}, {"<InpExt>", ".pdf"}});
}

TEST_F(MacroTest, ModifiedTimeOfExistingFiles) {
    sv::test::TempDir folder;
    const std::string path = folder.Write("a.tif", "x");
    // The fixture's own path does not exist on disk and would give a question mark, so the node is
    // pointed at a real file.
    nodes.gNodeFile.attribute("path").set_value(path.c_str());
    nodes.gNodeImage = {};
    struct stat st{};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    std::tm local{};
    ::localtime_r(&st.st_mtime, &local);
    char expected[32];
    // The expected text is built from the same file's stat data in local time, so the test holds
    // in whatever time zone it runs.
    std::strftime(expected, sizeof expected, "%Y/%m/%d %H:%M:%S", &local);
    EXPECT_EQ(table.Expand("<fil#modtime>"), expected);
    EXPECT_EQ(table.Expand("<fil#fld>"), folder.path());
}

TEST_F(MacroTest, BarcodeValueParameters) {
    // Positions count from 1: in INV2024-0815, s4:l4 takes characters 4 to 7, which are 2024. A
    // start just past the end (s13) gives an empty text, while a start of 0 or a negative length
    // leaves the value whole. b picks the barcode, and u wraps the result in an index token.
    ExpectValues(table, {
        {"<BcValue>", "INV2024-0815"},
        {"<BcValue:s4:l4>", "2024"},
        {"<BcValue:s9>", "0815"},
        {"<BcValue:s13>", ""},
        {"<BcValue:s4:l4:s1>", "INV2"},   // a later item wins
        {"<BcValue:S4:L4>", "2024"},
        {"<BcValue:s0:l3>", "INV2024-0815"},
        {"<BcValue:s2:l-1>", "INV2024-0815"},
        {"<BcValue:b2>", "QQAvPD5/Qg=="},
        {"<BcValue:b3>", ""},
        {"<BcValue:b1:s1:l3:u>", "<fidx:i3:vINV>"},
        {"<BcValue::x5:>", "INV2024-0815"},
    });
    // From position 9 only four characters are left, so asking for five is an error and not a
    // shorter text.
    const sv::SvError e = CaughtError([&] { table.Expand("<BcValue:s9:l5>"); });
    EXPECT_EQ(e.source(), "Sortivo");
    EXPECT_EQ(e.description(), "Barcode value is too short for substring length");

    nodes.gNodeBarcode1 = {};
    EXPECT_EQ(table.Expand("<BcValue>"), "QQAvPD5/Qg==");  // the secondary when there is no primary
    // Naming barcode 1 outright switches the fallback to the secondary off.
    EXPECT_EQ(table.Expand("<BcValue:b1>"), "");
}

TEST_F(MacroTest, UniqueFormExpandsAgainToTheIndex) {
    nodes.gNodeBarcode1.text().set("A1");
    const std::string first = table.Expand("<BcValue:u>");
    // The first pass yields another token and not a final name. Expanding that token once
    // gFileIndex is set gives the number alone; the v part does not appear in it.
    EXPECT_EQ(first, "<fidx:i3:vA1>");
    ctx.gFileIndex = 1;
    EXPECT_EQ(table.Expand(first), "001");
}

TEST_F(MacroTest, UniqueIndexWidths) {
    struct WidthCase {
        std::int32_t index;
        const char* text;
        // The i item is a minimum width, 4 when missing or unreadable: 7 is padded to 0007, but
        // 12345 is not cut. The minus sign is not counted, so -7 at width 3 becomes -007.
        const char* value;
    } cases[] = {
        {7, "<fidx>", "0007"},   {7, "<fidx:i2>", "07"},      {7, "<fidx:i0>", "7"},
        {12345, "<fidx:i5>", "12345"}, {12345, "<fidx>", "12345"}, {7, "<fidx:i 6>", "000007"},
        {7, "<fidx:ix>", "0007"}, {7, "<fidx:i2:i3>", "007"},  {7, "<fidx:i3:v99>", "007"},
        {-7, "<fidx:i3>", "-007"},
    };
    for (const WidthCase& c : cases) {
        ctx.gFileIndex = c.index;
        EXPECT_EQ(table.Expand(c.text), c.value) << c.text;
    }
}

TEST_F(MacroTest, DefaultExtensionIsATemplate) {
    ctx.gDefaultExt = "<InpExt>";
    EXPECT_EQ(table.Expand("<DfltExt>"), ".tif");
    ctx.gDefaultExt = "<Nope>";
    // The error is raised although the outer call passes true, so that argument does not quiet
    // unknown tokens inside the nested template.
    EXPECT_EQ(CaughtError([&] { table.Expand("<DfltExt>", true); }).description(), "Unknown Macro: <Nope>");
}

TEST_F(MacroTest, OutputRootFromTheSettings) {
    SetSetting("Output\\Root", "<ProjFolder>/out");
    // The setting is itself expanded, <ProjFolder> giving /proj/jobs, and a closing slash is
    // added.
    EXPECT_EQ(table.Expand("<OutputRoot>"), "/proj/jobs/out/");
    SetSetting("Output\\Root", "");
    EXPECT_EQ(table.Expand("<OutputRoot>"), sv::GetMyDocumentsFolder() + "/Sortivo/");
    SetSetting("Output\\Root", "<Nope>");
    EXPECT_EQ(CaughtError([&] { table.Expand("<OutputRoot>", true); }).description(), "Unknown Macro: <Nope>");
    // Without a current document <DocFolder> falls back to the output root, and so fails on the
    // same bad setting.
    nodes.gNodeDocument = {};
    EXPECT_EQ(CaughtError([&] { table.Expand("<DocFolder>", true); }).description(), "Unknown Macro: <Nope>");
}

}  // namespace
