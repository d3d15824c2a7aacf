#include "platform/vexilon/barcodes/DarkComponents.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sv::vx {

namespace {

// Adds the runs of one row given as a bit per pixel (set = dark), `bits` pixels from x.
// open is the start of a run still open from the pixels before, or -1.
inline void AddRunsOfBits(unsigned dark, int bits, int x, int y, int& open, std::vector<DarkRun>& out) {
    const unsigned carry = open >= 0 ? 1u : 0u;
    const unsigned mask = bits == 32 ? ~0u : (1u << bits) - 1;
    unsigned edges = (dark ^ ((dark << 1) | carry)) & mask;
    while (edges) {
        const int i = __builtin_ctz(edges);
        edges &= edges - 1;
        if ((dark >> i) & 1u) {
            open = x + i;
        } else {
            out.push_back({y, open, x + i});
            open = -1;
        }
    }
}

}  // namespace

void AppendDarkRuns(const std::uint8_t* row, int width, int y, std::vector<DarkRun>& out) {
    int open = -1, x = 0;
#if defined(__SSE2__)
    // 16 pixels at a time: a pixel is dark when its top bit is clear.
    for (; x + 16 <= width; x += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
        const unsigned dark = ~static_cast<unsigned>(_mm_movemask_epi8(v)) & 0xFFFFu;
        if (dark == (open >= 0 ? 0xFFFFu : 0u)) continue;  // nothing starts or ends here
        AddRunsOfBits(dark, 16, x, y, open, out);
    }
#endif
    for (; x < width; x += 16) {
        const int n = std::min(16, width - x);
        unsigned dark = 0;
        for (int i = 0; i < n; ++i) dark |= static_cast<unsigned>(row[x + i] < 128) << i;
        AddRunsOfBits(dark, n, x, y, open, out);
    }
    if (open >= 0) out.push_back({y, open, width});
}

namespace {

int Root(std::vector<int>& parent, int i) {
    while (parent[i] != i) {
        parent[i] = parent[parent[i]];
        i = parent[i];
    }
    return i;
}

}  // namespace

bool FindDarkComponents(const GreyView& page, int minSide, int maxSide, DarkComponents& out, std::size_t maxRuns) {
    std::vector<DarkRun>& runs = out.runs;
    runs.clear();
    out.components.clear();
    std::vector<int>& parent = out.parent;
    parent.clear();

    int prevBegin = 0, prevEnd = 0;
    for (int y = 0; y < page.height; ++y) {
        const int begin = static_cast<int>(runs.size());
        AppendDarkRuns(page.data + static_cast<std::ptrdiff_t>(y) * page.stride, page.width, y, runs);
        if (runs.size() > maxRuns) {
            runs.clear();
            return false;
        }
        const int end = static_cast<int>(runs.size());
        for (int i = begin; i < end; ++i) parent.push_back(i);
        // Runs touch the runs above that overlap them or meet them at a corner.
        int p = prevBegin;
        for (int c = begin; c < end; ++c) {
            while (p < prevEnd && runs[p].x1 < runs[c].x0) ++p;
            for (int q = p; q < prevEnd && runs[q].x0 <= runs[c].x1; ++q) {
                const int a = Root(parent, q), b = Root(parent, c);
                if (a != b) parent[std::max(a, b)] = std::min(a, b);
            }
        }
        prevBegin = begin;
        prevEnd = end;
    }

    // Bounding boxes and sizes per root, then the runs of the components kept.
    const int n = static_cast<int>(runs.size());
    // A plain box per root (most are dropped by size).
    std::vector<int>& slot = out.slot;
    std::vector<DarkComponents::Box>& boxes = out.boxes;
    slot.assign(n, -1);
    boxes.clear();
    for (int i = 0; i < n; ++i) {
        const int r = Root(parent, i);
        const DarkRun& run = runs[i];
        if (slot[r] < 0) {
            slot[r] = static_cast<int>(boxes.size());
            boxes.push_back({run.x0, run.y, run.x1 - 1, run.y, 0});
        }
        DarkComponents::Box& b = boxes[slot[r]];
        b.x0 = std::min(b.x0, run.x0);
        b.x1 = std::max(b.x1, run.x1 - 1);
        b.y1 = run.y;
        b.pixels += run.x1 - run.x0;
    }
    std::vector<int>& kept = out.kept;
    kept.assign(boxes.size(), -1);
    for (std::size_t k = 0; k < boxes.size(); ++k) {
        const DarkComponents::Box& b = boxes[k];
        const int w = b.x1 - b.x0 + 1, h = b.y1 - b.y0 + 1;
        if (w < minSide || h < minSide || w > maxSide || h > maxSide) continue;
        kept[k] = static_cast<int>(out.components.size());
        out.components.push_back({b.x0, b.y0, b.x1, b.y1, b.pixels, {}});
    }
    for (int i = 0; i < n; ++i) {
        const int k = kept[slot[Root(parent, i)]];
        if (k >= 0) out.components[k].runs.push_back(i);
    }
    return true;
}

}  // namespace sv::vx
