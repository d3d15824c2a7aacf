/*
 * Checks how the name entries stored with a barcode become macros and how their values are cut
 * from the barcode text. The fixture writes entries for two barcodes into the settings; a test
 * then evaluates one field directly or refreshes the shared macro table and expands tokens from
 * it. Where settings change, the table is refreshed before it is read again. Other tests cover new
 * ids, macro lists and the input folder check.
 */
#include "processing/BarcodeNameMacros.h"

#include "MacroFixture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using sv::test::TempDir;

class FieldMacros : public sv::test::MacroTest {
protected:
    FieldMacros() {
        settings.errOnNotFound = false;
        // Type 101 yields the whole text, 102 a substring counted from 1, 103 one delimited
        // section and 104 an index macro. Edge cases are included: blanks around a start, length 0
        // for the rest of the text, start 0, a quote in a name, a name differing only in case, and
        // no name.
        SetFields("Barcode1", R"(<NameEntry name="Part"><Type>102</Type><SubStart>3</SubStart><SubLng>4</SubLng></NameEntry>
            <NameEntry name="Tail"><Type>102</Type><SubStart> 3 </SubStart><SubLng>0</SubLng></NameEntry>
            <NameEntry name="NoStart"><Type>102</Type><SubStart>0</SubStart><SubLng>2</SubLng></NameEntry>
            <NameEntry name="Sect"><Type>103</Type><Delimeter>|</Delimeter><DelimSect>2</DelimSect></NameEntry>
            <NameEntry name="Idx"><Type>104</Type><UniqueLength>3</UniqueLength></NameEntry>
            <NameEntry name="All"><Type>101</Type></NameEntry>
            <NameEntry name="it's"><Type>101</Type></NameEntry>
            <NameEntry name="part"><Type>101</Type></NameEntry>
            <NameEntry><Type>101</Type></NameEntry>)");
        SetFields("Barcode2", R"(<NameEntry name="Folder"><Type>101</Type></NameEntry>)");
    }

    void SetFields(const std::string& barcode, const std::string& entries) {
        SetSetting(barcode + "\\Names\\Reports1", "");
        pugi::xml_node setting = sv::SelectSingleNode(settings.doc->document_element(), "Project/" + barcode + "/Names/Reports1").node();
        setting.remove_children();
        pugi::xml_document fragment;
        // The wrapper gives the fragment one root; document_element would otherwise return the
        // first entry alone. append_copy copies deeply, so the result outlives the local document.
        // Empty entries leave a bare BcNames element, which takes all fields away.
        fragment.load_string(("<BcNames>" + entries + "</BcNames>").c_str());
        setting.append_copy(fragment.document_element());
    }

    std::string Field(const std::string& number, const std::string& field, const std::string& text) {
        return sv::ExpandBarcodeName(number, field, text, sv::ReadingSettings::Load(settings));
    }

    static std::set<std::string> FieldNames(const sv::clsMacros& t) {
        std::set<std::string> names;
        for (const auto& entry : t.Entries()) {
            if (entry->Name.find('-') != std::string::npos) names.insert(entry->Name);
        }
        return names;
    }
};

TEST_F(FieldMacros, FieldValuesByRule) {
    struct Case {
        const char* number;
        const char* field;
        const char* text;
        const char* value;
    };
    // For AX123456, start 3 and length 4 give characters 3 to 6, that is 1234; AX12 ends early and
    // gives 12. Section 2 of A||C is the empty text between the bars. The index rule gives a
    // macro, not digits. A missing field or barcode yields empty text, not an error.
    const Case cases[] = {
        {"1", "", "AX123456", "AX123456"},  {"2", "", "B", "B"},
        {"1", "Part", "AX123456", "1234"},  {"1", "Part", "AX12", "12"},
        {"1", "Tail", "AX123456", "123456"}, {"1", "NoStart", "AX123456", ""},
        {"1", "Sect", "A||C", ""},          {"1", "Sect", "A|B|C", "B"},
        {"1", "Sect", "A", ""},             {"1", "Idx", "whatever", "<fidx:i3>"},
        {"1", "All", "x", "x"},             {"1", "it's", "quote", "quote"},
        {"1", "Missing", "x", ""},          {"3", "Folder", "x", ""},
        {"2", "Folder", "F1", "F1"},
    };
    for (const Case& c : cases) EXPECT_EQ(Field(c.number, c.field, c.text), c.value) << c.field << " " << c.text;
}

TEST_F(FieldMacros, LoadAndRefreshFollowTheSettings) {
    SetSetting("Doc\\SecondaryBc", "102");
    const auto first = sv::LoadBarcodeNameMacros(1, settings, ctx);
    // The entry part is absent because Part came first and differs only in case; the nameless
    // entry appears as Unknown.
    EXPECT_EQ(FieldNames(*first), (std::set<std::string>{"BcValue1-Part", "BcValue1-Tail", "BcValue1-NoStart",
                                                         "BcValue1-Sect", "BcValue1-Idx", "BcValue1-All",
                                                         "BcValue1-it's", "BcValue1-Unknown"}));
    EXPECT_EQ(first->Find("BcValue1-Part")->PopUp, "   Part");
    EXPECT_EQ(first->Entries().front()->Name, "BcValue1-Part");

    sv::RefreshBarcodeNameMacros(table);
    EXPECT_NE(table.Find("BcValue2-Folder"), nullptr);
    EXPECT_EQ(table.Expand("<BcValue1-Part>"), "V202");  // of INV2024-0815
    // The Unknown macro is in the table, so it expands to empty text; a macro that a refresh has
    // removed throws, as the end of this test shows.
    EXPECT_EQ(table.Expand("<BcValue1-Unknown>"), "");

    // The secondary barcode has no fields of its own while it is not in use or an alternative.
    for (const char* secondary : {"101", "103"}) {
        SetSetting("Doc\\SecondaryBc", secondary);
        sv::RefreshBarcodeNameMacros(table);
        EXPECT_EQ(table.Find("BcValue2-Folder"), nullptr) << secondary;
        EXPECT_NE(table.Find("BcValue1-Part"), nullptr);
    }
    SetSetting("Doc\\SecondaryBc", "104");
    SetFields("Barcode1", "");
    sv::RefreshBarcodeNameMacros(table);
    EXPECT_EQ(FieldNames(table), std::set<std::string>{"BcValue2-Folder"});
    EXPECT_THROW(table.Expand("<BcValue1-Part>"), sv::SvError);
}

TEST_F(FieldMacros, NewNameIdHasEightDigits) {
    std::set<std::int32_t> ids;
    for (int i = 0; i < 200; ++i) {
        const std::int32_t id = sv::NewNameID();
        EXPECT_GE(id, 10000000);
        EXPECT_LE(id, 99999999);
        ids.insert(id);
    }
    EXPECT_GT(ids.size(), 190u);  // calls in the same clock tick do not repeat each other
}

TEST_F(FieldMacros, ListsAndTokensOfTheTable) {
    // The name that is not in the table is left out of the list and reported in UnknownMacros.
    // Token lookup below ignores case and returns the table's spelling, with the format after a
    // bar.
    const sv::MacroList list = sv::GetMacroList(table, "<InpFile><nope><$CL>");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->Name, "InpFile");
    EXPECT_EQ(table.UnknownMacros, "<nope>");
    EXPECT_EQ(sv::GetMacroTokenList(table, "a<inpfile:x>b"), std::vector<std::string>{"InpFile|x"});
}

TEST_F(FieldMacros, InputSourceFolderExists) {
    TempDir dir;
    const std::string folder = dir.Folder("in put");
    const std::string file = dir.Write("a.tif", "x");
    EXPECT_FALSE(sv::InputSourceFolderExists(settings));
    SetSetting("Input\\Source", "");
    EXPECT_FALSE(sv::InputSourceFolderExists(settings));
    SetSetting("Input\\Source", "\"" + file + "\" \"" + folder + "\"");
    EXPECT_TRUE(sv::InputSourceFolderExists(settings));
    // The file alone does not count as a folder, and neither does the macro entry, so nothing here
    // makes the answer true.
    SetSetting("Input\\Source", "\"" + file + "\" \"<MyDocuments>\"");
    EXPECT_FALSE(sv::InputSourceFolderExists(settings));
    SetSetting("Input\\Source", dir.path());
    EXPECT_TRUE(sv::InputSourceFolderExists(settings));
}

}  // namespace
