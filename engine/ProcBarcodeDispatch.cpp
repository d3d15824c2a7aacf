// The page processor as scripts see it ("Proc"): its switches, the adjustment values a script
// sets after moving or scaling the page, the page copy (xImage) and the script-list methods.
#include "engine/clsProcBarcode.h"
#include "platform/vexilon/objects/BarcodeResult.h"
#include "platform/vexilon/objects/ImageHolder.h"
#include "platform/vexilon/objects/ImageObject.h"

namespace sv {

namespace {

using automation::Variant;
using Args = std::vector<Variant>;

// Gives the barcode object inside a script argument. The result refers to the object the variant
// holds, so it is good only while that object lives. xAdjBc uses it at once and within the call.
vx::BarcodeResult& BarcodeFrom(const Variant& v) {
    auto* barcode = dynamic_cast<vx::BarcodeResult*>(&automation::RequireObject(v));
    // The cast is made on a pointer, so an object of another class gives null here and the script
    // gets error 13 instead of a C++ bad_cast.
    if (barcode == nullptr) RaiseStandardError(13, "clsProcBarcode");
    return *barcode;
}

}  // namespace

const automation::TypeInfo& clsProcBarcode::GetTypeInfo() const {
    using P = clsProcBarcode;
    namespace vbtype = automation::vbtype;
    // Built on the first call and then shared by every processor: the entries hold member pointers
    // and captureless lambdas, and the instance comes in as p, so nothing here may depend on one
    // object. A field entry names the very member the engine uses; PrepareReading, for one, sets
    // maxBarcodesToRead before the scripts run.
    static const automation::TypeInfo info =
        automation::DispatchClass<P>("clsProcBarcode", "{5B7C2E61-0D4A-4E8B-9F3C-71A2D6E4B8C1}")
            .Field("maxBarcodesToRead", &P::maxBarcodesToRead)
            .Field("bcTimeAccum", &P::bcTimeAccum)
            .Field("xdScaleX", &P::xdScaleX)
            .Field("xdScaleY", &P::xdScaleY)
            .Field("xdRot", &P::xdRot)
            .Field("xdX", &P::xdX)
            .Field("xdY", &P::xdY)
            .Property(
                "xImage", "VxImage", [](P& p) { return p.xImage ? Variant(p.xImage) : Variant::Nothing(); },
                [](P& p, const Variant& v) { p.xImage = v.IsNothing() ? nullptr : vx::ImageFromVariant(v); })
            .Field("bDoNotCheckNewImageBar", &P::bDoNotCheckNewImageBar)
            .Field("bFirstPageOnly", &P::bFirstPageOnly)
            .Field("bAlsoSecondPage", &P::bAlsoSecondPage)
            .Field("bProcessImageWithResults", &P::bProcessImageWithResults)
            .Method("xAdjInit", 0, [](P& p, Args&) { p.xAdjInit(); })
            .Method("xAdjBc", 1, [](P& p, Args& a) { p.xAdjBc(BarcodeFrom(a[0])); })
            .Method("DetectBlankPage", 1, [](P& p, Args& a) { return p.DetectBlankPage(vx::ImageFromVariant(a[0])); },
                    vbtype::kBoolean)
            .Method("Init", 0, [](P& p, Args&) { p.Init(); })
            .Method("AddScriptsPath", 1, [](P& p, Args& a) { return p.AddScriptsPath(automation::CStr(a[0])); },
                    vbtype::kBoolean)
            .Method("AddScripts", 1, [](P& p, Args& a) { return p.AddScripts(automation::CStr(a[0])); },
                    vbtype::kBoolean)
            .Method(
                "AddScriptsList", 2,
                [](P& p, Args& a) {
                    // The size is tested first because a[1] may not exist when the script gives
                    // one argument. An empty folder makes AddScriptsList take GetScriptsFolder(),
                    // so a script that passes an empty text gets that folder too.
                    return p.AddScriptsList(automation::CStr(a[0]), a.size() > 1 && !a[1].IsMissing() ? automation::CStr(a[1]) : "");
                },
                vbtype::kBoolean, 1)
            .Method("xTestMessage", 1, [](P& p, Args& a) { p.xTestMessage(automation::CStr(a[0])); })
            .Build();
    return info;
}

}  // namespace sv
