/*
 * Decides which characters and keys a template box accepts and cleans its text after a change.
 * Token boundaries come from SplitMacroTokens, so filtering and clean-up work on the stretches
 * between tokens and treat each token as a unit. The filter knows no macro table; CleanTemplate is
 * the step that looks names up.
 */
#include "editors/MacroTextRules.h"

#include "foundation/UtilStrings.h"
#include "processing/MacroTokens.h"
#include "processing/clsMacros.h"

#include <algorithm>

namespace sv {

namespace {

bool IsTokenMark(char c) { return c == '<' || c == '>'; }

}  // namespace

MacroBoxRules RulesForCaption(std::string_view caption) {
    const std::string lower = ToLowerText(caption);
    // The order settles captions that match more than once: "Text file" contains both "ext" and
    // "file" and gets the File rules.
    if (lower.find("folder") != std::string::npos) return MacroBoxRules::Folder;
    if (lower.find("file") != std::string::npos) return MacroBoxRules::File;
    if (lower.find("ext") != std::string::npos) return MacroBoxRules::Extension;
    return MacroBoxRules::None;
}

bool RefusesCharacter(MacroBoxRules rules, std::string_view character) {
    // A character of several UTF-8 bytes is never refused, as all the refused ones are single
    // bytes.
    if (rules == MacroBoxRules::None || character.size() != 1) return false;
    const char c = character.front();
    // ":" is refused in folders too: there are no drive letters, and names stay valid on
    // shared Windows folders.
    if (std::string_view("<>?*|:").find(c) != std::string_view::npos) return true;
    return rules != MacroBoxRules::Folder && (c == '/' || c == '\\');
}

bool RefusesDelete(std::string_view text, std::size_t caret) {
    return caret < text.size() && IsTokenMark(text[caret]);
}

bool RefusesBackspace(std::string_view text, std::size_t caret) {
    return caret > 0 && caret <= text.size() && IsTokenMark(text[caret - 1]);
}

std::string FilterInsertedText(MacroBoxRules rules, std::string_view text) {
    std::string out;
    std::size_t from = 0;
    const auto plain = [&](std::string_view part) {
        for (char c : part) {
            if (c == '\r' || c == '\n') continue;
            if (RefusesCharacter(rules, std::string_view(&c, 1))) continue;
            out += c;
        }
    };
    for (const MacroToken& token : SplitMacroTokens(text)) {
        plain(text.substr(from, token.pos - from));
        // A token broken by a line break is no token: its characters are filtered one by one.
        if (token.text.find_first_of("\r\n") != std::string::npos) {
            plain(token.text);
        } else {
            out += token.text;
        }
        from = token.pos + token.text.size();
    }
    plain(text.substr(std::min(from, text.size())));
    return out;
}

std::string CleanTemplate(clsMacros& macros, std::string_view text, std::size_t* caret) {
    std::size_t at = caret != nullptr ? std::min(*caret, text.size()) : 0;
    std::string kept;
    std::size_t from = 0;
    std::size_t newCaret = at;
    for (const MacroToken& token : SplitMacroTokens(text)) {
        // A known token is not copied here: from stays put, so the token is carried over with the
        // next stretch of kept text.
        if (macros.Find(ParseMacroToken(token.text).name) != nullptr) continue;
        kept.append(text.substr(from, token.pos - from));
        const std::size_t end = token.pos + token.text.size();
        // A caret inside or after a removed token moves back with the text.
        if (at > token.pos) newCaret -= std::min(at, end) - token.pos;
        from = end;
    }
    kept.append(text.substr(std::min(from, text.size())));
    const std::size_t lead = kept.find_first_not_of(' ');
    std::string trimmed = TrimBlanks(kept);
    if (caret != nullptr) {
        // Leading blanks cut by the trim shift the caret too: with "  ab" kept, a caret at 3
        // becomes 1. If only blanks are left, the cut is the whole length and the caret ends at 0.
        const std::size_t cut = lead == std::string::npos ? kept.size() : lead;
        *caret = std::min(newCaret > cut ? newCaret - cut : 0, trimmed.size());
    }
    return trimmed;
}

std::string ReadableTemplate(clsMacros& macros, std::string_view text) {
    return macros.ExpandFmt(text, "&b", true);
}

}  // namespace sv
