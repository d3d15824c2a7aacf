// The script-visible result of a barcode reader: a BarcodeHit with its value as text and
// a Byte array, its Length, and a Rectangle that is a live object whose sides callers may
// correct.
#pragma once

#include "platform/automation/Dispatch.h"
#include "platform/vexilon/barcodes/BarcodeHit.h"

#include <memory>
#include <string>

namespace sv::vx {

// Number of characters of a UTF-8 text (bytes that do not continue a character).
int Utf8Length(const std::string& text);

class BarcodeRectangle : public automation::DispatchObject {
public:
    BarcodeRect rect;
    const automation::TypeInfo& GetTypeInfo() const override;
};

class BarcodeResult : public automation::DispatchObject {
public:
    explicit BarcodeResult(BarcodeHit hit);

    // The hit with the rectangle as it now stands (callers may have moved it).
    BarcodeHit Hit() const;
    const std::shared_ptr<BarcodeRectangle>& Rectangle() const { return rectangle_; }

    const automation::TypeInfo& GetTypeInfo() const override;

private:
    BarcodeHit hit_;
    std::shared_ptr<BarcodeRectangle> rectangle_;
};

}  // namespace sv::vx
