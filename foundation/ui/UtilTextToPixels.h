// Pixel widths of texts in a font, and padding a text with blanks to just under a
// width (the option tree pads its captions to its own width this way).
#pragma once

#include <cstdint>
#include <string>

class QFont;

namespace sv {

// The width in pixels of the text drawn in the font.
std::int32_t TextWidthPixels(const std::string& text, const QFont& font);

// The text with blanks appended while one more blank keeps it narrower than width; a text
// already as wide or wider is returned unchanged.
std::string PadToPixelWidth(const std::string& text, const QFont& font, std::int32_t width);

}  // namespace sv
