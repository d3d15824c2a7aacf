// The table of built-ins and the ones that talk to the engine or host: Err, MsgBox,
// CreateObject/GetObject (scripts reach only the host's objects and the language's RegExp),
// engine information, RGB; and VBScript's named constants.
#include "platform/vbscript/Builtins.h"

#include "platform/vbscript/Engine.h"
#include "platform/vbscript/Lexer.h"
#include "platform/vbscript/RegExp.h"

#include <algorithm>
#include <unordered_map>

namespace sv::vbs {

using namespace automation;

namespace {

// Depth of the arrays inside `v` (0 for no array), counted no further than `limit`;
// shared arrays are walked once.
int NestingDepth(const Variant& v, int limit, std::unordered_map<const SafeArray*, int>& seen) {
    if (!v.IsArray()) return 0;
    const SafeArray& array = v.AsArray();
    // A walk cut short has reached its limit, which makes each enclosing call reach its own. A
    // shortened depth is therefore stored only when the whole count ends at the limit anyway, so
    // reusing it cannot hide a value that is too deep.
    if (auto it = seen.find(&array); it != seen.end()) return it->second;
    int depth = 1;
    // At limit 1 the array itself uses up the count, so its elements are not visited and the
    // recursion stays bounded.
    if (limit > 1)
        for (const Variant& item : array.Elements()) {
            if (item.IsArray()) depth = std::max(depth, 1 + NestingDepth(item, limit - 1, seen));
            if (depth >= limit) break;
        }
    seen.emplace(&array, depth);
    return depth;
}

}  // namespace

// Compares by division because count * unitBytes could wrap around in 64 bits and pass as a small
// size. With 16-byte units the largest count that passes is 67108864. The test for 0 keeps the
// division from dividing by zero.
void CheckAllocation(std::uint64_t count, std::uint64_t unitBytes) {
    if (unitBytes != 0 && count > kMaxAllocationBytes / unitBytes) ThrowRuntimeError(err::kOutOfMemory);
}

void CheckArrayNesting(const Variant& value, int levels) {
    std::unordered_map<const SafeArray*, int> seen;
    // With levels 1 the limit is 999: a value 999 arrays deep passes, since storing it makes 1000.
    const int limit = kMaxArrayNesting - levels;
    // The count may go one past the limit, as a count stopped at the limit could not tell a value
    // that just fits from one too deep.
    if (value.IsArray() && NestingDepth(value, limit + 1, seen) > limit) ThrowRuntimeError(err::kOutOfStack);
}

namespace {

// An argument skipped between commas arrives as Missing and takes the default just like one left
// off the end.
std::string OptStr(const Args& a, std::size_t i, const std::string& def = {}) {
    return a.size() > i && !a[i].IsMissing() ? CStr(a[i]) : def;
}

void AddEngineBuiltins(std::vector<Builtin>& out) {
    out.push_back({"Err", 0, 0, [](Engine& e, Args&) { return Variant(e.ErrValue()); }, {}});
    out.push_back({"MsgBox", 1, 5, [](Engine& e, Args& a) {
                       int buttons = a.size() > 1 && !a[1].IsMissing() ? CLng(a[1]) : 0;
                       std::string title = OptStr(a, 2, "VBScript");
                       return Variant(static_cast<std::int32_t>(e.ShowMsgBox(CStr(a[0]), buttons, title)));
                   }, {}});
    out.push_back({"CreateObject", 1, 2, [](Engine&, Args& a) -> Variant {
                       const std::string progId = Given(a, 0) ? CStr(a[0]) : std::string();
                       // The name is compared without regard to case. Every other name, an omitted
                       // one included, raises the error with the name as the script wrote it.
                       if (ToLower(progId) == "vbscript.regexp") return Variant(std::make_shared<RegExpObject>());
                       ThrowRuntimeError(err::kCantCreate, progId);
                   }, {}});
    out.push_back({"GetObject", 0, 2, [](Engine&, Args& a) -> Variant {
                       ThrowRuntimeError(err::kCantCreate, Given(a, 0) ? CStr(a[0]) : std::string());
                   }, {}});
    // These four need the caller's scope, which a plain function does not receive. Their fn is
    // null, so a caller has to look at scoped before it treats an entry without a function as a
    // constant.
    out.push_back({"Eval", 1, 1, nullptr, {}, Scoped::Eval});
    out.push_back({"Execute", 1, 1, nullptr, {}, Scoped::Execute});
    out.push_back({"ExecuteGlobal", 1, 1, nullptr, {}, Scoped::ExecuteGlobal});
    out.push_back({"GetRef", 1, 1, nullptr, {}, Scoped::GetRef});
    out.push_back({"ScriptEngine", 0, 0, [](Engine&, Args&) { return Variant("VBScript"); }, {}});
    out.push_back({"ScriptEngineMajorVersion", 0, 0, [](Engine&, Args&) { return Variant(std::int32_t{5}); }, {}});
    out.push_back({"ScriptEngineMinorVersion", 0, 0, [](Engine&, Args&) { return Variant(std::int32_t{8}); }, {}});
    out.push_back({"ScriptEngineBuildVersion", 0, 0, [](Engine&, Args&) { return Variant(std::int32_t{1}); }, {}});
    out.push_back({"RGB", 3, 3, [](Engine&, Args& a) {
                       // A negative part is an error, while one above 255 counts as 255: RGB(300,
                       // 0, 0) gives 255.
                       auto part = [](const Variant& v) {
                           std::int32_t n = CLng(v);
                           if (n < 0) ThrowRuntimeError(err::kInvalidCall);
                           return n > 255 ? 255 : n;
                       };
                       const std::int32_t red = part(a[0]), green = part(a[1]), blue = part(a[2]);
                       // Red is the lowest byte: RGB(255, 128, 0) is 255 + 32768 = 33023. The
                       // largest sum is 16777215, so it cannot overflow.
                       return Variant(red + green * 256 + blue * 65536);
                   }, {}});
}

// Built on the first call and not changed afterwards, so pointers to its entries stay valid and a
// syntax tree can keep them.
const std::unordered_map<std::string, Builtin>& Table() {
    static const std::unordered_map<std::string, Builtin> table = [] {
        std::vector<Builtin> all;
        AddEngineBuiltins(all);
        AddConversionBuiltins(all);
        AddStringBuiltins(all);
        AddByteBuiltins(all);
        AddDateBuiltins(all);
        AddFormatBuiltins(all);
        AddLocaleBuiltins(all);
        AddConstants(all);
        std::unordered_map<std::string, Builtin> map;
        // std::move only casts here, so ToLower still reads the name before the entry is moved.
        // emplace keeps the first entry of a name; a later group cannot replace it.
        for (Builtin& b : all) map.emplace(ToLower(b.name), std::move(b));
        return map;
    }();
    return table;
}

}  // namespace

// The caller must lower the name first: "MsgBox" would not be found, "msgbox" is.
const Builtin* FindBuiltin(std::string_view lowerName) {
    const auto& table = Table();
    auto it = table.find(std::string(lowerName));
    return it == table.end() ? nullptr : &it->second;
}

void AddConstants(std::vector<Builtin>& out) {
    auto k = [&](const char* name, Variant v) { out.push_back({name, 0, 0, nullptr, std::move(v)}); };
    // Picks the subtype by size, which scripts can see through VarType: 16384 becomes an Integer,
    // 65536 a Long.
    auto i = [&](const char* name, std::int32_t v) {
        k(name, v >= -32768 && v <= 32767 ? Variant(static_cast<std::int16_t>(v)) : Variant(v));
    };
    k("vbCr", "\r");
    k("vbLf", "\n");
    k("vbCrLf", "\r\n");
    k("vbNewLine", "\r\n");
    k("vbTab", "\t");
    k("vbFormFeed", "\f");
    k("vbVerticalTab", "\v");
    // Built with an explicit length, because a C string literal would end at the null character
    // and give an empty string.
    k("vbNullChar", std::string(1, '\0'));
    k("vbNullString", "");
    k("vbBack", "\b");
    i("vbTrue", -1);
    i("vbFalse", 0);
    i("vbUseDefault", -2);
    i("vbBinaryCompare", 0);
    i("vbTextCompare", 1);
    i("vbDatabaseCompare", 2);
    const std::pair<const char*, std::int32_t> ints[] = {
        {"vbOKOnly", 0}, {"vbOKCancel", 1}, {"vbAbortRetryIgnore", 2}, {"vbYesNoCancel", 3}, {"vbYesNo", 4},
        {"vbRetryCancel", 5}, {"vbCritical", 16}, {"vbQuestion", 32}, {"vbExclamation", 48},
        {"vbInformation", 64}, {"vbDefaultButton1", 0}, {"vbDefaultButton2", 256}, {"vbDefaultButton3", 512},
        {"vbDefaultButton4", 768}, {"vbApplicationModal", 0}, {"vbSystemModal", 4096}, {"vbOK", 1},
        {"vbCancel", 2}, {"vbAbort", 3}, {"vbRetry", 4}, {"vbIgnore", 5}, {"vbYes", 6}, {"vbNo", 7},
        {"vbEmpty", 0}, {"vbNull", 1}, {"vbInteger", 2}, {"vbLong", 3}, {"vbSingle", 4}, {"vbDouble", 5},
        {"vbCurrency", 6}, {"vbDate", 7}, {"vbString", 8}, {"vbObject", 9}, {"vbError", 10},
        {"vbBoolean", 11}, {"vbVariant", 12}, {"vbDataObject", 13}, {"vbDecimal", 14}, {"vbByte", 17},
        {"vbArray", 8192}, {"vbUseSystemDayOfWeek", 0}, {"vbSunday", 1}, {"vbMonday", 2}, {"vbTuesday", 3},
        {"vbWednesday", 4}, {"vbThursday", 5}, {"vbFriday", 6}, {"vbSaturday", 7}, {"vbUseSystem", 0},
        {"vbFirstJan1", 1}, {"vbFirstFourDays", 2}, {"vbFirstFullWeek", 3}, {"vbGeneralDate", 0},
        {"vbLongDate", 1}, {"vbShortDate", 2}, {"vbLongTime", 3}, {"vbShortTime", 4},
        {"vbObjectError", static_cast<std::int32_t>(0x80040000u)}, {"vbMsgBoxHelpButton", 16384},
        {"vbMsgBoxSetForeground", 65536}, {"vbMsgBoxRight", 524288}, {"vbMsgBoxRtlReading", 1048576},
    };
    for (const auto& [name, value] : ints) {
        // Message-box and comparison codes are Integer in VBScript only below 32768.
        if (std::string_view(name) == "vbObjectError" || value > 32767) k(name, Variant(value));
        else i(name, value);
    }
    // Colours are RGB values, Long whatever their size.
    const std::pair<const char*, std::int32_t> colours[] = {
        {"vbBlack", 0},          {"vbRed", 255},          {"vbGreen", 65280},      {"vbYellow", 65535},
        {"vbBlue", 16711680},    {"vbMagenta", 16711935}, {"vbCyan", 16776960},    {"vbWhite", 16777215},
    };
    // These go past i, which would make vbBlack and vbRed Integers. The values have the layout of
    // RGB: vbBlue is 255 * 65536.
    for (const auto& [name, value] : colours) k(name, Variant(value));
}

}  // namespace sv::vbs
