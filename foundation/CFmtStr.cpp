/*
 * Keeps a text of tagged items such as "A[1]B[C[2]]" and finds, changes and formats the items by
 * tag, without regard to case. Parse splits sBuf into the parallel lists tags_ and values_, one
 * level deep; a nested value stays text until GetFmtStr or a path lookup parses it. Every edit
 * changes or rebuilds sBuf and parses it again, which also resets the iteration. Values are read
 * through Iterate, whose cursor_ is shared, so a GetString in the middle of a loop over the same
 * object moves that loop's position.
 */
#include "foundation/CFmtStr.h"

#include "foundation/SvError.h"
#include "foundation/UtilStrings.h"

#include <QString>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace sv {

namespace {

// Byte length of the UTF-8 character starting at s[pos].
std::size_t CharLength(std::string_view s, std::size_t pos) {
    // Bytes of the form 10xxxxxx continue a character, so a bracket outside ASCII is taken whole.
    std::size_t n = 1;
    while (pos + n < s.size() && (static_cast<unsigned char>(s[pos + n]) & 0xC0) == 0x80) ++n;
    return n;
}

// Counts the bytes that start a character: "é[1]" has five bytes but counts as four. FormatS
// measures its line width this way.
std::size_t CharCount(std::string_view s) {
    std::size_t n = 0;
    for (const char ch : s) {
        if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) ++n;
    }
    return n;
}

// Reads a text as a number the way a lenient numeric test does: blanks around,
// an optional sign, digits with an optional fraction and exponent.
bool ReadNumber(std::string_view text, double& out) {
    std::string s = TrimBlanks(text);
    if (s.empty()) return false;
    bool negative = false;
    std::size_t start = 0;
    // from_chars accepts no leading plus, so the sign is taken off here and applied at the end. A
    // second sign, as in "--5", fails the digit test below.
    if (s[0] == '+' || s[0] == '-') {
        negative = s[0] == '-';
        start = 1;
    }
    // Digits or a decimal point must follow: "inf" and "nan" are words, not numbers.
    if (start >= s.size() || !(std::isdigit(static_cast<unsigned char>(s[start])) || s[start] == '.')) return false;
    double value = 0;
    const char* begin = s.data() + start;
    const char* end = s.data() + s.size();
    const auto [ptr, ec] = std::from_chars(begin, end, value, std::chars_format::general);
    // The whole text must be the number: "12 kg" and "1,5" are refused, and so is a value beyond
    // the range of a double, such as "1e999".
    if (ec != std::errc() || ptr != end) return false;
    out = negative ? -value : value;
    return true;
}

}  // namespace

void StringCollection::Add(const std::string& value, const std::string& key) {
    // Keys are unique without regard to case, and a clash raises before anything is added. An
    // empty key means no key and may repeat.
    if (!key.empty()) {
        for (const auto& item : items_) {
            if (EqualsNoCase(item.first, key)) {
                RaiseStandardError(err::kDuplicateKey);
            }
        }
    }
    items_.emplace_back(key, value);
}

// Returns "" for an unknown key as well as for a stored empty value. Items added without a key are
// not found, even by an empty key.
std::string StringCollection::ItemByKey(std::string_view key) const {
    for (const auto& item : items_) {
        if (!item.first.empty() && EqualsNoCase(item.first, key)) return item.second;
    }
    return {};
}

std::string CFmtStr::OpenBracket() const {
    // The first character of sBracket opens and its last closes; an empty sBracket stands for
    // "[]".
    const std::string_view b = sBracket.empty() ? std::string_view("[]") : std::string_view(sBracket);
    return std::string(b.substr(0, CharLength(b, 0)));
}

std::string CFmtStr::CloseBracket() const {
    const std::string_view b = sBracket.empty() ? std::string_view("[]") : std::string_view(sBracket);
    // Steps back from the last byte to the start of the last character, which may be several bytes
    // long.
    std::size_t last = b.size() - 1;
    while (last > 0 && (static_cast<unsigned char>(b[last]) & 0xC0) == 0x80) --last;
    return std::string(b.substr(last));
}

// Walks from bracket to bracket, counting depth; an item ends where the depth returns to 0.
// "A[B[1]]" is framed as "[A[B[1]]]": the depth goes 1, 2, 1, 0, and the item is tag "A" with
// value "B[1]".
void CFmtStr::Parse() {
    tags_.clear();
    values_.clear();
    cursor_ = 0;
    resumeValid_ = false;
    const std::string o = OpenBracket();
    const std::string c = CloseBracket();
    // The text is framed by one bracket on each side, so that a value left open
    // at the end of the text is closed by the end of the text.
    const std::string w = o + sBuf + c;
    constexpr auto npos = std::string::npos;
    std::size_t s = o.size();
    for (;;) {
        std::int64_t depth = 0;
        std::size_t p = s;
        std::size_t pc = npos;
        // Searches restart one byte after p; a found position is reused while it
        // still lies ahead, which keeps long texts linear.
        std::size_t po = npos;
        bool poValid = false;
        std::size_t pcCached = npos;
        bool pcValid = false;
        do {
            // For a new item p is s, so byte s itself is not searched. After the last item of
            // "A[1]", s stands on the framing close bracket, which is thereby passed over, and the
            // loop ends.
            const std::size_t from = p + 1;
            if (!poValid || (po != npos && po < from)) {
                po = w.find(o, from);
                poValid = true;
            }
            if (!pcValid || (pcCached != npos && pcCached < from)) {
                pcCached = w.find(c, from);
                pcValid = true;
            }
            pc = pcCached;
            // The nearer bracket decides: an opening one ahead of the next closing one goes a
            // level deeper, otherwise a level is closed.
            if (po != npos && pc != npos && pc > po) {
                ++depth;
                p = po;
            } else {
                --depth;
                p = pc;
            }
        } while (depth != 0 && pc != npos);
        // No closing bracket is left. Plain text after the last item ends here too, so "A[1]xy"
        // yields only A.
        if (pc == npos) break;

        const std::string_view item(w.data() + s, pc - s);
        // The first opening bracket parts tag from value; later ones belong to the value and stay
        // in it.
        const auto open = item.find(o);
        if (open == std::string_view::npos) {
            tags_.emplace_back(item);
            values_.emplace_back();
        } else {
            tags_.emplace_back(item.substr(0, open));
            values_.emplace_back(item.substr(open + o.size()));
        }
        s = pc + c.size();
    }
}

void CFmtStr::Init() {
    sBuf.clear();
    tags_.clear();
    values_.clear();
    cursor_ = 0;
    resumeValid_ = false;
}

void CFmtStr::SetStr(const std::string& str) {
    sBuf = str;
    Parse();
}

// The whole text is parsed again because the addition may continue an open item: "A[1" followed by
// "2]" becomes A with value "12".
void CFmtStr::AddStr(const std::string& str) {
    sBuf += str;
    Parse();
}

void CFmtStr::AppendItemText(std::string& buf, const std::string& tag, const std::string& val, bool noConv) const {
    const std::string t = TrimBlanks(tag);
    std::string v = val;
    // Square brackets inside a value would be read as items at the next Parse, so they become
    // round ones: "a[1] " is stored as "a(1)". The value is also cut at a NUL and trimmed. Callers
    // pass noConv to keep nested items intact.
    if (!noConv) {
        for (char& ch : v) {
            if (ch == '[') ch = '(';
            else if (ch == ']') ch = ')';
        }
        const auto nul = v.find('\0');
        if (nul != std::string::npos) v.resize(nul);
        v = TrimBlanks(v);
    }
    // Without a tag the value goes in bare, so with noConv a text of ready-made items can be
    // appended as it is.
    if (t.empty()) {
        buf += v;
    } else {
        buf += t;
        buf += OpenBracket();
        buf += v;
        buf += CloseBracket();
    }
}

void CFmtStr::Append(const std::string& tag, const std::string& val, bool noConv) {
    AppendItemText(sBuf, tag, val, noConv);
    Parse();
}

// Rebuilds the text item by item: items of the tag take newValue (ReplaceS) or
// are left out (Delete, newValue null); text outside the items is dropped.
void CFmtStr::Rebuild(const std::string& tag, const std::string* newValue, bool noConv) {
    const std::string t = TrimBlanks(tag);
    // An empty list can mean that sBuf has not been parsed yet, so it is parsed before the items
    // are walked.
    if (tags_.empty()) Parse();
    std::string out;
    bool found = false;
    for (std::size_t i = 0; i < tags_.size(); ++i) {
        if (EqualsNoCase(tags_[i], t)) {
            found = true;
            // Every item of the tag takes the new value and keeps its stored spelling: replacing
            // "a" by 9 in "A[1]B[2]A[3]" gives "A[9]B[2]A[9]".
            if (newValue) AppendItemText(out, tags_[i], *newValue, noConv);
        } else {
            // Copied without conversion; otherwise the nested items of untouched values would lose
            // their brackets.
            AppendItemText(out, tags_[i], values_[i], true);
        }
    }
    // ReplaceS adds a tag that was not there; Delete passes no value and adds nothing.
    if (newValue && !found) AppendItemText(out, t, *newValue, noConv);
    sBuf = std::move(out);
    Parse();
}

void CFmtStr::ReplaceS(const std::string& tag, const std::string& val, bool noConv) {
    Rebuild(tag, &val, noConv);
}

void CFmtStr::Delete(const std::string& tag) {
    Rebuild(tag, nullptr, false);
}
// Looks at the items already parsed and leaves the iteration where it is.
bool CFmtStr::IsPresent(std::string_view tag) const {
    for (const auto& t : tags_) {
        if (EqualsNoCase(t, tag)) return true;
    }
    return false;
}

std::string CFmtStr::Iterate(const std::string& tag, std::string& tagOut, std::int32_t cfsType) {
    tagOut.clear();
    const std::string t = TrimBlanks(tag);
    if (tags_.empty()) Parse();
    // Type 0 asks for the first match, any other value for the next one. cursor_ is the number of
    // matches handed out since the last type 0 call.
    if (cfsType == 0) cursor_ = 0;
    // The next match of the tag iterated last starts where that one stopped; any other
    // question counts matches from the first item.
    const bool resume = cfsType != 0 && resumeValid_ && resumeTag_ == t;
    std::int32_t matches = resume ? cursor_ : 0;
    for (std::size_t i = resume ? resumeAt_ : 0; i < tags_.size(); ++i) {
        // An empty tag matches every item.
        if (!t.empty() && !EqualsNoCase(tags_[i], t)) continue;
        // In "A[1]B[2]A[3]" the first call for A returns "1" and sets cursor_ to 1. The next call
        // resumes behind that item with matches at 1, skips B and returns "3" as match 2.
        if (++matches == cursor_ + 1) {
            tagOut = tags_[i];
            ++cursor_;
            resumeAt_ = i + 1;
            resumeTag_ = t;
            resumeValid_ = true;
            return values_[i];
        }
    }
    // At the end tagOut stays empty. Loops test that rather than the value, because an item may
    // hold an empty value.
    resumeValid_ = false;
    return {};
}

std::string CFmtStr::GetString(const std::string& tag, std::int32_t cfsType) {
    std::string tagOut;
    std::string value = Iterate(tag, tagOut, cfsType);
    return bNoTrim ? value : TrimBlanks(value);
}

std::int32_t CFmtStr::GetLong(const std::string& tag, std::int32_t cfsType) {
    double number = 0;
    // A missing item or a value that is not a number gives 0.
    if (!ReadNumber(GetString(tag, cfsType), number)) return 0;
    // The current rounding mode is round-half-to-even.
    const double rounded = std::nearbyint(number);
    // Tested after rounding and before the cast, which is undefined for a value out of range:
    // 2147483647.4 rounds down and passes, 2147483647.5 rounds to 2147483648 and raises.
    if (!(rounded >= std::numeric_limits<std::int32_t>::min() && rounded <= std::numeric_limits<std::int32_t>::max())) {
        RaiseStandardError(err::kOverflow);
    }
    return static_cast<std::int32_t>(rounded);
}

CFmtStr CFmtStr::GetFmtStr(const std::string& tag, std::int32_t cfsType) {
    // The result holds its own copy of the value, so changing it leaves this object as it was.
    CFmtStr result;
    result.bNoTrim = bNoTrim;
    result.SetStr(GetString(tag, cfsType));
    return result;
}

namespace {

std::vector<std::string> SplitPath(const std::string& tagPath) {
    std::vector<std::string> tags;
    std::size_t start = 0;
    while (start <= tagPath.size()) {
        auto bar = tagPath.find('|', start);
        if (bar == std::string::npos) bar = tagPath.size();
        std::string t = TrimBlanks(std::string_view(tagPath).substr(start, bar - start));
        // Empty parts are dropped: "A| B||C" gives A, B and C.
        if (!t.empty()) tags.push_back(std::move(t));
        start = bar + 1;
    }
    return tags;
}

}  // namespace

std::string CFmtStr::GetStringWithPath(const std::string& tagPath, const std::string& defaultValue) {
    const auto tags = SplitPath(tagPath);
    CFmtStr* level = this;
    CFmtStr nested;
    for (std::size_t i = 0; i < tags.size(); ++i) {
        // The default stands for a missing level or an empty path; an item that is present but
        // empty returns "". For "A[B[5]]" the path "A|B" returns "5".
        if (!level->IsPresent(tags[i])) return defaultValue;
        if (i + 1 == tags.size()) return level->GetString(tags[i], 0);
        // level may already point to nested. The new object is complete before the assignment
        // replaces the old one, so reading from it here works.
        nested = level->GetFmtStr(tags[i], 0);
        level = &nested;
    }
    return defaultValue;
}

bool CFmtStr::IsPresentWithPath(const std::string& tagPath) {
    const auto tags = SplitPath(tagPath);
    CFmtStr* level = this;
    CFmtStr nested;
    for (std::size_t i = 0; i < tags.size(); ++i) {
        if (!level->IsPresent(tags[i])) return false;
        // The last tag only has to be present; its value is not parsed. An empty path counts as
        // not present.
        if (i + 1 < tags.size()) {
            nested = level->GetFmtStr(tags[i], 0);
            level = &nested;
        }
    }
    return !tags.empty();
}

std::string CFmtStr::GetCollection(StringCollection& oClct, const std::string& tag) {
    oClct.Clear();
    std::string tagOut;
    std::string lastTag;
    std::string value = Iterate(tag, tagOut, 0);
    while (!tagOut.empty()) {
        // With an empty tag each value is keyed by its own tag, so a tag that occurs twice raises
        // the duplicate key error. For a named tag all keys would be equal, so the values go in
        // without one.
        if (tag.empty()) {
            oClct.Add(value, tagOut);
        } else {
            oClct.Add(value);
        }
        lastTag = tagOut;
        value = Iterate(tag, tagOut, 1);
    }
    return lastTag;
}

void CFmtStr::Modify(const std::string& commands) {
    // The commands live in their own object, so the edits below do not disturb their iteration.
    // "del[A]add[B[2]C[3]]" turns "A[1]" into "B[2]C[3]".
    CFmtStr cmds;
    cmds.SetStr(commands);
    std::string cmd;
    for (std::string value = cmds.Iterate("", cmd, 0); !value.empty(); value = cmds.Iterate("", cmd, 1)) {
        if (EqualsNoCase(cmd, "del")) {
            Delete(value);
        } else if (EqualsNoCase(cmd, "add")) {
            CFmtStr items;
            items.SetStr(value);
            std::string itemTag;
            for (std::string v = items.Iterate("", itemTag, 0); !v.empty(); v = items.Iterate("", itemTag, 1)) {
                // Added without conversion so that nested values survive; an item of the same tag
                // already there is kept beside the new one.
                Append(itemTag, v, true);
            }
        }
    }
}

std::string CFmtStr::FormatS(std::int32_t nWidth, std::int32_t nIndent) {
    const std::string indent(static_cast<std::size_t>(std::max(nIndent, 0)), ' ');
    std::string output;
    std::string line;
    std::string tagOut;
    for (std::string value = Iterate("", tagOut, 0); !tagOut.empty(); value = Iterate("", tagOut, 1)) {
        // Plain items come first and nested ones follow in the second pass, each on a line of its
        // own: "A[B[1]]C[2]" becomes C[2], then A[B[1]].
        if (value.find('[') != std::string::npos) continue;
        const std::string q = tagOut + "[" + value + "]";
        // Breaks only between items, and not at all when nWidth is 0 or less. With width 10,
        // "AB[12]CD[34]" needs 12 characters and is split in two; with width 12 it stays on one
        // line.
        if (nWidth > 0 && CharCount(q) + CharCount(line) > static_cast<std::size_t>(nWidth)) {
            output += line + "\r\n";
            line = indent;
        }
        line += q;
    }
    std::string result = output + line;
    for (std::string value = Iterate("", tagOut, 0); !tagOut.empty(); value = Iterate("", tagOut, 1)) {
        if (value.find('[') == std::string::npos) continue;
        CFmtStr nested;
        nested.SetStr(value);
        // The nested text is formatted by the same rules, its continuation lines indented two
        // blanks further.
        result += "\r\n" + indent + tagOut + "[" + nested.FormatS(nWidth, nIndent + 2) + "]";
    }
    return result;
}

}  // namespace sv
