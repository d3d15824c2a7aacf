// Parameter lists of an image object: texts of items Name[value] one after another, such as
// "PdfCreator[]PdfTitle[]". ApplyImageParams sets them on the object, MergeParams overlays one
// list on another. Free functions without state; any thread.
#pragma once

#include <string>

namespace sv::vx {
class VxCxImage;
}

namespace sv {

// Sets the named parameter when the image object knows the name; otherwise nothing.
void SetNamedParam(vx::VxCxImage& image, const std::string& name, const std::string& value);

// Sets every item of the list on the image object, in order: "JpegQuality", "TiffComprBw" and
// "TiffComprColor" (names compared exactly) take whole numbers, any other name goes through
// SetNamedParam. A bad item does not stop the others: once all are applied, an SvError (13, "Type
// mismatch", when one of the numbers is not a number) names each bad item on a line of its own.
void ApplyImageParams(vx::VxCxImage& image, const std::string& list);

// The base list with every item of the override list set in it: base items whose name equals
// the item's (letter case ignored) take its value and keep their own spelling; an item the base
// lacks is appended. Values are copied exactly. An empty base gives the override list itself.
std::string MergeParams(const std::string& base, const std::string& overrides);

}  // namespace sv
