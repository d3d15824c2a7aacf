#include "platform/vbscript/ErrObject.h"

#include "platform/vbscript/ScriptError.h"

namespace sv::vbs {

using namespace automation;

namespace {

// Err.Raise number, [source], [description], [helpfile], [helpcontext]. The number is at
// most 65535 (or negative, as vbObjectError + n is); what is left out keeps the value Err
// holds from an error not yet cleared, else the standard one.
Variant Raise(ErrObject& o, std::vector<Variant>& a) {
    auto given = [&](std::size_t i) { return a.size() > i && !a[i].IsMissing() && !a[i].IsEmpty(); };
    const std::int32_t number = CLng(a[0]);
    if (number == 0 || number > 0xFFFF) ThrowRuntimeError(err::kInvalidCall);
    std::string source = given(1) ? CStr(a[1]) : !o.source.empty() ? o.source : std::string(kRuntimeSource);
    std::string description = given(2) ? CStr(a[2]) : !o.description.empty() ? o.description : ErrorDescription(number);
    ScriptError e(number, std::move(source), std::move(description));
    e.helpFile = given(3) ? CStr(a[3]) : o.helpFile;
    e.helpContext = given(4) ? CLng(a[4]) : o.helpContext;
    throw e;
}

}  // namespace

const TypeInfo& ErrObject::GetTypeInfo() const {
    static const TypeInfo info =
        DispatchClass<ErrObject>("ErrObject", "{5B0E6A10-7C1D-4E8F-9A21-3D4C5E6F7A80}")
            .Field("Number", &ErrObject::number)
            .Field("Description", &ErrObject::description)
            .Field("Source", &ErrObject::source)
            .Field("HelpFile", &ErrObject::helpFile)
            .Field("HelpContext", &ErrObject::helpContext)
            .Method("Clear", 0, [](ErrObject& o, std::vector<Variant>&) { o.Clear(); }, vbtype::kVoid)
            .Method("Raise", 5, Raise, vbtype::kVoid, 4)
            .Default("Number")
            .Build();
    return info;
}

}  // namespace sv::vbs
