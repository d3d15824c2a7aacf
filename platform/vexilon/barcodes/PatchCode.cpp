#include "platform/vexilon/barcodes/PatchCode.h"

#include "platform/vexilon/barcodes/SymbologyTypes.h"

#include <algorithm>
#include <cmath>

namespace sv::vx {

namespace {

struct PatchPattern {
    const char* bars;  // 1 = wide
    const char* name;
};
constexpr PatchPattern kPatterns[] = {{"1100", "1"}, {"1001", "2"}, {"1010", "3"},
                                      {"0110", "4"}, {"0011", "6"}, {"0101", "T"}};

}  // namespace

void DecodePatchRow(const std::vector<Run>& runs, int y, double dpi, std::vector<RowHit>& out) {
    // Printed narrow bars are 0.08 inch, wide ones 0.2 inch. Without a resolution a narrow
    // bar of a few pixels is still a patch when everything else fits.
    const double minNarrow = dpi > 0 ? dpi * 0.05 : 3, maxNarrow = dpi > 0 ? dpi * 0.12 : 1e9;
    const double minWide = dpi > 0 ? dpi * 0.14 : 0, maxWide = dpi > 0 ? dpi * 0.3 : 1e9;
    const double minQuiet = dpi > 0 ? dpi * 0.2 : 0;
    for (std::size_t i = 1; i + 6 < runs.size(); ++i) {
        if (!runs[i].dark) continue;
        const Run* r = &runs[i];
        int bars[4], spaces[3];
        for (int k = 0; k < 4; ++k) bars[k] = r[2 * k].length;
        for (int k = 0; k < 3; ++k) spaces[k] = r[2 * k + 1].length;
        const int narrow = *std::min_element(bars, bars + 4), wide = *std::max_element(bars, bars + 4);
        if (narrow < minNarrow || narrow > maxNarrow || wide < minWide || wide > maxWide || wide * 10 < narrow * 18 ||
            wide * 10 > narrow * 35)
            continue;
        const double threshold = (narrow + wide) / 2.0;
        char pattern[5] = {};
        int wideCount = 0;
        for (int k = 0; k < 4; ++k) {
            const bool isWide = bars[k] > threshold;
            pattern[k] = isWide ? '1' : '0';
            wideCount += isWide;
            // Each class keeps its width: no bar in between.
            if (isWide ? bars[k] * 10 < wide * 8 : bars[k] * 10 > narrow * 13) wideCount = -9;
        }
        if (wideCount != 2) continue;
        bool spacesOk = true;
        for (int s : spaces) spacesOk = spacesOk && s * 10 >= narrow * 6 && s * 10 <= narrow * 16;
        // Quiet zones on both sides: the spaces of other bar codes are narrower.
        const int width = r[6].start + r[6].length - r[0].start;
        const double quiet = std::max({3.0 * narrow, 0.4 * width, minQuiet});
        const bool quietAfter = i + 7 >= runs.size() || runs[i + 7].length >= quiet;
        if (!spacesOk || runs[i - 1].length < quiet || !quietAfter) continue;
        for (const PatchPattern& p : kPatterns)
            if (std::string_view(p.bars) == pattern)
                out.push_back({y, r[0].start, r[6].start + r[6].length - 1, p.name, sym::kPatch, false});
    }
}

bool IsPatchShape(const RowGroup& group, int rowStep, double dpi) {
    const Outline& o = group.outline;
    const double width = std::hypot(o.x[1] - o.x[0], o.y[1] - o.y[0]);
    const double length = std::hypot(o.x[3] - o.x[0], o.y[3] - o.y[0]);
    if (length < 2 * width || (dpi > 0 && length < dpi)) return false;
    // Bars read on most rows along their length: holes in a plate or a pattern of dots
    // decode on a few rows here and there.
    const int spanned = (group.lastY - group.firstY) / rowStep + 1;
    return group.rows * 10 >= spanned * 7 && (group.lastY - group.firstY) * 10 >= length * 6;
}

}  // namespace sv::vx
