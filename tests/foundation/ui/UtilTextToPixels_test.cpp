/*
 * Checks the measuring, padding and shortening of text by its width in pixels. Every expected
 * width is derived from the font in use by the same measuring function or by QFontMetrics, never
 * written as a fixed number. Padding must stay below its target width, while a shortened path may
 * fill its width exactly.
 */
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

// Padding adds blanks as long as the result stays narrower than the target; one blank more would
// reach or pass it.
TEST(TextToPixelsTest, PaddingStopsJustBelowTheWidth) {
    const QFont font;
    const int blank = TextWidthPixels(" ", font);
    ASSERT_GT(blank, 0);
    for (const std::string text : {"", "Input", "Output documents"}) {
        // Room for ten blanks and one pixel: with a text of 30 pixels and blanks of 4 the target
        // is 71, ten blanks give 70 and an eleventh gives 74.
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
    // A text wider than the target comes back unchanged; padding does not cut.
    EXPECT_EQ(PadToPixelWidth(wide, font, width - 5), wide);
    EXPECT_EQ(PadToPixelWidth("", font, 0), "");
}

// Widths are measured in the test's own font, so the cases hold in whatever font the machine has.
TEST(TextToPixelsTest, APathShortenedToAWidthKeepsItsFileName) {
    const QFont font;
    const QFontMetrics metrics(font);
    const std::string folder = "/mnt/scans/received/north-east-branch/2026/december/week-51/Output";
    const std::string path = folder + "/ORD-2002.pdf";
    const auto width = [&](const std::string& text) { return TextWidthPixels(text, font); };
    const int ellipsis = metrics.horizontalAdvance(QString(QChar(0x2026)));
    // The ellipsis is one QChar but three bytes in UTF-8, so the checks for it go through QString.
    const QString ellipsisText(QChar(0x2026));

    EXPECT_EQ(ElidePathToPixelWidth(path, font, width(path)), path) << "a path that fits";
    EXPECT_EQ(ElidePathToPixelWidth("", font, 0), "");

    const struct {
        const char* what;
        int width;
    } folderCuts[] = {
        {"a little too wide", width(path) - 1},
        {"half as wide", width(path) / 2},
        {"the name and a little folder", width("/ORD-2002.pdf") + 4 * ellipsis},
    };
    for (const auto& c : folderCuts) {
        const std::string shown = ElidePathToPixelWidth(path, font, c.width);
        SCOPED_TRACE(c.what + (": " + shown));
        EXPECT_LE(width(shown), c.width);
        // Stops the test before the next line, where a text shorter than the 13 characters of
        // "/ORD-2002.pdf" would make the start position wrap around and substr throw.
        ASSERT_GT(shown.size(), std::string("/ORD-2002.pdf").size());
        EXPECT_EQ(shown.substr(shown.size() - 13), "/ORD-2002.pdf") << "the file name whole";
        EXPECT_EQ(shown.front(), '/') << "the folder begins as it did";
        EXPECT_TRUE(QString::fromStdString(shown).contains(ellipsisText));
    }

    // A path shortened before by its folders' names ("...") shows one ellipsis where it cuts.
    const std::string shortened = "/home/operator/.../Customer-Orders/Output/ORD-2002.pdf";
    // One pixel too few is enough to force a cut; the dots already in the path must go with the
    // part cut out, or two marks would stand side by side.
    const std::string cut = ElidePathToPixelWidth(shortened, font, width(shortened) - 1);
    EXPECT_EQ(cut.find("..."), std::string::npos) << cut;
    EXPECT_TRUE(QString::fromStdString(cut).contains(ellipsisText)) << cut;
    EXPECT_EQ(cut.substr(cut.size() - 13), "/ORD-2002.pdf");
    EXPECT_EQ(cut.substr(0, 5), "/home") << cut;

    // Room for the file name alone, or less: the end of the path stays readable.
    for (const int room : {width("/ORD-2002.pdf"), width("ORD-2002.pdf") / 2}) {
        const QString shown = QString::fromStdString(ElidePathToPixelWidth(path, font, room));
        SCOPED_TRACE(shown.toStdString());
        EXPECT_LE(metrics.horizontalAdvance(shown), room);
        EXPECT_TRUE(shown.startsWith(ellipsisText));
        // What follows the ellipsis must be an unbroken end of the path: "02.pdf" would pass,
        // "ORD.pdf" would not.
        EXPECT_TRUE(QString::fromStdString(path).endsWith(shown.mid(1)));
    }
    const std::string name(120, 'x');
    // Without a slash there is no folder to shorten, so the start of the name itself is cut.
    const QString shownName = QString::fromStdString(ElidePathToPixelWidth(name, font, width(name) / 3));
    EXPECT_TRUE(shownName.startsWith(ellipsisText)) << "a name without folders keeps its end";
    EXPECT_LE(metrics.horizontalAdvance(shownName), width(name) / 3);
}

}  // namespace
}  // namespace sv
