/*
 * Converts bytes to and from Base64 and applies a repeating-key XOR to text. Encoding turns three
 * bytes into four characters through one 24-bit number; decoding reverses this with a 256-entry
 * table built at compile time. Characters pass through Byte before they are shifted or index the
 * table, since char may be signed. ScrambleLines splits at CR LF and leaves each line to
 * ScrambleText, which starts the key afresh.
 */
#include "foundation/UtilRadix64.h"

#include <array>
#include <cstdint>

#include "foundation/SvError.h"

namespace sv {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kFill = '=';
constexpr std::int8_t kSkip = -1;
// One above the largest digit value, 63, so the fill stays distinguishable while its low six bits
// are 0.
constexpr std::int8_t kFillValue = 64;

constexpr std::array<std::int8_t, 256> MakeDecodeTable() {
    std::array<std::int8_t, 256> table{};
    for (auto& v : table) v = kSkip;
    for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
    table[static_cast<unsigned char>(kFill)] = kFillValue;
    return table;
}

constexpr std::array<std::int8_t, 256> kDecode = MakeDecodeTable();

inline unsigned char Byte(char c) { return static_cast<unsigned char>(c); }

}  // namespace

std::string Radix64Encode(std::string_view text) {
    const std::size_t n = text.size();
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    std::string out((n + 2) / 3 * 4, '\0');
    char* o = out.data();
    const char* p = text.data();
    std::size_t i = 0;
    for (; i + 3 <= n; i += 3) {
        const std::uint32_t v = (std::uint32_t{Byte(p[i])} << 16) | (std::uint32_t{Byte(p[i + 1])} << 8) |
                                Byte(p[i + 2]);
        *o++ = kAlphabet[(v >> 18) & 63];
        *o++ = kAlphabet[(v >> 12) & 63];
        *o++ = kAlphabet[(v >> 6) & 63];
        *o++ = kAlphabet[v & 63];
    }
    const std::size_t rest = n - i;
    if (rest > 0) {
        // A lone byte "A" (0x41) gives v = 0x410000, digits 16 and 16, hence "QQ==".
        std::uint32_t v = std::uint32_t{Byte(p[i])} << 16;
        if (rest == 2) v |= std::uint32_t{Byte(p[i + 1])} << 8;
        *o++ = kAlphabet[(v >> 18) & 63];
        *o++ = kAlphabet[(v >> 12) & 63];
        *o++ = rest == 2 ? kAlphabet[(v >> 6) & 63] : kFill;
        *o++ = kFill;
    }
    return out;
}

std::string Radix64Decode(std::string_view text) {
    std::string out;
    // An upper bound: a complete group uses at least four input characters and writes three bytes.
    // The surplus is cut at the end.
    out.resize(text.size() / 4 * 3);
    char* const begin = out.data();
    char* o = begin;
    std::int8_t q[4];
    int filled = 0;
    for (char c : text) {
        const std::int8_t v = kDecode[Byte(c)];
        if (v == kSkip) continue;
        q[filled++] = v;
        if (filled < 4) continue;
        filled = 0;
        // "=" counts as 0 in the bit arithmetic; in the last two places it also cuts output.
        const std::uint32_t a = q[0] & 63, b = q[1] & 63, c3 = q[2] & 63, d = q[3] & 63;
        const std::uint32_t bits = (a << 18) | (b << 12) | (c3 << 6) | d;
        o[0] = static_cast<char>(bits >> 16);
        o[1] = static_cast<char>(bits >> 8);
        o[2] = static_cast<char>(bits);
        o += 3;
        // Each fill takes back one written byte: "QQ==" writes three and keeps one. A following
        // group overwrites the others.
        if (q[3] == kFillValue) --o;
        if (q[2] == kFillValue) --o;
    }
    out.resize(static_cast<std::size_t>(o - begin));
    return out;
}

std::string ScrambleText(std::string_view line, std::string_view key) {
    if (key.empty()) RaiseStandardError(err::kInvalidCall, "ScrambleText");
    std::string out(line.size(), '\0');
    std::size_t k = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        // Line byte "A" (0x41) with key byte "k" (0x6B) gives 0xAA. When both bytes are below 128
        // the result is at least 128, so it cannot be a CR or LF that would split the line later.
        out[i] = static_cast<char>(Byte(line[i]) ^ Byte(key[k]) ^ 0x80u);
        if (++k == key.size()) k = 0;
    }
    return out;
}

std::string ScrambleLines(std::string_view text, std::string_view key) {
    std::string out;
    // Tested before the key, so an empty text with an empty key raises nothing.
    if (text.empty()) return out;
    if (key.empty()) RaiseStandardError(err::kInvalidCall, "ScrambleLines");
    out.reserve(text.size() + 4);
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find("\r\n", start);
        const std::string_view line =
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        out += ScrambleText(line, key);
        out += "\r\n";
        if (end == std::string_view::npos) break;
        start = end + 2;
    }
    return out;
}

}  // namespace sv
