/*
 * Reads one `image` element into a page value, copying its texts and flags but keeping its
 * barcodes as node handles.
 */
#include "processing/InputPage.h"

#include "foundation/PageReference.h"
#include "processing/BarcodeNameText.h"

namespace sv {

InputPage ReadInputPage(pugi::xml_node image) {
    InputPage page;
    page.element = image;
    page.reference = image.attribute("path").value();
    page.file = StripPageQuery(page.reference);
    page.number = GetPageNumber(page.reference);
    page.blank = IsTrueText(image.attribute("isBlank").value());
    // Without such a child the search gives a null node, which converts to false.
    page.handled = static_cast<bool>(image.find_child_by_attribute("Results", "type", "Document"));
    page.primary = FindBarcodesById(image, "primary");
    page.secondary = FindBarcodesById(image, "secondary");
    return page;
}

}  // namespace sv
