// The byte functions (LenB, LeftB, RightB, MidB, InStrB, AscB, ChrB), which see a text as the
// bytes of its UTF-16 form (two a character, low byte first), and Escape and Unescape, which
// code a text's UTF-16 units as %xx and %uxxxx.
// Texts are UTF-8 here, so a byte string of odd length cannot be held as it is: its last
// byte becomes a character of its own (the byte as the low one, 0 as the high one).
#include "platform/vbscript/Builtins.h"

#include "foundation/UtilStrings.h"
#include "foundation/XmlEncoding.h"
#include "platform/vbscript/Engine.h"

#include <algorithm>
#include <string>

namespace sv::vbs {

using namespace automation;

namespace {

// The UTF-16 units of a UTF-8 text: characters beyond U+FFFF as surrogate pairs, the
// three-byte form of a lone surrogate (as ChrW makes it) as that unit, and a byte that starts
// no UTF-8 character as the unit of its value.
std::u16string Units(const std::string& s) {
    std::u16string out;
    out.reserve(s.size());
    auto cont = [&](std::size_t i) { return i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80; };
    for (std::size_t i = 0; i < s.size();) {
        const unsigned c = static_cast<unsigned char>(s[i]);
        std::uint32_t cp = c;
        std::size_t n = 1;
        if (c >= 0xC2 && c < 0xE0 && cont(i + 1)) {
            cp = ((c & 0x1Fu) << 6) | (s[i + 1] & 0x3Fu), n = 2;
        } else if (c >= 0xE0 && c < 0xF0 && cont(i + 1) && cont(i + 2)) {
            cp = ((c & 0x0Fu) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3Fu), n = 3;
        } else if (c >= 0xF0 && c < 0xF5 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
            cp = ((c & 0x07u) << 18) | ((s[i + 1] & 0x3Fu) << 12) | ((s[i + 2] & 0x3Fu) << 6) | (s[i + 3] & 0x3Fu), n = 4;
        }
        i += n;
        if (cp > 0xFFFF) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

// UTF-8 text of UTF-16 units: a surrogate pair joins to its character, a lone surrogate keeps
// a three-byte form of its own.
std::string FromUnits(const std::u16string& u) {
    std::string out;
    out.reserve(u.size());
    for (std::size_t i = 0; i < u.size(); ++i) {
        std::uint32_t cp = u[i];
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < u.size() && u[i + 1] >= 0xDC00 && u[i + 1] < 0xE000)
            cp = 0x10000 + ((cp - 0xD800) << 10) + (u[++i] - 0xDC00);
        xml::AppendUtf8(out, cp);
    }
    return out;
}

// The bytes of a text's UTF-16 form, low byte first, and the text of such bytes.
std::string Bytes(const Variant& text) {
    std::string out;
    for (char16_t unit : Units(CStr(text))) {
        out += static_cast<char>(unit & 0xFF);
        out += static_cast<char>(unit >> 8);
    }
    return out;
}

std::string FromBytes(std::string_view bytes) {
    std::u16string units;
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        const unsigned low = static_cast<unsigned char>(bytes[i]);
        const unsigned high = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0u;
        units += static_cast<char16_t>(low | high << 8);
    }
    return FromUnits(units);
}

std::size_t ByteCount(const Variant& v) { return static_cast<std::size_t>(LengthArg(v)); }

std::string Hex(unsigned value, int digits) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out(static_cast<std::size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i, value >>= 4) out[static_cast<std::size_t>(i)] = kDigits[value & 0xF];
    return out;
}

int HexDigit(char16_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The value of `count` hex digits at u[at], or -1 when they are not all there.
int HexAt(const std::u16string& u, std::size_t at, int count) {
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const std::size_t p = at + static_cast<std::size_t>(i);
        const int d = p < u.size() ? HexDigit(u[p]) : -1;
        if (d < 0) return -1;
        value = value * 16 + d;
    }
    return value;
}

bool KeptByEscape(char16_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '@' || c == '*' ||
           c == '_' || c == '+' || c == '-' || c == '.' || c == '/';
}

}  // namespace

void AddByteBuiltins(std::vector<Builtin>& out) {
    using F = Variant (*)(Engine&, Args&);
    auto add = [&](const char* name, int lo, int hi, F fn) { out.push_back({name, lo, hi, fn, {}}); };
    add("LenB", 1, 1, [](Engine&, Args& a) {
        if (IsNullArg(a[0])) return Variant::Null();
        return Variant(static_cast<std::int32_t>(2 * Units(CStr(a[0])).size()));
    });
    // As Left, Right and Mid: the count is checked before a Null text gives Null.
    add("LeftB", 2, 2, [](Engine&, Args& a) {
        const std::size_t n = ByteCount(a[1]);
        if (IsNullArg(a[0])) return Variant::Null();
        return Variant(FromBytes(std::string_view(Bytes(a[0])).substr(0, n)));
    });
    add("RightB", 2, 2, [](Engine&, Args& a) {
        const std::size_t n = ByteCount(a[1]);
        if (IsNullArg(a[0])) return Variant::Null();
        const std::string bytes = Bytes(a[0]);
        return Variant(FromBytes(std::string_view(bytes).substr(bytes.size() - std::min(n, bytes.size()))));
    });
    add("MidB", 2, 3, [](Engine&, Args& a) {
        if (IsNullArg(a[1]) || (Given(a, 2) && IsNullArg(a[2]))) ThrowRuntimeError(err::kInvalidUseOfNull);
        const std::int32_t start = CLng(a[1]);
        if (start < 1) ThrowRuntimeError(err::kInvalidCall);
        const std::size_t n = Given(a, 2) ? ByteCount(a[2]) : std::string::npos;
        if (IsNullArg(a[0])) return Variant::Null();
        const std::string bytes = Bytes(a[0]);
        const std::size_t from = static_cast<std::size_t>(start - 1);
        return Variant(from >= bytes.size() ? std::string() : FromBytes(std::string_view(bytes).substr(from, n)));
    });
    // InStrB([start,] text, find[, compare]): the byte position of find, 0 when it is not there.
    add("InStrB", 2, 4, [](Engine&, Args& a) {
        std::size_t start = 1, first = 0;
        if (a.size() >= 3) {
            const std::int32_t s = CLng(a[0]);
            if (s < 1) ThrowRuntimeError(err::kInvalidCall);
            start = static_cast<std::size_t>(s);
            first = 1;
        }
        const bool text = TextMode(a, 3);
        if (IsNullArg(a[first]) || IsNullArg(a[first + 1])) return Variant::Null();
        auto bytes = [text](const Variant& v) { return Bytes(text ? Variant(ToLowerText(CStr(v))) : v); };
        const std::string hay = bytes(a[first]), needle = bytes(a[first + 1]);
        if (needle.empty()) return Variant(static_cast<std::int32_t>(start > std::max<std::size_t>(hay.size(), 1) ? 0 : start));
        const std::size_t at = start - 1 > hay.size() ? std::string::npos : hay.find(needle, start - 1);
        return Variant(static_cast<std::int32_t>(at == std::string::npos ? 0 : at + 1));
    });
    add("AscB", 1, 1, [](Engine&, Args& a) {
        if (IsNullArg(a[0])) ThrowRuntimeError(err::kInvalidUseOfNull);
        const std::string bytes = Bytes(a[0]);
        if (bytes.empty()) ThrowRuntimeError(err::kInvalidCall);
        return Variant(static_cast<std::uint8_t>(bytes[0]));
    });
    add("ChrB", 1, 1, [](Engine&, Args& a) {
        const std::int32_t n = CLng(a[0]);
        if (n < 0 || n > 255) ThrowRuntimeError(err::kInvalidCall);
        return Variant(FromBytes(std::string(1, static_cast<char>(n))));
    });
    add("Escape", 1, 1, [](Engine&, Args& a) {
        if (IsNullArg(a[0])) return Variant::Null();
        std::string text;
        for (char16_t c : Units(CStr(a[0]))) {
            if (KeptByEscape(c)) text += static_cast<char>(c);
            else if (c < 0x100) text += "%" + Hex(c, 2);
            else text += "%u" + Hex(c, 4);
        }
        return Variant(text);
    });
    // %xx and %uxxxx give their unit; a "%" that starts neither stays as it is.
    add("Unescape", 1, 1, [](Engine&, Args& a) {
        if (IsNullArg(a[0])) return Variant::Null();
        const std::u16string in = Units(CStr(a[0]));
        std::u16string units;
        for (std::size_t i = 0; i < in.size(); ++i) {
            int value = -1;
            if (in[i] == '%' && i + 1 < in.size() && in[i + 1] == 'u' && (value = HexAt(in, i + 2, 4)) >= 0) i += 5;
            else if (in[i] == '%' && (value = HexAt(in, i + 1, 2)) >= 0) i += 2;
            units += value >= 0 ? static_cast<char16_t>(value) : in[i];
        }
        return Variant(FromUnits(units));
    });
}

}  // namespace sv::vbs
