/*
 * Works out thumbnail sizes in whole-number arithmetic, renders a thumbnail on a copy of the
 * loaded page, and walks a file's pages through one shared image object. The size steps feed the
 * renderer, while the loader only announces each page by name, so its callback must use the page
 * before the next load replaces it. The strip model keeps the names in order with a 1-based
 * selection, 0 meaning none.
 */
#include "editors/ThumbStripModel.h"

#include "foundation/StopHook.h"
#include "foundation/UtilStrings.h"
#include "platform/vexilon/objects/VxCxImage.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace sv {

namespace {

// numerator / denominator rounded to the nearest whole number, halves to even.
int RoundHalfEven(std::int64_t numerator, std::int64_t denominator) {
    // Both arguments must be positive. For 390000 / 4000 (97.5) q is 97, twice the remainder
    // equals the denominator and 97 is odd, so the result is 98; 96.5 would stay 96.
    std::int64_t q = numerator / denominator;
    const std::int64_t twice = 2 * (numerator % denominator);
    if (twice > denominator || (twice == denominator && q % 2 != 0)) ++q;
    return static_cast<int>(std::max<std::int64_t>(q, 1));
}

constexpr const char* kPagePrefix = "Page ";

}  // namespace

std::vector<PixelSize> ThumbnailSteps(int width, int height, int bitsPerPixel, int boxWidth, int boxHeight) {
    if (width <= 0 || height <= 0 || boxWidth <= 0 || boxHeight <= 0) return {};
    // The scale as a fraction num / den: boxWidth / width or boxHeight / height, whichever is smaller.
    std::int64_t num = boxWidth;
    std::int64_t den = width;
    // The two ratios are compared by cross-multiplying in 64 bits, which needs no division and
    // cannot overflow an int; equal ratios keep the width.
    if (static_cast<std::int64_t>(boxHeight) * width < static_cast<std::int64_t>(boxWidth) * height) {
        num = boxHeight;
        den = height;
    }
    std::vector<PixelSize> steps;
    if (bitsPerPixel == 1 && 5 * num < den) steps.push_back({RoundHalfEven(width, 5), RoundHalfEven(height, 5)});
    // Computed from the page's own size, not from the fifth, so the first step's rounding is not
    // carried over.
    steps.push_back({RoundHalfEven(width * num, den), RoundHalfEven(height * num, den)});
    return steps;
}

vx::Raster RenderThumbnail(const vx::VxCxImage& page, int boxWidth, int boxHeight) {
    if (!page.IsValid()) return {};
    vx::VxCxImage thumb;
    thumb.CopyImage(page);
    for (const PixelSize& step : ThumbnailSteps(page.ImageWidth(), page.ImageHeight(), page.BitsPerPixel(), boxWidth,
                                                boxHeight)) {
        thumb.Resample(step.width, step.height, 0);
    }
    return thumb.Page();
}

int LoadPageThumbnails(vx::VxCxImage& image, const std::string& path, int count, const StopHook& stop,
                       const std::function<void(const std::string& name)>& added,
                       const std::function<void()>& pump) {
    if (count <= 0) {
        try {
            count = image.PageCount(path);
        } catch (const std::exception&) {
            return 0;  // unreadable: no thumbnails
        }
    }
    int tried = 0;
    for (int page = 1; page <= count; ++page) {
        // Counted before the load, so pages that fail are in the return value too.
        ++tried;
        try {
            image.LoadPage(path, page);
            // An exception thrown by `added` is caught below as well and costs only this page.
            if (image.IsValid() && added) added(ThumbName(page));
        } catch (const std::exception&) {
            // a page that cannot be loaded or drawn leaves a gap
        }
        if (pump) pump();
        // Asked after pump, so a stop raised by the events just handled takes effect before
        // another page is loaded; the first page is tried even when the stop came earlier.
        if (stop.StopRequested()) break;
    }
    return tried;
}

std::string ThumbName(int page) { return kPagePrefix + std::to_string(page); }

std::string PageOfThumbName(const std::string& name) {
    return name.starts_with(kPagePrefix) ? name.substr(std::string(kPagePrefix).size()) : name;
}

void ThumbStripModel::Clear() {
    names_.clear();
    selected_ = 0;
}

void ThumbStripModel::Add(const std::string& name) { names_.push_back(name); }

bool ThumbStripModel::Delete(const std::string& name) {
    const int position = PositionOf(name);
    if (position > Count()) return false;
    names_.erase(names_.begin() + (position - 1));
    // With position 3 selected, deleting 1 moves the selection to 2, still the same thumbnail;
    // deleting 3 clears it.
    if (selected_ == position) selected_ = 0;
    else if (selected_ > position) --selected_;
    return true;
}

std::string ThumbStripModel::NameAt(int position) const {
    return position >= 1 && position <= Count() ? names_[static_cast<std::size_t>(position - 1)] : std::string();
}

int ThumbStripModel::PositionOf(const std::string& name) const {
    const auto it = std::find(names_.begin(), names_.end(), name);
    return static_cast<int>(it - names_.begin()) + 1;
}

void ThumbStripModel::Select(int position) { selected_ = position >= 1 && position <= Count() ? position : 0; }

ThumbStripModel::Toolbar ThumbStripModel::ToolbarFor(int position) const {
    const int n = Count();
    return {std::to_string(position) + " of " + std::to_string(n), n != 0 && position > 1, n != 0 && position < n};
}

std::optional<int> ThumbStripModel::PositionForTypedPage(const std::string& text) const {
    const std::string t = TrimBlanks(text);
    long long n = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), n);
    // The whole trimmed text must parse: "3a" gives nothing, while "-1" is a number out of range
    // and falls through to the current selection.
    if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size()) return std::nullopt;
    if (n >= 1 && n <= Count()) return static_cast<int>(n);
    if (selected_ != 0) return selected_;
    return std::nullopt;
}

}  // namespace sv
