// A small type library for the dispatch and reflection tests: enumerations, a reader-like
// class with plain, enumerated, read-only, hidden, object and failing members, and an image
// class to hand to it.
#pragma once

#include "foundation/SvError.h"
#include "platform/automation/Dispatch.h"

namespace sv::automation::testing {

// Being a static in an inline function, the library is a single object for the whole test program,
// made on first use. The sample classes are built with this same pointer, which is how
// SampleReader comes to be listed among its types.
inline TypeLibPtr SampleTypeLib() {
    static const TypeLibPtr lib = [] {
        auto l = std::make_shared<TypeLibInfo>("SampleLib");
        // The values skip 3, and two names share 4, so code that maps values to names meets both a
        // gap and a duplicate.
        l->AddEnum("smpBarcodeType", {{"smpNone", 0}, {"smpCode128", 1}, {"smpCode39", 2}, {"smpQR", 4},
                                      {"smpQRCode", 4}});
        l->AddEnum("smpRotation", {{"smpRot0", 0}, {"smpRot90", 90}, {"smpRot180", 180}});
        return l;
    }();
    return lib;
}

// Serves as the one class that the reader's Image property accepts. DispatchObject's
// shared_from_this is used on it, so instances have to be owned by a shared_ptr when they are
// handed over.
class SampleImage : public DispatchObject {
public:
    std::int32_t width = 100;
    const TypeInfo& GetTypeInfo() const override {
        // Built once at the first call and shared by all instances; the member pointer is applied
        // to whichever object the call is made on.
        static const TypeInfo info = DispatchClass<SampleImage>("SampleImage", "{00000000-0000-0000-0000-0000000000A1}",
                                                                SampleTypeLib())
                                         .Field("Width", &SampleImage::width)
                                         .Build();
        return info;
    }
};

// The fields are public so that a test can set a value directly and read it by name, or the
// reverse. Their defaults are what the tests expect from a fresh reader.
class SampleReader : public DispatchObject {
public:
    // The default 2 is smpCode39 in the enumeration that the Type member names.
    std::int32_t type = 2;
    std::int32_t threshold = 128;
    std::string name = "reader";
    double ratio = 0.5;
    bool enabled = true;
    std::string note;
    // Null until Image is assigned.
    std::shared_ptr<SampleImage> image;

    const TypeInfo& GetTypeInfo() const override {
        using R = SampleReader;
        using Args = std::vector<Variant>;
        // The order of this chain is the order of TypeInfo's members, and a test checks the first
        // entries by index, so new members belong after Threshold. Secret is a second, hidden name
        // for the threshold field. Broken fails when read yet accepts an assignment.
        static const TypeInfo info =
            DispatchClass<R>("SampleReader", "{12345678-9ABC-DEF0-1234-56789ABCDEF0}", SampleTypeLib())
                .Field("Type", &R::type, "smpBarcodeType")
                .Field("Threshold", &R::threshold)
                .Field("Name", &R::name)
                .Field("Ratio", &R::ratio)
                .Field("Enabled", &R::enabled)
                .Field("Note", &R::note)
                .Property("Version", vbtype::kString, [](R&) { return "2.1"; })
                .Property("Count", vbtype::kLong, [](R&) { return 7; })
                .Field("Secret", &R::threshold)
                .Hide("Secret")
                .Property(
                    "Image", "SampleImage", [](R& r) { return Variant(r.image); },
                    [](R& r, const Variant& v) {
                        // RequireObject deals with values that hold no object. The cast result
                        // shares ownership with the caller's pointer, so the reader refers to the
                        // same image and not to a copy.
                        r.image = std::dynamic_pointer_cast<SampleImage>(RequireObject(v).shared_from_this());
                        // The cast gives null for an object of another class, which is reported as
                        // VB's type mismatch.
                        if (!r.image) RaiseVbError(err::kTypeMismatch);
                    })
                .Property(
                    "Broken", vbtype::kLong, [](R&) -> Variant { throw SvError(5, "", "unreadable"); },
                    [](R&, const Variant&) {})
                .Method("Scan", 2, [](R& r, Args& a) { return r.threshold * CLng(a[0]) + (a.size() > 1 ? CLng(a[1]) : 0); },
                        vbtype::kLong, 1)
                .Method("Swap", 1, [](R& r, Args& a) { a[0] = Variant(r.name); }, vbtype::kVoid)
                .Method("Item", 1, [](R& r, Args& a) { return r.name.substr(0, CLng(a[0])); }, vbtype::kString, 0,
                        InvokeKind::PropertyGet)
                .Default("Name")
                .Build();
        return info;
    }
};

// An object outside any type library and without a default member.
class LooseObject : public DispatchObject {
public:
    // No Default call is made here, so turning this object into text raises the unknown member
    // error.
    const TypeInfo& GetTypeInfo() const override {
        static const TypeInfo info = DispatchClass<LooseObject>("LooseObject", "{}")
                                         .Property("Value", vbtype::kLong, [](LooseObject&) { return 1; })
                                         .Build();
        return info;
    }
};

}  // namespace sv::automation::testing
