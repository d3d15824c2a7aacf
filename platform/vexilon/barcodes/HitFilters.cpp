/*
 * Reduces a list of readings in place by comparing their rectangles and texts. Edges are
 * inclusive, so a width is right - left + 1, and the area helpers rely on rectangles that are not
 * inverted, which clipping ensures. Merging needs equal type and text, while dropping looks only
 * at text length and overlap, whatever the types.
 */
#include "platform/vexilon/barcodes/HitFilters.h"

#include <algorithm>

namespace sv::vx {

namespace {

// Pixels between two readings of one symbol that are still one symbol: a symbol read on a
// row is blanked with a small margin before the next read, so its next reading lies a few
// rows further.
constexpr int kRepeatGap = 8;

long long Area(const BarcodeRect& r) {
    return static_cast<long long>(r.right - r.left + 1) * (r.bottom - r.top + 1);
}

long long OverlapArea(const BarcodeRect& a, const BarcodeRect& b) {
    const int w = std::min(a.right, b.right) - std::max(a.left, b.left) + 1;
    const int h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top) + 1;
    // Both sides are tested because two negative ones would multiply to a positive area.
    return w > 0 && h > 0 ? static_cast<long long>(w) * h : 0;
}

}  // namespace

// The gap counts once between facing edges: with 8, a right edge at 10 meets a left edge at 18 but
// not at 19. With 0 they must share a pixel.
bool RectsMeet(const BarcodeRect& a, const BarcodeRect& b, int gap) {
    return a.left - gap <= b.right && b.left - gap <= a.right && a.top - gap <= b.bottom && b.top - gap <= a.bottom;
}

void ClipHitsToPage(std::vector<BarcodeHit>& hits, int width, int height) {
    for (BarcodeHit& h : hits) {
        h.rect.left = std::max(h.rect.left, 0);
        h.rect.top = std::max(h.rect.top, 0);
        h.rect.right = std::min(h.rect.right, width - 1);
        h.rect.bottom = std::min(h.rect.bottom, height - 1);
    }
    // A rectangle wholly off the page comes out of the clipping inverted.
    std::erase_if(hits, [](const BarcodeHit& h) { return h.rect.right < h.rect.left || h.rect.bottom < h.rect.top; });
}

void MergeRepeatedHits(std::vector<BarcodeHit>& hits) {
    // Joining two readings can make the joined one meet a third: merge until none meet.
    for (bool merged = true; merged;) {
        // Each merge erases an element, so the scan restarts; the list shrinks every time, which
        // ends the loop.
        merged = false;
        for (std::size_t i = 0; i < hits.size() && !merged; ++i)
            for (std::size_t j = i + 1; j < hits.size() && !merged; ++j) {
                BarcodeHit& a = hits[i];
                BarcodeHit& b = hits[j];
                if (a.type != b.type || a.text != b.text || !RectsMeet(a.rect, b.rect, kRepeatGap)) continue;
                const BarcodeRect joined{std::min(a.rect.left, b.rect.left), std::min(a.rect.top, b.rect.top),
                                         std::max(a.rect.right, b.rect.right), std::max(a.rect.bottom, b.rect.bottom)};
                // The larger reading's module size wins if known, else whichever is known.
                const double module = Area(b.rect) > Area(a.rect) && b.moduleSize > 0 ? b.moduleSize
                                      : a.moduleSize > 0                                ? a.moduleSize
                                                                                        : b.moduleSize;
                // Must come before a.rect is replaced, or the areas would no longer compare the
                // two readings.
                if (Area(b.rect) > Area(a.rect)) a.rotation = b.rotation;
                a.rect = joined;
                a.moduleSize = module;
                hits.erase(hits.begin() + static_cast<std::ptrdiff_t>(j));
                merged = true;
            }
    }
}

void DropReadingsInsideLongerSymbols(std::vector<BarcodeHit>& hits) {
    // Marks are all set before anything moves, so a reading that is itself dropped still counts
    // against shorter ones. Exactly half covered is kept: of 100 pixels, 51 must overlap.
    std::vector<bool> inside(hits.size(), false);
    for (std::size_t i = 0; i < hits.size(); ++i)
        for (std::size_t j = 0; j < hits.size() && !inside[i]; ++j)
            inside[i] = j != i && hits[j].text.size() > hits[i].text.size() &&
                        2 * OverlapArea(hits[i].rect, hits[j].rect) > Area(hits[i].rect);
    std::vector<BarcodeHit> kept;
    for (std::size_t i = 0; i < hits.size(); ++i)
        if (!inside[i]) kept.push_back(std::move(hits[i]));
    hits = std::move(kept);
}

}  // namespace sv::vx
