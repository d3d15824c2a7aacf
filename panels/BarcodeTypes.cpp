/*
 * Renders the constant type and orientation tables as list items, a bracketed code followed by its
 * text, and finds a type by its code; table order is list order.
 */
#include "panels/BarcodeTypes.h"

namespace sv {

namespace {

// Appended piece by piece: GCC 12 warns falsely (stringop-overflow) on "[" + std::to_string(...).
std::string CodedItem(std::int32_t code, std::string_view text) {
    std::string item = "[";
    item += std::to_string(code);
    item += ']';
    item += text;
    return item;
}

}  // namespace

// The pointer leads into the constant table, so it stays valid and is not the caller's to free.
// Codes are unique there, so the first match decides.
const BarcodeTypeInfo* FindBarcodeType(std::int32_t code) {
    for (const BarcodeTypeInfo& type : kBarcodeTypes) {
        if (type.code == code) return &type;
    }
    return nullptr;
}

std::vector<std::string> BarcodeTypeComboItems(bool withNone) {
    std::vector<std::string> items;
    if (withNone) items.push_back(CodedItem(kBarcodeTypeNone, kBarcodeTypeNoneText));
    for (const BarcodeTypeInfo& type : kBarcodeTypes) items.push_back(CodedItem(type.code, type.text));
    return items;
}

std::vector<std::string> OrientationComboItems() {
    std::vector<std::string> items;
    for (const OrientationInfo& orientation : kOrientations) items.push_back(CodedItem(orientation.code, orientation.text));
    return items;
}

}  // namespace sv
