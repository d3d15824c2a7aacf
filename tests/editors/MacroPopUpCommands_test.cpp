/*
 * Runs pop-up menu commands on a fake text box and checks what they leave in it. The caret test
 * calls CheckMacroAtCaret directly; the fixture's tests send command strings through
 * DoPopUpCommand or ask IsOffered. Dialogs and report windows are lambdas that log into calls_,
 * and dialogs answer from chosen_, so a test sets the answer, runs the command, then compares box
 * and log. The log grows until a test clears it.
 */
#include "editors/MacroPopUpCommands.h"

#include "foundation/SvError.h"
#include "foundation/UtilFileSystem.h"
#include "processing/MacroCatalogue.h"
#include "foundation/clsXmlSettings.h"
#include "processing/MacroContext.h"
#include "processing/clsMacros.h"

#include "tests/support/MessageBoxCapture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace sv {
namespace {

// A text box as the commands see it, with the calls it got.
class FakeTextBox : public IPopUpTextBox {
public:
    explicit FakeTextBox(std::string initial = {}, std::size_t selStart = 0, std::size_t selLength = 0)
        : text(std::move(initial)), start(selStart), length(selLength) {}

    std::string Text() const override { return text; }
    std::size_t SelStart() const override { return start; }
    std::size_t SelLength() const override { return length; }
    // Replacing the text drops the selection, so a command that goes through here ends with length
    // 0.
    void SetText(const std::string& value, std::size_t caret) override {
        text = value;
        start = caret;
        length = 0;
    }
    void SetSelection(std::size_t from, std::size_t count) override {
        start = from;
        length = count;
    }
    // A missing tag reads as an empty string, the same as an item set to nothing, so tests list
    // just the items that matter.
    std::string BindingItem(const std::string& tag) const override {
        const auto it = items.find(tag);
        return it == items.end() ? std::string() : it->second;
    }
    MacroBoxRules Rules() const override { return rules; }

    std::string Selected() const { return text.substr(start, length); }

    std::string text;
    std::size_t start;
    std::size_t length;
    std::map<std::string, std::string> items;
    MacroBoxRules rules = MacroBoxRules::None;
};

TEST(CheckMacroAtCaretTest, CaretAndSelectionAgainstTokens) {
    const std::string text = "<InpRoot><InpSubFolder>";  // 0..9 and 9..23
    // A caret on a token's edge is outside: 9 sits between the two tokens, while 8 is still before
    // the first one's > and so inside. For 5+7 the selection ends at 12, and the next > after 12
    // closes the second token, so that one gets selected.
    const struct {
        std::size_t start, length;
        bool outside;
        const char* selected;  // what select=true leaves selected
    } cases[] = {
        {0, 0, true, ""},
        {9, 0, true, ""},
        {23, 0, true, ""},
        {3, 0, false, "<InpRoot>"},
        {1, 0, false, "<InpRoot>"},
        {8, 0, false, "<InpRoot>"},
        {12, 0, false, "<InpSubFolder>"},
        {22, 0, false, "<InpSubFolder>"},
        {2, 3, false, "<InpRoot>"},       // a selection inside a token
        {0, 9, true, "<InpRoot>"},        // a whole token selected is outside
        {0, 23, true, "<InpRoot><InpSubFolder>"},
        {5, 7, false, "<InpSubFolder>"},  // across two tokens: the one that closes after it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + "+" + std::to_string(c.length));
        // Each call gets its own box, since select=true can move the selection and the first check
        // needs it untouched.
        FakeTextBox looked(text, c.start, c.length);
        EXPECT_EQ(CheckMacroAtCaret(looked, false), c.outside);
        EXPECT_EQ(looked.start, c.start) << "no selection without select";
        FakeTextBox box(text, c.start, c.length);
        EXPECT_EQ(CheckMacroAtCaret(box, true), c.outside);
        EXPECT_EQ(box.Selected(), c.selected);
    }
    // Plain text around tokens, and a token never closed.
    const struct {
        const char* text;
        std::size_t caret;
        bool outside;
    } more[] = {
        {"Inv-<BcValue1>-x", 4, true},  {"Inv-<BcValue1>-x", 5, false}, {"Inv-<BcValue1>-x", 14, true},
        {"Inv-<BcValue1>-x", 16, true}, {"a<b", 2, false},               {"a>b", 1, false}, {"a>b", 2, true},
        {"", 0, true},
    };
    // One bracket is enough to be inside: in a<b caret 2 follows an unclosed <, and in a>b caret 1
    // precedes a > that nothing opened. The token in the Inv- text spans 4 to 14, so both those
    // carets are outside.
    for (const auto& c : more) {
        FakeTextBox box(c.text, c.caret, 0);
        EXPECT_EQ(CheckMacroAtCaret(box, true), c.outside) << c.text << " at " << c.caret;
    }
    FakeTextBox open("a<bc", 3, 0);
    EXPECT_FALSE(CheckMacroAtCaret(open, true));
    EXPECT_EQ(open.length, 0u) << "a token without its > is not selected";
}

class MacroPopUpCommandsTest : public ::testing::Test {
protected:
    // Services() runs while commands_ is being built, before calls_, chosen_ and clipboard_ exist.
    // The lambdas just capture this and use those members later, so no service may be called
    // during construction.
    MacroPopUpCommandsTest() : commands_(macros_, Services()) { BuildMacroTable(macros_); }

    // The lambdas point to the fixture and must not outlive it. chosen_ answers whichever dialog
    // runs next, and an empty one stands for cancelling.
    PopUpServices Services() {
        PopUpServices s;
        s.openFile = [this](const std::string& start, const std::string& filters, const std::string& title) {
            calls_.push_back("open " + start + " | " + filters + " | " + title);
            return chosen_;
        };
        s.saveFile = [this](const std::string& start, const std::string& types, const std::string& defext) {
            calls_.push_back("save " + start + " | " + types + " | " + defext);
            return chosen_;
        };
        s.selectFolder = [this](const std::string& start, const std::string& title) {
            calls_.push_back("folder " + start + " | " + title);
            return chosen_;
        };
        // The return type is written out because the two returns differ in type. nullopt marks a
        // dialog closed without OK, as opposed to a confirmed list.
        s.fileList = [this](const std::string& list, const std::string& filter) -> std::optional<std::string> {
            calls_.push_back("list " + list + " | " + filter);
            if (chosen_.empty()) return std::nullopt;
            return chosen_;
        };
        s.clipboardText = [this] { return clipboard_; };
        s.setClipboardText = [this](const std::string& text) { clipboard_ = text; };
        s.formsEnable = [this](bool enable) { calls_.push_back(enable ? "enable" : "disable"); };
        s.newReport = [this](const std::string& command) { calls_.push_back("newReport " + command); };
        s.presetReport = [this](const std::string& parameter) { calls_.push_back("presetReport " + parameter); };
        s.submitFiles = [this](const std::string& parameter) { calls_.push_back("submitFiles " + parameter); };
        return s;
    }

    MacroContext context_;
    clsXmlSettings settings_;
    clsMacros macros_{context_, settings_};
    MacroPopUpCommands commands_;
    std::vector<std::string> calls_;
    std::string chosen_;
    std::optional<std::string> clipboard_;
};

TEST_F(MacroPopUpCommandsTest, TextCommands) {
    commands_.defaultFolderTemplate = "<OutputRoot>/Out/";
    commands_.defaultFileTemplate = "<SessionID>";
    // Expected carets are worked out from the size of the marker strings, so the table makes no
    // assumption about their length.
    const std::string n = AnyNumberChar();
    // $AN, $AA and a plain macro replace the selection or insert at a bare caret: 1+3 in abcdef
    // takes out bcd, and the caret lands after the new text. $ANS and $AAS ignore the selection
    // and append at the end. A leading *, $DD, $DF and $CL replace the whole text, wherever the
    // caret was.
    const struct {
        const char* command;
        std::string text;
        std::size_t start, length;
        std::string result;
        std::size_t caret;
    } cases[] = {
        {"<$AN>", "abcdef", 1, 3, "a" + n + "ef", 1 + n.size()},
        {"<$AA>", "ab", 1, 0, "a" + AnyCharChar() + "b", 1 + AnyCharChar().size()},
        {"<$ANS>", "abcdef", 1, 3, "abcdef" + NumbersToEndChar(), 6 + NumbersToEndChar().size()},
        {"<$AAS>", "ab", 0, 0, "ab" + CharsToEndChar(), 2 + CharsToEndChar().size()},
        {"*<OutputRoot>", "/old/<SessionID>/x", 3, 2, "<OutputRoot>", 12},
        {"<SessionID>", "ab", 1, 0, "a<SessionID>b", 12},
        {"<SessionID>", "abcd", 1, 2, "a<SessionID>d", 12},
        {"<$DD>", "x", 0, 1, "<OutputRoot>/Out/", 17},
        {"<$DF>", "x", 1, 0, "<SessionID>", 11},
        {"<$CL>", "abc", 1, 1, "", 0},
        {"<$DE>", "abc", 1, 0, "abc", 1},   // a catalogue command that no window does
        {"<$BVS>", "abc", 1, 0, "abc", 1},  // not a command at all
        {"<$SEP>", "abc", 1, 0, "abc", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        FakeTextBox box(c.text, c.start, c.length);
        commands_.DoPopUpCommand(box, c.command);
        EXPECT_EQ(box.text, c.result);
        EXPECT_EQ(box.start, c.caret);
        EXPECT_EQ(box.length, 0u);
    }
    EXPECT_TRUE(calls_.empty());
}

TEST_F(MacroPopUpCommandsTest, CopyAndPaste) {
    FakeTextBox box("<SessionID>-a", 2, 0);
    // Nothing is selected here, yet the whole text has to be copied.
    commands_.DoPopUpCommand(box, "<$CPY>");
    EXPECT_EQ(clipboard_, "<SessionID>-a");

    // Pasting replaces the whole box, not just the selected 1+2, after dropping what the box's
    // rules refuse: ? and line breaks in the File case, : and the line break in the Folder case,
    // which keeps its slashes. An absent or empty clipboard must not wipe the box.
    const struct {
        std::optional<std::string> clipboard;
        MacroBoxRules rules;
        const char* result;
    } cases[] = {
        {std::nullopt, MacroBoxRules::File, "keep"},  // no text on the clipboard
        {std::string(), MacroBoxRules::File, "keep"},
        {std::string("<InpFile>?x\r\ny"), MacroBoxRules::File, "<InpFile>xy"},
        {std::string("/a:b/\n"), MacroBoxRules::Folder, "/ab/"},
        {std::string("a?b"), MacroBoxRules::None, "a?b"},
    };
    for (const auto& c : cases) {
        clipboard_ = c.clipboard;
        FakeTextBox target("keep", 1, 2);
        target.rules = c.rules;
        commands_.DoPopUpCommand(target, "<$PST>");
        EXPECT_EQ(target.text, c.result);
    }
}

TEST_F(MacroPopUpCommandsTest, FolderDialogStartsAtTheExpandedTextAndWritesDocumentsAsItsMacro) {
    const std::string documents = GetMyDocumentsFolder();
    FakeTextBox box("<MyDocuments>/in<Bogus>", 0, 0);
    box.items["dirtitle"] = "Output folder";
    chosen_ = documents + "/scans//2026";
    // The dialog starts at the expanded text, where the unknown Bogus becomes nothing and leaves
    // /in. On the way back the documents prefix turns into its macro, the double slash becomes one
    // and a closing slash is added.
    commands_.DoPopUpCommand(box, "<$SD>");
    EXPECT_EQ(calls_, (std::vector<std::string>{"disable", "folder " + documents + "/in | Output folder", "enable"}));
    EXPECT_EQ(box.text, "<MyDocuments>/scans/2026/");
    EXPECT_EQ(box.start, box.text.size());

    chosen_.clear();  // cancelled
    commands_.DoPopUpCommand(box, "<$SD>");
    EXPECT_EQ(box.text, "<MyDocuments>/scans/2026/");

    chosen_ = "/srv/out";
    FakeTextBox other("/x", 0, 0);
    commands_.DoPopUpCommand(other, "<$SD>");
    EXPECT_EQ(other.text, "/srv/out/");
}

TEST_F(MacroPopUpCommandsTest, SelectFileOpensOrSavesByTheBindingItems) {
    chosen_ = "/srv/reports/day.csv";
    FakeTextBox save("<OutputRoot>/r.csv", 0, 0);
    // A filesave item switches $SF to the save dialog and supplies its types, and filefilters is
    // then passed over.
    save.items = {{"filesave", "*.csv;*.txt"}, {"defext", "csv"}, {"filefilters", "ignored|*.x"}};
    commands_.DoPopUpCommand(save, "<$SF>");
    EXPECT_EQ(calls_, (std::vector<std::string>{"disable", "save <OutputRoot>/r.csv | *.csv;*.txt | csv", "enable"}))
        << "the save dialog starts at the text as written";
    EXPECT_EQ(save.text, "/srv/reports/day.csv");

    calls_.clear();
    chosen_ = "/scans/a.tif";
    // Unlike the save dialog, the open dialog starts at the expanded text, so Bogus vanishes from
    // the path.
    FakeTextBox open("/scans/<Bogus>b.tif", 0, 0);
    open.items = {{"filefilters", "Images|*.tif"}, {"filetitle", "Sample file"}};
    commands_.DoPopUpCommand(open, "<$SF>");
    EXPECT_EQ(calls_, (std::vector<std::string>{"disable", "open /scans/b.tif | Images|*.tif | Sample file", "enable"}));
    EXPECT_EQ(open.text, "/scans/a.tif");

    chosen_.clear();
    commands_.DoPopUpCommand(open, "<$SF>");
    EXPECT_EQ(open.text, "/scans/a.tif") << "a cancelled dialog leaves the box";
}

TEST_F(MacroPopUpCommandsTest, AFailingOpenDialogIsShownAndTheWindowsComeBack) {
    // Swaps one service after construction. The return type is written out because a lambda that
    // just throws would otherwise deduce void.
    commands_.Services().openFile = [this](const std::string&, const std::string&, const std::string&) -> std::string {
        calls_.push_back("open");
        throw SvError(5, "Dialogs", "no dialog");
    };
    test::MessageBoxCapture boxes;
    FakeTextBox box("/a.tif", 0, 0);
    commands_.DoPopUpCommand(box, "<$SF>");
    // The enable must follow even though the dialog threw, or the windows would stay disabled.
    EXPECT_EQ(calls_, (std::vector<std::string>{"disable", "open", "enable"}));
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_NE(boxes.Texts()[0].find("FileOpen"), std::string::npos);
    EXPECT_NE(boxes.Texts()[0].find("no dialog"), std::string::npos);
    EXPECT_EQ(box.text, "/a.tif");
}

TEST_F(MacroPopUpCommandsTest, FileListDialog) {
    FakeTextBox box("\"/a.tif\" ", 0, 0);
    box.items["filefilters"] = "*.tif";
    chosen_ = "\"/a.tif\" \"/b/\" ";
    commands_.DoPopUpCommand(box, "<$SM>");
    // The list is passed on with its trailing space; that space and the log's own separator make
    // the two before the bar.
    EXPECT_EQ(calls_, (std::vector<std::string>{"disable", "list \"/a.tif\"  | *.tif", "enable"}));
    EXPECT_EQ(box.text, "\"/a.tif\" \"/b/\" ");
    EXPECT_EQ(box.start, box.text.size());
    chosen_.clear();  // closed without OK
    commands_.DoPopUpCommand(box, "<$SM>");
    EXPECT_EQ(box.text, "\"/a.tif\" \"/b/\" ");
}

TEST_F(MacroPopUpCommandsTest, WindowCommandsGoToTheirWindowsWithTheirParameters) {
    FakeTextBox box("keep", 1, 0);
    // The parameter starts after the first colon, so a:b arrives whole. newReport gets the full
    // command, brackets included, which lets it tell $RSES from $RLOG.
    for (const char* command : {"<$RSES>", "<$RLOG>", "<$PREP>:PSTD", "<$SUPT>:RPRT", "<$SUPT>:a:b"}) {
        commands_.DoPopUpCommand(box, command);
    }
    EXPECT_EQ(calls_, (std::vector<std::string>{"newReport <$RSES>", "newReport <$RLOG>", "presetReport PSTD",
                                                "submitFiles RPRT", "submitFiles a:b"}));
    EXPECT_EQ(box.text, "keep");
}

TEST_F(MacroPopUpCommandsTest, OnlyCommandsWithAWindowAreOffered) {
    for (const char* name : {"SessionID", "OutputRoot", "$SEP", "$CL", "$DD", "$AN", "$SF", "$SD", "$SM", "$CPY",
                             "$PST", "$RSES", "$PREP", "$SUPT"}) {
        EXPECT_TRUE(commands_.IsOffered(name)) << name;
    }
    for (const char* name : {"$IF", "$SP", "$DE", "$BVS"}) EXPECT_FALSE(commands_.IsOffered(name)) << name;

    // No service is set here. DoPopUpCommand can be handed a command that was not offered, so it
    // has to check for the service itself.
    MacroPopUpCommands bare(macros_, {});
    for (const char* name : {"$SF", "$SD", "$SM", "$CPY", "$PST", "$RSES", "$PREP", "$SUPT"}) {
        EXPECT_FALSE(bare.IsOffered(name)) << name;
    }
    FakeTextBox box("keep", 0, 0);
    bare.DoPopUpCommand(box, "<$SD>");
    bare.DoPopUpCommand(box, "<$PST>");
    bare.DoPopUpCommand(box, "<$RSES>");
    EXPECT_EQ(box.text, "keep") << "a command without its window does nothing";
}

}  // namespace
}  // namespace sv
