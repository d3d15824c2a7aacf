#include "processing/MacroTokens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using sv::MacroToken;

std::vector<std::string> Texts(const std::vector<MacroToken>& tokens) {
    std::vector<std::string> texts;
    for (const MacroToken& t : tokens) texts.push_back(t.text);
    return texts;
}

TEST(MacroTokens, CutsTextAtEveryOpeningBracket) {
    struct Case {
        const char* text;
        std::vector<std::string> tokens;
    } cases[] = {
        {"", {}},
        {"plain text", {}},
        {"x>y", {}},                                  // ">" alone opens nothing
        {"a<b", {}},                                  // never closed
        {"<", {}},
        {"<>", {}},                                   // one character after "<": no token
        {"<>x", {"<>"}},                              // the empty token, which no macro matches
        {"<a<InpFile>>", {"<InpFile>"}},              // nested: the inner "<" starts a new piece
        {"<a>b<c>", {"<a>", "<c>"}},
        {"<InpFile><InpFile>", {"<InpFile>", "<InpFile>"}},  // repeated: listed each time
        {"<fidx:i3:v<OutputRoot>>", {"<OutputRoot>"}},
        {"<bcp#val:x:y>", {"<bcp#val:x:y>"}},
        {"A/<B>", {"<B>"}},                           // the escapes of value text mean nothing here
        {"<x>>", {"<x>"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Texts(sv::SplitMacroTokens(c.text)), c.tokens) << c.text;
}

TEST(MacroTokens, KnowsWhereEachTokenStands) {
    const auto tokens = sv::SplitMacroTokens("ab<x>c<y>");
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[0].pos, 2u);
    EXPECT_EQ(tokens[1].pos, 6u);
}

TEST(MacroTokens, SplitsTheBody) {
    struct Case {
        const char* token;
        const char* name;
        const char* sub;
        const char* param;
        const char* key;
    } cases[] = {
        {"<InpFile>", "InpFile", "", "", "InpFile"},
        {"<fidx:i6>", "fidx", "", "i6", "fidx"},
        {"<fil#path>", "fil", "path", "", "fil#path"},
        {"<bcp#val:x:y>", "bcp", "val", "x:y", "bcp#val"},
        {"<a:b#c>", "a", "", "b#c", "a"},  // the name ends at the first ":" before "#" is looked for
        {"<>", "", "", "", ""},
    };
    for (const Case& c : cases) {
        const sv::MacroTokenParts parts = sv::ParseMacroToken(c.token);
        EXPECT_EQ(parts.name, c.name) << c.token;
        EXPECT_EQ(parts.subMacro, c.sub) << c.token;
        EXPECT_EQ(parts.param, c.param) << c.token;
        EXPECT_EQ(sv::MacroTokenKey(c.token), c.key) << c.token;
    }
}

TEST(MacroTokens, CutsNameTemplatesIntoThreeParts) {
    struct Case {
        const char* tmpl;
        const char* folder;
        const char* file;
        const char* ext;
    } cases[] = {
        {"", "", "", ""},
        {"a", "a", "", ""},
        {"<OutputRoot>Out|<BcValue1>|tif", "<OutputRoot>Out", "<BcValue1>", "tif"},
        {"|b|", "", "b", ""},
        {"a|b|c|d", "a", "b", "c"},
    };
    for (const Case& c : cases) {
        const sv::NameTemplateParts parts = sv::SplitTemplateParts(c.tmpl);
        EXPECT_EQ(parts.folder, c.folder) << c.tmpl;
        EXPECT_EQ(parts.file, c.file) << c.tmpl;
        EXPECT_EQ(parts.ext, c.ext) << c.tmpl;
    }
}

TEST(MacroTokens, NormalisesNames) {
    EXPECT_EQ(sv::NormalizeMacroName("  <InpFile>  "), "InpFile");
    EXPECT_EQ(sv::NormalizeMacroName("<fidx:i4>"), "fidx");
    EXPECT_EQ(sv::NormalizeMacroName("< InpFile :x>"), "InpFile");
    EXPECT_EQ(sv::NormalizeMacroName("fil#path"), "fil#path");
    EXPECT_EQ(sv::NormalizeMacroName("<x"), "<x");
}

}  // namespace
