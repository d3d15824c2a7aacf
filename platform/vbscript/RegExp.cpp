/*
 * Runs VBScript's regular expressions on PCRE2 and hands the results to scripts as automation
 * objects. Test and Execute go through Matches, Replace through its own method, and both rest on
 * Scan, which gets the compiled pattern from Code and calls Find until no match is left. Scan
 * works in byte offsets of UTF-8 text; Matches turns them into character positions, while Replace
 * uses them directly for copying. The compiled pattern is cached in the object together with the
 * buffer that Find writes to, so one object serves one match at a time.
 */
#include "platform/vbscript/RegExp.h"

#include "foundation/UtilStrings.h"
#include "platform/vbscript/Builtins.h"
#include "platform/vbscript/ScriptError.h"

// Has to be defined before pcre2.h is included: it makes the unsuffixed pcre2_ names mean the
// 8-bit library, which fits text held as bytes.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace sv::vbs {

using namespace automation;

namespace {

// Work one match may take before it fails with "Out of stack space", as a pattern that
// backtracks without end would otherwise hold the page for ever.
constexpr std::uint32_t kMatchLimit = 10'000'000;
// PCRE2 counts this limit in kibibytes, so it comes to 64 MiB.
constexpr std::uint32_t kHeapLimitKb = 64 * 1024;

// VBScript's numbers for a pattern that does not compile.
std::int32_t PatternError(int pcreError) {
    // For example "(a" gives 5020, "[a" 5019, "a{3,2}" 5018 and "[z-a]" 5021.
    switch (pcreError) {
        case PCRE2_ERROR_MISSING_CLOSING_PARENTHESIS: return 5020;  // Expected ')' in regular expression
        case PCRE2_ERROR_MISSING_SQUARE_BRACKET: return 5019;       // Expected ']' in regular expression
        case PCRE2_ERROR_QUANTIFIER_OUT_OF_ORDER:
        case PCRE2_ERROR_QUANTIFIER_INVALID:
        case PCRE2_ERROR_QUANTIFIER_TOO_BIG: return 5018;           // Unexpected quantifier
        case PCRE2_ERROR_CLASS_RANGE_ORDER: return 5021;            // Invalid range in character set
        default: return 5017;                                       // Syntax error in regular expression
    }
}


// Counts the characters in the bytes from `from` up to but not including `to`, by their lead
// bytes: in "aé", three bytes long, the result is 2. Both ends should lie on character boundaries.
std::int32_t Chars(const std::string& s, std::size_t from, std::size_t to) {
    std::int32_t n = 0;
    for (std::size_t i = from; i < to; ++i) n += IsUtf8Lead(s[i]) ? 1 : 0;
    return n;
}

// The byte just after the character starting at `at`.
std::size_t NextChar(const std::string& s, std::size_t at) {
    // At the end of the text this gives size + 1, one past the last valid start. Scan depends on
    // that to stop after an empty match there.
    ++at;
    while (at < s.size() && !IsUtf8Lead(s[at])) ++at;
    return at;
}

}  // namespace

// Owns one compiled pattern with its match buffer and limits. Find is const but writes to the
// buffer, so its results are copied out before the next call. Copying is ruled out because two
// owners would free the same pointers.
class RegExpObject::Compiled {
public:
    Compiled(const std::string& pattern, std::uint32_t options) : pattern_(pattern), options_(options) {
        pcre2_compile_context* cc = pcre2_compile_context_create(nullptr);
        // CR, LF and CRLF all count as line ends, which affects "." as well as "^" and "$" under
        // MultiLine.
        pcre2_set_newline(cc, PCRE2_NEWLINE_ANYCRLF);
        int error = 0;
        PCRE2_SIZE offset = 0;
        code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), options, &error, &offset, cc);
        pcre2_compile_context_free(cc);
        // Nothing else has been allocated at this point, so there is nothing to release.
        if (!code_) ThrowRuntimeError(PatternError(error));
        data_ = pcre2_match_data_create_from_pattern(code_, nullptr);
        context_ = pcre2_match_context_create(nullptr);
        if (!data_ || !context_) {
            // A constructor that throws does not run its destructor, so whatever was created has
            // to be freed here.
            Free();
            ThrowRuntimeError(err::kOutOfMemory);
        }
        // Going over either limit makes pcre2_match return an error, which Find reports as
        // kOutOfStack.
        pcre2_set_match_limit(context_, kMatchLimit);
        pcre2_set_heap_limit(context_, kHeapLimitKb);
    }
    ~Compiled() { Free(); }
    Compiled(const Compiled&) = delete;
    Compiled& operator=(const Compiled&) = delete;

    bool Same(const std::string& pattern, std::uint32_t options) const {
        return options == options_ && pattern == pattern_;
    }

    // The next match in `text` at or after byte `from`: false when there is none.
    bool Find(const std::string& text, std::size_t from, std::vector<std::pair<std::size_t, std::size_t>>& spans) const {
        // Passes the whole text with a start offset rather than the rest of it, so "^", "\b" and
        // lookbehind still see what comes before `from`.
        const int rc = pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), from, 0, data_,
                                   context_);
        if (rc == PCRE2_ERROR_NOMATCH) return false;
        if (rc < 0) {
            // Running into a limit or out of memory is reported as out of stack space, any other
            // failure as an invalid call. Finding no match is not an error and was handled above.
            const bool limit = rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT ||
                               rc == PCRE2_ERROR_HEAPLIMIT || rc == PCRE2_ERROR_NOMEMORY;
            ThrowRuntimeError(limit ? err::kOutOfStack : err::kInvalidCall);
        }
        const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data_);
        const std::uint32_t pairs = pcre2_get_ovector_count(data_);
        spans.clear();
        // Pair 0 is the whole match and pair n is group n, as start and end bytes. "(a)|(b)" on
        // "b" gives (0,1), unset, (0,1).
        for (std::uint32_t i = 0; i < pairs; ++i) spans.emplace_back(ov[2 * i], ov[2 * i + 1]);
        std::uint32_t groups = 0;
        pcre2_pattern_info(code_, PCRE2_INFO_CAPTURECOUNT, &groups);
        // Guarantees one entry per group plus the whole match, whatever the buffer's size, so Scan
        // can tell the number of groups from spans.size().
        spans.resize(groups + 1, {PCRE2_UNSET, PCRE2_UNSET});
        return true;
    }

private:
    // PCRE2's free functions accept null, so this also works after a constructor that got only
    // part of the way.
    void Free() {
        pcre2_match_context_free(context_);
        pcre2_match_data_free(data_);
        pcre2_code_free(code_);
        context_ = nullptr;
        data_ = nullptr;
        code_ = nullptr;
    }

    // The pattern and options are kept only for Same, which decides whether the cached code still
    // fits.
    std::string pattern_;
    std::uint32_t options_;
    pcre2_code* code_ = nullptr;
    pcre2_match_data* data_ = nullptr;
    pcre2_match_context* context_ = nullptr;
};

// Defined here and not in the header because unique_ptr needs the complete Compiled type to
// destroy it.
RegExpObject::RegExpObject() = default;
RegExpObject::~RegExpObject() = default;

const RegExpObject::Compiled& RegExpObject::Code() {
    // ECMAScript's rules where PCRE2's default differs: "$" only at the very end outside
    // MultiLine, a reference to a group that took no part matches nothing, \uXXXX escapes.
    std::uint32_t options = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF | PCRE2_ALT_BSUX | PCRE2_MATCH_UNSET_BACKREF |
                            PCRE2_NEVER_BACKSLASH_C;
    if (ignoreCase) options |= PCRE2_CASELESS;
    // Without DOLLAR_ENDONLY, "a$" would also match "a" followed by a final line end.
    options |= multiLine ? PCRE2_MULTILINE : PCRE2_DOLLAR_ENDONLY;
    // Pattern and flags are plain fields that can change at any time without notice, so they are
    // compared on each use.
    if (!compiled_ || !compiled_->Same(pattern, options)) {
        // The old code is released first. If the new pattern does not compile, compiled_ stays
        // empty and the next use tries again. A rebuild ends the life of the reference returned
        // earlier, so a visitor must not change the pattern during a Scan.
        compiled_.reset();
        compiled_ = std::make_unique<Compiled>(pattern, options);
    }
    return *compiled_;
}

// Calls `visit` from left to right with matches that do not overlap. "x*" on "axb" gives "" at 0,
// "x" at 1, "" at 2 and "" at 3; the next start would be 4, beyond the size of 3, and the loop
// ends. firstIndex and length are left at 0 for Matches to fill in.
void RegExpObject::Scan(const std::string& text, bool all, const MatchVisitor& visit) {
    const Compiled& code = Code();
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    std::size_t from = 0;
    while (from <= text.size() && code.Find(text, from, spans)) {
        const auto [begin, end] = spans[0];
        RegExpMatch m;
        m.value = text.substr(begin, end - begin);
        for (std::size_t g = 1; g < spans.size(); ++g) {
            // A group that took no part becomes Empty, one that matched nothing becomes "". Group
            // g is stored at groups[g - 1].
            if (spans[g].first == PCRE2_UNSET) m.groups.emplace_back();
            else m.groups.emplace_back(text.substr(spans[g].first, spans[g].second - spans[g].first));
        }
        visit(std::move(m), begin, end);
        if (!all) break;
        // After an empty match the search goes on from the next character.
        from = end > begin ? end : NextChar(text, end);
    }
}

// Keeps a running character count, so the text before a match is not counted again from the start.
// In "éaéa" the pattern "a" matches at bytes 2 and 5: the first count gives 1, the second adds the
// two characters in bytes 2 to 4 and gives 3.
std::vector<RegExpMatch> RegExpObject::Matches(const std::string& text, bool all) {
    std::vector<RegExpMatch> out;
    std::size_t countedTo = 0;
    std::int32_t countedChars = 0;
    Scan(text, all, [&](RegExpMatch m, std::size_t begin, std::size_t end) {
        countedChars += Chars(text, countedTo, begin);
        countedTo = begin;
        m.firstIndex = countedChars;
        m.length = Chars(text, begin, end);
        out.push_back(std::move(m));
    });
    return out;
}

namespace {

// A text argument of the object's methods: as an automation object receives text, a Boolean
// is "-1" or "0" (not the language's "True" and "False").
std::string TextArgument(const Variant& v) {
    const Variant x = ValueOf(v);
    if (x.Type() == VarType::Boolean) return x.AsBool() ? "-1" : "0";
    return CStr(x);
}

// The replacement text of one match: $$, $&, $`, $' and $1..$99 as ECMAScript reads them.
void AppendReplacement(std::string& out, const std::string& with, const std::string& text, const RegExpMatch& m,
                       std::size_t begin, std::size_t end) {
    const std::size_t groups = m.groups.size();
    for (std::size_t i = 0; i < with.size(); ++i) {
        const char c = with[i];
        // '\0' stands for "no next character", so a "$" at the very end is copied as it is.
        const char n = i + 1 < with.size() ? with[i + 1] : '\0';
        if (c != '$' || n == '\0') {
            out += c;
            continue;
        }
        if (n == '$') {
            out += '$';
        } else if (n == '&') {
            out += m.value;
        } else if (n == '`') {
            // Reaches back to the start of the whole text, not just to the end of the previous
            // match.
            out.append(text, 0, begin);
        } else if (n == '\'') {
            out.append(text, end, std::string::npos);
        } else if (n >= '0' && n <= '9') {
            std::size_t index = static_cast<std::size_t>(n - '0');
            std::size_t used = 2;
            const char n2 = i + 2 < with.size() ? with[i + 2] : '\0';
            // A second digit counts only if the two-digit group exists: "$12" is group 12 when
            // there are that many, but with 3 groups it is group 1 followed by "2". "$01" means
            // group 1.
            if (n2 >= '0' && n2 <= '9' && index * 10 + static_cast<std::size_t>(n2 - '0') <= groups &&
                index * 10 + static_cast<std::size_t>(n2 - '0') > 0) {
                index = index * 10 + static_cast<std::size_t>(n2 - '0');
                used = 3;
            }
            // Only the "$" is written; the digits follow as ordinary characters in the next
            // rounds, so "$7" stays "$7" when there are 3 groups.
            if (index == 0 || index > groups) {
                out += c;
                continue;
            }
            const Variant& g = m.groups[index - 1];
            // A group that took no part is Empty and adds nothing.
            if (g.IsString()) out += g.AsString();
            // The loop's own ++i accounts for the last character, hence one less than `used`.
            i += used - 1;
            continue;
        } else {
            out += c;
            continue;
        }
        // Skips the second character of the two-character forms above.
        ++i;
    }
}

}  // namespace

// `copied` is the byte up to which the text has been dealt with. Replacing "b" by "[$&]" in "abc"
// copies "a", adds "[b]" and ends with "c". Without a match it stays 0 and the last append copies
// the whole text.
std::string RegExpObject::Replace(const std::string& text, const std::string& with) {
    std::string out;
    std::size_t copied = 0;
    Scan(text, global, [&](RegExpMatch m, std::size_t begin, std::size_t end) {
        out.append(text, copied, begin - copied);
        AppendReplacement(out, with, text, m, begin, end);
        copied = end;
    });
    out.append(text, copied, std::string::npos);
    return out;
}

const TypeInfo& RegExpObject::GetTypeInfo() const {
    // Built on the first call and shared by all RegExp objects. Test asks for the first match
    // only, whatever Global says. Execute finds its matches before it returns, so later changes to
    // the object do not affect the collection.
    static const TypeInfo info =
        DispatchClass<RegExpObject>("IRegExp2", "{7C2E41A0-5D3B-4F19-8B6E-2A9D0C4E7F11}")
            .Field("Pattern", &RegExpObject::pattern)
            .Field("IgnoreCase", &RegExpObject::ignoreCase)
            .Field("Global", &RegExpObject::global)
            .Field("MultiLine", &RegExpObject::multiLine)
            .Method("Test", 1, [](RegExpObject& r, std::vector<Variant>& a) {
                return !r.Matches(TextArgument(a[0]), false).empty();
            }, vbtype::kBoolean)
            .Method("Execute", 1, [](RegExpObject& r, std::vector<Variant>& a) {
                return Variant(std::make_shared<MatchCollection>(r.Matches(TextArgument(a[0]), r.global)));
            }, vbtype::kObject)
            .Method("Replace", 2, [](RegExpObject& r, std::vector<Variant>& a) {
                return r.Replace(TextArgument(a[0]), TextArgument(a[1]));
            }, vbtype::kString)
            .Build();
    return info;
}

namespace {

// Item(i) of a collection: error 5 outside 0..Count-1.
Variant ItemAt(const std::vector<Variant>& items, const Variant& index) {
    const std::int32_t i = CLng(index);
    if (i < 0 || static_cast<std::size_t>(i) >= items.size()) ThrowRuntimeError(err::kInvalidCall);
    return items[static_cast<std::size_t>(i)];
}

}  // namespace

MatchCollection::MatchCollection(std::vector<RegExpMatch> matches) {
    // Each match is wrapped once here; Item and For Each give out these stored values.
    for (RegExpMatch& m : matches) items.emplace_back(std::make_shared<MatchObject>(std::move(m)));
}

// Returns a copy, so a running For Each does not depend on this vector.
std::vector<Variant> MatchCollection::EnumerateItems() { return items; }

const TypeInfo& MatchCollection::GetTypeInfo() const {
    static const TypeInfo info =
        DispatchClass<MatchCollection>("IMatchCollection2", "{7C2E41A1-5D3B-4F19-8B6E-2A9D0C4E7F11}")
            .Method("Item", 1, [](MatchCollection& c, std::vector<Variant>& a) { return ItemAt(c.items, a[0]); },
                    vbtype::kObject, 0, InvokeKind::PropertyGet)
            .Property("Count", vbtype::kLong,
                      [](MatchCollection& c) { return static_cast<std::int32_t>(c.items.size()); })
            .Default("Item")
            .Build();
    return info;
}

const TypeInfo& MatchObject::GetTypeInfo() const {
    // SubMatches makes a new collection with a copy of the groups each time it is read.
    static const TypeInfo info =
        DispatchClass<MatchObject>("IMatch2", "{7C2E41A2-5D3B-4F19-8B6E-2A9D0C4E7F11}")
            .Property("Value", vbtype::kString, [](MatchObject& m) { return m.match.value; })
            .Property("FirstIndex", vbtype::kLong, [](MatchObject& m) { return m.match.firstIndex; })
            .Property("Length", vbtype::kLong, [](MatchObject& m) { return m.match.length; })
            .Property("SubMatches", vbtype::kObject,
                      [](MatchObject& m) { return Variant(std::make_shared<SubMatchCollection>(m.match.groups)); })
            .Default("Value")
            .Build();
    return info;
}

const TypeInfo& SubMatchCollection::GetTypeInfo() const {
    // Item is declared as a Variant, not as an object like that of MatchCollection, because a
    // group is either text or Empty.
    static const TypeInfo info =
        DispatchClass<SubMatchCollection>("ISubMatches", "{7C2E41A3-5D3B-4F19-8B6E-2A9D0C4E7F11}")
            .Method("Item", 1, [](SubMatchCollection& c, std::vector<Variant>& a) { return ItemAt(c.items, a[0]); },
                    vbtype::kVariant, 0, InvokeKind::PropertyGet)
            .Property("Count", vbtype::kLong,
                      [](SubMatchCollection& c) { return static_cast<std::int32_t>(c.items.size()); })
            .Default("Item")
            .Build();
    return info;
}

}  // namespace sv::vbs
