#include "platform/vexilon/objects/ImageHolder.h"

namespace sv::vx {

std::shared_ptr<ImageObject> ImageFromVariant(const automation::Variant& value) {
    if (!value.IsObject()) automation::RaiseVbError(automation::vberr::kTypeMismatch);
    if (value.IsNothing()) automation::RaiseVbError(automation::vberr::kObjectNotSet);
    auto image = std::dynamic_pointer_cast<ImageObject>(value.AsObject());
    if (!image) automation::RaiseVbError(automation::vberr::kTypeMismatch);
    return image;
}

}  // namespace sv::vx
