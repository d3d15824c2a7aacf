/*
 * Exercises the text rules behind a macro template box on plain strings, with no widget involved.
 * A caption selects a rule set, and that set decides which typed characters are refused and what
 * survives when text is inserted. Inserting and cleaning are two separate steps: the insert filter
 * lets an unknown token through whole, and cleaning, which needs the macro table, removes it
 * afterwards. Cleaning can also carry a caret along, so that it stays next to the same text when
 * something before it goes.
 */
#include "editors/MacroTextRules.h"

#include "processing/MacroCatalogue.h"
#include "foundation/clsXmlSettings.h"
#include "processing/MacroContext.h"
#include "processing/clsMacros.h"

#include <gtest/gtest.h>

#include <string>

namespace sv {
namespace {

TEST(MacroTextRulesTest, RulesFollowTheCaption) {
    EXPECT_EQ(RulesForCaption("Folder"), MacroBoxRules::Folder);
    EXPECT_EQ(RulesForCaption("Output FOLDER name"), MacroBoxRules::Folder);
    EXPECT_EQ(RulesForCaption("File"), MacroBoxRules::File);
    EXPECT_EQ(RulesForCaption("Extension"), MacroBoxRules::Extension);
    EXPECT_EQ(RulesForCaption("Folder of the file"), MacroBoxRules::Folder) << "folder is looked for first";
    EXPECT_EQ(RulesForCaption("Pattern"), MacroBoxRules::None);
    EXPECT_EQ(RulesForCaption(""), MacroBoxRules::None);
}

TEST(MacroTextRulesTest, RefusedCharactersByBoxKind) {
    const struct {
        const char* character;
        // Only the two path separators tell Folder from File and Extension, since a folder
        // template may hold several levels.
        bool folder, file, extension, none;
    } cases[] = {
        {"<", true, true, true, false},   {">", true, true, true, false},  {"?", true, true, true, false},
        {"*", true, true, true, false},   {"|", true, true, true, false},  {":", true, true, true, false},
        {"/", false, true, true, false},  {"\\", false, true, true, false}, {"a", false, false, false, false},
        {".", false, false, false, false}, {" ", false, false, false, false},
        {"\xc3\xb1", false, false, false, false},  // a pattern symbol
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.character);
        EXPECT_EQ(RefusesCharacter(MacroBoxRules::Folder, c.character), c.folder);
        EXPECT_EQ(RefusesCharacter(MacroBoxRules::File, c.character), c.file);
        EXPECT_EQ(RefusesCharacter(MacroBoxRules::Extension, c.character), c.extension);
        EXPECT_EQ(RefusesCharacter(MacroBoxRules::None, c.character), c.none);
    }
}

TEST(MacroTextRulesTest, DeleteAndBackspaceNeverCutAToken) {
    // Delete acts on the character after the caret and Backspace on the one before it, so the
    // refused positions differ by one: 1 and 9 for Delete, 2 and 10 for Backspace.
    const std::string text = "a<InpFile>b";  // the token spans 1..10
    EXPECT_FALSE(RefusesDelete(text, 0));
    EXPECT_TRUE(RefusesDelete(text, 1)) << "before its <";
    EXPECT_TRUE(RefusesDelete(text, 9)) << "before its >";
    EXPECT_FALSE(RefusesDelete(text, 10));
    EXPECT_FALSE(RefusesDelete(text, 11)) << "at the end";
    EXPECT_FALSE(RefusesBackspace(text, 0)) << "at the start";
    EXPECT_FALSE(RefusesBackspace(text, 1));
    EXPECT_TRUE(RefusesBackspace(text, 2)) << "after its <";
    EXPECT_TRUE(RefusesBackspace(text, 10)) << "after its >";
    EXPECT_FALSE(RefusesBackspace(text, 11));
}

TEST(MacroTextRulesTest, InsertedTextKeepsTokensAndLosesRefusedCharacters) {
    // A lone bracket counts as a refused character: "a > b" loses it under File and keeps both
    // blanks. Line breaks go even under None, where nothing else is dropped.
    const struct {
        MacroBoxRules rules;
        const char* in;
        const char* out;
    } cases[] = {
        {MacroBoxRules::File, "<NoSuchMacro>x", "<NoSuchMacro>x"},  // tokens are left to the clean-up
        {MacroBoxRules::File, "a?b:c/d\\e<SessionID>", "abcde<SessionID>"},
        {MacroBoxRules::Folder, "/srv/scans:1/<InpFolder>", "/srv/scans1/<InpFolder>"},
        {MacroBoxRules::Folder, "line one\r\nline two\n", "line oneline two"},
        {MacroBoxRules::File, "<Inp\nFile>", "InpFile"},  // a token broken by a line is no token
        {MacroBoxRules::File, "a > b", "a  b"},
        {MacroBoxRules::None, "a?b*\n<x>", "a?b*<x>"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FilterInsertedText(c.rules, c.in), c.out) << c.in;
    }
}

// macros_ is built from references to the other two members, so it has to stay declared after
// them.
class CleanTemplateTest : public ::testing::Test {
protected:
    CleanTemplateTest() { BuildMacroTable(macros_); }
    MacroContext context_;
    clsXmlSettings settings_;
    clsMacros macros_{context_, settings_};
};

TEST_F(CleanTemplateTest, TrimsAndDropsUnknownTokens) {
    EXPECT_EQ(CleanTemplate(macros_, " <SessionID> "), "<SessionID>");
    EXPECT_EQ(ReadableTemplate(macros_, "<SessionID>"), "<Session Id>");
    EXPECT_EQ(CleanTemplate(macros_, "<NoSuchMacro>x"), "x");
    // Only the token itself is cut, so the hyphens on both sides of <Bogus:3> remain and meet as
    // "--".
    EXPECT_EQ(CleanTemplate(macros_, "Inv-<inpfile>-<Bogus:3>-<BcValue1:s1,3>"), "Inv-<inpfile>--<BcValue1:s1,3>")
        << "names are found without regard to case, parameters kept";
    EXPECT_EQ(CleanTemplate(macros_, "a < zz > c"), "a  c") << "\"< zz >\" reads as a token that names nothing";
    EXPECT_EQ(ReadableTemplate(macros_, "Scan <InpBaseName>.<Bogus>"), "Scan <Input base name>.");
}

TEST_F(CleanTemplateTest, TheCaretMovesWithItsText) {
    // <Bogus> covers positions 2 to 9, seven characters, so a caret at 11 moves to 4 and one at 5
    // falls back to 2, where the token began. In "  ab  " a caret at 6 loses the two leading
    // blanks and is then held to the new length, 2.
    const struct {
        const char* in;
        std::size_t caret;
        const char* out;
        std::size_t caretOut;
    } cases[] = {
        {"ab<Bogus>cd", 11, "abcd", 4},      // after the removed token
        {"ab<Bogus>cd", 5, "abcd", 2},       // inside it
        {"ab<Bogus>cd", 1, "abcd", 1},       // before it
        {"  ab  ", 4, "ab", 2},              // leading blanks go
        {"  ab  ", 6, "ab", 2},              // trailing blanks go
        {"   ", 2, "", 0},
    };
    for (const auto& c : cases) {
        // The caret is read and written through the pointer, so each case works on a copy.
        std::size_t caret = c.caret;
        EXPECT_EQ(CleanTemplate(macros_, c.in, &caret), c.out) << c.in;
        EXPECT_EQ(caret, c.caretOut) << c.in << " at " << c.caret;
    }
}

}  // namespace
}  // namespace sv
