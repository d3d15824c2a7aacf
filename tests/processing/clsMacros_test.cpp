/*
 * Checks the macro table from both ends: storing and finding entries, and turning template text
 * into values, headers, names and file paths. The storage tests start from an empty table, the
 * expansion tests from the shared fixture with its filled table and sample document. Expansion
 * leaves the tokens it did not know in UnknownMacros, so that member has to be read before the
 * next call on the same table. Several tests guard against text being expanded twice, be it a
 * value that looks like a macro or a setting that leads back to itself.
 */
#include "processing/clsMacros.h"

#include "MacroFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using sv::test::MacroTest;
using sv::test::CaughtError;

// Keeps the order of the list, so comparisons check the order as well as the content.
std::vector<std::string> Names(const sv::MacroList& list) {
    std::vector<std::string> names;
    for (const auto& e : list) names.push_back(e->Name);
    return names;
}

// A table of its own, for the operations that do not need the catalogue.
class SmallTable : public ::testing::Test {
protected:
    sv::clsXmlSettings settings;
    sv::MacroContext ctx;
    // Built from ctx and settings, so it has to be declared after both.
    sv::clsMacros table{ctx, settings};
};

TEST_F(SmallTable, AddStoresNormalisedNamesOnce) {
    // The leading star is not part of the name; it sets bReplaceAll.
    const auto ext = table.Add("*InpExt", "Input extension", "Ext", "");
    EXPECT_EQ(ext->Name, "InpExt");
    EXPECT_EQ(ext->LowName, "inpext");
    EXPECT_TRUE(ext->bReplaceAll);

    sv::MacroList parent;
    // Blanks, brackets, the parameter and letter case are stripped away before the lookup, so this
    // name meets the existing InpExt.
    const auto again = table.Add(" <inpext:x> ", "other", "other", "v", &parent);
    EXPECT_EQ(again, ext);  // the existing entry, unchanged, and not put into the parent
    EXPECT_EQ(again->PopUp, "Input extension");
    EXPECT_TRUE(parent.empty());
    EXPECT_EQ(table.Count(), 1u);

    const auto file = table.Add("InpFile", "Input file name", "File", "", &parent);
    EXPECT_EQ(Names(parent), std::vector<std::string>{"InpFile"});
    EXPECT_FALSE(file->bReplaceAll);

    // The star comes back in front of an entry with bReplaceAll, and an unknown name gives empty
    // brackets.
    EXPECT_EQ(table.macro("InpExt"), "*<InpExt>");
    EXPECT_EQ(table.macro("<INPFILE>"), "<InpFile>");
    EXPECT_EQ(table.macro("Nothing"), "<>");
}

TEST_F(SmallTable, FindIgnoresCaseBlanksAndParametersButNotSubMacros) {
    table.Add("InpFile", "", "", "");
    table.Add("fil", "", "", "");
    for (const char* name : {"InpFile", "inpfile", "<INPFILE>", " <InpFile:x> ", "InpFile:i3"}) {
        EXPECT_NE(table.Find(name), nullptr) << name;
    }
    // The part after "#" belongs to the key, so having "fil" in the table is not enough.
    EXPECT_EQ(table.Find("fil#path"), nullptr);
    EXPECT_EQ(table.Find("Inp"), nullptr);
}

TEST_F(SmallTable, PurgeRemovesOnlyBarcodeFieldMacros) {
    // An entry goes when its name starts with BcValue1- or BcValue2-, compared with case.
    // BcValue12-x stays because the dash does not follow the first digit directly.
    for (const char* name : {"BcValue", "BcValue1", "BcValue2", "BcValue1-Invoice", "BcValue2-x", "bcvalue1-lower",
                             "BcValue12-x"}) {
        table.Add(name, "", "", "");
    }
    table.PurgeBarcodeNames();
    EXPECT_EQ(Names(table.Entries()),
              (std::vector<std::string>{"BcValue", "BcValue1", "BcValue2", "bcvalue1-lower", "BcValue12-x"}));
    // The entry must be gone from the lookup too, not just from the list.
    EXPECT_EQ(table.Find("BcValue1-Invoice"), nullptr);
}

TEST_F(SmallTable, AddCollectionSharesEntriesAndRefusesDuplicatesWhole) {
    sv::clsMacros fields(ctx, settings);
    fields.Add("BcValue1-A", "   A", "", "");
    fields.Add("BcValue1-B", "   B", "", "");
    table.Add("InpFile", "", "", "");

    table.AddCollection(fields);
    EXPECT_EQ(Names(table.Entries()), (std::vector<std::string>{"InpFile", "BcValue1-A", "BcValue1-B"}));
    EXPECT_EQ(table.Find("BcValue1-A"), fields.Find("BcValue1-A"));  // shared, not copied

    sv::clsMacros clash(ctx, settings);
    // The new name stands before the duplicate on purpose: if entries went in one at a time,
    // BcValue1-C would already be in the table when the clash is met.
    clash.Add("BcValue1-C", "", "", "");
    clash.Add("bcvalue1-b", "", "", "");
    const sv::SvError e = CaughtError([&] { table.AddCollection(clash); });
    EXPECT_EQ(e.number(), sv::err::kDuplicateKey);
    EXPECT_EQ(table.Count(), 3u);  // nothing of the clashing table went in
    EXPECT_EQ(table.Find("BcValue1-C"), nullptr);
}

TEST_F(MacroTest, ListsAndTokenListsNameKnownTokens) {
    const auto list = table.MacrosList("<$CL><$DD><OutputRoot><ProjFolder><$SD><$SEP><SessionID><InpFolder><Nope>");
    EXPECT_EQ(Names(list), (std::vector<std::string>{"$CL", "$DD", "OutputRoot", "ProjFolder", "$SD", "$SEP",
                                                      "SessionID", "InpFolder"}));
    EXPECT_EQ(table.UnknownMacros, "<Nope>");

    // The key joins the table's own spelling and the parameter with a bar, so InpFile and
    // InpFile|x are two tokens.
    EXPECT_EQ(table.TokenList("a<inpfile>b<fidx:i6><inpfile:x><fil#path><x><x>"),
              (std::vector<std::string>{"InpFile", "fidx|i6", "InpFile|x"}));
    EXPECT_EQ(table.UnknownMacros, "<fil#path><x><x>");  // "#" stays part of a list's key
    // A new call starts with an empty UnknownMacros.
    table.TokenList("<InpFile>");
    EXPECT_EQ(table.UnknownMacros, "");
}

TEST_F(MacroTest, ExpandReplacesEveryTokenWhereItStands) {
    struct Case {
        const char* text;
        const char* expanded;
    } cases[] = {
        {"", ""},
        {"x>y", "x>y"},
        {"a<b", "a<b"},
        {"<", "<"},
        {"<a<InpFile>>", "<ascan.b.tif>"},
        {"<inpfile>|<InpFile>|<INPFILE >", "scan.b.tif|scan.b.tif|scan.b.tif"},
        {"<InpBaseName>-<InpPage>-<fidx:i2>", "scan.b-1-00"},
        {"<$SF>", ""},  // commands have no value
    };
    // In nested brackets the inner pair is the token and the outer ones stay as text. Brackets
    // without a partner are plain text and do not count as unknown. The parameter i2 pads the
    // index to two digits.
    for (const Case& c : cases) {
        EXPECT_EQ(table.Expand(c.text), c.expanded) << c.text;
        EXPECT_EQ(table.UnknownMacros, "") << c.text;
    }
}

TEST_F(MacroTest, UnknownMacrosRaiseOrAreDropped) {
    std::string fatal;
    // The sink gets the bare tokens, while the error text puts "Unknown Macro: " in front. Raising
    // also empties UnknownMacros.
    table.fatalErrorSink = [&](const std::string& text) { fatal = text; };
    const sv::SvError e = CaughtError([&] { table.Expand("<Foo>"); });
    EXPECT_EQ(e.number(), 1);
    EXPECT_EQ(e.source(), "Macros");
    EXPECT_EQ(e.description(), "Unknown Macro: <Foo>");
    EXPECT_EQ(fatal, "<Foo>");
    EXPECT_EQ(table.UnknownMacros, "");

    // With the flag set, unknown tokens vanish from the result and are recorded once per
    // occurrence.
    EXPECT_EQ(table.Expand("<Foo>x<Foo>", true), "x");
    EXPECT_EQ(table.UnknownMacros, "<Foo><Foo>");
    // Empty brackets stay in the text but are still recorded as unknown.
    EXPECT_EQ(table.ExpandFmt("<>x", "&v", false), "<>x");
    EXPECT_EQ(table.UnknownMacros, "<>");
}

TEST_F(MacroTest, UnknownTokensSurviveValuesThatExpandThemselves) {
    // <OutputRoot> expands the output root setting through the same table on its way; the outer
    // call must still see its own unknown token.
    const sv::SvError e = CaughtError([&] { table.Expand("<Foo><OutputRoot>"); });
    EXPECT_EQ(e.description(), "Unknown Macro: <Foo>");
    EXPECT_EQ(table.Expand("<Foo><OutputRoot>", true), "/out/");
    EXPECT_EQ(table.UnknownMacros, "<Foo>");
}

TEST_F(MacroTest, FormatCodesGiveHeadersNamesAndPopUps) {
    struct Case {
        const char* text;
        const char* format;
        const char* result;
    } cases[] = {
        {"<bcp#time>", "&h", "BcpTimeMS"},
        {"<ses#sstatus>", "&h", "SesSesionStatus"},
        {"<fil#path>", "&n", "filpath"},
        {"<fil#path>", "&p", "Input Filefull path"},
        {"<fil#path>", "&b", "<Input Filefull path>"},
        {"<InpFile>", "&b", "<Input file name>"},
        {"<fil#nothing>", "&h", "Fil"},  // an unknown sub-macro adds nothing
        {"<InpFile> and <InpExt>", "[&h]", "[File] and [Ext]"},
        {"<InpFile>", "&v=&h", "scan.b.tif=File"},
        {"<InpFile>", "&x&", "&x&"},
    };
    // The format is applied to each token in turn and the text between tokens is kept, which gives
    // "[File] and [Ext]". &v stands for the value, &h the header, &n the name without "#", &p the
    // pop-up text and &b the same in brackets; other codes are copied as they are.
    for (const Case& c : cases) EXPECT_EQ(table.ExpandFmt(c.text, c.format, false), c.result) << c.text << c.format;
}

TEST_F(MacroTest, AValueIsNeverTakenForTemplateText) {
    // A pugi node is a handle, so setting its text changes the document the table reads from.
    pugi::xml_node primary = nodes.gNodeBarcode1;
    const auto setValue = [&](const char* value) { primary.text().set(value); };

    setValue("<OutputRoot>");
    EXPECT_EQ(table.Expand("<BcValue1>"), "<OutputRoot>");
    setValue("<InpFile>");
    EXPECT_EQ(table.Expand("<BcValue1>_<InpFile>"), "<InpFile>_scan.b.tif");
    // Codes inside a value must not be taken for format codes.
    setValue("R&h&v");
    EXPECT_EQ(table.ExpandFmt("<BcValue1>", "&v", false), "R&h&v");

    // The unique form carries the value escaped, and the second expansion resolves only the index.
    ctx.gFileIndex = 7;
    struct Case {
        const char* value;
        const char* firstExpansion;
    } cases[] = {
        {"A1", "x<InpFile>/<fidx:i3:vA1>.pdf"},
        {"A>B", "x<InpFile>/<fidx:i3:vA%3EB>.pdf"},
        {"<OutputRoot>", "x<InpFile>/<fidx:i3:v%3COutputRoot%3E>.pdf"},
        {"x:i9", "x<InpFile>/<fidx:i3:vx%3Ai9>.pdf"},
    };
    // An unescaped ">" would end the token early and an unescaped ":" in "x:i9" would start
    // another parameter, hence %3E and %3A.
    for (const Case& c : cases) {
        setValue(c.value);
        // <InpFile> is joined on after the first expansion and must come through the second
        // untouched. With index 7, i3 gives 007 and the carried value disappears.
        const std::string first = "x<InpFile>/" + table.Expand("<BcValue:u>") + ".pdf";
        EXPECT_EQ(first, c.firstExpansion) << c.value;
        EXPECT_EQ(table.ExpandUniqueIndex(first), "x<InpFile>/007.pdf") << c.value;
    }
}

TEST_F(MacroTest, ExpandFileJoinsFolderNameAndExtension) {
    struct Case {
        const char* tmpl;
        const char* path;
    } cases[] = {
        {"<OutputRoot>Reports|<SessionID>|txt", "/out/Reports/2024-05-06_07-08-09.txt"},
        {"|<InpBaseName>|", "scan.b"},
        {"<OutputRoot>|<InpBaseName>|.pdf", "/out/scan.b.pdf"},
        {"<OutputRoot>\\Output\\<BcValue1>|<InpBaseName>|<TIFF>", "/out/Output/INV2024-0815/scan.b.tif"},
        {"<InpFolder>|x|<DfltExt>", "/in/sub/x"},  // an empty extension adds no dot
        {"/a/|b", "/a/b"},
        {"<OutputRoot>", "/out/"},
    };
    // The separator and the dot are added where missing and not doubled, so both "txt" and ".pdf"
    // end up with one dot. Backslashes turn into slashes, and an empty folder leaves just the file
    // name.
    for (const Case& c : cases) EXPECT_EQ(table.ExpandFile(c.tmpl), c.path) << c.tmpl;
}

TEST_F(MacroTest, ValuesThatNeedThemselvesRaiseInsteadOfRecursing) {
    // Without a document node <DocFolder> leads back to the output root, which closes the circle.
    // The error names the token the expansion began with.
    SetSetting("Output\\Root", "<DocFolder>x");
    nodes.gNodeDocument = {};
    EXPECT_EQ(CaughtError([&] { table.Expand("<OutputRoot>"); }).description(), "Macro refers to itself: <OutputRoot>");
    ctx.gDefaultExt = "<DfltExt>";
    EXPECT_EQ(CaughtError([&] { table.Expand("<DfltExt>"); }).description(), "Macro refers to itself: <DfltExt>");
    // The guard is released after an error: a sound setting works again.
    SetSetting("Output\\Root", "/o");
    // One macro inside another is still allowed; it is the circle that raises.
    ctx.gDefaultExt = "<PDF>";
    EXPECT_EQ(table.Expand("<OutputRoot><DfltExt>"), "/o/.pdf");
}

}  // namespace
