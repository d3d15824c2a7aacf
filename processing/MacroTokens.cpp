/*
 * Finds macro tokens in a text and takes tokens, names and templates apart. SplitMacroTokens does
 * the searching; the parsing functions take a single token, with or without its angle brackets,
 * and look for separators in its body. Nothing is expanded or checked against known names here.
 * The results are copies, so they outlive the text they came from.
 */
#include "processing/MacroTokens.h"

namespace sv {

namespace {

std::string_view TrimBlanks(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

std::string_view BodyOf(std::string_view token) {
    if (token.size() >= 2 && token.front() == '<' && token.back() == '>') return token.substr(1, token.size() - 2);
    return token;
}

std::string_view BeforeColon(std::string_view s) { return s.substr(0, s.find(':')); }

}  // namespace

std::vector<MacroToken> SplitMacroTokens(std::string_view text) {
    std::vector<MacroToken> tokens;
    std::size_t lt = text.find('<');
    while (lt != std::string_view::npos) {
        const std::size_t next = text.find('<', lt + 1);
        const std::string_view piece =
            text.substr(lt + 1, next == std::string_view::npos ? std::string_view::npos : next - lt - 1);
        const std::size_t gt = piece.find('>');
        if (piece.size() >= 2 && gt != std::string_view::npos) {
            // The offset is relative to the piece, which starts after "<", so 2 is added to cover
            // both brackets: in "<ab>c" it is 2 and the token has 4 characters.
            tokens.push_back({lt, std::string(text.substr(lt, gt + 2))});
        }
        // Goes on at the next "<" whether or not this piece closed, so an unclosed "<" costs only
        // its own piece.
        lt = next;
    }
    return tokens;
}

MacroTokenParts ParseMacroToken(std::string_view token) {
    const std::string_view body = BodyOf(token);
    MacroTokenParts parts;
    // The colon is cut first, so a "#" inside the parameter stays there: "<bcp#val:x#y>" gives
    // "bcp", "val" and "x#y".
    const std::size_t colon = body.find(':');
    const std::string_view head = body.substr(0, colon);
    if (colon != std::string_view::npos) parts.param = std::string(body.substr(colon + 1));
    const std::size_t hash = head.find('#');
    parts.name = std::string(head.substr(0, hash));
    if (hash != std::string_view::npos) parts.subMacro = std::string(head.substr(hash + 1));
    return parts;
}

std::string MacroTokenKey(std::string_view token) { return std::string(BeforeColon(BodyOf(token))); }

NameTemplateParts SplitTemplateParts(std::string_view nameTemplate) {
    NameTemplateParts parts;
    std::string* slots[] = {&parts.folder, &parts.file, &parts.ext};
    std::size_t from = 0;
    for (std::string* slot : slots) {
        const std::size_t bar = nameTemplate.find('|', from);
        *slot = std::string(nameTemplate.substr(from, bar == std::string_view::npos ? std::string_view::npos : bar - from));
        // Leaves the remaining slots empty: "out|doc" has no extension part.
        if (bar == std::string_view::npos) break;
        from = bar + 1;
    }
    return parts;
}

std::string NormalizeMacroName(std::string_view name) {
    // Trimmed before the bracket test and again after the cut, so " < Fidx : i6 > " becomes
    // "Fidx". Case is kept.
    const std::string_view trimmed = TrimBlanks(name);
    const std::string_view inner =
        trimmed.size() >= 2 && trimmed.front() == '<' && trimmed.back() == '>' ? trimmed.substr(1, trimmed.size() - 2)
                                                                                : trimmed;
    return std::string(TrimBlanks(BeforeColon(inner)));
}

}  // namespace sv
