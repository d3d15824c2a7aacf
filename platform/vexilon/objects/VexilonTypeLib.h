// The type library of the imaging and recognition component ("Vexilon"): every automation
// class of the component registers in it, and it holds the enumerations of barcode types
// ("vxb"), rotations ("vxbRot") and value encodings ("ebe") that results are named by.
#pragma once

#include "platform/automation/TypeInfo.h"

namespace sv::vx {

// The one library, created with its enumerations on first use.
automation::TypeLibPtr VexilonTypeLib();

// Enumeration names, as the type library declares them.
inline constexpr const char* kBarcodeTypeEnum = "VxBarcodeType";
inline constexpr const char* kRotationEnum = "VxBarcodeRotation";
inline constexpr const char* kEncodingEnum = "VxBarcodeEncoding";
inline constexpr const char* kDirectionEnum = "VxBarcodeDirection";

}  // namespace sv::vx
