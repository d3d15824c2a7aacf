// Barcode field macros: user-defined pieces of a barcode value ("<BcValue1-Invoice>"), each cut
// out of the value by the field's rule in the project (Barcode1\Names\Reports1 for barcode 1):
// the whole value, a substring, a delimited section or a unique index.
// Reads the settings it is given; use it on the thread that owns them.
#pragma once

#include "foundation/clsXmlSettings.h"

#include <cstdint>
#include <string>

namespace sv {

// "BcValue" + the barcode number + "-" + the field name.
std::string GetBarcodeNameMacro(std::int32_t number, const std::string& field);

// The value of field `field` of barcode `number` ("1" or "2") for the barcode text: the text
// itself for "1" or "2" without a field; otherwise by the field's Type: 101 the text, 102
// SubStart/SubLng substring (0 length: to the end), 103 section DelimSect of the text cut at
// Delimeter, 104 the unique-index token "<fidx:i" + UniqueLength + ">". "" for a missing
// setting or field and every case that does not fit; never raises. Field names compare exactly.
std::string ExpandBarcodeName(const std::string& number, const std::string& field, const std::string& text,
                              const clsXmlSettings& settings);

}  // namespace sv
