// Small helpers that several subsystems share: whether the pages of an input file have all been
// handled, the first character of a set that a text holds, number texts of the option panels,
// and a path shortened for display. Pure functions over what they are given; any thread.
#pragma once

#include <pugixml.hpp>

#include <cstdint>
#include <string>
#include <string_view>

namespace sv {

// Whether the pages of an input `file` element were handled: with firstPageOnly, when one of
// its pages has a `Results` element; otherwise when every page has a `Results` element or was
// found blank (`isBlank`). The pages are the file's `images` count, or its `image` elements when
// more are listed.
bool ResultsCoverImages(pugi::xml_node file, bool firstPageOnly);

// The first character of the set, tried in its order, that occurs in the text; "" when none. A
// ":" counts only from the third character of the text on (a drive letter's colon does not).
std::string FindForbiddenChar(std::string_view text, std::string_view charSet);

// A number text brought into [minimum, maximum] as the user types: "" stays ""; characters are
// cut off the end until the rest reads as a number (nothing left: the minimum); the rest,
// rounded to a whole number (halves to even), is raised to the minimum or lowered to the
// maximum. A number beyond the 32-bit range gives the maximum.
std::string ClampNumericText(std::string_view text, std::int32_t minimum, std::int32_t maximum);

// The text, blanks trimmed, as a whole number (rounded, halves to even) when it reads as a
// number, else def. A number beyond the 32-bit range raises error 6 "Overflow".
std::int32_t TextToInteger(std::string_view text, std::int32_t def);

// A path of more than maxLength characters with parts from its middle outwards replaced by
// "..." (each replaced part stays a part) until it is shorter than maxLength or only its first
// and last parts are left; a path of two parts or fewer is returned unchanged.
std::string ShortenPathForDisplay(const std::string& path, std::size_t maxLength);

}  // namespace sv
