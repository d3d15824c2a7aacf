// A barcode found on a page, as every reader reports it: its value (text and raw bytes),
// symbology, orientation, value kind, module size and rectangle.
#pragma once

#include <cstdint>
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

}  // namespace sv::vx
