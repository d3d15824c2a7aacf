/*
 * Converts barcode values between stored text, raw bytes, hex and an escaped display form.
 * ConvertBarcodeValue is the main path: it reads the element's stored format, decodes Base64 to
 * bytes where needed, and hands them to the helpers that write hex or escaped text. The escaped
 * form is the common middle step: BytesToEscapedText writes it and ParseEscapedText reads it back,
 * either decoding the hex groups or putting a replacement in their place. EscapedTextToUnicode
 * builds on the same parser to read UTF-16 values. No state is kept between calls.
 */
#include "processing/BarcodeValueText.h"

#include "foundation/SvError.h"
#include "foundation/UtilRadix64.h"
#include "foundation/UtilXmlAPI.h"

#include <QString>

#include <cctype>

namespace sv {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void AppendHex(std::string& out, unsigned char b) {
    out += kHexDigits[b >> 4];
    out += kHexDigits[b & 0x0F];
}

// Appends the replacement once for every two characters of a group, a half rounded to even.
void AppendReplacements(std::string& out, std::size_t groupLength, std::string_view replacement) {
    std::size_t count = groupLength / 2;
    // The division drops the half, so an odd length is rounded up only when that makes the count
    // even: 5 characters (2.5) give 2 replacements, 7 characters (3.5) give 4.
    if (groupLength % 2 == 1 && count % 2 == 1) ++count;
    for (std::size_t i = 0; i < count; ++i) out += replacement;
}

// The find text must not be empty, since the search position would then never move on. Inserted
// text is not searched again, so a replacement may contain the find text.
std::string ReplaceAll(std::string text, std::string_view find, std::string_view with) {
    std::string out;
    std::size_t from = 0;
    for (std::size_t at = text.find(find); at != std::string::npos; at = text.find(find, from)) {
        out.append(text, from, at - from);
        out += with;
        from = at + find.size();
    }
    out.append(text, from, std::string::npos);
    return out;
}

// The bytes of a Base64-stored element: its text decoded.
std::string StoredBytes(pugi::xml_node element) { return Radix64Decode(GetNodeText(element)); }

}  // namespace

std::string BarcodeTextFormatName(std::int32_t format) {
    switch (format) {
        case kBcFmtAscii: return "Ascii";
        case kBcFmtBinary: return "Binary";
        case kBcFmtAsciiHex: return "AsciiHex";
        case kBcFmtHex: return "Hex";
        case kBcFmtBase64: return "Base64";
        case kBcFmtSkipBinary: return "SkipBinary";
        case kBcFmtReplace: return "Replace";
        case kBcFmtAsciiCsv: return "AsciiCsv";
        default: return {};
    }
}

std::int32_t GetBinDataFormat(std::int32_t code) {
    switch (code) {
        case 100: return kBcFmtAsciiHex;
        case 101: return kBcFmtHex;
        case 102: return kBcFmtBase64;
        case 103: return kBcFmtSkipBinary;
        case 104: return kBcFmtReplace;
        case 111: return kBcFmtBinary;
        default: return kBcFmtAscii;
    }
}

bool IsPlainText(std::string_view text) {
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        // Looser than BytesToEscapedText, which puts 127, tab, CR and LF into hex groups; a text
        // that passes here can still come out with groups there.
        if ((b < 32 || b > 127) && b != 9 && b != 10 && b != 13) return false;
    }
    return true;
}

// Bytes to be shown in hex collect in group until a printable one, or the end, closes it, so
// neighbours share one pair of brackets: A, CR, LF, slash becomes A<0d0a>//.
std::string BytesToEscapedText(std::string_view bytes) {
    std::string out;
    std::string group;
    const auto flush = [&] {
        if (group.empty()) return;
        out += '<';
        out += group;
        out += '>';
        group.clear();
    };
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 32 || b > 126) {
            AppendHex(group, b);
            continue;
        }
        flush();
        if (c == '/' || c == '<' || c == '>') out += '/';
        out += c;
    }
    flush();
    return out;
}

std::string UnescapeText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A slash before any other character, or at the very end, stands for itself and is kept.
        if (text[i] == '/' && i + 1 < text.size() &&
            (text[i + 1] == '/' || text[i + 1] == '<' || text[i + 1] == '>')) {
            ++i;
        }
        out += text[i];
    }
    return out;
}

std::string HexToBin(std::string_view text, bool raise) {
    std::string out;
    out.reserve(text.size() / 2);
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        const int high = HexValue(text[i]);
        const int low = HexValue(text[i + 1]);
        if (high < 0 || low < 0) {
            if (raise) RaiseError(err::kGeneral, "HexToBin", "Invalid Hex Character in '" + std::string(text) + "'");
            // One bad digit discards the whole result, including pairs already decoded.
            return {};
        }
        out += static_cast<char>(high * 16 + low);
    }
    return out;
}

// Read left to right, so "//<00>" is a slash followed by a byte (and not an escaped "<").
std::string ParseEscapedText(std::string_view text, bool replace, std::string_view replacement, bool raise) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '/' && i + 1 < text.size() && (text[i + 1] == '/' || text[i + 1] == '<' || text[i + 1] == '>')) {
            out += text[i + 1];
            i += 2;
            continue;
        }
        if (c != '<') {
            out += c;
            ++i;
            continue;
        }
        const std::size_t end = text.find('>', i + 1);
        if (end == std::string_view::npos) {  // never closed: the "<" is dropped
            // The rest holds no ">", so no later group could close either and the parse can end
            // here. A further "<" in it stays as text: "a<b<c" gives "ab<c".
            out += UnescapeText(text.substr(i + 1));
            break;
        }
        const std::string_view group = text.substr(i + 1, end - i - 1);
        if (replace) {
            // Counts characters without checking that they are hex digits, so raise has no effect
            // in this mode.
            AppendReplacements(out, group.size(), replacement);
        } else {
            out += HexToBin(group, raise);
        }
        i = end + 1;
    }
    return out;
}

std::string EscapedTextToUnicode(std::string_view text, bool raise) {
    if (text.size() < 6) return {};  // too short for a marker (and for anything under 3)
    std::string marker(text.substr(0, 6));
    for (char& c : marker) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const bool little = marker == "<fffe>";
    if (!little && marker != "<feff>") return {};

    const std::string bytes = ParseEscapedText(text, false, {}, raise);
    std::u16string units;
    // Starts at 2 to skip the byte-order mark. For "<fffe>A<00>" the bytes are ff fe 41 00, and
    // the one unit is 0x41 | 0x00 << 8, the letter A.
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        units += little ? static_cast<char16_t>(first | (second << 8)) : static_cast<char16_t>((first << 8) | second);
    }
    return QString::fromUtf16(units.data(), static_cast<qsizetype>(units.size())).toStdString();
}

std::string ConvertBarcodeValue(pugi::xml_node element, std::int32_t& format, std::string_view replacement,
                                std::string& dataType) {
    const std::string stored = GetAttribute(element, "format", "");
    if (stored.empty() || stored == "Ascii") {
        const std::string text = GetNodeText(element);
        std::string result = text;
        if (format == kBcFmtSkipBinary) {
            result = ReplaceAll(ReplaceAll(result, "\n", ""), "\r", "");
        } else if (format == kBcFmtReplace) {
            // CR and LF are handled separately, so a CR LF pair yields two replacements. The
            // second pass also sees what the first one inserted.
            result = ReplaceAll(ReplaceAll(result, "\n", replacement), "\r", replacement);
        }
        // Whatever format was asked for is overwritten: a request for Hex on stored text returns
        // the text itself with format set to Ascii.
        format = result == text ? kBcFmtAscii : kBcFmtAsciiCsv;
        return result;
    }
    if (stored != "Base64") return {};

    switch (format) {
        case kBcFmtBinary: dataType.clear(); return StoredBytes(element);
        case kBcFmtAsciiHex: dataType.clear(); return BytesToEscapedText(StoredBytes(element));
        case kBcFmtHex: {
            dataType = "bin.hex";
            std::string hex;
            for (const char c : StoredBytes(element)) AppendHex(hex, static_cast<unsigned char>(c));
            return hex;
        }
        case kBcFmtBase64: dataType = "bin.base64"; return GetNodeText(element);
        case kBcFmtSkipBinary:
        case kBcFmtReplace: {
            dataType.clear();
            const std::string_view with = format == kBcFmtReplace ? replacement : std::string_view();
            return ParseEscapedText(BytesToEscapedText(StoredBytes(element)), true, with, true);
        }
        default: return {};
    }
}

}  // namespace sv
