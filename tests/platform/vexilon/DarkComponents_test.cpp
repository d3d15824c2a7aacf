// Dark shapes of a black-and-white page: runs joined across rows (corners included), on
// rows of any width, with the size limits applied to the whole shape.
#include "platform/vexilon/barcodes/DarkComponents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sv::vx {
namespace {

// '#' dark, anything else light.
std::vector<std::uint8_t> Pixels(const std::vector<std::string>& rows) {
    std::vector<std::uint8_t> p;
    for (const std::string& r : rows)
        for (char c : r) p.push_back(c == '#' ? 0 : 255);
    return p;
}

struct Box {
    int x0, y0, x1, y1;
    long long pixels;
    bool operator==(const Box&) const = default;
};

std::vector<Box> Boxes(const std::vector<std::string>& rows, int minSide = 1, int maxSide = 1000) {
    const std::vector<std::uint8_t> p = Pixels(rows);
    const int w = static_cast<int>(rows[0].size());
    DarkComponents dc;
    FindDarkComponents({p.data(), w, static_cast<int>(rows.size()), w}, minSide, maxSide, dc);
    std::vector<Box> out;
    for (const DarkComponent& c : dc.components) {
        long long counted = 0;
        for (int i : c.runs) counted += dc.runs[i].x1 - dc.runs[i].x0;
        EXPECT_EQ(counted, c.pixels);
        out.push_back({c.x0, c.y0, c.x1, c.y1, c.pixels});
    }
    return out;
}

TEST(DarkComponents, ShapesJoinAcrossRowsAndCorners) {
    // A "V" joined only at corners, a "U" whose arms meet two rows down, a lone pixel.
    EXPECT_EQ(Boxes({
                  "#...#..#.#...#",
                  ".#.#...#.#....",
                  "..#....###....",
              }),
              (std::vector<Box>{{0, 0, 4, 2, 5}, {7, 0, 9, 2, 7}, {13, 0, 13, 0, 1}}));
}

TEST(DarkComponents, RunsCrossingSixteenPixelBlocksAndTheRowEnd) {
    // 37 pixels wide: runs cross the 16-pixel blocks and end at the last pixel.
    const std::string full(37, '#');
    const std::string split = std::string(15, '#') + "." + std::string(5, '#') + std::string(16, '.');
    EXPECT_EQ(Boxes({split, full}), (std::vector<Box>{{0, 0, 36, 1, 57}}));
    EXPECT_EQ(Boxes({split}), (std::vector<Box>{{0, 0, 14, 0, 15}, {16, 0, 20, 0, 5}}));
    EXPECT_EQ(Boxes({std::string(36, '.') + "#"}), (std::vector<Box>{{36, 0, 36, 0, 1}}));
}

TEST(DarkComponents, SizeLimitsApplyToWholeShapes) {
    const std::vector<std::string> rows = {
        "###.....#.",
        "#.#.....#.",
        "###.....#.",
        "........#.",
    };
    EXPECT_EQ(Boxes(rows, 3, 3), (std::vector<Box>{{0, 0, 2, 2, 8}}));  // the bar is 1 wide
    EXPECT_EQ(Boxes(rows, 1, 2), (std::vector<Box>{}));
    EXPECT_EQ(Boxes(rows, 1, 4).size(), 2u);
}

TEST(DarkComponents, TooManyRunsGiveUpEmpty) {
    const std::vector<std::uint8_t> p = Pixels({"#.#.#.#.", ".#.#.#.#"});
    DarkComponents dc;
    EXPECT_FALSE(FindDarkComponents({p.data(), 8, 2, 8}, 1, 10, dc, 7));
    EXPECT_TRUE(dc.components.empty());
    EXPECT_TRUE(FindDarkComponents({p.data(), 8, 2, 8}, 1, 10, dc, 8));
    EXPECT_EQ(dc.components.size(), 1u);
}

}  // namespace
}  // namespace sv::vx
