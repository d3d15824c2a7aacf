// Pixel widths of texts in a font, twips (1/1440 inch) as pixels of a screen, padding a text with blanks to just under a
// width (the option tree pads its captions to its own width this way), and shortening a path to a width.
#pragma once

#include <cstdint>
#include <string>

class QFont;
class QWidget;

namespace sv {

// The width in pixels of the text drawn in the font.
std::int32_t TextWidthPixels(const std::string& text, const QFont& font);

// The text with blanks appended while one more blank keeps it narrower than width; a text
// already as wide or wider is returned unchanged.
std::string PadToPixelWidth(const std::string& text, const QFont& font, std::int32_t width);

// The path as it fits the width in the font: whole folders from its middle give way to one "…"
// and the file name after the last "/" stays whole; where no folder but the first fits beside the
// name, the path keeps its end. A path that fits is returned unchanged.
std::string ElidePathToPixelWidth(const std::string& path, const QFont& font, std::int32_t width);

// Twips as pixels: 15 twips are one pixel at 96 dots per inch, scaled by the logical dots per
// inch of the widget's screen (of the primary screen for null, 96 without one).
std::int32_t TwipsToPixels(std::int32_t twips, const QWidget* widget = nullptr);

}  // namespace sv
