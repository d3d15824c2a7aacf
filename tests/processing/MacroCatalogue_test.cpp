#include "processing/MacroCatalogue.h"

#include "MacroFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using sv::test::MacroTest;

std::vector<std::string> Names(const sv::MacroList& list) {
    std::vector<std::string> names;
    for (const auto& e : list) names.push_back(e->Name);
    return names;
}

TEST_F(MacroTest, CatalogueHoldsItsEntriesInOrder) {
    ASSERT_EQ(table.Count(), 105u);
    const auto& all = table.Entries();
    EXPECT_EQ(all[0]->Name, "MyDocuments");
    EXPECT_EQ(all[1]->Name, "$SF");
    EXPECT_EQ(all[23]->Name, "$SUPT");
    EXPECT_EQ(all[24]->Name, "dscrf");
    EXPECT_EQ(all[49]->Name, "fidx");
    EXPECT_EQ(all[50]->Name, "ses");
    EXPECT_EQ(all[55]->Name, "dpg");
    EXPECT_EQ(all[56]->Name, "path");
    EXPECT_EQ(all[104]->Name, "sstatus");

    std::size_t commands = 0;
    for (const auto& e : all) commands += e->Name.starts_with("$") ? 1 : 0;
    EXPECT_EQ(commands, 23u);

    // Building again gives the same table, not a second copy.
    sv::BuildMacroTable(table);
    EXPECT_EQ(table.Count(), 105u);
}

TEST_F(MacroTest, GroupsListTheirSubMacrosInCatalogueOrder) {
    struct Group {
        const char* name;
        std::vector<std::string> members;
    } groups[] = {
        {"ses", {"sesid", "pass", "ProjPath", "ProjFolder", "ProjName", "filecnt", "pagecnt", "doccnt", "bccnt",
                 "exccnt", "sstatus"}},
        {"bcp", {"val", "len", "type", "rot", "l", "r", "b", "t", "mod", "enc", "scr", "fmt", "nmb", "time", "id"}},
        {"fil", {"path", "file", "fld", "base", "ext", "modtime", "pagecnt", "bccnt", "exccnt", "sstatus"}},
        {"inp", {"page", "ptime", "bccnt", "exccnt", "sstatus"}},
        {"dip", {"path", "page", "file", "fld", "modtime", "pbval", "pbtype", "pblen", "sbval", "sbtype", "sblen",
                 "blank", "dex"}},
        {"dpg", {"dpath", "dpage", "dfile", "dmodtime", "dpages", "fid", "did"}},
    };
    for (const Group& g : groups) EXPECT_EQ(Names(table.Find(g.name)->macros), g.members) << g.name;
    // One entry serves every group that lists it.
    EXPECT_EQ(table.Find("fil")->macros[0], table.Find("dip")->macros[0]);
}

TEST_F(MacroTest, CatalogueRowsCarryTheirTexts) {
    struct Row {
        const char* name;
        const char* popUp;
        const char* header;
        bool replaceAll;
    } rows[] = {
        {"MyDocuments", "My Documents folder", "", false},
        {"$SM", "Select Files\\Folders", "", false},
        {"$SEP", "-", "", false},
        {"dscrf", "Default scripts folder", "", true},
        {"TIFF", "TIFF Output File", "TIF", true},
        {"SessionID", "Session Id", "SessionId", false},
        {"InpRoot", "Input root folder", "RootFolder", true},
        {"InpFile", "Input file name", "File", false},
        {"InpSubFolder", "Input sub-folders of root folder", "SubFolder", false},
        {"DocFolder", "Document folder", "DocFolder", true},
        {"fidx", "Unique file name in folder", "FolderUnique", false},
        {"dip", "Input Page", "Dip", false},
        {"ProjFolder", "Project file folder", "ProjFolder", true},
        {"sstatus", "status", "SesionStatus", false},
    };
    for (const Row& r : rows) {
        const auto e = table.Find(r.name);
        ASSERT_NE(e, nullptr) << r.name;
        EXPECT_EQ(e->PopUp, r.popUp) << r.name;
        EXPECT_EQ(e->header, r.header) << r.name;
        EXPECT_EQ(e->bReplaceAll, r.replaceAll) << r.name;
    }
    EXPECT_EQ(table.Find("<inproot>"), table.Find("<INPROOT>"));
    EXPECT_EQ(table.macro("inproot"), "*<InpRoot>");
    EXPECT_EQ(table.macro("InpFile"), "<InpFile>");

    const auto bccnt = table.Find("bccnt");
    EXPECT_EQ(bccnt->nodeType, sv::kMacroNodeOfGroup);
    EXPECT_EQ(bccnt->nodeXPath, ".//Barcode");
    EXPECT_EQ(bccnt->nodeModif, "count");
    EXPECT_EQ(table.Find("pass")->nodeType, sv::kMacroByName);
}

TEST_F(MacroTest, PatternCommandsEndWithTheirSymbols) {
    EXPECT_EQ(sv::AnyNumberChar(), "\xC3\xB1");  // Latin-1 241 as UTF-8
    EXPECT_EQ(sv::AnyCharChar(), "\xC3\xA3");
    EXPECT_EQ(sv::NumbersToEndChar(), "\xC3\x91");
    EXPECT_EQ(sv::CharsToEndChar(), "\xC3\x83");
    EXPECT_EQ(table.Find("$AN")->PopUp, "Any number: " + sv::AnyNumberChar());
    EXPECT_EQ(table.Find("$AA")->PopUp, "Any character, number or symbol: " + sv::AnyCharChar());
    EXPECT_EQ(table.Find("$ANS")->PopUp, "Numbers to the end of barcode: " + sv::NumbersToEndChar());
    EXPECT_EQ(table.Find("$AAS")->PopUp, "Characters to the end of barcode: " + sv::CharsToEndChar());
}

}  // namespace
