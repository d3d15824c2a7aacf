// Calling members of automation objects by name.
#include "platform/automation/Dispatch.h"

#include "platform/automation/VbDate.h"

namespace sv::automation {

Variant DispatchObject::Invoke(std::string_view name, InvokeKind kind, std::vector<Variant>& args) {
    const TypeInfo& info = GetTypeInfo();
    if (name.empty()) {
        if (info.defaultMember.empty()) RaiseVbError(err::kNoSuchMember);
        name = info.defaultMember;
    }
    const MemberInfo* m = info.Find(name, kind);
    // A name known under another kind gives 450, an unknown name 438. RaiseVbError doesn't return,
    // so m is valid below.
    if (m == nullptr) RaiseVbError(info.HasMember(name) ? err::kWrongArgCount : err::kNoSuchMember);
    const int n = static_cast<int>(args.size());
    // With paramCount 3 and optionalCount 1, two or three arguments pass. Omitted ones aren't
    // filled in, so a handler with optional parameters must check args.size().
    if (n > m->paramCount || n < m->paramCount - m->optionalCount) {
        RaiseVbError(err::kWrongArgCount);
    }
    // A member works in the process locale's conventions, also when a script that set its
    // own locale calls it.
    const RegionalScope processLocale(nullptr);
    return m->handler(*this, args);
}

std::vector<Variant> DispatchObject::EnumerateItems() { RaiseVbError(err::kNoSuchMember); }

// Nothing passes the first test, being an object, and fails the second. The reference borrows from
// the Variant, which must keep holding the object while it is used.
DispatchObject& RequireObject(const Variant& obj) {
    if (!obj.IsObject()) RaiseVbError(err::kObjectRequired);
    const DispatchPtr& o = obj.AsObject();
    if (!o) RaiseVbError(err::kObjectNotSet);
    return *o;
}

Variant GetProperty(const Variant& obj, std::string_view name) {
    std::vector<Variant> args;
    return RequireObject(obj).Invoke(name, InvokeKind::PropertyGet, args);
}

// DispatchClass registers a setter of an object type under PropertySet only, so such a property
// needs SetPropertyRef() instead; a let on it ends in error 450.
void SetProperty(const Variant& obj, std::string_view name, const Variant& value) {
    std::vector<Variant> args{value};
    RequireObject(obj).Invoke(name, InvokeKind::PropertyLet, args);
}

void SetPropertyRef(const Variant& obj, std::string_view name, const Variant& value) {
    std::vector<Variant> args{value};
    RequireObject(obj).Invoke(name, InvokeKind::PropertySet, args);
}

Variant CallMethodArgs(const Variant& obj, std::string_view name, std::vector<Variant>& args) {
    return RequireObject(obj).Invoke(name, InvokeKind::Method, args);
}

}  // namespace sv::automation
