// String built-ins. Text is UTF-8; positions and lengths count characters (code points),
// as a script expects, with a byte-wise fast path for ASCII text.
#include "foundation/UtilStrings.h"
#include "foundation/XmlEncoding.h"
#include "platform/vbscript/Builtins.h"

#include "platform/vbscript/Engine.h"
#include "platform/vbscript/Lexer.h"

#include <algorithm>
#include <initializer_list>

namespace sv::vbs {

using namespace automation;

namespace {

// Arguments that must not be Null (positions, counts, delimiters): error 94 when one is.
void RefuseNull(const Args& a, std::initializer_list<std::size_t> positions) {
    // Positions past the end of the call's arguments are skipped, so a caller can list its
    // optional arguments as well.
    for (std::size_t i : positions)
        if (i < a.size() && IsNullArg(a[i])) ThrowRuntimeError(err::kInvalidUseOfNull);
}

// The cast matters where char is signed: a byte such as 0xC3 would be negative there and pass as
// ASCII. An empty text counts as ASCII.
bool IsAscii(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}


std::size_t CharCount(const std::string& s) {
    if (IsAscii(s)) return s.size();
    return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), IsUtf8Lead));
}

// Byte offset of character `index` (0-based); the text's size when beyond its end.
std::size_t ByteOffset(const std::string& s, std::size_t index) {
    // In "aéb" (bytes 61 C3 A9 62) index 1 gives byte 1, index 2 gives byte 3 and index 3 gives 4,
    // the size.
    std::size_t chars = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (IsUtf8Lead(s[i])) {
            if (chars == index) return i;
            ++chars;
        }
    }
    return s.size();
}

// The way back from ByteOffset: the lead bytes before the offset are counted, so byte 3 of "aéb"
// is character 2. The offset must not exceed the text's size; callers pass a position that a
// search found.
std::size_t CharIndex(const std::string& s, std::size_t byteOffset) {
    return static_cast<std::size_t>(std::count_if(s.begin(), s.begin() + static_cast<long>(byteOffset), IsUtf8Lead));
}

std::string Substr(const std::string& s, std::size_t startChar, std::size_t count) {
    // The start is tested because std::string::substr throws when it lies beyond the end; such a
    // start gives an empty text.
    if (IsAscii(s)) return startChar >= s.size() ? std::string() : s.substr(startChar, count);
    std::size_t b = ByteOffset(s, startChar);
    // A count of npos means up to the end and is handled apart, since adding it to the start would
    // wrap around.
    std::size_t e = count == std::string::npos ? s.size() : ByteOffset(s, startChar + count);
    return s.substr(b, e - b);
}

std::string Utf8(std::uint32_t cp) {
    std::string out;
    xml::AppendUtf8(out, cp);
    return out;
}

// Decodes by the lead byte's high bits, then six bits from each following byte: E2 82 AC gives
// 0x2000 + 0x80 + 0x2C = U+20AC. Bytes missing at the end read as 0, and an empty text is an
// invalid call.
std::uint32_t FirstCodePoint(const std::string& s) {
    if (s.empty()) ThrowRuntimeError(err::kInvalidCall);
    auto b = [&](std::size_t i) { return i < s.size() ? static_cast<unsigned char>(s[i]) : 0u; };
    unsigned c = b(0);
    if (c < 0x80) return c;
    if ((c & 0xE0) == 0xC0) return ((c & 0x1F) << 6) | (b(1) & 0x3F);
    if ((c & 0xF0) == 0xE0) return ((c & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    return ((c & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
}

// ReplaceAll and Split search the folded copy but cut the original at the same byte offsets, so
// folding has to keep every character's byte length.
std::string Folded(const std::string& s, bool text) { return text ? ToLower(s) : s; }

// Character position (1-based) of `find` in `s` at or after character `start`; 0 if none.
std::int32_t Find(const std::string& s, const std::string& find, std::size_t start, bool text) {
    // The start is 1-based and must be at least 1, or start - 1 wraps; InStr checks this before
    // calling.
    std::string hay = Folded(s, text), needle = Folded(find, text);
    std::size_t from = ByteOffset(hay, start - 1);
    // ByteOffset stops at the text's end, so a start beyond it has to be recognised by counting
    // characters.
    if (start - 1 > CharCount(hay)) return 0;
    std::size_t at = hay.find(needle, from);
    return at == std::string::npos ? 0 : static_cast<std::int32_t>(CharIndex(hay, at) + 1);
}

std::string ReplaceAll(const std::string& s, const std::string& find, const std::string& with, std::int32_t count,
                       bool text) {
    // An empty search text would match at the same place forever, so it leaves before the loop. A
    // negative count replaces all matches.
    if (find.empty() || count == 0) return s;
    std::string hay = Folded(s, text), needle = Folded(find, text);
    std::string out;
    std::size_t pos = 0;
    std::int32_t done = 0;
    while (count < 0 || done < count) {
        std::size_t at = hay.find(needle, pos);
        if (at == std::string::npos) break;
        // The pieces between matches come from the original, which keeps their case when the
        // search ignores it. The search goes on behind each match and never looks at inserted
        // text: "aaa" with "aa" replaced by "b" gives "ba".
        out.append(s, pos, at - pos);
        out += with;
        pos = at + needle.size();
        ++done;
    }
    out.append(s, pos, std::string::npos);
    return out;
}

// Only the space character is cut; tabs and line breaks stay. In a text of spaces alone the left
// loop runs to the end, and e > b stops the right one there.
std::string Trimmed(const std::string& s, bool left, bool right) {
    std::size_t b = 0, e = s.size();
    if (left) while (b < e && s[b] == ' ') ++b;
    if (right) while (e > b && s[e - 1] == ' ') --e;
    return s.substr(b, e - b);
}

}  // namespace

// Gives true for a comparison that ignores case (1), false for an exact one (0 or left out); other
// values are an invalid call.
bool TextMode(const Args& a, std::size_t i) {
    if (!Given(a, i)) return false;
    const std::int32_t mode = CLng(a[i]);
    if (mode != 0 && mode != 1) ThrowRuntimeError(err::kInvalidCall);
    return mode == 1;
}

std::int32_t LengthArg(const Variant& v) {
    std::int32_t n = CLng(v);
    // Callers turn the result into a size_t, where a negative number would become a huge length.
    if (n < 0) ThrowRuntimeError(err::kInvalidCall);
    return n;
}

void AddStringBuiltins(std::vector<Builtin>& out) {
    using F = Variant (*)(Engine&, Args&);
    // The two numbers are the lowest and highest argument counts. The functions read arguments
    // below the lowest without a size check, so the counts must agree with the bodies. F is a
    // plain function pointer, so the lambdas cannot capture anything.
    auto add = [&](const char* name, int lo, int hi, F fn) { out.push_back({name, lo, hi, fn, {}}); };
    add("Len", 1, 1, [](Engine&, Args& a) {
        if (IsNullArg(a[0])) return Variant::Null();
        return Variant(static_cast<std::int32_t>(CharCount(CStr(a[0]))));
    });
    // The length is checked before a Null text gives Null.
    add("Left", 2, 2, [](Engine&, Args& a) {
        const std::size_t n = static_cast<std::size_t>(LengthArg(a[1]));
        if (IsNullArg(a[0])) return Variant::Null();
        return Variant(Substr(CStr(a[0]), 0, n));
    });
    add("Right", 2, 2, [](Engine&, Args& a) {
        const std::size_t n = static_cast<std::size_t>(LengthArg(a[1]));
        if (IsNullArg(a[0])) return Variant::Null();
        std::string s = CStr(a[0]);
        const std::size_t len = CharCount(s);
        // The test also keeps len - n from wrapping below zero: the last 5 characters of "abc" are
        // all of it.
        return Variant(n >= len ? s : Substr(s, len - n, n));
    });
    add("Mid", 2, 3, [](Engine&, Args& a) {
        // A Null start or length is an error, while a Null text gives Null further down, once both
        // numbers have been checked.
        RefuseNull(a, {2, 1});
        std::int32_t start = CLng(a[1]);
        if (start < 1) ThrowRuntimeError(err::kInvalidCall);
        std::size_t n = Given(a, 2) ? static_cast<std::size_t>(LengthArg(a[2])) : std::string::npos;
        if (IsNullArg(a[0])) return Variant::Null();
        return Variant(Substr(CStr(a[0]), static_cast<std::size_t>(start - 1), n));
    });
    add("InStr", 2, 4, [](Engine&, Args& a) {
        std::size_t start = 1, first = 0;
        // The optional start stands first, so from three arguments on the two texts move up by one
        // place. A comparison mode, the fourth argument, can therefore only be given together with
        // a start.
        if (a.size() >= 3) {
            std::int32_t s = CLng(a[0]);
            if (s < 1) ThrowRuntimeError(err::kInvalidCall);
            start = static_cast<std::size_t>(s);
            first = 1;
        }
        const bool text = TextMode(a, 3);
        if (IsNullArg(a[first]) || IsNullArg(a[first + 1])) return Variant::Null();
        std::string s = CStr(a[first]), find = CStr(a[first + 1]);
        // An empty text is found where the search starts, if that is inside the string
        // (or at 1 of an empty string).
        if (find.empty()) return Variant(static_cast<std::int32_t>(start > std::max<std::size_t>(CharCount(s), 1) ? 0 : start));
        return Variant(Find(s, find, start, text));
    });
    add("InStrRev", 2, 4, [](Engine&, Args& a) {
        RefuseNull(a, {0, 2, 3});
        const bool text = TextMode(a, 3);
        if (IsNullArg(a[1])) return Variant::Null();
        std::string s = CStr(a[0]), find = CStr(a[1]);
        std::int32_t start = Given(a, 2) ? CLng(a[2]) : -1;
        if (start == 0 || start < -1) ThrowRuntimeError(err::kInvalidCall);
        std::int32_t len = static_cast<std::int32_t>(CharCount(s));
        // -1 stands for the last character. With an empty text the start becomes 0, which is then
        // also the result for an empty search text.
        if (start == -1) start = len;
        if (start > len) return Variant(std::int32_t{0});
        if (find.empty()) return Variant(start);
        std::string hay = Folded(s, text), needle = Folded(find, text);
        // A match must end at or before character `start`, not just begin there. Searching
        // "abcabc" for "bc" from 5 sets the limit to byte 5, so rfind starts at byte 3, passes
        // over the match at byte 4 and finds the one at byte 1: the result is 2.
        std::size_t limit = ByteOffset(hay, static_cast<std::size_t>(start));
        // Without this test the subtraction in the next step would wrap for a search text longer
        // than the part searched.
        if (needle.size() > limit) return Variant(std::int32_t{0});
        std::size_t at = hay.rfind(needle, limit - needle.size());
        return Variant(at == std::string::npos ? 0 : static_cast<std::int32_t>(CharIndex(hay, at) + 1));
    });
    add("LCase", 1, 1, [](Engine&, Args& a) { return IsNullArg(a[0]) ? Variant::Null() : Variant(ToLower(CStr(a[0]))); });
    add("UCase", 1, 1, [](Engine&, Args& a) {
        if (IsNullArg(a[0])) return Variant::Null();
        std::string s = CStr(a[0]);
        // Only a to z change; the bytes of other characters are left as they are, so the UTF-8
        // stays intact.
        for (char& c : s)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        return Variant(s);
    });
    add("LTrim", 1, 1, [](Engine&, Args& a) { return IsNullArg(a[0]) ? Variant::Null() : Variant(Trimmed(CStr(a[0]), true, false)); });
    add("RTrim", 1, 1, [](Engine&, Args& a) { return IsNullArg(a[0]) ? Variant::Null() : Variant(Trimmed(CStr(a[0]), false, true)); });
    add("Trim", 1, 1, [](Engine&, Args& a) { return IsNullArg(a[0]) ? Variant::Null() : Variant(Trimmed(CStr(a[0]), true, true)); });
    add("Space", 1, 1, [](Engine&, Args& a) {
        std::size_t n = static_cast<std::size_t>(LengthArg(a[0]));
        // The size goes through the check before the text is built; the length itself may be as
        // large as a Long allows.
        CheckAllocation(n, 1);
        return Variant(std::string(n, ' '));
    });
    add("String", 2, 2, [](Engine&, Args& a) {
        std::size_t n = static_cast<std::size_t>(LengthArg(a[0]));
        if (IsNullArg(a[1])) return Variant::Null();
        Variant c = ValueOf(a[1]);
        // A text gives its first character, and an empty one is an invalid call. A number is cut
        // to its low byte: 321 And 255 is 65, so "A" is repeated.
        std::string unit = c.IsString() ? Utf8(FirstCodePoint(c.AsString())) : Utf8(static_cast<std::uint32_t>(CLng(c) & 0xFF));
        // The character may take several bytes in UTF-8, so the size is the count times its byte
        // length.
        CheckAllocation(n, unit.size());
        std::string s;
        s.reserve(n * unit.size());
        for (std::size_t i = 0; i < n; ++i) s += unit;
        return Variant(s);
    });
    add("Replace", 3, 6, [](Engine&, Args& a) {
        RefuseNull(a, {0, 1, 2, 3, 4, 5});
        std::int32_t start = Given(a, 3) ? CLng(a[3]) : 1;
        std::int32_t count = Given(a, 4) ? CLng(a[4]) : -1;
        const bool text = TextMode(a, 5);
        if (start < 1 || count < -1) ThrowRuntimeError(err::kInvalidCall);
        // The text before the start is dropped from the result, not just left unsearched:
        // replacing "a" by "x" in "abcabc" from 4 gives "xbc".
        std::string s = Substr(CStr(a[0]), static_cast<std::size_t>(start - 1), std::string::npos);
        const std::string find = CStr(a[1]), with = CStr(a[2]);
        return Variant(ReplaceAll(s, find, with, count, text));
    });
    add("Split", 1, 4, [](Engine&, Args& a) {
        RefuseNull(a, {0, 1, 2, 3});
        std::string s = CStr(a[0]);
        std::string delim = Given(a, 1) ? CStr(a[1]) : " ";
        std::int32_t limit = Given(a, 2) ? CLng(a[2]) : -1;
        if (limit < -1) ThrowRuntimeError(err::kInvalidCall);
        bool text = TextMode(a, 3);
        std::vector<Variant> parts;
        // An empty text or a limit of 0 gives an array without elements.
        if (!s.empty() && limit != 0) {
            if (delim.empty()) {
                parts.emplace_back(s);
            } else {
                std::string hay = Folded(s, text), needle = Folded(delim, text);
                std::size_t pos = 0;
                // The limit counts parts, and the last part takes the unsplit rest, hence limit -
                // 1: "a,b,c" with a limit of 2 gives "a" and "b,c".
                while (limit < 0 || static_cast<std::int32_t>(parts.size()) < limit - 1) {
                    std::size_t at = hay.find(needle, pos);
                    if (at == std::string::npos) break;
                    parts.emplace_back(s.substr(pos, at - pos));
                    pos = at + needle.size();
                }
                // The rest is added even when empty, so "a," gives "a" and an empty text.
                parts.emplace_back(s.substr(pos));
            }
        }
        return Variant(SafeArray::FromValues(std::move(parts)));
    });
    add("Join", 1, 2, [](Engine&, Args& a) {
        RefuseNull(a, {0, 1});
        if (!a[0].IsArray() || a[0].AsArray().Dimensions() > 1) ThrowRuntimeError(err::kTypeMismatch);
        std::string delim = Given(a, 1) ? CStr(a[1]) : " ";
        std::string s;
        const auto& items = a[0].AsArray().Elements();
        // An array without dimensions passes the type check above and joins to an empty text.
        if (a[0].AsArray().Dimensions() == 0) return Variant(s);
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (i) s += delim;
            if (IsNullArg(items[i])) ThrowRuntimeError(err::kTypeMismatch);  // an element is text or no element
            s += CStr(items[i]);
        }
        return Variant(s);
    });
    add("StrComp", 2, 3, [](Engine&, Args& a) {
        const bool text = TextMode(a, 2);
        if (IsNullArg(a[0]) || IsNullArg(a[1])) return Variant::Null();
        // The comparison goes by bytes, which for UTF-8 is the order of the code points. In exact
        // mode "B" (66) comes before "a" (97).
        const std::string x = Folded(CStr(a[0]), text), y = Folded(CStr(a[1]), text);
        const int c = x.compare(y);
        return Variant(static_cast<std::int16_t>(c < 0 ? -1 : c > 0 ? 1 : 0));
    });
    add("StrReverse", 1, 1, [](Engine&, Args& a) {
        if (IsNullArg(a[0])) ThrowRuntimeError(err::kInvalidUseOfNull);
        std::string s = CStr(a[0]), r;
        r.reserve(s.size());
        std::size_t end = s.size();
        // Walks back byte by byte and copies a character whole once its lead byte is reached, so a
        // multi-byte character's own bytes keep their order. `end` marks where the character being
        // gathered stops.
        for (std::size_t i = s.size(); i-- > 0;) {
            if (IsUtf8Lead(s[i])) {
                r.append(s, i, end - i);
                end = i;
            }
        }
        return Variant(r);
    });
    add("Filter", 2, 4, [](Engine&, Args& a) {
        RefuseNull(a, {0});
        if (!a[0].IsArray() || a[0].AsArray().Dimensions() != 1) ThrowRuntimeError(err::kTypeMismatch);
        std::string find = CStr(a[1]);
        bool include = !Given(a, 2) || CBool(a[2]);
        bool text = TextMode(a, 3);
        std::vector<Variant> kept;
        for (const Variant& v : a[0].AsArray().Elements()) {
            std::string s = CStr(v);
            // An empty search text is found in each element, so all are kept, or none when the
            // third argument is False.
            bool has = Folded(s, text).find(Folded(find, text)) != std::string::npos;
            if (has == include) kept.emplace_back(s);
        }
        return Variant(SafeArray::FromValues(std::move(kept)));
    });
    auto asc = [](Engine&, Args& a) {
        if (IsNullArg(a[0])) ThrowRuntimeError(err::kInvalidUseOfNull);
        // An Integer, as VBScript's character codes are; characters above U+7FFF come out
        // negative as their UTF-16 unit does, and those beyond U+FFFF stay a Long.
        const std::uint32_t cp = FirstCodePoint(CStr(a[0]));
        if (cp > 0xFFFF) return Variant(static_cast<std::int32_t>(cp));
        // U+FFFD, 65533, comes out as -3.
        return Variant(static_cast<std::int16_t>(static_cast<std::uint16_t>(cp)));
    };
    add("Asc", 1, 1, asc);
    add("AscW", 1, 1, asc);
    add("Chr", 1, 1, [](Engine&, Args& a) {
        std::int32_t n = CLng(a[0]);
        if (n < 0 || n > 255) ThrowRuntimeError(err::kInvalidCall);
        // The number is taken as a code point, so Chr(233) is "é", two bytes in UTF-8.
        return Variant(Utf8(static_cast<std::uint32_t>(n)));
    });
    add("ChrW", 1, 1, [](Engine&, Args& a) {
        std::int32_t n = CLng(a[0]);
        if (n < -32768 || n > 65535) ThrowRuntimeError(err::kInvalidCall);
        // Negative numbers undo the Integer that AscW gives for characters above U+7FFF: -3 +
        // 65536 is 65533, U+FFFD again.
        return Variant(Utf8(static_cast<std::uint32_t>(n < 0 ? n + 65536 : n)));
    });
}

}  // namespace sv::vbs
