#include "foundation/ui/UtilTextToPixels.h"

#include <QFont>
#include <QFontMetrics>

#include <gtest/gtest.h>

namespace sv {
namespace {

TEST(TextToPixelsTest, WidthGrowsWithTheText) {
    const QFont font;
    EXPECT_EQ(TextWidthPixels("", font), 0);
    const int one = TextWidthPixels("Input", font);
    EXPECT_GT(one, 0);
    EXPECT_GT(TextWidthPixels("Input folder", font), one);
    EXPECT_EQ(TextWidthPixels("Input", font), QFontMetrics(font).horizontalAdvance("Input"));
}

TEST(TextToPixelsTest, PaddingStopsJustBelowTheWidth) {
    const QFont font;
    const int blank = TextWidthPixels(" ", font);
    ASSERT_GT(blank, 0);
    for (const std::string text : {"", "Input", "Output documents"}) {
        const int target = TextWidthPixels(text, font) + 10 * blank + 1;
        const std::string padded = PadToPixelWidth(text, font, target);
        ASSERT_EQ(padded.substr(0, text.size()), text);
        EXPECT_EQ(padded.find_first_not_of(' ', text.size()), std::string::npos);
        EXPECT_LT(TextWidthPixels(padded, font), target) << text;
        EXPECT_GE(TextWidthPixels(padded + " ", font), target) << text;
    }
    const std::string wide = "Already wide enough";
    const int width = TextWidthPixels(wide, font);
    EXPECT_EQ(PadToPixelWidth(wide, font, width), wide);
    EXPECT_EQ(PadToPixelWidth(wide, font, width - 5), wide);
    EXPECT_EQ(PadToPixelWidth("", font, 0), "");
}

}  // namespace
}  // namespace sv
