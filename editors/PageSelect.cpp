/*
 * Turns the free text of a page box into page numbers, once while it is edited, held to the file's
 * page count, and once for OK.
 */
#include "editors/PageSelect.h"

#include "foundation/UtilXmlAPI.h"

#include <algorithm>
#include <cmath>

namespace sv {

std::string PageSelectTitle(const std::string& fileName, std::int32_t pages, bool thumbnailsOffered) {
    std::string title = "Image file '" + fileName + "' contains " + std::to_string(pages) +
                        " pages.\nSelect page number to load and click OK.  ";
    if (thumbnailsOffered) title += "Click 'Show Thumbnails' to display pages.  This process might be slow.";
    return title;
}

std::string ClampPageText(const std::string& text, std::int32_t pages) {
    double value = 0;
    if (!IsNumericText(text, &value) || std::isnan(value)) return "1";
    // Halves round to even, so "2.5" gives 2. A page count below 1 is taken as 1, because clamp
    // needs a low bound that is not above the high one.
    value = std::clamp(std::nearbyint(value), 1.0, static_cast<double>(std::max<std::int32_t>(pages, 1)));
    return std::to_string(static_cast<std::int32_t>(value));
}

std::int32_t PageForOk(const std::string& text) {
    double value = 0;
    if (!IsNumericText(text, &value) || !std::isfinite(value)) return 1;
    // Held only to the 32-bit range, which keeps the cast defined, and not to the file's pages:
    // "0" gives 0.
    return static_cast<std::int32_t>(std::clamp(std::nearbyint(value), -2147483648.0, 2147483647.0));
}

}  // namespace sv
