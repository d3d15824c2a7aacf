// The rules of the page picker without its window: the title text, the page box held to the
// file's pages, and the page OK returns. Free functions without state; any thread.
#pragma once

#include <cstdint>
#include <string>

namespace sv {

// "Image file '<file>' contains <n> pages." and a line break, then "Select page number to load
// and click OK.  ", followed while thumbnails can still be asked for by "Click 'Show Thumbnails'
// to display pages.  This process might be slow."
std::string PageSelectTitle(const std::string& fileName, std::int32_t pages, bool thumbnailsOffered);

// The page box after a change: a number becomes a whole number from 1 to `pages`; any other text,
// the empty text included, becomes "1".
std::string ClampPageText(const std::string& text, std::int32_t pages);

// The page OK returns for the page box's text: its number, or 1 when it holds none.
std::int32_t PageForOk(const std::string& text);

}  // namespace sv
