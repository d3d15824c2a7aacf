#include "platform/vexilon/ZxCandidates.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace sv::vx {

namespace {

constexpr int kBlock = 24;      // pixels per texture cell
constexpr int kDarkBelow = 128;
constexpr int kMaxCells = 40;   // largest symbol side, in cells (960 px)
constexpr int kMinSide = 16;    // smallest symbol side, in pixels (8 modules of 2 px)

// Marks the textured cells of the page: a cell is textured when it is partly dark and
// changes often both across and down. Pixels are counted a row of cells at a time in
// per-column sums (loops the compiler turns into vector code), then summed per cell.
std::vector<std::uint8_t> TexturedCells(const GreyView& v, int cw, int ch) {
    std::vector<std::uint8_t> cell(static_cast<std::size_t>(cw) * ch, 0);
    const std::size_t n = static_cast<std::size_t>(v.width);
    std::vector<std::uint8_t> cur(n + 1, 0), prev(n + 1, 0);
    std::vector<std::uint16_t> dark(n), across(n), down(n);
    for (int by = 0; by < ch; ++by) {
        const int y0 = by * kBlock, y1 = std::min(v.height, y0 + kBlock);
        std::fill(dark.begin(), dark.end(), 0);
        std::fill(across.begin(), across.end(), 0);
        std::fill(down.begin(), down.end(), 0);
        for (int y = y0; y < y1; ++y) {
            const std::uint8_t* row = v.data + static_cast<std::ptrdiff_t>(y) * v.stride;
            for (std::size_t x = 0; x < n; ++x) cur[x] = row[x] < kDarkBelow;
            for (std::size_t x = 0; x < n; ++x) {
                dark[x] += cur[x];
                across[x] += cur[x] ^ cur[x + 1];
            }
            if (y > y0)
                for (std::size_t x = 0; x < n; ++x) down[x] += cur[x] ^ prev[x];
            std::swap(cur, prev);
        }
        for (int bx = 0; bx < cw; ++bx) {
            const int x0 = bx * kBlock, x1 = std::min(v.width, x0 + kBlock);
            int d = 0, a = 0, dn = 0;
            for (int x = x0; x < x1; ++x) d += dark[x], dn += down[x];
            for (int x = x0; x + 1 < x1; ++x) a += across[x];  // changes inside the cell only
            const int area = (x1 - x0) * (y1 - y0);
            cell[static_cast<std::size_t>(by) * cw + bx] =
                d * 10 >= area * 2 && d * 10 <= area * 8 && a >= kBlock / 2 && dn >= kBlock / 2;
        }
    }
    return cell;
}

// Dark runs along one line of the box: maximal runs of at least minRun pixels, one pixel
// gaps (noise) bridged; each run is reported as its first and last pixel.
template <typename DarkAt, typename OnRun>
void DarkRuns(int from, int to, int minRun, DarkAt dark, OnRun onRun) {
    int start = -1, last = -1;
    for (int i = from; i <= to + 2; ++i) {
        const bool d = i <= to && dark(i);
        if (d) {
            if (start < 0) start = i;
            last = i;
        } else if (start >= 0 && i - last > 1) {
            if (last - start + 1 >= minRun) onRun(start, last);
            start = -1;
        }
    }
}

// Light-dark changes along a line of pixels from one end to the other (both inclusive).
template <typename DarkAt>
int Changes(int from, int to, DarkAt dark) {
    const int step = from <= to ? 1 : -1;
    int changes = 0;
    for (int i = from; i != to; i += step) changes += dark(i) != dark(i + step);
    return changes;
}

// A DataMatrix has an L-shaped finder (two solid dark edges meeting at a corner) and a
// track of alternating modules along the other two edges. The box qualifies when a long
// horizontal dark run ends where a long vertical one ends (any of the four turns) and the
// lines through their far ends alternate; text and pictures seldom have such corners.
bool HasFinderCorner(const GreyView& v, const ViewBox& box, int minRun) {
    constexpr int kTol = 3;         // pixels between the ends of the two finder edges
    constexpr int kMinChanges = 5;  // along a clock track of the smallest symbols
    const int w = box.x1 - box.x0 + 1, h = box.y1 - box.y0 + 1;
    auto dark = [&](int x, int y) { return v.At(x, y) < kDarkBelow; };
    struct Run {
        int at, a, b;
    };
    // Long vertical runs; a box-sized map gives the run (index + 1) ending at a pixel.
    std::vector<Run> vertical;
    std::vector<int> ends(static_cast<std::size_t>(w) * h, 0);
    for (int x = box.x0; x <= box.x1; ++x)
        DarkRuns(box.y0, box.y1, minRun, [&](int y) { return dark(x, y); }, [&](int a, int b) {
            vertical.push_back({x, a, b});
            const int id = static_cast<int>(vertical.size());
            ends[static_cast<std::size_t>(a - box.y0) * w + (x - box.x0)] = id;
            ends[static_cast<std::size_t>(b - box.y0) * w + (x - box.x0)] = id;
        });
    if (vertical.empty()) return false;
    // The corner (x, y) where the horizontal run along row y meets a vertical run; far is
    // the horizontal run's other end.
    auto cornerAt = [&](int x, int y, int far) {
        for (int yy = std::max(box.y0, y - kTol); yy <= std::min(box.y1, y + kTol); ++yy)
            for (int xx = std::max(box.x0, x - kTol); xx <= std::min(box.x1, x + kTol); ++xx) {
                const int id = ends[static_cast<std::size_t>(yy - box.y0) * w + (xx - box.x0)];
                if (!id) continue;
                const Run& r = vertical[static_cast<std::size_t>(id - 1)];
                const int farY = std::abs(r.a - y) <= std::abs(r.b - y) ? r.b : r.a;
                // The clock tracks: the row through the vertical run's far end and the
                // column through the horizontal run's far end, a pixel inside the symbol.
                const int rowY = farY + (farY < y ? 1 : -1), colX = far + (far < x ? 1 : -1);
                if (Changes(r.at, far, [&](int i) { return dark(i, rowY); }) >= kMinChanges &&
                    Changes(y, farY, [&](int i) { return dark(colX, i); }) >= kMinChanges)
                    return true;
            }
        return false;
    };
    bool found = false;
    for (int y = box.y0; y <= box.y1 && !found; ++y)
        DarkRuns(box.x0, box.x1, minRun, [&](int x) { return dark(x, y); }, [&](int a, int b) {
            if (!found) found = cornerAt(a, y, b) || cornerAt(b, y, a);
        });
    return found;
}

}  // namespace

std::vector<ViewBox> MatrixCandidateWindows(const GreyView& page) {
    const int cw = (page.width + kBlock - 1) / kBlock, ch = (page.height + kBlock - 1) / kBlock;
    std::vector<std::uint8_t> cell = TexturedCells(page, cw, ch);

    std::vector<ViewBox> windows;
    std::vector<int> stack;
    for (int start = 0; start < cw * ch; ++start) {
        if (cell[static_cast<std::size_t>(start)] != 1) continue;
        // One patch of touching textured cells (8-connected).
        ViewBox b{start % cw, start / cw, start % cw, start / cw};
        int count = 0;
        stack.assign(1, start);
        cell[static_cast<std::size_t>(start)] = 2;
        while (!stack.empty()) {
            const int c = stack.back();
            stack.pop_back();
            ++count;
            const int x = c % cw, y = c / cw;
            b = {std::min(b.x0, x), std::min(b.y0, y), std::max(b.x1, x), std::max(b.y1, y)};
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= cw || ny >= ch) continue;
                    std::uint8_t& n = cell[static_cast<std::size_t>(ny) * cw + nx];
                    if (n == 1) {
                        n = 2;
                        stack.push_back(ny * cw + nx);
                    }
                }
        }
        const int w = b.x1 - b.x0 + 1, h = b.y1 - b.y0 + 1;
        // Symbols are at least 10 modules of 2 px, at most a few inches, fairly square and
        // mostly textured inside.
        if (w > kMaxCells || h > kMaxCells) continue;
        if (std::max(w, h) > 4 * std::min(w, h) || count * 2 < w * h) continue;
        // The patch may reach a cell beyond the symbol on each side; its finder edges are
        // at least half of what is left.
        const ViewBox area{std::max(0, (b.x0 - 1) * kBlock), std::max(0, (b.y0 - 1) * kBlock),
                           std::min(page.width - 1, (b.x1 + 2) * kBlock - 1),
                           std::min(page.height - 1, (b.y1 + 2) * kBlock - 1)};
        const int minRun = std::max(kMinSide, (std::min(w, h) - 2) * kBlock / 2);
        if (!HasFinderCorner(page, area, minRun)) continue;
        const int cx = (b.x0 + b.x1 + 1) * kBlock / 2, cy = (b.y0 + b.y1 + 1) * kBlock / 2;
        const int half = std::max(w, h) * kBlock;  // twice the patch: room for its quiet zone
        windows.push_back({std::max(0, cx - half), std::max(0, cy - half), std::min(page.width - 1, cx + half),
                           std::min(page.height - 1, cy + half)});
    }
    return windows;
}

}  // namespace sv::vx
