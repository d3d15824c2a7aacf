// A barcode found on a page: its value (text and raw bytes), symbology, orientation,
// value kind, module size and rectangle. BarcodeResult is the script-visible object the
// readers hand out; its Rectangle is a live object whose sides callers may correct.
#pragma once

#include "platform/automation/Dispatch.h"

#include <cstdint>
#include <memory>
#include <string>

namespace sv::vx {

// Whole pixels of the page, inclusive.
struct BarcodeRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

struct BarcodeHit {
    std::int32_t type = 0;      // sym:: value
    std::string text;           // UTF-8
    std::string data;           // the value's bytes
    BarcodeRect rect;
    std::int32_t rotation = 0;  // rot:: value
    std::int32_t encoding = 0;  // enc:: value
    double moduleSize = 0;      // narrowest element, pixels
};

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
