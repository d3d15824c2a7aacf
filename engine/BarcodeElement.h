// The `Barcode` element the reading phase writes for each barcode it keeps, under the `Results`
// element at the run state's reading cursor, with the value in the form the processing layer's
// value texts judge.
//
// Threads: the user-interface thread only; one page is read at a time.
#pragma once

#include "foundation/UtilXmlAPI.h"

#include <cstdint>

namespace sv::vx {
class BarcodeResult;
}

namespace sv {

class RunState;

// Appends a `Barcode` element for the barcode under the current `Results`: index, l, t, r, b,
// type, length, rotation, enc, modPix (only for a module size above 0, as "0.00"), format.
// A value that is plain text (IsPlainText) and reads back from a saved document unchanged is
// written as element text with format "Ascii"; any other value is written as typed Base64 of its
// bytes (format "Base64") with a readable form in `text` as the preferences choose (left out
// when that form is empty). Raises when there is no current `Results` element.
pugi::xml_node AddBarcodeNode(RunState& runState, const vx::BarcodeResult& barcode, std::int32_t index);

}  // namespace sv
