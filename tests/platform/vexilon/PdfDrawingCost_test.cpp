// The renderer cannot be stopped part way: what a PDF page's drawing will cost it is measured from
// the page before anything is rendered, and a page whose drawing is far beyond any ordinary
// page's of its size is refused with its reason, the same whatever the clock and the machine
// (every page here is opened with a budget whose clock never moves). Every ordinary page (letters,
// forms, tables, drawings, maps, charts, hatched plans, scans with their text) stays far within.

#include "tests/platform/vexilon/BudgetPages.h"
#include "tests/platform/vexilon/OrdinaryPdfPages.h"

#include "foundation/SvError.h"
#include "platform/vexilon/PageBudget.h"
#include "platform/vexilon/codecs/PageLoader.h"
#include "platform/vexilon/codecs/PdfDrawingCost.h"
#include "platform/vexilon/codecs/PdfFileSource.h"
#include "platform/vexilon/codecs/PdfPageImages.h"

#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <chrono>
#include <functional>

namespace sv::vx::test {
namespace {

// A processor clock that never moves: no page is refused here for its time.
PageBudget StillBudget() {
    return PageBudget([] { return std::chrono::nanoseconds(0); });
}

struct Measured {
    PdfDrawingCost cost;
    PdfDrawingLimits limits;
};

// The page's drawing measured at the resolution against the limits its pixels give.
Measured Measure(const std::string& path, double dpi) {
    QPDF pdf;
    ReadPdfWithQpdf(pdf, path);
    QPDFPageObjectHelper page = QPDFPageDocumentHelper(pdf).getAllPages().at(0);
    Measured m;
    m.limits = PdfDrawingLimitsOf(page, dpi, dpi);
    m.cost = MeasurePdfPageDrawing(page, dpi, dpi, m.limits);
    return m;
}

// Each page that once kept the renderer busy for seconds or minutes, or took gigabytes, while its
// file is a few kilobytes, is refused before it is rendered, with what it draws.
TEST(PdfDrawingCost, PagesThatWouldKeepTheRendererBusyAreRefusedForWhatTheyDraw) {
    TempDir dir;
    const std::string letter = "a page of 2550 x 3300 pixels";
    const struct {
        const char* name;
        std::function<void(const std::string&)> write;
        std::string says;  // in the reason, after "PDF page 1 is too large to render: "
    } cases[] = {
        {"a thousand lines of dashes a thousandth of a point long",
         [](const std::string& p) { WriteFineDashesPdf(p, 1000); }, " dashes, more than the renderer may do for " + letter},
        {"3000 glyphs of 1400 points drawn over each other", [](const std::string& p) { WriteLargeGlyphsPdf(p, 3000, 1400); },
         " glyphs, more than the renderer may do for " + letter},
        {"a path zigzagging 2000 times down the page, filled", [](const std::string& p) { WriteZigzagPdf(p, 2000, false); },
         "a path's edges would need "},
        {"the same path stroked", [](const std::string& p) { WriteZigzagPdf(p, 2000, true); },
         "a path's edges would need "},
        {"an A0 page filled with a pattern of cells of a point",
         [](const std::string& p) { WriteTilingPatternPdf(p, 1); },
         " pattern cells, more than the renderer may do for a page of 9933 x 14042 pixels"},
        {"a mesh of 2000 patches", [](const std::string& p) { WritePatchMeshPdf(p, 2000); },
         " shaded pixels and mesh parts, more than the renderer may do for " + letter},
        {"2000 Type 3 glyphs of 400 points, each 3000 squares",
         [](const std::string& p) { WriteType3GlyphsPdf(p, 2000, 3000, 400); },
         " glyphs, more than the renderer may do for " + letter},
        {"forms that draw the next one twice, 100 deep", [](const std::string& p) { WriteDoublingFormsPdf(p, 100); },
         ", more than the renderer may do for " + letter},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File("page.pdf");
        c.write(path);
        PageBudget budget = StillBudget();
        const std::string error = ErrorOf([&] { LoadPage(path, 1, {}, nullptr, budget); });
        EXPECT_EQ(error.rfind("PDF page 1 is too large to render: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_EQ(error.substr(error.size() - path.size() - 2), ": " + path);
    }
}

// The measure counts what each kind of drawing costs: dashes by the length of the lines and the
// dash array's period, the edges of paths by the rows they cross, glyphs by their size, pattern
// cells by the area filled and the cell's step, each clipped to the page where the renderer clips.
TEST(PdfDrawingCost, TheMeasureFollowsWhatThePageDraws) {
    TempDir dir;
    const std::string path = dir.File("page.pdf");
    const auto countOf = [&](DrawingWork kind, double dpi = 300) {
        return Measure(path, dpi).cost.countOf[static_cast<std::size_t>(kind)];
    };
    // A line from corner to corner of a letter page (1000 points) dashed [0.5 0.5]: a thousand dashes.
    WriteDrawingPdf(path, "0 0 612 792", "", "[0.5 0.5] 0 d 0 0 m 612 792 l S");
    EXPECT_NEAR(countOf(DrawingWork::Dashes), 1000, 2);
    // The same line far off the page is made dash by dash all the same.
    WriteDrawingPdf(path, "0 0 612 792", "", "[0.5 0.5] 0 d 10000 0 m 10612 792 l S");
    EXPECT_NEAR(countOf(DrawingWork::Dashes), 1000, 2);
    // A filled path crossing the page's 3300 rows ten times, each row sampled four times over; off
    // the page it crosses none.
    WriteZigzagPdf(path, 10, false);
    EXPECT_NEAR(countOf(DrawingWork::PathEdges), 10 * 3300 * 4, 10 * 4 * 2);
    EXPECT_NEAR(countOf(DrawingWork::PathEdges, 150), 10 * 1650 * 4, 10 * 4 * 2);
    WriteDrawingPdf(path, "0 0 612 792", "", "0 2000 m 300 2792 l 600 2000 l f");
    EXPECT_EQ(countOf(DrawingWork::PathEdges), 0);
    // A pattern of 10-point cells over a 100-point square: some 10 x 10 cells.
    WriteDrawingPdf(path, "0 0 612 792", "/Pattern << /P1 5 0 R >>", "/Pattern cs /P1 scn 100 100 100 100 re f",
                    {PdfStream("/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] /XStep 10 "
                               "/YStep 10 /Resources << >>",
                               "0 0 5 5 re f")});
    EXPECT_GE(countOf(DrawingWork::PatternCells), 100);
    EXPECT_LE(countOf(DrawingWork::PatternCells), 144);
    // Glyphs are counted as shown, hidden ones too; a large glyph costs in proportion to its size,
    // and one larger than ten inches (which the renderer does not draw) as little as a hidden one.
    WriteLetterPdf(path, 10);
    const double shown = countOf(DrawingWork::Glyphs);
    EXPECT_GT(shown, 10 * 60);
    EXPECT_LT(shown, 10 * 120);
    const auto glyphWork = [&](double points) {
        WriteLargeGlyphsPdf(path, 10, points);
        return Measure(path, 300).cost.workOf[static_cast<std::size_t>(DrawingWork::Glyphs)];
    };
    EXPECT_GT(glyphWork(1000), 3 * glyphWork(500));
    EXPECT_LT(glyphWork(2000), glyphWork(100));
}

// Every ordinary page is far within what its pixels allow, at the resolutions pages are read at,
// and opens whatever the clock.
TEST(PdfDrawingCost, OrdinaryPagesAreFarWithinTheMeasure) {
    TempDir dir;
    for (const OrdinaryPdfPage& ordinary : OrdinaryPdfPages()) {
        SCOPED_TRACE(ordinary.name);
        const std::string path = dir.File("page.pdf");
        ordinary.write(path);
        const bool large = std::string(ordinary.name).find("A0") != std::string::npos;
        for (const double dpi : large ? std::vector<double>{300} : std::vector<double>{200, 300, 600}) {
            SCOPED_TRACE(dpi);
            const Measured m = Measure(path, dpi);
            EXPECT_FALSE(m.cost.over);
            EXPECT_LT(m.cost.work, m.limits.work / 4);
            EXPECT_LT(m.cost.workOf[static_cast<std::size_t>(DrawingWork::PatternCells)], m.limits.patternWork / 4);
            EXPECT_LT(m.cost.memory, m.limits.memory / 2);
            EXPECT_LT(static_cast<double>(m.cost.contentBytes), static_cast<double>(m.limits.contentBytes) / 2);
        }
    }
    // The letter is rendered as ever.
    const std::string path = dir.File("letter.pdf");
    WriteLetterPdf(path);
    PageBudget budget = StillBudget();
    const Raster page = LoadPage(path, 1, {}, nullptr, budget).raster;
    EXPECT_EQ(page.width, 2550);
}

}  // namespace
}  // namespace sv::vx::test
