/*
 * Exercises the binding between panel controls and a project document: a control's tag names a
 * path, a save writes the control's value there as element text, and a load reads it back. Most
 * tests build a container of controls, save it into a document, change either side and load again.
 * Each kind of control has its own stored form and its own rule for rejecting a stored value. The
 * remaining tests cover nested editors, repeated saves, documents without a root, and the two node
 * text helpers that the binding tests also use to prepare their input.
 */
#include "panels/ControlBinder.h"

#include "foundation/UtilRadix64.h"
#include "panels/ProjectDocument.h"
#include "tests/support/FakePanels.h"

#include <gtest/gtest.h>

namespace sv {
namespace {

using test::FakePanel;

// A document's text through a save and a parse, as a project file carries it.
XmlDoc Reparsed(const XmlDoc& doc) {
    return OpenXml(XmlText(doc), true);
}

// A path that leads nowhere gives a null node, which tests as false; the checks that nothing was
// written rely on this.
pugi::xml_node Element(const XmlDoc& doc, const std::string& path) {
    return SelectSingleNode(doc->document_element(), "Root/" + path).node();
}

// Each call starts from a new project document, so the result holds nothing left over from an
// earlier save.
XmlDoc SavedDoc(ControlContainer& container) {
    XmlDoc doc = NewProjectDocument();
    SaveSettingsToDoc(container, doc, kProjectRootPath);
    return doc;
}

// The item name is matched with its case and in full, so "node" and "NodeX" do not count, and a
// missing closing bracket gives an empty path rather than the rest of the tag. Other items may
// stand on either side, as in the "title" and "isVal" case.
TEST(GetTagNodePathTest, OnlyAnExactNodeItemWithItsClosingBracketBinds) {
    const struct {
        const char* tag;
        const char* path;
    } cases[] = {
        {"Node[Doc\\FileMode]", "Doc\\FileMode"},
        {"title[Output root]Node[Output\\Root]isVal[1]", "Output\\Root"},
        {"NodeX[Doc\\Profile]", ""},
        {"node[Doc\\Profile]", ""},
        {"Node[Doc\\Profile", ""},
        {"default[2]", ""},
        {"Node[]", ""},
    };
    for (const auto& c : cases) {
        ControlContainer container("frmTest");
        EXPECT_EQ(GetTagNodePath(container.AddOther("lbl", c.tag)), c.path) << c.tag;
    }
}

// A check box is stored as the number of its state, "1" for checked. On load 0, 1 and 2 are taken;
// text that is no number and numbers outside that range leave the box as it was.
TEST(ControlBinderTest, CheckBoxStoresItsStateAndTakesOnlyValidStates) {
    ControlContainer container("frmTest");
    ControlField& box = container.AddCheckBox("chk", "Node[Input\\Pdf]", kChecked);
    EXPECT_EQ(GetXmlValue(SavedDoc(container)->document_element(), "Root/Input/Pdf"), "1");

    const struct {
        const char* stored;
        std::int32_t state;
    } loads[] = {{"0", kUnchecked}, {"2", kGrayed}, {"1", kChecked}, {"abc", kChecked}, {"7", kChecked}, {"-1", kChecked}};
    for (const auto& load : loads) {
        // Set to checked before each load, so a rejected value such as "7" shows as the state that
        // was there before, while "0" and "2" must change it.
        box.SetCheckState(kChecked);
        XmlDoc doc = NewProjectDocument();
        WriteNodeText(EnsureElementPath(doc->document_element(), "Root", false), "Input\\Pdf", load.stored);
        // The load reports success even for "abc": the result does not tell whether a single value
        // was accepted.
        EXPECT_TRUE(LoadSettingsFromDoc(container, doc, kProjectRootPath));
        EXPECT_EQ(box.CheckState(), load.state) << load.stored;
    }
}

// The number in an item's brackets is the element's text, and the rest of the item goes into the
// dscr attribute. Loading looks only for the code, so "102" selects the second item although dscr
// still says "Single folder".
TEST(ControlBinderTest, ComboBoxStoresTheCodeWithTheItemTextAndSelectsByCode) {
    ControlContainer container("frmTest");
    ControlField& combo = container.AddComboBox("cmbFileMode", "Node[Doc\\FileMode]",
                                                {"[101]Single folder", "[102]Multiple folders", "[103]Multiple folders (ID page)"});
    XmlDoc doc = SavedDoc(container);
    const pugi::xml_node element = Element(doc, "Doc/FileMode");
    EXPECT_STREQ(element.text().get(), "101");
    EXPECT_STREQ(element.attribute("dscr").value(), "Single folder");

    int clicks = 0;
    // Attached after the save, so it counts only the changes that loading makes.
    combo.OnChange([&](ControlField&) { ++clicks; });
    WriteNodeText(Element(doc, "Doc"), "FileMode", "102");
    ASSERT_TRUE(LoadSettingsFromDoc(container, doc, kProjectRootPath));
    EXPECT_EQ(combo.ListIndex(), 1);
    EXPECT_EQ(clicks, 1);

    // None of these is the code of an item. "101x" begins with the first item's code, so a lenient
    // number parse would move the selection from 1 to 0.
    for (const char* stored : {"999", "abc", "", "101x"}) {
        WriteNodeText(Element(doc, "Doc"), "FileMode", stored);
        LoadSettingsFromDoc(container, doc, kProjectRootPath);
        EXPECT_EQ(combo.ListIndex(), 1) << stored;
    }
    // Still one: a rejected value raises no change event.
    EXPECT_EQ(clicks, 1);
}

TEST(ControlBinderTest, ComboBoxEdgeCases) {
    ControlContainer container("frmTest");
    // The last argument leaves this combo box without a selection; the others get none and start
    // on their first item.
    ControlField& none = container.AddComboBox("cmbNone", "Node[Doc\\None]", {"[1]a", "[2]b"}, -1);
    ControlField& blank = container.AddComboBox("cmbBlank", "Node[Doc\\Blank]", {"[7]", "[8]x"});
    ControlField& twice = container.AddComboBox("cmbTwice", "Node[Doc\\Twice]", {"[5]first", "[6]other", "[5]second"});
    // An item without a bracketed number is stored with code 0 and its whole text as dscr.
    ControlField& plain = container.AddComboBox("cmbPlain", "Node[Doc\\Plain]", {"no code", "[12]coded"});

    XmlDoc doc = SavedDoc(container);
    EXPECT_FALSE(Element(doc, "Doc/None")) << "nothing is written without a selection";
    EXPECT_FALSE(Element(doc, "Doc/Blank").attribute("dscr")) << "an empty item text writes no dscr";
    EXPECT_STREQ(Element(doc, "Doc/Plain").text().get(), "0");
    EXPECT_STREQ(Element(doc, "Doc/Plain").attribute("dscr").value(), "no code");

    // "2" is the code of an item in cmbNone, so only the missing selection can keep that box from
    // being loaded.
    WriteNodeText(Element(doc, "Doc"), "None", "2");
    // Code 5 belongs to the items at 0 and 2; the search does not end at the first match, so index
    // 2 is expected.
    WriteNodeText(Element(doc, "Doc"), "Twice", "5");
    WriteNodeText(Element(doc, "Doc"), "Plain", "12");
    LoadSettingsFromDoc(container, doc, kProjectRootPath);
    EXPECT_EQ(none.ListIndex(), -1) << "a combo box without a selection is not loaded";
    EXPECT_EQ(twice.ListIndex(), 2) << "the last item carrying the code stays selected";
    EXPECT_EQ(plain.ListIndex(), 1);
    EXPECT_EQ(blank.ListIndex(), 0);
}

// The buttons of one group share a path, and each adds its index to it: Doc\Split becomes Split0,
// Split1 and Split2, holding "True" or "False".
TEST(ControlBinderTest, OptionButtonsStoreUnderThePathFollowedByTheirIndex) {
    auto panel = test::MakeProfilePanel();
    XmlDoc doc = SavedDoc(*panel);
    EXPECT_STREQ(Element(doc, "Doc/Split0").text().get(), "True");
    EXPECT_STREQ(Element(doc, "Doc/Split1").text().get(), "False");
    EXPECT_STREQ(Element(doc, "Doc/Split2").text().get(), "False");

    // Both elements are rewritten, so the document again names exactly one selected button, now
    // the one with index 2.
    WriteNodeText(Element(doc, "Doc"), "Split0", "False");
    WriteNodeText(Element(doc, "Doc"), "Split2", "True");
    ASSERT_TRUE(LoadSettingsFromDoc(*panel, doc, kProjectRootPath));
    EXPECT_FALSE(panel->Control("optSplit", 0).OptionValue());
    EXPECT_FALSE(panel->Control("optSplit", 1).OptionValue());
    EXPECT_TRUE(panel->Control("optSplit", 2).OptionValue());
}

// How a text box text is stored (as it is, or "@@@" and the Radix64 of its bytes), and what a
// saved and reparsed document gives back: the same text, line breaks included.
TEST(ControlBinderTest, TextBoxTextIsStoredPlainOrEncodedAndReadBack) {
    const struct {
        const char* text;
        bool plain;
        const char* readBack;  // nullptr: the text itself
    } cases[] = {
        {"D:\\Scans\\Batch 12", true, nullptr},
        {"Caf\xC3\xA9 r\xC3\xA9sum\xC3\xA9", false, nullptr},  // bytes of 128 and above
        {"  two\r\nlines  ", true, nullptr},                    // blanks at the ends and line breaks only
        {"\tindented", true, nullptr},
        {"bell\x07", false, nullptr},                              // not allowed in XML
        {"@@@QUJD", false, nullptr},                                // would read back as Radix64
        {"@@", true, nullptr},
        {"", true, nullptr},
        {"<?xml broken", true, nullptr},                           // begins like a document but does not parse
        {"a < b & c > d \"quoted\" 'single'", true, nullptr},
    };
    for (const auto& c : cases) {
        // The expected text defaults to the input itself; a case needs readBack only where the two
        // differ.
        const std::string readBack = c.readBack != nullptr ? c.readBack : c.text;
        ControlContainer container("frmTest");
        ControlField& box = container.AddTextBox("txtValue_", "Node[Input\\Value]", c.text);
        const XmlDoc doc = Reparsed(SavedDoc(container));
        // The default tells an absent element from one that holds an empty text, which the "" case
        // needs.
        const std::string stored = GetXmlValue(doc->document_element(), "Root/Input/Value", "<missing>");
        // Text that already begins with "@@@" is encoded once more, so that decoding on load gives
        // back "@@@QUJD" and not the bytes it would stand for. "@@" is too short to be taken for
        // the marker and stays plain.
        EXPECT_EQ(stored, c.plain ? readBack : "@@@" + Radix64Encode(c.text)) << c.text;
        // Overwritten first, so the text compared below can only have come from the load.
        box.SetText("changed");
        ASSERT_TRUE(LoadSettingsFromDoc(container, doc, kProjectRootPath));
        EXPECT_EQ(box.Text(), readBack);
    }
}

// A text box whose text is a well-formed XML document is stored as real child elements instead of
// escaped text. The declaration cannot stand inside another document, so it is kept as the text in
// front of the element.
TEST(ControlBinderTest, EmbeddedDocumentIsStoredAsItsDeclarationAndElement) {
    auto panel = test::MakeReportsPanel();
    const XmlDoc doc = Reparsed(SavedDoc(*panel));
    const pugi::xml_node element = Element(doc, "Reports/Reports1");
    // Exactly two children: whitespace nodes added by the save or the parse would end up in the
    // text read back.
    ASSERT_EQ(std::distance(element.children().begin(), element.children().end()), 2);
    EXPECT_STREQ(element.first_child().value(), "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>");
    EXPECT_STREQ(element.last_child().name(), "SvReports");
    EXPECT_STREQ(element.last_child().child("Report").attribute("type").value(), "$RLOG");

    ControlField& box = panel->Control("txtReports_");
    box.SetText("");
    ASSERT_TRUE(LoadSettingsFromDoc(*panel, doc, kProjectRootPath));
    EXPECT_EQ(box.Text(),
              "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><SvReports><Report name=\"log\" type=\"$RLOG\"/></SvReports>");

    // The text read back is stored the same way again.
    const XmlDoc again = Reparsed(SavedDoc(*panel));
    EXPECT_EQ(XmlText(again), XmlText(doc));
}

// Four ways not to be bound: a text box name without the trailing underscore, a control of another
// kind, a tag without a Node item, and a Node item with a different name.
TEST(ControlBinderTest, UnboundControlsAreNeitherStoredNorLoaded) {
    ControlContainer container("frmTest");
    ControlField& noUnderscore = container.AddTextBox("txtShown", "Node[Input\\Shown]", "shown");
    container.AddOther("lblCount", "Node[Input\\Count]");
    ControlField& noPath = container.AddCheckBox("chkLocal", "title[Local]", kChecked);
    ControlField& xItem = container.AddCheckBox("chkX", "NodeX[Input\\X]", kChecked);
    const XmlDoc doc = SavedDoc(container);
    // Not even the parent element Input is created for a control that is passed over.
    EXPECT_EQ(XmlText(doc->document_element()), "<Sortivo><Root/></Sortivo>");

    // Holds a different value under each path named in the tags, so a control bound by mistake
    // would change.
    const XmlDoc stored = OpenXml(
        "<Sortivo><Root><Input><Shown>other</Shown><Count>3</Count><X>0</X></Input></Root></Sortivo>", true);
    ASSERT_TRUE(LoadSettingsFromDoc(container, stored, kProjectRootPath));
    EXPECT_EQ(noUnderscore.Text(), "shown");
    EXPECT_EQ(noPath.CheckState(), kChecked);
    EXPECT_EQ(xItem.CheckState(), kChecked);
}

// An editor with a Node item moves the base for its own controls to that element, here
// Root/Barcode1. One without it passes on the element of the container it sits in, so Doc\Name
// lands directly below Root.
TEST(ControlBinderTest, EmbeddedEditorsBindBelowTheirOwnNodeOrTheirContainersElement) {
    ControlContainer container("frmTest");
    container.AddEditor("eucWithNode", "Node[Barcode1]", test::MakeBarcodeEditor());
    auto& withoutNode = container.AddEditor("eucPlain", "", std::make_unique<ControlContainer>("eucPlain"));
    withoutNode.AddTextBox("txtName_", "Node[Doc\\Name]", "abc");
    const XmlDoc doc = SavedDoc(container);
    EXPECT_EQ(GetXmlValue(doc->document_element(), "Root/Barcode1/Checksum"), "1");
    EXPECT_EQ(GetXmlValue(doc->document_element(), "Root/Barcode1/Type"), "101");
    EXPECT_EQ(GetXmlValue(doc->document_element(), "Root/Doc/Name"), "abc");

    ControlField& type = *container.FindControl("eucWithNode")->Editor()->FindControl("cmbType");
    type.SetListIndex(2);
    // Type stands directly below Root. If a missing Barcode1 made the editor fall back to its
    // parent's element, the load would pick up 100 and move the selection.
    const XmlDoc noEditorElement = OpenXml("<Sortivo><Root><Type>100</Type></Root></Sortivo>", true);
    ASSERT_TRUE(LoadSettingsFromDoc(container, noEditorElement, kProjectRootPath));
    EXPECT_EQ(type.ListIndex(), 2) << "an editor whose element is missing is left alone";
    ASSERT_TRUE(LoadSettingsFromDoc(container, doc, kProjectRootPath));
    EXPECT_EQ(type.ListIndex(), 1);
}

// The second save finds the existing elements and replaces their content. For Reports1 that means
// both the declaration text and the child element must go before "plain now" is written.
TEST(ControlBinderTest, SavingTwiceLeavesOneElementPerPathWithTheSecondValue) {
    auto panel = test::MakeReportsPanel();
    XmlDoc doc = NewProjectDocument();
    SaveSettingsToDoc(*panel, doc, kProjectRootPath);
    panel->Control("txtReports_").SetText("plain now");
    panel->Control("txtSelected_").SetText("\"other\"");
    SaveSettingsToDoc(*panel, doc, kProjectRootPath);
    // The search covers the whole document, so a duplicate under another parent would be counted
    // too.
    EXPECT_EQ(SelectNodes(doc->document_element(), "//Reports1").size(), 1u);
    EXPECT_EQ(SelectNodes(doc->document_element(), "//Selected").size(), 1u);
    EXPECT_EQ(XmlText(Element(doc, "Reports")), "<Reports><Reports1>plain now</Reports1><Selected>\"other\"</Selected></Reports>");
}

// Neither path can become an element: one name has a blank in it, the other begins with a digit.
// The good control is added last, so its element shows that both failures were passed over.
TEST(ControlBinderTest, AControlThatCannotBeStoredWritesNothingAndTheWalkGoesOn) {
    ControlContainer container("frmTest");
    container.AddCheckBox("chkBad", "Node[Doc\\bad name]", kChecked);
    container.AddTextBox("txtBad_", "Node[Doc\\1st]", "x");
    container.AddCheckBox("chkGood", "Node[Doc\\Good]", kChecked);
    const XmlDoc doc = SavedDoc(container);
    EXPECT_EQ(XmlText(Element(doc, "Doc")), "<Doc><Good>1</Good></Doc>");
}

TEST(ControlBinderTest, LoadingWithoutRootChangesNothing) {
    auto panel = test::MakeInputPanel();
    panel->Control("txtSource_").SetText("\"/scans\"");
    // Input stands beside where Root should be; the load must not look for settings there.
    const XmlDoc noRoot = OpenXml("<Sortivo><Input><Source>other</Source></Input></Sortivo>", true);
    EXPECT_FALSE(LoadSettingsFromDoc(*panel, noRoot, kProjectRootPath));
    EXPECT_FALSE(LoadSettingsFromDoc(*panel, nullptr, kProjectRootPath));
    EXPECT_FALSE(LoadSettingsFromDoc(*panel, std::make_shared<pugi::xml_document>(), kProjectRootPath));
    EXPECT_EQ(panel->Control("txtSource_").Text(), "\"/scans\"");

    // Saving into a document without a document element does not create one, so callers have to
    // start from a project document.
    XmlDoc empty = std::make_shared<pugi::xml_document>();
    SaveSettingsToDoc(*panel, empty, kProjectRootPath);
    EXPECT_FALSE(empty->document_element());
}

// Unlike a missing Root, missing settings are no failure: the load returns true and resets nothing
// to a default.
TEST(ControlBinderTest, MissingSettingsLeaveTheirControlsUnchanged) {
    auto panel = test::MakeInputPanel();
    panel->Control("txtSource_").SetText("Caf\xC3\xA9");
    panel->Control("chkSubdirs").SetCheckState(kChecked);
    panel->Control("cmbInputSort").SetListIndex(1);
    ASSERT_TRUE(LoadSettingsFromDoc(*panel, OpenXml("<Sortivo><Root/></Sortivo>", true), kProjectRootPath));
    EXPECT_EQ(panel->Control("txtSource_").Text(), "Caf\xC3\xA9");
    EXPECT_EQ(panel->Control("chkSubdirs").CheckState(), kChecked);
    EXPECT_EQ(panel->Control("cmbInputSort").ListIndex(), 1);
}

TEST(NodeTextTest, WriteReplacesWhateverTheElementHeldAndKeepsDscrWhenGivenNone) {
    XmlDoc doc = OpenXml(
        "<Sortivo><Root><Doc><Mode dscr=\"Old\">&lt;?xml version='1.0'?&gt;<A><B>x</B></A></Mode></Doc></Root></Sortivo>", true);
    const pugi::xml_node root = doc->document_element().child("Root");
    // Reading joins the unescaped text and the markup of the child element, which is how an
    // embedded document comes back as one text.
    EXPECT_EQ(ReadNodeText(root, "Doc\\Mode", "def"), "<?xml version='1.0'?><A><B>x</B></A>");
    // Blanks around the steps and the empty step between two backslashes are dropped, so this
    // names the same element as Doc\Mode; the kept dscr proves that no second one was made.
    const pugi::xml_node mode = WriteNodeText(root, " Doc \\\\ Mode ", "102");
    EXPECT_EQ(XmlText(mode), "<Mode dscr=\"Old\">102</Mode>");
    EXPECT_EQ(ReadNodeText(root, "Doc\\Mode", "def"), "102");
    EXPECT_EQ(ReadNodeText(root, "Doc\\Missing", "def"), "def");
    WriteNodeText(root, "Doc\\Mode", "", "New");
    // The handle from the first write still shows the result, since the element is reused. An
    // empty text clears the content but leaves the element in place.
    EXPECT_EQ(XmlText(mode), "<Mode dscr=\"New\"/>");
}

}  // namespace
}  // namespace sv
