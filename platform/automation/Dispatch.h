// Objects called by name: DispatchObject is the base of every automation object (held by
// std::shared_ptr), DispatchClass declares a class's members as a table of lambdas, and
// GetProperty/SetProperty/CallMethod call any object late-bound.
#pragma once

#include <concepts>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/automation/TypeInfo.h"
#include "platform/automation/Variant.h"

namespace sv::automation {

class DispatchObject : public std::enable_shared_from_this<DispatchObject> {
public:
    virtual ~DispatchObject() = default;

    virtual const TypeInfo& GetTypeInfo() const = 0;

    // Calls a member by name (letter case ignored); an empty name is the default member.
    // Errors: 438 no member of that name, 450 wrong argument count or a kind the member
    // lacks (assigning a read-only property), 13 and others from the member itself.
    virtual Variant Invoke(std::string_view name, InvokeKind kind, std::vector<Variant>& args);

    // The items of a collection for For Each; error 438 for objects that are no collection.
    virtual std::vector<Variant> EnumerateItems();
};

// Member tables: declare a class T (derived from DispatchObject) in one expression and keep
// the result in a function-local static:
//   static const TypeInfo info = DispatchClass<Reader>("VxReader", "{...}", VexilonTypeLib())
//       .Field("Type", &Reader::type, "VxBarcodeType")
//       .Property("Width", vbtype::kLong, [](Reader& r) { return Variant(r.Width()); })
//       .Method("Reset", 0, [](Reader& r, Args&) { r.Reset(); return Variant(); })
//       .Default("Type")
//       .Build();
template <class T>
class DispatchClass {
public:
    using Args = std::vector<Variant>;

    DispatchClass(std::string name, std::string guid, TypeLibPtr typeLib = nullptr) {
        info_.name = std::move(name);
        info_.guid = std::move(guid);
        info_.typeLib = std::move(typeLib);
    }

    // A readable property; with a setter also writable (let, or set when the type is an object).
    template <class Get>
    DispatchClass& Property(std::string name, std::string type, Get get) {
        Add(name, InvokeKind::PropertyGet, 0, type, [get](T& self, Args&) { return Variant(get(self)); });
        return *this;
    }
    template <class Get, class Let>
    DispatchClass& Property(std::string name, std::string type, Get get, Let let) {
        Property(name, type, get);
        const InvokeKind put = IsObjectType(type) ? InvokeKind::PropertySet : InvokeKind::PropertyLet;
        Add(name, put, 1, vbtype::kVoid, [let](T& self, Args& a) {
            let(self, a.back());
            return Variant();
        });
        return *this;
    }

    // A read/write property stored in a data member: bool, integers, double, std::string.
    // type overrides the VB type name (an enumeration's name for an enumerated member).
    template <class M>
    DispatchClass& Field(std::string name, M T::*field, std::string type = {}) {
        if (type.empty()) type = VbTypeOf<M>();
        return Property(
            name, type, [field](T& self) { return self.*field; },
            [field](T& self, const Variant& v) { self.*field = ConvertTo<M>(v); });
    }

    // A method (or a property read that takes arguments, with kind PropertyGet).
    template <class Fn>
    DispatchClass& Method(std::string name, int paramCount, Fn fn, std::string returnType = vbtype::kVariant,
                          int optionalCount = 0, InvokeKind kind = InvokeKind::Method) {
        MemberInfo& m = Add(name, kind, paramCount, returnType, [fn](T& self, Args& a) -> Variant {
            if constexpr (std::is_void_v<std::invoke_result_t<Fn, T&, Args&>>) {
                fn(self, a);
                return Variant();
            } else {
                return Variant(fn(self, a));
            }
        });
        m.optionalCount = optionalCount;
        return *this;
    }

    // Marks the member that serves as the object's value; Hide keeps a member out of dumps.
    DispatchClass& Default(std::string name) {
        info_.defaultMember = std::move(name);
        return *this;
    }
    DispatchClass& Hide(std::string_view name) {
        for (MemberInfo& m : info_.members)
            if (EqualsNoCase(m.name, name)) m.hidden = true;
        return *this;
    }

    // Registers the interface in its type library and returns the finished information.
    TypeInfo Build() {
        if (info_.typeLib) info_.typeLib->AddType(info_.name, TypeKind::Dispatch);
        return std::move(info_);
    }

private:
    template <class Fn>
    MemberInfo& Add(const std::string& name, InvokeKind kind, int params, const std::string& type, Fn fn) {
        MemberInfo m;
        m.name = name;
        m.kind = kind;
        m.paramCount = params;
        m.returnType = type;
        m.returnsObject = IsObjectType(type);
        m.handler = [fn](DispatchObject& self, Args& a) { return fn(static_cast<T&>(self), a); };
        info_.members.push_back(std::move(m));
        return info_.members.back();
    }

    // Plain values are the VB scalar types and enumerations of the library; anything else
    // (a class name, "Object", arrays) is an object.
    bool IsObjectType(const std::string& type) const {
        static constexpr const char* kPlain[] = {vbtype::kBoolean, vbtype::kByte,   vbtype::kInteger,
                                                 vbtype::kLong,    vbtype::kSingle, vbtype::kDouble,
                                                 vbtype::kDate,    vbtype::kString, vbtype::kVariant,
                                                 "Currency",       ""};
        for (const char* p : kPlain)
            if (type == p) return false;
        if (info_.typeLib)
            for (const TypeLibType& t : info_.typeLib->Types())
                if (t.kind == TypeKind::Enum && t.name == type) return false;
        return true;
    }

    template <class M>
    static std::string VbTypeOf() {
        if constexpr (std::is_same_v<M, bool>) return vbtype::kBoolean;
        else if constexpr (std::is_same_v<M, std::uint8_t>) return vbtype::kByte;
        else if constexpr (std::is_same_v<M, std::int16_t>) return vbtype::kInteger;
        else if constexpr (std::is_integral_v<M>) return vbtype::kLong;
        else if constexpr (std::is_same_v<M, float>) return vbtype::kSingle;
        else if constexpr (std::is_floating_point_v<M>) return vbtype::kDouble;
        else if constexpr (std::is_same_v<M, std::string>) return vbtype::kString;
        else return vbtype::kVariant;
    }

    template <class M>
    static M ConvertTo(const Variant& v) {
        if constexpr (std::is_same_v<M, bool>) return CBool(v);
        else if constexpr (std::is_same_v<M, std::uint8_t>) return CByte(v);
        else if constexpr (std::is_same_v<M, std::int16_t>) return CInt(v);
        else if constexpr (std::is_integral_v<M>) return static_cast<M>(CLng(v));
        else if constexpr (std::is_same_v<M, float>) return CSng(v);
        else if constexpr (std::is_floating_point_v<M>) return CDbl(v);
        else if constexpr (std::is_same_v<M, std::string>) return CStr(v);
        else return v;
    }

    TypeInfo info_;
};

// Late-bound calls on a Variant holding an object: error 91 for Nothing, 424 for a value
// that is no object.
Variant GetProperty(const Variant& obj, std::string_view name);
void SetProperty(const Variant& obj, std::string_view name, const Variant& value);  // let
void SetPropertyRef(const Variant& obj, std::string_view name, const Variant& value);  // set
Variant CallMethodArgs(const Variant& obj, std::string_view name, std::vector<Variant>& args);

template <class... A>
Variant CallMethod(const Variant& obj, std::string_view name, A&&... args) {
    std::vector<Variant> v{Variant(std::forward<A>(args))...};
    return CallMethodArgs(obj, name, v);
}

// The object a Variant holds: error 91 for Nothing, 424 for a value that is no object.
DispatchObject& RequireObject(const Variant& obj);

}  // namespace sv::automation
