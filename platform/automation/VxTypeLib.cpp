// Enumeration names and property dumps read from the type information of objects.
#include "platform/automation/VxTypeLib.h"

#include "foundation/SvError.h"
#include "foundation/UtilXmlAPI.h"
#include "platform/automation/Dispatch.h"

namespace sv::automation {

namespace {

const TypeLibInfo& TypeLibOf(const Variant& obj) {
    const TypeInfo& info = RequireObject(obj).GetTypeInfo();
    if (!info.typeLib) RaiseError(err::kGeneral, "VxTypeLib", "The interface " + info.name + " has no type library");
    return *info.typeLib;
}

// A member written by ObjectPropertiesToXml: a plain, visible property read without
// arguments that can also be written (or is the version).
bool IsDumped(const TypeInfo& info, const MemberInfo& m) {
    if (m.kind != InvokeKind::PropertyGet || m.paramCount != 0 || m.hidden || m.returnsObject) return false;
    if (EqualsNoCase(m.name, "version")) return true;
    for (const MemberInfo& other : info.members)
        if (other.kind == InvokeKind::PropertyLet && other.name == m.name) return true;
    return false;
}

}  // namespace

std::string GetTypeLibEnumNames(const TypeLibInfo& typeLib, const std::string& name, std::int32_t value,
                                bool flags) {
    std::string result;
    for (const TypeLibType& type : typeLib.Types()) {
        if (type.kind != TypeKind::Enum || !EqualsNoCase(type.name, name)) continue;
        for (const EnumMember& m : type.members) {
            if (!flags) {
                if (m.value == value) result = m.name;
            } else if ((m.value & value) != 0) {
                if (!result.empty()) result += ' ';
                result += m.name;
            }
        }
    }
    return result;
}

std::string GetEnumNamesForValue(const Variant& obj, const std::string& name, std::int32_t value, bool flags) {
    return GetTypeLibEnumNames(TypeLibOf(obj), name, value, flags);
}

std::string GetPropertyEnumType(const Variant& obj, const std::string& property) {
    std::string result;
    for (const MemberInfo& m : RequireObject(obj).GetTypeInfo().members)
        if (m.kind == InvokeKind::PropertyGet && EqualsNoCase(m.name, property)) result = m.returnType;
    return result;
}

std::string GetPropertyValueNames(const Variant& obj, const std::string& property, const Variant& value,
                                  const Variant& flags) {
    const std::string enumName = !property.empty() && property[0] == '$' ? property.substr(1)
                                                                         : GetPropertyEnumType(obj, property);
    return GetEnumNamesForValue(obj, enumName, CLng(value), CBool(flags));
}

std::string ObjectPropertiesToXml(const Variant& obj, pugi::xml_node node) {
    const TypeInfo& info = RequireObject(obj).GetTypeInfo();
    SetAttribute(node, "type", info.name);
    SetAttribute(node, "GUID", info.guid);
    std::string result = info.guid;
    for (const MemberInfo& m : info.members) {
        if (!IsDumped(info, m)) continue;
        std::string text;
        try {
            text = CStr(GetProperty(obj, m.name));
        } catch (const std::exception&) {
            continue;  // an unreadable property is left out; the others are still written
        }
        // The element is made empty first and then given the text, so that a value "X" is
        // kept as it is rather than taken for the empty-element marker.
        pugi::xml_node element = AddTextElement(node, "property", "X");
        if (!text.empty()) element.text().set(text.c_str());
        SetAttribute(element, "name", m.name);
        result += text;
    }
    return result;
}

}  // namespace sv::automation
