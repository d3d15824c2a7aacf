/*
 * Turns a script value into a shared image object, checking for a non-object first, then Nothing,
 * then an object of another class.
 */
#include "platform/vexilon/objects/ImageHolder.h"

namespace sv::vx {

std::shared_ptr<ImageObject> ImageFromVariant(const automation::Variant& value) {
    if (!value.IsObject()) automation::RaiseVbError(err::kTypeMismatch);
    if (value.IsNothing()) automation::RaiseVbError(err::kObjectNotSet);
    auto image = std::dynamic_pointer_cast<ImageObject>(value.AsObject());
    if (!image) automation::RaiseVbError(err::kTypeMismatch);
    return image;
}

}  // namespace sv::vx
