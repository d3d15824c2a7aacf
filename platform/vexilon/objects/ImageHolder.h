// Base of the objects that work on an image object set through their `Image`
// property (repair, tools, advanced colour), with that property for their member tables.
#pragma once

#include "platform/automation/Dispatch.h"
#include "platform/vexilon/objects/ImageObject.h"
#include "platform/vexilon/objects/VexilonTypeLib.h"
#include "platform/vexilon/VxError.h"

#include <memory>
#include <string>

namespace sv::vx {

// The image object a Variant holds (for `Image` properties): error 91 for Nothing,
// 13 for anything that is not an image object.
std::shared_ptr<ImageObject> ImageFromVariant(const automation::Variant& value);

class ImageHolder : public automation::DispatchObject {
public:
    std::shared_ptr<ImageObject> Image;

protected:
    // The image, raising when none with a page is set.
    ImageObject& RequireImage(const char* operation) const {
        if (!Image || Image->raster().Empty()) RaiseVxError(std::string(operation) + ": no image page is set");
        return *Image;
    }
};

template <class T>
automation::DispatchClass<T>& AddImageProperty(automation::DispatchClass<T>& cls) {
    using automation::Variant;
    return cls.Property(
        "Image", "VxImage", [](T& o) { return o.Image ? Variant(o.Image) : Variant::Nothing(); },
        [](T& o, const Variant& v) { o.Image = v.IsNothing() ? nullptr : ImageFromVariant(v); });
}

// Argument i as a whole number, or the fallback when it was left out.
inline int ArgOr(std::vector<automation::Variant>& a, std::size_t i, int fallback) {
    return i < a.size() && !a[i].IsMissing() ? automation::CLng(a[i]) : fallback;
}
inline double ArgOr(std::vector<automation::Variant>& a, std::size_t i, double fallback) {
    return i < a.size() && !a[i].IsMissing() ? automation::CDbl(a[i]) : fallback;
}

}  // namespace sv::vx
