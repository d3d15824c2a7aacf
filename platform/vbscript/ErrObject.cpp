#include "platform/vbscript/ErrObject.h"

#include "platform/vbscript/Engine.h"

namespace sv::vbs {

using namespace automation;

namespace {

ErrState& State(ErrObject& o) { return o.engine().Err(); }

// Err.Raise number, [source], [description], [helpfile], [helpcontext]
Variant Raise(ErrObject& o, std::vector<Variant>& a) {
    auto given = [&](std::size_t i) { return a.size() > i && !a[i].IsMissing() && !a[i].IsEmpty(); };
    std::int32_t number = CLng(a[0]);
    if (number == 0) ThrowRuntimeError(errc::kInvalidCall);
    std::string source = given(1) ? CStr(a[1]) : std::string(kRuntimeSource);
    std::string description = given(2) ? CStr(a[2]) : StandardDescription(number);
    ErrState& s = State(o);
    s.helpFile = given(3) ? CStr(a[3]) : std::string();
    s.helpContext = given(4) ? CLng(a[4]) : 0;
    throw ScriptError(number, source, description);
}

}  // namespace

const TypeInfo& ErrObject::GetTypeInfo() const {
    static const TypeInfo info =
        DispatchClass<ErrObject>("ErrObject", "{5B0E6A10-7C1D-4E8F-9A21-3D4C5E6F7A80}")
            .Property(
                "Number", vbtype::kLong, [](ErrObject& o) { return State(o).number; },
                [](ErrObject& o, const Variant& v) { State(o).number = CLng(v); })
            .Property(
                "Description", vbtype::kString, [](ErrObject& o) { return State(o).description; },
                [](ErrObject& o, const Variant& v) { State(o).description = CStr(v); })
            .Property(
                "Source", vbtype::kString, [](ErrObject& o) { return State(o).source; },
                [](ErrObject& o, const Variant& v) { State(o).source = CStr(v); })
            .Property(
                "HelpFile", vbtype::kString, [](ErrObject& o) { return State(o).helpFile; },
                [](ErrObject& o, const Variant& v) { State(o).helpFile = CStr(v); })
            .Property(
                "HelpContext", vbtype::kLong, [](ErrObject& o) { return State(o).helpContext; },
                [](ErrObject& o, const Variant& v) { State(o).helpContext = CLng(v); })
            .Method("Clear", 0, [](ErrObject& o, std::vector<Variant>&) { State(o).Clear(); }, vbtype::kVoid)
            .Method("Raise", 5, Raise, vbtype::kVoid, 4)
            .Default("Number")
            .Build();
    return info;
}

}  // namespace sv::vbs
