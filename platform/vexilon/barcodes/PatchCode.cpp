#include "platform/vexilon/barcodes/PatchCode.h"

#include "platform/vexilon/barcodes/SymbologyTypes.h"

#include <algorithm>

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
    // Without a resolution assume 200 dpi for the smallest narrow bar accepted.
    const double minNarrow = (dpi > 0 ? dpi : 200) * 0.05, maxNarrow = (dpi > 0 ? dpi * 0.12 : 1e9);
    for (std::size_t i = 1; i + 6 < runs.size(); ++i) {
        if (!runs[i].dark) continue;
        const Run* r = &runs[i];
        int bars[4], spaces[3];
        for (int k = 0; k < 4; ++k) bars[k] = r[2 * k].length;
        for (int k = 0; k < 3; ++k) spaces[k] = r[2 * k + 1].length;
        const int narrow = *std::min_element(bars, bars + 4), wide = *std::max_element(bars, bars + 4);
        if (narrow < minNarrow || narrow > maxNarrow || wide * 10 < narrow * 18 || wide * 10 > narrow * 35) continue;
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
        // Quiet zones of at least two narrow bars on both sides.
        const Run& before = runs[i - 1];
        const bool quietAfter = i + 7 >= runs.size() || runs[i + 7].length >= 2 * narrow;
        if (!spacesOk || before.length < 2 * narrow || !quietAfter) continue;
        for (const PatchPattern& p : kPatterns)
            if (std::string_view(p.bars) == pattern)
                out.push_back({y, r[0].start, r[6].start + r[6].length - 1, p.name, sym::kPatch, false});
    }
}

}  // namespace sv::vx
