// The image file object's members as the automation layer calls them.
#include "platform/vexilon/objects/VxCxImage.h"

#include "foundation/SvError.h"

namespace sv::vx {

namespace {

using automation::CLng;
using automation::CStr;
using automation::Variant;
namespace vbtype = automation::vbtype;
using Args = std::vector<Variant>;

}  // namespace

// A library of its own, separate from the one VexilonTypeLib returns. It is created empty on the
// first call, and every later call returns the same pointer.
automation::TypeLibPtr VxCxImageTypeLib() {
    static const automation::TypeLibPtr lib = std::make_shared<automation::TypeLibInfo>("VxCxImageCOM");
    return lib;
}

// Describes the class once for all instances. The lambdas convert arguments with CStr and CLng
// before the method is entered, so an error raised by a conversion bypasses Guard and leaves
// ErrorText as it was. IsValid goes out as a Long of 1 or 0, while IsParam is declared Boolean;
// scripts that compare with True, which is -1 in Visual Basic, have to treat the two differently.
const automation::TypeInfo& VxCxImage::GetTypeInfo() const {
    static const automation::TypeInfo info =
        automation::DispatchClass<VxCxImage>("VxCxImage", "{3E6B0C51-8D24-4F7A-B1C9-5A0E2D9F4C17}",
                                             VxCxImageTypeLib())
            .Method("LoadPage", 2, [](VxCxImage& o, Args& a) { o.LoadPage(CStr(a[0]), CLng(a[1])); }, vbtype::kVoid)
            .Method("IsValid", 0, [](VxCxImage& o, Args&) { return std::int32_t{o.IsValid() ? 1 : 0}; },
                    vbtype::kLong)
            .Method("PageCount", 1, [](VxCxImage& o, Args& a) { return std::int32_t{o.PageCount(CStr(a[0]))}; },
                    vbtype::kLong)
            .Method("GetFileType", 0, [](VxCxImage& o, Args&) { return std::int32_t{o.GetFileType()}; },
                    vbtype::kLong)
            .Property("ImageWidth", vbtype::kLong, [](VxCxImage& o) { return std::int32_t{o.ImageWidth()}; })
            .Property("ImageHeight", vbtype::kLong, [](VxCxImage& o) { return std::int32_t{o.ImageHeight()}; })
            .Property("BitsPerPixel", vbtype::kLong, [](VxCxImage& o) { return std::int32_t{o.BitsPerPixel()}; })
            .Method("Resample", 3, [](VxCxImage& o, Args& a) { o.Resample(CLng(a[0]), CLng(a[1]), CLng(a[2])); },
                    vbtype::kVoid)
            .Method("SaveToFile", 2, [](VxCxImage& o, Args& a) { o.SaveToFile(CStr(a[0]), CLng(a[1])); },
                    vbtype::kVoid)
            .Method(
                "CopyImage", 1,
                [](VxCxImage& o, Args& a) {
                    // The pointer form of dynamic_cast gives null for an object of another class,
                    // so that case can be reported as a type mismatch instead of as std::bad_cast.
                    auto* other = dynamic_cast<VxCxImage*>(&automation::RequireObject(a[0]));
                    // Raised outside Guard and before CopyImage is called: the page held here
                    // stays as it was, and so does ErrorText.
                    if (!other) RaiseError(err::kTypeMismatch, "VxCxImage", "Type mismatch: CopyImage needs a VxCxImage");
                    o.CopyImage(*other);
                },
                vbtype::kVoid)
            .Method("GetParam", 1, [](VxCxImage& o, Args& a) { return o.GetParam(CStr(a[0])); }, vbtype::kString)
            .Method("SetParam", 2, [](VxCxImage& o, Args& a) { o.SetParam(CStr(a[0]), CStr(a[1])); }, vbtype::kVoid)
            .Method("IsParam", 1, [](VxCxImage& o, Args& a) { return o.IsParam(CStr(a[0])); }, vbtype::kBoolean)
            .Method("SetJpegQuality", 1, [](VxCxImage& o, Args& a) { o.SetJpegQuality(CLng(a[0])); }, vbtype::kVoid)
            .Method("SetTiffComprBw", 1, [](VxCxImage& o, Args& a) { o.SetTiffComprBw(CLng(a[0])); }, vbtype::kVoid)
            .Method("SetTiffComprColor", 1, [](VxCxImage& o, Args& a) { o.SetTiffComprColor(CLng(a[0])); },
                    vbtype::kVoid)
            .Property("ErrorText", vbtype::kString, [](VxCxImage& o) { return o.ErrorText(); })
            .Build();
    // The static object lives until the program ends, so callers may keep the reference beyond the
    // life of this image object.
    return info;
}

}  // namespace sv::vx
