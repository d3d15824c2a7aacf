#include "foundation/XmlEncoding.h"

#include "foundation/UtilStrings.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <optional>
#include <utility>

namespace sv::xml {

namespace {

bool StartsWithUtf8Bom(std::string_view b) {
    return b.size() >= 3 && static_cast<unsigned char>(b[0]) == 0xEF && static_cast<unsigned char>(b[1]) == 0xBB &&
           static_cast<unsigned char>(b[2]) == 0xBF;
}

bool StartsWithWideBom(std::string_view b) {
    if (b.size() < 2) return false;
    const auto c0 = static_cast<unsigned char>(b[0]);
    const auto c1 = static_cast<unsigned char>(b[1]);
    return (c0 == 0xFF && c1 == 0xFE) || (c0 == 0xFE && c1 == 0xFF) ||
           (b.size() >= 4 && c0 == 0 && c1 == 0 && static_cast<unsigned char>(b[2]) == 0xFE &&
            static_cast<unsigned char>(b[3]) == 0xFF);
}

// Length of the well-formed UTF-8 sequence at s[i] and its code point; 0 when the bytes there
// are no well-formed sequence (overlong forms and surrogates included).
std::size_t DecodeUtf8(std::string_view s, std::size_t i, char32_t& cp) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t len;
    char32_t min;
    if (c < 0x80) {
        cp = c;
        return 1;
    } else if ((c & 0xE0) == 0xC0) {
        len = 2, cp = c & 0x1F, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        len = 3, cp = c & 0x0F, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        len = 4, cp = c & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (i + len > s.size()) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        const auto cc = static_cast<unsigned char>(s[i + k]);
        if ((cc & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (cc & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

// True when the bytes are well-formed UTF-8 holding at least one multi-byte character.
bool IsUtf8WithMultibyte(std::string_view b) {
    bool multi = false;
    for (std::size_t i = 0; i < b.size();) {
        char32_t cp;
        const std::size_t len = DecodeUtf8(b, i, cp);
        if (len == 0) return false;
        multi = multi || len > 1;
        i += len;
    }
    return multi;
}

void AppendCharRef(std::string& out, std::uint32_t code) {
    out += "&#";
    out += std::to_string(code);
    out += ';';
}

}  // namespace

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string DeclaredEncodingName(std::string_view bytes) {
    if (StartsWithUtf8Bom(bytes)) bytes.remove_prefix(3);
    if (bytes.substr(0, 5) != "<?xml") return "";
    const std::size_t end = bytes.find("?>");
    if (end == std::string_view::npos) return "";
    const std::string_view decl = bytes.substr(0, end);
    std::size_t pos = decl.find("encoding");
    if (pos == std::string_view::npos) return "";
    pos += 8;
    auto skipBlanks = [&] {
        while (pos < decl.size() && std::isspace(static_cast<unsigned char>(decl[pos]))) ++pos;
    };
    skipBlanks();
    if (pos >= decl.size() || decl[pos] != '=') return "";
    ++pos;
    skipBlanks();
    if (pos >= decl.size() || (decl[pos] != '"' && decl[pos] != '\'')) return "";
    const char quote = decl[pos++];
    const std::size_t close = decl.find(quote, pos);
    if (close == std::string_view::npos) return "";
    return std::string(decl.substr(pos, close - pos));
}

bool IsLatin1EncodingName(std::string_view name) {
    static constexpr std::array<std::string_view, 10> kNames = {
        "iso-8859-1", "iso8859-1", "iso_8859-1", "iso_8859-1:1987", "latin1",
        "latin-1",    "l1",        "iso-ir-100", "csisolatin1",     "ibm819"};
    const std::string lower = ToLowerAscii(name);
    return std::find(kNames.begin(), kNames.end(), lower) != kNames.end();
}

bool IsAsciiEncodingName(std::string_view name) {
    const std::string lower = ToLowerAscii(name);
    return lower == "us-ascii" || lower == "ascii";
}

XmlByteEncoding DetectFileEncoding(std::string_view bytes) {
    if (StartsWithUtf8Bom(bytes)) return XmlByteEncoding::Utf8;
    if (StartsWithWideBom(bytes)) return XmlByteEncoding::Other;
    if (IsLatin1EncodingName(DeclaredEncodingName(bytes)) && !IsUtf8WithMultibyte(bytes)) {
        return XmlByteEncoding::Latin1;
    }
    return XmlByteEncoding::Utf8;
}

std::size_t FindNonUtf8Byte(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        char32_t cp;
        const std::size_t len = DecodeUtf8(bytes, i, cp);
        if (len == 0) return i;
        i += len;
    }
    return std::string_view::npos;
}

std::string Latin1ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    std::size_t i = 0;
    while (i < bytes.size()) {
        std::size_t run = i;  // ASCII runs are copied as they are
        while (run < bytes.size() && static_cast<unsigned char>(bytes[run]) < 0x80) ++run;
        out.append(bytes.substr(i, run - i));
        if (run < bytes.size()) AppendUtf8(out, static_cast<unsigned char>(bytes[run++]));
        i = run;
    }
    return out;
}

namespace {

// Where a piece of serialised XML stands: character data, an attribute value (both take
// character references), or markup that takes none (names, comments, CDATA sections,
// processing instructions, the document type declaration).
enum class XmlContext { Text, Value, Markup };

// The end of the piece of markup whose content starts at xml[at] and ends with `close`.
std::size_t EndOf(std::string_view xml, std::size_t at, std::string_view close) {
    const std::size_t found = xml.find(close, at);
    return found == std::string_view::npos ? xml.size() : found + close.size();
}

// The end of a conditional section "<![...]]>" of a document type declaration at xml[at],
// nested ones included.
std::size_t EndOfConditionalSection(std::string_view xml, std::size_t at) {
    std::size_t depth = 0;
    for (std::size_t i = at + 3; i < xml.size();) {
        if (xml.substr(i, 3) == "<![") {
            ++depth;
            i += 3;
        } else if (xml.substr(i, 3) == "]]>") {
            i += 3;
            if (depth-- == 0) return i;
        } else {
            ++i;
        }
    }
    return xml.size();
}

// Walks the document type declaration that starts at xml[at] ("<!DOCTYPE") as the parser reads
// it: literals, comments and processing instructions are passed over whole (a "<!--" or "<?" in
// a literal starts nothing), the declarations of the internal subset nest, and the first ">"
// outside them all ends it. onReference(i) is asked for each "&" outside comments and processing
// instructions and ends the walk when it answers false. Returns the offset past the declaration
// (the end of the text when it does not end: the parser then refuses it), npos when stopped.
template <class OnReference>
std::size_t WalkDoctype(std::string_view xml, std::size_t at, OnReference onReference) {
    std::size_t depth = 0;
    std::size_t i = at + 2;
    while (i < xml.size()) {
        const std::string_view rest = xml.substr(i);
        const char c = xml[i];
        if (rest.starts_with("<![")) {
            i = EndOfConditionalSection(xml, i);
        } else if (rest.starts_with("<!--")) {
            i = EndOf(xml, i + 4, "-->");
        } else if (rest.starts_with("<?")) {
            i = EndOf(xml, i + 2, "?>");
        } else if (rest.starts_with("<!")) {
            ++depth;
            i += 2;
        } else if (c == '"' || c == '\'') {
            const std::size_t close = std::min(xml.find(c, i + 1), xml.size());
            for (std::size_t a = xml.find('&', i + 1); a < close; a = xml.find('&', a + 1))
                if (!onReference(a)) return std::string_view::npos;
            i = std::min(close + 1, xml.size());
        } else if (c == '>') {
            if (depth == 0) return i + 1;
            --depth;
            ++i;
        } else {
            if (c == '&' && !onReference(i)) return std::string_view::npos;
            ++i;
        }
    }
    return xml.size();
}

std::size_t EndOfDoctype(std::string_view xml, std::size_t at) {
    return WalkDoctype(xml, at, [](std::size_t) { return true; });
}

// Hands the consecutive pieces of serialised XML to onPiece(piece, context).
template <class OnPiece>
void ForEachContext(std::string_view xml, OnPiece onPiece) {
    std::size_t i = 0;
    while (i < xml.size()) {
        const std::size_t lt = xml.find('<', i);
        if (lt == std::string_view::npos) {
            onPiece(xml.substr(i), XmlContext::Text);
            return;
        }
        if (lt > i) onPiece(xml.substr(i, lt - i), XmlContext::Text);
        const std::string_view rest = xml.substr(lt);
        std::size_t end;
        if (rest.starts_with("<!--")) {
            end = EndOf(xml, lt + 4, "-->");
        } else if (rest.starts_with("<![CDATA[")) {
            end = EndOf(xml, lt + 9, "]]>");
        } else if (rest.starts_with("<?")) {
            end = EndOf(xml, lt + 2, "?>");
        } else if (rest.starts_with("<!DOCTYPE")) {
            end = EndOfDoctype(xml, lt);
        } else if (rest.starts_with("<!")) {
            end = EndOf(xml, lt + 2, ">");
        } else {
            // A tag: its names are markup, its attribute values (between quotes) take references.
            std::size_t j = lt, from = lt;
            while (j < xml.size() && xml[j] != '>') {
                if (xml[j] != '"' && xml[j] != '\'') {
                    ++j;
                    continue;
                }
                onPiece(xml.substr(from, j + 1 - from), XmlContext::Markup);
                const std::size_t close = std::min(xml.find(xml[j], j + 1), xml.size());
                onPiece(xml.substr(j + 1, close - j - 1), XmlContext::Value);
                from = close;  // the closing quote is markup again
                j = close + 1;
            }
            end = std::min(j + 1, xml.size());
            if (from < end) onPiece(xml.substr(from, end - from), XmlContext::Markup);
            i = end;
            continue;
        }
        onPiece(xml.substr(lt, end - lt), XmlContext::Markup);
        i = end;
    }
}

// Appends the piece in bytes: characters up to maxCode as they are (one byte each when maxCode
// is 0xFF), others as character references where the context takes them and as UTF-8 where it
// does not (then `overflow` is set). U+FFFE and U+FFFF, which no reference may name, stay UTF-8
// as well, as the control characters stay as they are. A byte that is no part of a well-formed
// UTF-8 sequence is kept as that byte when maxCode >= 0xFF.
void AppendEncoded(std::string& out, std::string_view piece, char32_t maxCode, XmlContext context, bool& overflow) {
    for (std::size_t i = 0; i < piece.size();) {
        std::size_t run = i;  // ASCII is copied as it is
        while (run < piece.size() && static_cast<unsigned char>(piece[run]) < 0x80) ++run;
        out.append(piece.substr(i, run - i));
        if (run == piece.size()) break;
        i = run;
        char32_t cp;
        std::size_t len = DecodeUtf8(piece, i, cp);
        const bool wellFormed = len != 0;
        if (!wellFormed) {
            cp = static_cast<unsigned char>(piece[i]);
            len = 1;
        }
        if (!wellFormed && maxCode >= 0xFF) {
            out += piece[i];
        } else if (cp <= maxCode) {
            out += static_cast<char>(cp);
        } else if (context != XmlContext::Markup && cp != 0xFFFE && cp != 0xFFFF) {
            AppendCharRef(out, cp);
        } else {
            overflow = true;
            out.append(piece.substr(i, len));
        }
        i += len;
    }
}

std::string EncodeXml(std::string_view utf8, char32_t maxCode, bool& overflow) {
    overflow = false;
    if (maxCode >= 0x10FFFF) return std::string(utf8);
    std::string out;
    out.reserve(utf8.size() + utf8.size() / 16);
    ForEachContext(utf8, [&](std::string_view piece, XmlContext context) {
        AppendEncoded(out, piece, maxCode, context, overflow);
    });
    return out;
}

// The code of the reference the parser writes for a control character at piece[at] ("&#"
// then two decimal digits and ";"), or 0 when there is none there.
int WrittenControlCode(std::string_view piece, std::size_t at) {
    if (piece.substr(at, 2) != "&#" || at + 5 > piece.size() || piece[at + 4] != ';') return 0;
    const char tens = piece[at + 2], ones = piece[at + 3];
    if (tens < '0' || tens > '3' || ones < '0' || ones > '9') return 0;
    const int code = (tens - '0') * 10 + (ones - '0');
    return code < 0x20 ? code : 0;
}

}  // namespace

std::string ReloadableXmlText(std::string serialised) {
    if (serialised.find('\r') == std::string::npos && serialised.find("&#") == std::string::npos) return serialised;
    std::string out;
    out.reserve(serialised.size() + 64);
    ForEachContext(serialised, [&](std::string_view piece, XmlContext context) {
        if (context == XmlContext::Markup) {
            out.append(piece);
            return;
        }
        for (std::size_t i = 0; i < piece.size(); ++i) {
            const int code = piece[i] == '&' ? WrittenControlCode(piece, i) : 0;
            if (piece[i] == '\r' && context == XmlContext::Text) {
                out += "&#13;";
            } else if (code != 0 && code != 0x9 && code != 0xA && code != 0xD) {
                out += static_cast<char>(code);
                i += 4;
            } else {
                out += piece[i];
            }
        }
    });
    return out;
}

std::string EncodeXmlBytes(std::string_view utf8, char32_t maxCode) {
    bool overflow = false;
    return EncodeXml(utf8, maxCode, overflow);
}

std::string XmlFileBytes(std::string_view utf8Xml) {
    const char32_t maxCode = MaxCodeForEncoding(DeclaredEncodingName(utf8Xml));
    bool overflow = false;
    std::string bytes = EncodeXml(utf8Xml, maxCode, overflow);
    // Latin-1 bytes that would read as UTF-8, or a name or comment with a character Latin-1
    // lacks: ASCII and references, with such names and comments in UTF-8, which the reader
    // then takes the whole file for.
    if (maxCode == 0xFF && (overflow || DetectFileEncoding(bytes) != XmlByteEncoding::Latin1)) {
        bytes = EncodeXml(utf8Xml, 0x7F, overflow);
    }
    return bytes;
}

char32_t MaxCodeForEncoding(std::string_view name) {
    if (name.empty()) return 0x10FFFF;
    const std::string lower = ToLowerAscii(name);
    if (lower == "utf-8" || lower == "utf8") return 0x10FFFF;
    if (IsLatin1EncodingName(name)) return 0xFF;
    return 0x7F;
}

TextPosition PositionOfOffset(std::string_view utf8, std::size_t offset) {
    offset = std::min(offset, utf8.size());
    TextPosition pos;
    pos.line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < offset; ++i) {
        if (utf8[i] == '\n' || (utf8[i] == '\r' && (i + 1 >= utf8.size() || utf8[i + 1] != '\n'))) {
            ++pos.line;
            lineStart = i + 1;
        }
    }
    pos.column = 1;
    for (std::size_t i = lineStart; i < offset; ++i) {
        if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) ++pos.column;
    }
    std::size_t lineEnd = utf8.find_first_of("\r\n", lineStart);
    if (lineEnd == std::string_view::npos) lineEnd = utf8.size();

    // A document written on one line can be megabytes long: show a window around the position.
    constexpr std::size_t kHalfWindow = 200;
    std::size_t from = lineStart;
    std::size_t to = lineEnd;
    if (offset > from + kHalfWindow) from = offset - kHalfWindow;
    if (to > offset + kHalfWindow) to = offset + kHalfWindow;
    auto isContinuation = [&](std::size_t i) {
        return i < utf8.size() && (static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80;
    };
    while (from < offset && isContinuation(from)) ++from;
    while (to < lineEnd && isContinuation(to)) ++to;
    pos.lineText = std::string(utf8.substr(from, to - from));
    return pos;
}

namespace {

// The code of the character reference at text[at] ("&#" then decimal digits or "x" and hex
// digits, then ";"), or -1 when the reference is out of range; std::nullopt when it is no
// complete reference (left to the parser).
std::optional<std::int64_t> CharRefCode(std::string_view text, std::size_t at) {
    std::size_t i = at + 2;
    const bool hex = i < text.size() && (text[i] == 'x' || text[i] == 'X');
    if (hex) ++i;
    const std::size_t first = i;
    std::int64_t code = 0;
    bool tooLarge = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        if (digit < 0) break;
        code = code * (hex ? 16 : 10) + digit;
        if (code > 0x10FFFF) {
            tooLarge = true;
            code = 0x110000;  // stays out of range however many digits follow
        }
    }
    if (i == first || i >= text.size() || text[i] != ';') return std::nullopt;
    return tooLarge ? -1 : code;
}

}  // namespace

namespace {

constexpr const char* kInvalidCharRef = "Invalid character reference.";

// Whether a document may hold the character: tab, line feed, carriage return, and the codes from
// U+0020 on but the surrogates, U+FFFE and U+FFFF.
bool IsXmlCharacter(std::int64_t code) {
    return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
           (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

// The reference at text[at] ("&#...") names a character no document may hold: code 0, another
// control character, a surrogate, U+FFFE, U+FFFF, or a code beyond U+10FFFF.
bool NamesNoCharacter(std::string_view text, std::size_t at) {
    if (text.substr(at, 2) != "&#") return false;
    const std::optional<std::int64_t> code = CharRefCode(text, at);
    return code && !IsXmlCharacter(*code);
}

bool StartsTagName(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
}

// Scans the start tag that begins at xml[at] ("<" and a name) to its end, checking its attribute
// values; `at` ends past the tag (at a "<" that cuts it short, which the parser refuses).
MarkupProblem ScanStartTag(std::string_view xml, std::size_t& at) {
    char quote = 0;
    for (std::size_t i = at + 1; i < xml.size(); ++i) {
        const char c = xml[i];
        if (quote == 0) {
            if (c == '"' || c == '\'') quote = c;
            if (c == '>' || c == '<') {
                at = c == '>' ? i + 1 : i;
                return {};
            }
        } else if (c == quote) {
            quote = 0;
        } else if (c == '<') {
            return {i, "The character '<' cannot be used in an attribute value."};
        } else if (c == '&' && NamesNoCharacter(xml, i)) {
            return {i, kInvalidCharRef};
        }
    }
    at = xml.size();
    return {};
}

}  // namespace

MarkupProblem FindMarkupProblem(std::string_view xml) {
    constexpr std::pair<std::string_view, std::string_view> kSkipped[] = {
        {"<!--", "-->"}, {"<![CDATA[", "]]>"}, {"<?", "?>"}};
    std::size_t i = 0;
    while (i < xml.size()) {
        const std::size_t next = xml.find_first_of("<&", i);
        if (next == std::string_view::npos) return {};
        i = next;
        if (xml[i] == '&') {
            if (NamesNoCharacter(xml, i)) return {i, kInvalidCharRef};
            ++i;
            continue;
        }
        if (i + 1 < xml.size() && StartsTagName(static_cast<unsigned char>(xml[i + 1]))) {
            if (MarkupProblem problem = ScanStartTag(xml, i); problem.offset != std::string_view::npos) return problem;
            continue;
        }
        if (xml.substr(i).starts_with("<!DOCTYPE")) {
            std::size_t bad = std::string_view::npos;
            i = WalkDoctype(xml, i, [&](std::size_t at) {
                if (NamesNoCharacter(xml, at)) bad = at;
                return bad == std::string_view::npos;
            });
            if (bad != std::string_view::npos) return {bad, kInvalidCharRef};
            continue;
        }
        std::size_t end = i + 1;
        for (const auto& [open, close] : kSkipped) {
            if (xml.substr(i, open.size()) != open) continue;
            const std::size_t found = xml.find(close, i + open.size());
            end = found == std::string_view::npos ? xml.size() : found + close.size();
            break;
        }
        i = end;
    }
    return {};
}

}  // namespace sv::xml
