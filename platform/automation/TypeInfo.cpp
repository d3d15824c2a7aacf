// Type libraries and member lookup in a class's interface.
#include "platform/automation/TypeInfo.h"

namespace sv::automation {

TypeLibInfo& TypeLibInfo::AddEnum(std::string name, std::vector<EnumMember> members) {
    types_.push_back({std::move(name), TypeKind::Enum, std::move(members)});
    return *this;
}

TypeLibInfo& TypeLibInfo::AddType(std::string name, TypeKind kind) {
    for (const TypeLibType& t : types_)
        if (t.name == name && t.kind == kind) return *this;
    types_.push_back({std::move(name), kind, {}});
    return *this;
}

namespace {
// A method and a property read serve each other (scripts call "x = o.Width" and
// "o.Width()" alike), as do a property let and set.
InvokeKind Partner(InvokeKind kind) {
    switch (kind) {
        case InvokeKind::Method: return InvokeKind::PropertyGet;
        case InvokeKind::PropertyGet: return InvokeKind::Method;
        case InvokeKind::PropertyLet: return InvokeKind::PropertySet;
        default: return InvokeKind::PropertyLet;
    }
}
}  // namespace

const MemberInfo* TypeInfo::Find(std::string_view memberName, InvokeKind kind) const {
    for (InvokeKind k : {kind, Partner(kind)})
        for (const MemberInfo& m : members)
            if (m.kind == k && EqualsNoCase(m.name, memberName)) return &m;
    return nullptr;
}

bool TypeInfo::HasMember(std::string_view memberName) const {
    for (const MemberInfo& m : members)
        if (EqualsNoCase(m.name, memberName)) return true;
    return false;
}

}  // namespace sv::automation
