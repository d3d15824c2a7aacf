// What the page thumbnail strip decides without a window: the sizes a page passes through on its
// way into a thumbnail box, the rendering of one thumbnail from a loaded page, the thumbnails'
// names ("Page 1", "Page 2", ...), the selection, and the toolbar's page box and buttons.
// Objects of the thread of the windows only.
#pragma once

#include "platform/vexilon/Raster.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sv::vx {
class VxCxImage;
}

namespace sv {

class StopHook;

// The thumbnail box of the strip, in pixels, and the space between boxes.
inline constexpr int kThumbWidth = 100;
inline constexpr int kThumbHeight = 130;
inline constexpr int kThumbSpace = 10;

struct PixelSize {
    int width = 0;
    int height = 0;
    bool operator==(const PixelSize&) const = default;
};

// The sizes a page of width x height goes through to fit the box with its proportions kept:
// the scale is the smaller of boxWidth / width and boxHeight / height, sizes are rounded to the
// nearest pixel (halves to even) and never below 1. A 1-bit page shrunk below a fifth goes to a
// fifth first (3000 x 4000 -> 600 x 800 -> 98 x 130), so the reduction keeps its strokes; any other
// page goes there in one step. Empty for an empty page.
std::vector<PixelSize> ThumbnailSteps(int width, int height, int bitsPerPixel, int boxWidth = kThumbWidth,
                                      int boxHeight = kThumbHeight);

// The loaded page of the image object reduced (or enlarged) through ThumbnailSteps; the object
// itself keeps its page. An empty raster when it holds none. Raises the image object's error.
vx::Raster RenderThumbnail(const vx::VxCxImage& page, int boxWidth = kThumbWidth, int boxHeight = kThumbHeight);

// Loads pages 1 to count of the file (count 0: the file's page count) into the image object one
// after the other; after each page that loads, `added` gets its name ("Page i") while the object
// holds it. A page that cannot be loaded is skipped and keeps its number free. `pump` runs after
// every page (pending events) and the loop ends once `stop` asks. Returns the pages tried.
int LoadPageThumbnails(vx::VxCxImage& image, const std::string& path, int count, const StopHook& stop,
                       const std::function<void(const std::string& name)>& added,
                       const std::function<void()>& pump);

// "Page 7" for page 7; the page number of such a name ("7"), the name itself when it lacks the prefix.
std::string ThumbName(int page);
std::string PageOfThumbName(const std::string& name);

// The thumbnails by name, in order, and the selected one.
class ThumbStripModel {
public:
    struct Toolbar {
        std::string pageText;  // "3 of 12"
        bool previousEnabled = false;
        bool nextEnabled = false;
    };

    void Clear();
    void Add(const std::string& name);
    // Removes the first thumbnail of that name; false when there is none.
    bool Delete(const std::string& name);

    int Count() const { return static_cast<int>(names_.size()); }
    // The name at a 1-based position; "" outside 1..Count().
    std::string NameAt(int position) const;
    // The first position of the name, or Count() + 1 when no thumbnail has it.
    int PositionOf(const std::string& name) const;

    // The selected position, 0 for none; Select clamps nothing: a position outside 1..Count()
    // selects none.
    int Selected() const { return selected_; }
    void Select(int position);

    // The toolbar for the thumbnail at the position (0: none): "i of n", Previous enabled above
    // the first, Next below the last.
    Toolbar ToolbarFor(int position) const;

    // The position a text typed into the page box selects: the n-th thumbnail for a number n, the
    // current selection again when there is no n-th; nothing for text that is not a number (or
    // when no thumbnail is selected and the number is out of range).
    std::optional<int> PositionForTypedPage(const std::string& text) const;

private:
    std::vector<std::string> names_;
    int selected_ = 0;
};

}  // namespace sv
