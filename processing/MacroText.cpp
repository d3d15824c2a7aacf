/*
 * Cuts paths, steps through UTF-8 text and reads numbers for the macro values. The path functions
 * all work from the last "/", with base and extension both cut from the same last part, so they
 * agree on where a name ends. Counting and slicing share one step function, so a length from
 * Utf8Length fits the positions Utf8Mid takes. Parameter items go through the strict number reader
 * and turn anything unreadable into 0.
 */
#include "processing/MacroText.h"

#include "foundation/PageReference.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace sv {

namespace {

// Bytes of the UTF-8 sequence that begins with lead (1 for a byte that begins none).
std::size_t SequenceLength(unsigned char lead) {
    // Leads above 0xF4 fall through to the next line and count 1. Continuation bytes and 0xC0 and
    // 0xC1, which can't begin a valid sequence, count 1 as well.
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC2) return 2;
    return 1;
}

// The byte length of the character at offset i (a broken sequence counts one byte).
std::size_t CharAt(std::string_view text, std::size_t i) {
    const std::size_t n = SequenceLength(static_cast<unsigned char>(text[i]));
    // A sequence cut off by the end of the text counts one byte, so the continuation check never
    // reads past the end. The result is at least 1, which is what makes the loops over a text
    // finish.
    if (n == 1 || i + n > text.size()) return 1;
    for (std::size_t k = 1; k < n; ++k) {
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 1;
    }
    return n;
}

}  // namespace

std::string PathLastPart(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string PathFolderPart(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return {};
    if (slash == 0) return "/";
    return std::string(path.substr(0, slash));
}

std::string PathBasePart(std::string_view path) {
    const std::string last = PathLastPart(path);
    // The search runs on the last part only, so a dot in a folder name is ignored: "/a.b/file" has
    // base "file" and no extension.
    const std::size_t dot = last.rfind('.');
    return dot == std::string::npos ? last : last.substr(0, dot);
}

std::string PathExtPart(std::string_view path) {
    const std::string last = PathLastPart(path);
    const std::size_t dot = last.rfind('.');
    return dot == std::string::npos ? std::string() : last.substr(dot + 1);
}

std::int32_t PageOfReference(const std::string& path) {
    return GetPageNumberText(path).empty() ? 1 : GetPageNumber(path);
}

std::size_t Utf8Length(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); i += CharAt(text, i)) ++count;
    return count;
}

std::string Utf8Mid(std::string_view text, std::size_t start, std::size_t count) {
    std::size_t i = 0;
    // Stops at the end of the text, so a start beyond it leaves an empty result and substr never
    // gets an offset out of range.
    for (std::size_t n = 0; n < start && i < text.size(); ++n) i += CharAt(text, i);
    std::size_t end = i;
    for (std::size_t n = 0; n < count && end < text.size(); ++n) end += CharAt(text, end);
    return std::string(text.substr(i, end - i));
}

bool ReadWholeNumber(std::string_view text, std::int32_t& number) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    // std::from_chars accepts a minus sign but no plus, so the plus is removed first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    std::int32_t read = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), read);
    // The whole text must be consumed: "12a" fails although 12 was read. The caller's number is
    // left untouched on failure, which FileIndexValue relies on to keep its width.
    if (ec != std::errc() || end != text.data() + text.size()) return false;
    number = read;
    return true;
}

std::int32_t WholeNumberOrZero(std::string_view text) {
    std::int32_t number = 0;
    return ReadWholeNumber(text, number) ? number : 0;
}

ParamItems ReadParams(std::string_view param) {
    ParamItems items;
    std::size_t from = 0;
    while (from <= param.size()) {
        const std::size_t colon = std::min(param.find(':', from), param.size());
        const std::string_view item = param.substr(from, colon - from);
        if (!item.empty()) {
            const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(item[0])));
            // The entry is made even without a number, so Has('u') is true for a bare "u" while
            // its number is 0.
            items.numbers[letter] = WholeNumberOrZero(item.substr(1));
        }
        from = colon + 1;
    }
    return items;
}

}  // namespace sv
