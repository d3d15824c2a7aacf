// The value-filter editor, the field editor and the definition editor: visible boxes, clamping,
// change events, the type lists and the shared key Type.
#include "panels/BarcodeTypes.h"
#include "panels/ControlBinder.h"
#include "panels/PanelControls.h"
#include "panels/ProjectDocument.h"
#include "panels/eucBarcodeValid.h"
#include "panels/eucBcName.h"
#include "panels/eucBcValidation.h"

#include <gtest/gtest.h>

namespace sv {
namespace {

// Keeps the order of GetControls, so the comparisons in the tests fail on a changed order as well
// as on a wrong set of boxes.
std::vector<std::string> VisibleControls(const ControlContainer& editor) {
    std::vector<std::string> names;
    for (const ControlField* control : editor.GetControls()) {
        if (control->Visible()) names.push_back(control->Name());
    }
    return names;
}

// Selects by item code, since the position of an item changes with the list, for instance when
// NONE is put in front. FAIL ends just this helper: the calling test is marked as failed but runs
// on.
void SelectCode(ControlField& combo, std::int32_t code) {
    for (std::size_t i = 0; i < combo.Items().size(); ++i) {
        if (combo.Items()[i].code == code) return combo.SetListIndex(static_cast<std::int32_t>(i));
    }
    FAIL() << "no item " << code;
}

TEST(eucBcValidationTest, EachFilterShowsItsOwnBoxesAndRaisesChanged) {
    eucBcValidation editor;
    int changed = 0;
    editor.OnChanged([&] { ++changed; });
    EXPECT_EQ(ComboItemData(editor.FilterCombo(), 0), 100);
    EXPECT_EQ(editor.FilterCombo().SelectedItem()->text, "None");
    EXPECT_EQ(VisibleControls(editor), (std::vector<std::string>{"Label5", "cmbBcLength"}));
    // The rows run one after another on the same editor. The last one goes back to 100 to show
    // that the boxes of the previous filter are hidden again, and each row picks a code other than
    // the current one, so exactly one change is due.
    const struct {
        std::int32_t code;
        std::vector<std::string> visible;
    } cases[] = {
        {101, {"Label5", "cmbBcLength", "lblFrom", "txtBcLngMin_", "lblTo", "txtBcLngMax_"}},
        {102, {"Label5", "cmbBcLength", "lblPattern", "txtBcMatch_", "cmdList"}},
        {103, {"Label5", "cmbBcLength", "lblPattern", "txtBcStart_"}},
        {100, {"Label5", "cmbBcLength"}},
    };
    for (const auto& c : cases) {
        changed = 0;
        SelectCode(editor.FilterCombo(), c.code);
        EXPECT_EQ(VisibleControls(editor), c.visible) << c.code;
        EXPECT_EQ(changed, 1) << c.code;
    }
    changed = 0;
    // The filter is back at None here, so both boxes are hidden; setting their text still raises
    // one change each.
    editor.PatternBox().SetText("AB");
    editor.StartBox().SetText("C");
    EXPECT_EQ(changed, 2);
}

TEST(eucBcValidationTest, LengthBoxesAreHeldWithin0To999) {
    // Text is cut to its leading digits and then held within the range: "12a" gives 12, "1000"
    // gives 999, and "x" and "-4" give 0. An empty box stays empty and is not turned into 0.
    const struct {
        const char* typed;
        const char* kept;
    } cases[] = {{"12a", "12"}, {"1000", "999"}, {"x", "0"}, {"", ""}, {"-4", "0"}, {"99999", "999"}, {"7", "7"}};
    eucBcValidation editor;
    int changed = 0;
    editor.OnChanged([&] { ++changed; });
    for (const auto& c : cases) {
        for (ControlField* box : {&editor.MinLengthBox(), &editor.MaxLengthBox()}) {
            // Starts each case from a value that differs from the typed text, and the counter is
            // cleared afterwards. A correction such as 1000 to 999 must not raise a second change.
            box->SetText("5");
            changed = 0;
            box->SetText(c.typed);
            EXPECT_EQ(box->Text(), c.kept) << c.typed;
            EXPECT_EQ(changed, 1) << c.typed;
        }
    }
}

TEST(eucBcValidationTest, AllValuesAreStoredAndAnUnknownFilterLeavesTheCombo) {
    eucBcValidation editor;
    SelectCode(editor.FilterCombo(), 102);
    editor.MinLengthBox().SetText("3");
    editor.PatternBox().SetText("INV");
    // The pattern filter is selected, yet the length is expected in the document too: saving does
    // not depend on which boxes are visible.
    XmlDoc doc = CreateSettingsDoc(editor, "Sortivo", "Root/Barcode");
    const pugi::xml_node barcode = SelectSingleNode(doc->document_element(), "Root/Barcode").node();
    EXPECT_EQ(GetXmlValue(barcode, "Validation"), "102");
    EXPECT_EQ(GetXmlValue(barcode, "MinBcLength"), "3");
    // This box was never typed in, so the value is the one a new editor starts with.
    EXPECT_EQ(GetXmlValue(barcode, "MaxBcLength"), "0");
    EXPECT_EQ(GetXmlValue(barcode, "Pattern"), "INV");
    // Tests for the element itself, as an empty start text must still be written.
    EXPECT_TRUE(SelectSingleNode(barcode, "StartWith").node());
    // 104 is no filter of this combo. Loading it must leave the selection at 102 instead of
    // clearing it or falling back to None.
    WriteNodeText(barcode, "Validation", "104");
    LoadSettingsFromDoc(editor, doc, "Root/Barcode");
    EXPECT_EQ(ComboItemData(editor.FilterCombo(), 0), 102);
}

TEST(eucBcNameTest, BoxesAreClampedAndEveryEditRaisesTheChangeOnce) {
    eucBcName editor;
    int changed = 0;
    editor.OnChanged([&] { ++changed; });
    // Each box has its own range: the section runs from 1 to 999, the unique length goes up to 10
    // and the start up to 30000. The delimiter keeps one character, not one byte, so the two bytes
    // of \xC3\xA9 stay together and just the x is dropped.
    const struct {
        const char* box;
        const char* typed;
        const char* kept;
    } cases[] = {
        {"txtDelimSection_", "0", "1"},     {"txtDelimSection_", "1234", "999"}, {"txtUniqueNameLength_", "12", "10"},
        {"txtUniqueNameLength_", "", ""},   {"txtDelimeter_", ";;", ";"},        {"txtDelimeter_", "\xC3\xA9x", "\xC3\xA9"},
        {"txtStart_", "40000", "30000"},    {"txtLength_", "5b", "5"},           {"txtXPath_", "a/b", "a/b"},
    };
    for (const auto& c : cases) {
        changed = 0;
        editor.Control(c.box).SetText(c.typed);
        EXPECT_EQ(editor.Control(c.box).Text(), c.kept) << c.box << " " << c.typed;
        EXPECT_EQ(changed, 1) << c.box << " " << c.typed;
    }
    // Set away from 1 first, so the value written by FromTheFirst can be told from the one already
    // there. The length box still holds 5 from the table for the same reason.
    editor.Control("txtStart_").SetText("7");
    editor.FromTheFirst();
    EXPECT_EQ(editor.Control("txtStart_").Text(), "1");
    editor.ToTheLast();
    EXPECT_EQ(editor.Control("txtLength_").Text(), "0");
}

TEST(eucBcNameTest, TheTypeShowsItsRowAndTheDesignValuesMakeTheNewFieldEntry) {
    eucBcName editor;
    // An empty row name means that none of the rows is shown for that type.
    const struct {
        std::int32_t code;
        const char* row;
    } rows[] = {{101, ""}, {102, "frmSubstring"}, {103, "frmDelimeterd"}, {104, "frmPresence"}};
    for (const auto& r : rows) {
        SelectCode(editor.TypeCombo(), r.code);
        std::vector<std::string> shown;
        // The prefix and XPath rows are asked as well, though no type here shows them, so one that
        // appears by mistake is caught.
        for (const char* row : {"frmSubstring", "frmDelimeterd", "frmPresence", "frmPrefix", "frmXPath"}) {
            if (editor.Control(row).Visible()) shown.push_back(row);
        }
        EXPECT_EQ(shown, std::string(r.row).empty() ? std::vector<std::string>{} : std::vector<std::string>{r.row});
    }
    // The type combo was left at 104 by the loop, but the entry must say 101: docInit gives the
    // design values, not the current state of the boxes.
    const pugi::xml_node entry = editor.docInit()->document_element().child("NameEntry");
    std::vector<std::string> order;
    for (pugi::xml_node child : entry.children()) order.push_back(child.name());
    // The order of the child elements is part of the check, with Type last.
    EXPECT_EQ(order, (std::vector<std::string>{"NameID", "XPath", "Prefix", "Suffix", "UniqueLength", "DelimSect",
                                               "Delimeter", "SubStart", "SubLng", "Type"}));
    EXPECT_EQ(GetXmlValue(entry, "Type"), "101");
    EXPECT_EQ(GetXmlValue(entry, "Type/@dscr"), "All barcode data");
    EXPECT_EQ(GetXmlValue(entry, "SubStart"), "1");
    EXPECT_EQ(GetXmlValue(entry, "SubLng"), "0");
    EXPECT_EQ(GetXmlValue(entry, "Delimeter"), "|");
    EXPECT_EQ(GetXmlValue(entry, "DelimSect"), "1");
    EXPECT_EQ(GetXmlValue(entry, "UniqueLength"), "4");
    EXPECT_EQ(GetXmlValue(entry, "NameID"), "");
}

TEST(eucBarcodeValidTest, FillComboTypeOffersNoneOnlyForOtherDefinitionsAndResetsBothLists) {
    PanelServices services;
    eucBarcodeValid editor(services);
    // Definition 1 gets the list without NONE and starts at its first type; any other number, such
    // as 2 below, gets NONE in front and selected.
    editor.FillComboType(1);
    EXPECT_EQ(editor.TypeCombo().Items().size(), 24u);
    EXPECT_EQ(editor.TypeCombo().SelectedItem()->text, "1-D: Code 39 Full ASCII");
    EXPECT_EQ(editor.OrientationCombo().SelectedItem()->text, "Any Angle");
    // Both combos are moved off their defaults, otherwise the reset by the next fill could not be
    // seen.
    SelectCode(editor.TypeCombo(), 36);
    SelectCode(editor.OrientationCombo(), 2);
    editor.FillComboType(2);
    EXPECT_EQ(editor.TypeCombo().Items().size(), 25u);
    EXPECT_EQ(editor.TypeCombo().SelectedItem()->text, "NONE");
    EXPECT_EQ(ComboItemData(editor.OrientationCombo(), 0), 7);
}

TEST(eucBarcodeValidTest, ChangesOfTypeOrientationAndFilterRaiseTheChangeEvent) {
    PanelServices services;
    eucBarcodeValid editor(services);
    // Filled before the handler is attached, so changes raised by the filling are not counted.
    editor.FillComboType(1);
    int changed = 0;
    editor.OnChanged([&] { ++changed; });
    SelectCode(editor.TypeCombo(), 3);
    SelectCode(editor.OrientationCombo(), 1);
    // This combo belongs to the nested filter editor, so its change has to be passed on by the
    // outer editor to be counted.
    SelectCode(editor.ValidationCtrl().FilterCombo(), 101);
    EXPECT_EQ(changed, 3);
    editor.OrientationCombo().SetEnabled(false);
    // Update has to enable the combo again and raises one change of its own, which takes the count
    // from 3 to 4.
    editor.Update();
    EXPECT_TRUE(editor.OrientationCombo().Enabled());
    EXPECT_EQ(changed, 4);
}

// Saves into a new document each time, so the values found there come from this save alone.
XmlDoc SavedDefinition(ControlContainer& container) {
    XmlDoc doc = NewProjectDocument();
    SaveSettingsToDoc(container, doc, "Root/Barcode2");
    return doc;
}

TEST(eucBarcodeValidTest, StoredTypesOutsideTheListKeepOnlyNoneAndAnUnknownOrientationLeavesTheCombo) {
    PanelServices services;
    eucBarcodeValid editor(services);
    editor.FillComboType(1);
    // A valid type is selected and saved first; the stored values are then overwritten to imitate
    // a document that does not fit the list.
    SelectCode(editor.TypeCombo(), 3);
    XmlDoc doc = SavedDefinition(editor);
    const pugi::xml_node root = SelectSingleNode(doc->document_element(), "Root/Barcode2").node();
    // The list of definition 1 has no NONE, but a stored 101 must still show as NONE. Orientation
    // 5 is not a code of its list, so that combo stays at 7.
    WriteNodeText(root, "Type", "101");
    WriteNodeText(root, "Orientation", "5");
    LoadSettingsFromDoc(editor, doc, "Root/Barcode2");
    EXPECT_EQ(ComboItemData(editor.TypeCombo(), 0), 101);
    EXPECT_EQ(editor.TypeCombo().SelectedItem()->text, "NONE");
    EXPECT_EQ(ComboItemData(editor.OrientationCombo(), 0), 7);
    // Saving again shows that NONE and its description survive the round trip, and that the
    // unknown orientation is replaced by the one shown.
    const XmlDoc again = SavedDefinition(editor);
    EXPECT_EQ(GetXmlValue(again->document_element(), "Root/Barcode2/Type"), "101");
    EXPECT_EQ(GetXmlValue(again->document_element(), "Root/Barcode2/Type/@dscr"), "NONE");
    EXPECT_EQ(GetXmlValue(again->document_element(), "Root/Barcode2/Orientation"), "7");

    // 77 is neither in the list nor NONE, so the load must leave the selection from the previous
    // load alone.
    WriteNodeText(root, "Type", "77");
    LoadSettingsFromDoc(editor, doc, "Root/Barcode2");
    EXPECT_EQ(ComboItemData(editor.TypeCombo(), 0), 101);
}

// The field editor and the type combo share Type below the definition: the barcode type is stored
// whichever of the two the walk visits first, and loading gives it to the type combo.
TEST(eucBarcodeValidTest, TheBarcodeTypeOwnsTheSharedKeyInEitherWalkOrder) {
    // The same two controls are added in both orders, because the order of adding decides which
    // one the walk meets first.
    for (const bool fieldEditorFirst : {true, false}) {
        SCOPED_TRACE(fieldEditorFirst);
        ControlContainer definition("eucBarcodeValid");
        // Points into the container, which owns the editor, so it is valid as long as definition
        // lives.
        eucBcName* fields = nullptr;
        if (fieldEditorFirst) fields = &definition.AddEditor("eucBcName1", "", std::make_unique<eucBcName>());
        ControlField& type = definition.AddComboBox("cmbBarcodeType", "Node[Type]", BarcodeTypeComboItems(false));
        if (!fieldEditorFirst) fields = &definition.AddEditor("eucBcName1", "", std::make_unique<eucBcName>());
        SelectCode(type, 3);
        // Gives the two owners of the key different values, 3 and 103, so the saved text shows
        // which one was written.
        SelectCode(fields->TypeCombo(), 103);
        XmlDoc doc = SavedDefinition(definition);
        EXPECT_EQ(GetXmlValue(doc->document_element(), "Root/Barcode2/Type"), "3");
        EXPECT_EQ(GetXmlValue(doc->document_element(), "Root/Barcode2/Type/@dscr"), "1-D: Code 128");
        // Giving up the shared key must not cost the field editor its other values.
        EXPECT_EQ(GetXmlValue(doc->document_element(), "Root/Barcode2/Delimeter"), "|");
        // Moved to another type, so that finding 3 after the load proves that it came from the
        // document. The load must also leave the field editor at 103, which the last check reads
        // from a document of its own.
        SelectCode(type, 9);
        LoadSettingsFromDoc(definition, doc, "Root/Barcode2");
        EXPECT_EQ(ComboItemData(type, 0), 3);
        // Alone, the field editor writes its own type.
        EXPECT_EQ(GetXmlValue(CreateSettingsDoc(*fields, "NameTemplate", "NameEntry")->document_element(), "NameEntry/Type"),
                  "103");
    }
}

}  // namespace
}  // namespace sv
