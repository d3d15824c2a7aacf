// Type information that automation objects carry: a class's interface (name, identifier,
// members in declaration order) and the type library holding it with its enumerations.
// Dispatch uses it to call members by name; VxTypeLib reads it for names and property dumps.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/UtilStrings.h"  // EqualsNoCase: how member, type and enumeration names compare
#include "platform/automation/Variant.h"

namespace sv::automation {

// How a member is invoked (values as the platform's INVOKEKIND).
enum class InvokeKind : std::int32_t { Method = 1, PropertyGet = 2, PropertyLet = 4, PropertySet = 8 };

// Kinds of the types in a type library (values as the platform's TYPEKIND).
enum class TypeKind : std::int32_t { Enum = 0, Record = 1, Module = 2, Interface = 3, Dispatch = 4, CoClass = 5 };

struct EnumMember {
    std::string name;
    std::int32_t value = 0;
};

// One type of a library: an enumeration has its members; other kinds only their name.
struct TypeLibType {
    std::string name;
    TypeKind kind = TypeKind::Enum;
    std::vector<EnumMember> members;
};

// A type library: a name and its types in library order. Classes add their interface when
// their type information is built.
class TypeLibInfo {
public:
    explicit TypeLibInfo(std::string name) : name_(std::move(name)) {}
    const std::string& Name() const { return name_; }
    const std::vector<TypeLibType>& Types() const { return types_; }

    TypeLibInfo& AddEnum(std::string name, std::vector<EnumMember> members);
    TypeLibInfo& AddType(std::string name, TypeKind kind);

private:
    std::string name_;
    std::vector<TypeLibType> types_;
};
using TypeLibPtr = std::shared_ptr<TypeLibInfo>;

// The VB type names used as return types of members.
namespace vbtype {
inline constexpr const char* kBoolean = "Boolean";
inline constexpr const char* kByte = "Byte";
inline constexpr const char* kInteger = "Integer";
inline constexpr const char* kLong = "Long";
inline constexpr const char* kSingle = "Single";
inline constexpr const char* kDouble = "Double";
inline constexpr const char* kDate = "Date";
inline constexpr const char* kString = "String";
inline constexpr const char* kVariant = "Variant";
inline constexpr const char* kObject = "Object";
inline constexpr const char* kVoid = "";  // a method that returns nothing
}  // namespace vbtype

// The handler of a member: the object and the arguments in source order (left to right;
// for a property assignment the value is the last one). ByRef arguments are written back
// into the vector.
using MemberHandler = std::function<Variant(DispatchObject& self, std::vector<Variant>& args)>;

struct MemberInfo {
    std::string name;
    InvokeKind kind = InvokeKind::Method;
    int paramCount = 0;        // parameters, the assigned value of a property put included
    int optionalCount = 0;     // how many of the last parameters may be left out
    std::string returnType;    // VB type name, the enumeration's name, or a class name
    bool returnsObject = false;  // the value is an object or an array, not a plain value
    bool hidden = false;       // not part of the public surface (never listed in dumps)
    MemberHandler handler;
};

// A class's interface.
struct TypeInfo {
    std::string name;      // class name (TypeName of its objects)
    std::string guid;      // interface identifier, "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"
    TypeLibPtr typeLib;    // may be null: an object outside any library
    std::vector<MemberInfo> members;  // declaration order
    std::string defaultMember;        // the "value" member used when the object stands for a value

    // The member called name (any letter case) that can serve the kind: a method and a
    // property read serve each other, a property let and set each other, the exact kind first.
    const MemberInfo* Find(std::string_view name, InvokeKind kind) const;
    bool HasMember(std::string_view name) const;
};

}  // namespace sv::automation
