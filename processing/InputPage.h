// An input page as the documents phase decides from it: its reference, number, blank flag and
// Document ID barcodes, read once from its `image` element of the results document. The element
// stays the record: what the phase decides is written back to it.
// A plain value; it holds handles into the results document, so it lives no longer than that.
#pragma once

#include "foundation/UtilXmlAPI.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sv {

// How many distinct barcodes of each role a page carries.
struct BarcodeCount {
    std::size_t primary = 0;
    std::size_t secondary = 0;
};

struct InputPage {
    pugi::xml_node element;  // the `image` element
    std::string reference;   // the page reference ("<file>?image=<n>")
    std::string file;        // the input file's path
    std::int32_t number = 0;
    bool blank = false;      // the reading phase found no content on it
    bool handled = false;    // it has its `Results type="Document"` already
    std::vector<pugi::xml_node> primary;    // the distinct primary `Barcode` elements, in order
    std::vector<pugi::xml_node> secondary;  // the distinct secondary ones

    pugi::xml_node FirstPrimary() const { return primary.empty() ? pugi::xml_node() : primary.front(); }
    pugi::xml_node FirstSecondary() const { return secondary.empty() ? pugi::xml_node() : secondary.front(); }
    BarcodeCount Count() const { return {primary.size(), secondary.size()}; }
};

// The page of an `image` element.
InputPage ReadInputPage(pugi::xml_node image);

}  // namespace sv
