// The image object's members as scripts and the automation layer call them.
#include "platform/vexilon/objects/ImageObject.h"

#include "platform/vexilon/objects/ImageHolder.h"

namespace sv::vx {

namespace {

using automation::CLng;
using automation::CStr;
using automation::Variant;
namespace vbtype = automation::vbtype;

}  // namespace

// Each entry pairs a script name with a lambda that converts the Variant arguments and calls the
// C++ member. The argument positions in a lambda must agree with the count given beside the name.
const automation::TypeInfo& ImageObject::GetTypeInfo() const {
    // Built on the first call and then shared by all image objects; C++ makes the initialisation
    // of a local static safe across threads. OpenPage passes on two arguments, so a page opened by
    // a script has forReading false.
    static const automation::TypeInfo info =
        automation::DispatchClass<ImageObject>("VxImage", "{6C1F3A20-5B1E-4C59-9A61-2F0D7E3B9A02}", VexilonTypeLib())
            .Method("OpenPage", 2, [](ImageObject& o, std::vector<Variant>& a) { o.OpenPage(CStr(a[0]), CLng(a[1])); },
                    vbtype::kVoid)
            .Method("Duplicate", 0, [](ImageObject& o, std::vector<Variant>&) { return Variant(o.Duplicate()); },
                    "VxImage")
            .Property("Width", vbtype::kLong, [](ImageObject& o) { return o.Width(); })
            .Property("Height", vbtype::kLong, [](ImageObject& o) { return o.Height(); })
            .Property("BitsPerPixel", vbtype::kLong, [](ImageObject& o) { return o.BitsPerPixel(); })
            .Property("XResolution", vbtype::kDouble, [](ImageObject& o) { return o.XResolution(); })
            .Property("YResolution", vbtype::kDouble, [](ImageObject& o) { return o.YResolution(); })
            .Method(
                "PdfOptions", 5,
                [](ImageObject& o, std::vector<Variant>& a) {
                    // The last two arguments may be left out, and then take the same kPdfNoLimit
                    // as the C++ defaults; the first three are read directly and must be there.
                    o.PdfOptions(CLng(a[0]), CLng(a[1]), CLng(a[2]), ArgOr(a, 3, kPdfNoLimit), ArgOr(a, 4, kPdfNoLimit));
                },
                vbtype::kVoid, 2)
            .Method("SaveAs", 2, [](ImageObject& o, std::vector<Variant>& a) { o.SaveAs(CStr(a[0]), ArgOr(a, 1, 1)); },
                    vbtype::kVoid, 1)
            .Method("AppendPage", 2,
                    [](ImageObject& o, std::vector<Variant>& a) { o.AppendPage(CStr(a[0]), ArgOr(a, 1, 1)); },
                    vbtype::kVoid, 1)
            .Method("RunCommand", 1, [](ImageObject& o, std::vector<Variant>& a) { return o.RunCommand(CStr(a[0])); },
                    vbtype::kString)
            .Build();
    // The reference stays valid after the call because the table is static.
    return info;
}

}  // namespace sv::vx
