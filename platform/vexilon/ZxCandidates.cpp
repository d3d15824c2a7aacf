#include "platform/vexilon/ZxCandidates.h"

#include <algorithm>
#include <cstdint>

namespace sv::vx {

namespace {

constexpr int kBlock = 24;      // pixels per texture cell
constexpr int kDarkBelow = 128;
constexpr int kMaxCells = 40;   // largest symbol side, in cells (960 px)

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
        const int cx = (b.x0 + b.x1 + 1) * kBlock / 2, cy = (b.y0 + b.y1 + 1) * kBlock / 2;
        const int half = std::max(w, h) * kBlock;  // twice the patch: room for its quiet zone
        windows.push_back({std::max(0, cx - half), std::max(0, cy - half), std::min(page.width - 1, cx + half),
                           std::min(page.height - 1, cy + half)});
    }
    return windows;
}

}  // namespace sv::vx
