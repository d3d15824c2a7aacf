// The renderer cannot be stopped part way: what a PDF page's drawing will cost it is measured from
// the page before anything is rendered, and a page whose drawing is far beyond any ordinary
// page's of its size is refused with its reason, the same whatever the clock and the machine
// (every page here is opened with a budget whose clock never moves). Every ordinary page (letters,
// forms, tables, drawings, maps, charts, hatched plans, scans with their text) stays far within.

#include "tests/platform/vexilon/BudgetPages.h"
#include "tests/platform/vexilon/DrawingKindPages.h"
#include "tests/platform/vexilon/OrdinaryPdfPages.h"

#include "foundation/SvError.h"
#include "platform/vexilon/PageBudget.h"
#include "platform/vexilon/codecs/PageLoader.h"
#include "platform/vexilon/drawing/PdfContentOperators.h"
#include "platform/vexilon/drawing/PdfDrawingCost.h"
#include "platform/vexilon/codecs/PdfFileSource.h"
#include "platform/vexilon/codecs/PdfPageImages.h"

#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <chrono>
#include <functional>
#include <map>
#include <set>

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

// Every ordinary page is within what its pixels allow, at the resolutions pages are read at, and
// opens whatever the clock: the dearest, drawings of tens of thousands of lines, take up to four
// fifths of it (rendering them takes as long as 20 plain letters of text for each letter's pixels).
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
            EXPECT_LT(m.cost.work, m.limits.work * 0.8);
            // In black and white the renderer draws the cells of a plan's first hatched area slowly.
            EXPECT_LT(m.cost.workOf[static_cast<std::size_t>(DrawingWork::PatternCells)],
                      m.limits.patternWork / (m.limits.blackAndWhite ? 2 : 4));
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

// Each kind of the renderer's work is weighed at what it costs (DrawingKinds(), one row each): a
// page of the kind at the size it was seen at, which rendered for 5 to hundreds of times as long as a
// plain letter of text, is refused, save the kinds that render in a few letters' time there; the
// largest page of the kind the measure accepts (found by bisection on the number it grows with)
// renders within 25 plain letters' time (drawing_cost_bench's "edge" rows), so no more is accepted
// than the row's bound; and one more than the largest accepted is refused as a page is opened,
// before it is rendered, for what the row names.
TEST(PdfDrawingCost, EachKindIsAcceptedUpToWhereItRendersWithinTheYardstickAndRefusedBeyond) {
    TempDir dir;
    const std::string path = dir.File("page.pdf");
    const std::set<std::string> withinAtSeen = {"tiny paths", "q Q runs", "Type 3 glyphs"};
    for (const DrawingKind& kind : DrawingKinds()) {
        SCOPED_TRACE(kind.name);
        kind.write(path, kind.seen);
        EXPECT_EQ(Measure(path, 300).cost.over, withinAtSeen.count(kind.name) == 0);
        const int largest = LargestAcceptedSize(kind, path);
        EXPECT_LE(largest, kind.mostAccepted);
        if (largest > 0) {
            kind.write(path, largest);
            EXPECT_TRUE(DrawingAccepted(path));
        }
        kind.write(path, largest + 1);
        PageBudget budget = StillBudget();
        const std::string error = ErrorOf([&] { LoadPage(path, 1, {}, nullptr, budget); });
        EXPECT_EQ(error.rfind("PDF page 1 is too large to render: ", 0), 0u) << error;
        EXPECT_NE(error.find(kind.refusedFor), std::string::npos) << error;
    }
}

// A page past what grey fits (from about an A1 at 300 dpi) is rendered in black and white, with
// the depth the reader renders it at, and there the renderer paints under clipping paths several
// times slower than in grey and, until the page has painted in a plain colour, draws every tiling
// pattern cell anew in some milliseconds: an A1 page of such work, far within the limit in grey at
// 250 dpi, is refused at 300 dpi (its 15000 cells take the renderer nearly a minute there).
TEST(PdfDrawingCost, PagesRenderedInBlackAndWhiteAreWeighedAtWhatTheyCostThere) {
    const struct {
        double width, height;  // pixels
        int forWriting, forReading;
    } depths[] = {
        {2550, 3300, 24, 8},  // a letter at 300 dpi
        {3508, 4961, 24, 8},  // A3 at 300 dpi
        {4961, 7016, 8, 8},   // A2 at 300 dpi
        {5000, 10000, 8, 8},
        {7016, 9933, 1, 1},  // A1 at 300 dpi
        {9933, 14043, 1, 1},  // A0 at 300 dpi
    };
    for (const auto& d : depths) {
        SCOPED_TRACE(std::to_string(d.width) + " x " + std::to_string(d.height));
        EXPECT_EQ(PdfRenderBitsPerPixel(d.width * d.height, false), d.forWriting);
        EXPECT_EQ(PdfRenderBitsPerPixel(d.width * d.height, true), d.forReading);
        EXPECT_EQ(PdfRendersInBlackAndWhite(d.width * d.height), d.forReading == 1);
    }

    TempDir dir;
    const std::string path = dir.File("page.pdf");
    const std::string a1 = "0 0 1684 2384";
    const auto tiling = [&](const std::string& step, const std::string& before) {
        WriteDrawingPdf(path, a1, "/Pattern << /P1 5 0 R >>", before + "/Pattern cs /P1 scn 0 0 1684 2384 re f",
                        {PdfStream("/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 16 16] "
                                   "/XStep " + step + " /YStep " + step + " /Resources << >>",
                                   "0 0 8 8 re f")});
    };
    std::string clips;
    for (int i = 0; i < 16; ++i)
        clips += "842 " + std::to_string(i) + " m " + std::to_string(1684 - i) + " 1192 l 842 " +
                 std::to_string(2384 - i) + " l " + std::to_string(i) + " 1192 l h W n\n";
    const struct {
        const char* name;
        std::function<void()> write;
        bool refused;  // at 300 dpi
    } pages[] = {
        {"15000 cells drawn anew", [&] { tiling("16.2", ""); }, true},
        {"15000 cells copied", [&] { tiling("16", ""); }, true},
        // Once the page has painted in a plain colour, even white, the renderer draws the cells fast.
        {"15000 cells after a white square", [&] { tiling("16.2", "1 g 0 0 5 5 re f 0 g\n"); }, false},
        // Painted off the page (or in a form, or in a pattern's cell) it does not.
        {"15000 cells after a square off the page", [&] { tiling("16.2", "-100 -100 5 5 re f\n"); }, true},
        {"6 page fills under 16 clipping paths",
         [&] { WriteDrawingPdf(path, a1, "", clips + kinds::Repeated("0 0 1684 2384 re f\n", 6)); }, true},
    };
    for (const auto& page : pages) {
        SCOPED_TRACE(page.name);
        page.write();
        const Measured grey = Measure(path, 250), mono = Measure(path, 300);
        EXPECT_FALSE(grey.limits.blackAndWhite);
        EXPECT_TRUE(mono.limits.blackAndWhite);
        EXPECT_FALSE(grey.cost.over);
        EXPECT_LT(grey.cost.work, grey.limits.work / 4);
        EXPECT_EQ(mono.cost.over, page.refused);
        if (!page.refused) continue;
        PageBudget budget = StillBudget();
        const std::string error = ErrorOf([&] { LoadPage(path, 1, {}, nullptr, budget); });
        EXPECT_EQ(error.rfind("PDF page 1 is too large to render: ", 0), 0u) << error;
    }
}

// A Type 3 glyph larger than the renderer keeps is drawn by its procedure each time: in full where
// the clip touches it, and outside the page only its operators, paths and dashes (nothing is
// painted there). A run of such glyphs set over each other on the page weighs far more than the
// same run walking off the page to the right; their dashes are made wherever they fall, and a
// glyph of fine dashes costs the renderer a third as much outside the page as on it.
TEST(PdfDrawingCost, Type3GlyphsOutsideThePageAreWeighedWithoutTheirPainting) {
    TempDir dir;
    const std::string path = dir.File("page.pdf");
    std::string squares;
    for (int i = 0; i < 300; ++i)
        squares += std::to_string(i % 30 * 33) + " " + std::to_string(i / 30 * 33) + " 30 30 re f ";
    const auto measure = [&](const std::string& shown, const std::string& procedure) {
        WriteDrawingPdf(path, "0 0 612 792", "/Font << /F1 5 0 R >>", "BT /F1 400 Tf 20 300 Td " + shown + " ET",
                        {"<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] "
                         "/CharProcs << /a 6 0 R >> /Encoding << /Differences [97 /a] >> /FirstChar 97 /LastChar 97 "
                         "/Widths [1000] >>",
                         PdfStream("", "1000 0 0 0 1000 1000 d1 " + procedure)});
        return Measure(path, 300).cost;
    };
    std::string over = "[", along = "(";
    for (int i = 0; i < 100; ++i) over += "(a) 1000 ", along += "a";
    over += "] TJ", along += ") Tj";
    const PdfDrawingCost stacked = measure(over, squares), walking = measure(along, squares);
    EXPECT_FALSE(stacked.over);
    EXPECT_LT(walking.work, stacked.work / 5);
    EXPECT_GT(walking.work, 100 * 300 * 120);  // each glyph's operators all the same
    const std::string dashed = "[0.05] 0 d 0 0 m 1000 1000 l S";
    EXPECT_GT(measure(along, dashed).work, measure(over, dashed).work / 4);
}

// A TJ array of any length is weighed whole: its strings' glyphs and its moves, past the operands
// an operator keeps too.
TEST(PdfDrawingCost, ATjArrayOfAnyLengthIsWeighedWhole) {
    for (const int pairs : {10, 2048, 2049, 5000, 20000}) {
        SCOPED_TRACE(pairs);
        std::string content = "[";
        for (int i = 0; i < pairs; ++i) content += "(Wa) 944 ";
        content += "] TJ 1 0 0 1 5 5 cm";
        ContentOperators ops(content);
        std::string_view op;
        std::vector<ContentOperand> args;
        ASSERT_TRUE(ops.Next(op, args));
        EXPECT_EQ(op, "TJ");
        EXPECT_LE(args.size(), ContentOperators::kMaxOperands + 2);
        double bytes = 0, moves = 0;
        for (const ContentOperand& a : args) {
            if (a.kind == ContentOperand::Kind::String) bytes += a.number;
            if (a.kind == ContentOperand::Kind::Number) moves += a.number;
        }
        EXPECT_EQ(bytes, 2.0 * pairs);
        EXPECT_EQ(moves, 944.0 * pairs);
        ASSERT_TRUE(ops.Next(op, args));  // the next operator has its own operands
        EXPECT_EQ(op, "cm");
        EXPECT_EQ(args.size(), 6u);
    }
    // Glyphs set over each other: a thousand more cost as much past the operands kept as before.
    TempDir dir;
    const std::string path = dir.File("page.pdf");
    const auto glyphWork = [&](int glyphs) {
        WriteLongTjPdf(path, glyphs, 30);
        const Measured m = Measure(path, 300);
        EXPECT_FALSE(m.cost.over);
        EXPECT_EQ(m.cost.countOf[static_cast<std::size_t>(DrawingWork::Glyphs)], glyphs);
        return m.cost.workOf[static_cast<std::size_t>(DrawingWork::Glyphs)];
    };
    const double thousand = glyphWork(2000) - glyphWork(1000);
    EXPECT_GT(thousand, 0);
    EXPECT_NEAR(glyphWork(5000) - glyphWork(4000), thousand, 0.01 * thousand);
    WriteLongTjPdf(path, 3500, 700);
    PageBudget budget = StillBudget();
    const std::string error = ErrorOf([&] { LoadPage(path, 1, {}, nullptr, budget); });
    EXPECT_EQ(error, "PDF page 1 is too large to render: it draws 3500 glyphs, more than the renderer may do for a page "
                     "of 2550 x 3300 pixels: " + path);
}

// Content read in pieces as it inflates gives the operators and operands it gives read whole,
// wherever the pieces break it: inside a number, a name, a string, an inline image's data or a
// TJ array longer than the operands kept.
TEST(PdfDrawingCost, ContentReadInPiecesReadsAsContentReadWhole) {
    std::string content = "q 1 0 0 1 10.5 -3 cm /GS0 gs (a \\) string) Tj <48656C6C6F> Tj BT [";
    for (int i = 0; i < 5000; ++i) content += "(W) -12 ";
    content += "] TJ ET BI /W 4 /H 4 /BPC 8 /CS /G ID " + std::string(16, 'E') + "I EI Q\n% a comment\n0 0 m 1 1 l S";
    const auto read = [](ContentOperators& ops) {
        std::vector<std::string> seen;
        std::string_view op;
        std::vector<ContentOperand> args;
        while (ops.Next(op, args)) {
            std::string line(op);
            for (const ContentOperand& a : args)
                line += " " + std::to_string(static_cast<int>(a.kind)) + ":" + std::to_string(a.number) + ":" + std::string(a.name);
            seen.push_back(line);
        }
        return seen;
    };
    ContentOperators whole(content);
    const std::vector<std::string> expected = read(whole);
    ASSERT_EQ(expected.size(), 13u);
    for (const std::size_t piece : {1, 2, 3, 7, 64, 4096}) {
        SCOPED_TRACE(piece);
        std::size_t at = 0;
        ContentOperators pieces([&](std::string& out) {
            if (at >= content.size()) return false;
            out += content.substr(at, piece);
            at += piece;
            return true;
        });
        EXPECT_EQ(read(pieces), expected);
    }
}

// A refusal says what the page holds: its counts whole where the measure went through the page
// (it goes on counting a while past the limit), else "more than" what it counted before it stopped.
TEST(PdfDrawingCost, ARefusalNamesWhatThePageHolds) {
    TempDir dir;
    const std::string path = dir.File("page.pdf");
    const auto refusal = [&] {
        PageBudget budget = StillBudget();
        return ErrorOf([&] { LoadPage(path, 1, {}, nullptr, budget); });
    };
    const auto dashes = [](const std::string& error) {
        const std::size_t at = error.find("it draws ");
        return at == std::string::npos ? 0.0 : std::stod(error.substr(at + 9));
    };
    // Lines of fine dashes: each line's dashes counted, on every line of the page.
    WriteFineDashesPdf(path, 128);
    const std::string few = refusal();
    WriteFineDashesPdf(path, 4000);
    const std::string many = refusal();
    EXPECT_NE(few.find(" dashes, more than the renderer may do"), std::string::npos) << few;
    EXPECT_NEAR(dashes(many) / dashes(few), 4000.0 / 128, 1e-6) << few << "\n" << many;
    // Lines of dashes over an A0 page, then more operators than the measure goes on counting.
    kinds::WriteDeflatedDrawing(path, "0 0 2384 3370", "", kinds::Repeated("[0.01 0.01] 0 d 0 0 m 2384 3370 l S\n", 110),
                                "n\n", 1'100'000, "");
    const std::string cut = refusal();
    EXPECT_NE(cut.find("it draws more than "), std::string::npos) << cut;
    EXPECT_NE(cut.find(" dashes, more than the renderer may do"), std::string::npos) << cut;
}

// The page is measured in the box the renderer renders: its crop box as the renderer reads it
// (corners in any order, no more than the media box's width and height, held within the media
// box), or a letter where the page gives none.
TEST(PdfDrawingCost, ThePageIsMeasuredInTheBoxTheRendererRenders) {
    TempDir dir;
    const std::string path = dir.File("page.pdf");
    const struct {
        const char* keys;
        double width, height;  // in points
    } cases[] = {
        {"/MediaBox [0 0 612 792]", 612, 792},
        {"/MediaBox [612 792 0 0]", 612, 792},
        {"", 612, 792},
        {"/MediaBox [0 0 0 0]", 612, 792},
        {"/MediaBox [0 0 612 (x)]", 612, 792},
        {"/MediaBox [0 0 612 792] /CropBox [100 100 300 400]", 200, 300},
        {"/MediaBox [0 0 612 792] /CropBox [300 400 100 100]", 200, 300},
        {"/MediaBox [0 0 612 792] /CropBox [-100 -100 300 300]", 300, 300},
        {"/MediaBox [0 0 612 792] /CropBox [-1e6 0 1e6 792]", 612, 792},
        {"/MediaBox [0 0 612 792] /CropBox [700 0 800 792]", 0, 792},
        {"/MediaBox [200 200 0 0] /CropBox [0 0 612 -3.4e11]", 200, 200},
        {"/MediaBox [0 0 612 792] /CropBox [0 0 0 0]", 612, 792},
        {"/MediaBox [0 0 612 792] /CropBox [0 0 300 400] /Rotate 90", 400, 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        WriteRawPdf(path, {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                           std::string("<< /Type /Page /Parent 2 0 R ") + c.keys + " /Contents 4 0 R >>",
                           PdfStream("", "")});
        QPDF pdf;
        ReadPdfWithQpdf(pdf, path);
        const PdfDeviceBox box = PdfPageDeviceBox(QPDFPageObjectHelper(QPDFPageDocumentHelper(pdf).getAllPages().at(0)), 72, 72);
        EXPECT_DOUBLE_EQ(box.width, c.width);
        EXPECT_DOUBLE_EQ(box.height, c.height);
    }
    // The page whose backward media box and far crop box once left it unmeasured is refused for
    // the image it draws.
    WriteOddBoxesImagePdf(path, 100000);
    PageBudget budget = StillBudget();
    EXPECT_EQ(ErrorOf([&] { LoadPage(path, 1, {}, nullptr, budget); }),
              "PDF page 1 is too large to render: it draws an image of 100000 x 100000 pixels, more than 150000000: " +
                  path);
}

// A CCITT image's rows are decoded at the width its parameters give, however narrow the image, as
// many as the image's lines read (at most its Rows): counted beyond the image's own samples, the
// same for an image object and an inline image, nothing more where the rows are the image's width.
TEST(PdfDrawingCost, CcittRowsAreCountedAtTheirOwnWidth) {
    TempDir dir;
    const std::string path = dir.File("page.pdf");
    const std::string zeros(64, '\0');
    const struct {
        const char* name;
        int width, height;
        const char* parms;
        double samples;
    } cases[] = {
        {"rows as wide as the image", 16, 16, "/K -1 /Columns 16", 256},
        {"no columns given: 1728", 16, 16, "/K -1", 1728},
        {"a row a million wide", 16, 16, "/K -1 /Columns 1000000", 1e6},
        {"four rows' worth of image lines", 1, 500000, "/K -1 /Columns 1000000", 4e6},
        {"no more than its Rows", 1, 500000, "/K -1 /Columns 1000000 /Rows 2", 2e6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string size = "/Width " + std::to_string(c.width) + " /Height " + std::to_string(c.height);
        WriteDrawingPdf(path, "0 0 612 792", "/XObject << /Im0 5 0 R >>", "q 100 0 0 100 0 0 cm /Im0 Do Q",
                        {PdfStream("/Type /XObject /Subtype /Image " + size +
                                       " /BitsPerComponent 1 /ColorSpace /DeviceGray /Filter /CCITTFaxDecode "
                                       "/DecodeParms << " + c.parms + " >>",
                                   zeros)});
        const PdfDrawingCost object = Measure(path, 300).cost;
        EXPECT_DOUBLE_EQ(object.countOf[static_cast<std::size_t>(DrawingWork::Images)], c.samples);
        WriteDrawingPdf(path, "0 0 612 792", "",
                        "q 100 0 0 100 0 0 cm BI /W " + std::to_string(c.width) + " /H " + std::to_string(c.height) +
                            " /BPC 1 /CS /G /F /CCF /DP << " + c.parms + " >> ID " + zeros + " EI Q");
        const PdfDrawingCost inlined = Measure(path, 300).cost;
        EXPECT_DOUBLE_EQ(inlined.countOf[static_cast<std::size_t>(DrawingWork::Images)], c.samples);
        EXPECT_DOUBLE_EQ(inlined.memory, object.memory);
    }
}

// Numbers out of any integer's range where the measure takes an integer (a pattern's or a
// shading's type, a mesh's bits, the text render mode, a form's share of the page) are taken as
// the renderer takes them, and the page is measured as any other.
TEST(PdfDrawingCost, NumbersOutOfRangeAreMeasuredWithoutOverflow) {
    TempDir dir;
    const std::string path = dir.File("page.pdf");
    const std::string huge(400, '9');  // past a double's range: infinite
    const std::string mesh = "/ShadingType 4 /ColorSpace /DeviceGray /BitsPerCoordinate " + huge +
                             " /BitsPerComponent 1e300 /BitsPerFlag -" + huge + " /Decode [0 612 0 792 0 1]";
    const struct {
        const char* name;
        std::string resources, content;
        std::vector<std::string> objects;
    } cases[] = {
        {"render mode", "/Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >>",
         "BT /F1 12 Tf " + huge + " Tr 10 10 Td (abc) Tj -" + huge + " Tr (abc) Tj 7.5 Tr (abc) Tj ET", {}},
        {"pattern type", "/Pattern << /P1 5 0 R >>", "/Pattern cs /P1 scn 0 0 612 792 re f",
         {"<< /Type /Pattern /PatternType " + huge + " >>"}},
        {"shading type", "/Shading << /S1 5 0 R >>", "/S1 sh", {"<< /ShadingType -" + huge + " >>"}},
        {"mesh bits", "/Shading << /S1 5 0 R >>", "/S1 sh", {PdfStream(mesh, "\x01\x02\x03")}},
        {"function type", "/Shading << /S1 5 0 R >>", "/S1 sh",
         {"<< /ShadingType 1 /ColorSpace /DeviceGray /Function << /FunctionType " + huge + " >> >>"}},
        {"form matrix", "/XObject << /F0 5 0 R >>", "/F0 Do",
         {PdfStream("/Type /XObject /Subtype /Form /BBox [0 0 1 1] /Matrix [" + huge + " 0 0 " + huge + " 0 0]",
                    "0 0 1 1 re f")}},
        {"image size", "/XObject << /Im0 5 0 R >>", "q " + huge + " 0 0 " + huge + " 0 0 cm /Im0 Do Q",
         {PdfStream("/Type /XObject /Subtype /Image /Width " + huge + " /Height 1e300 /BitsPerComponent 8 "
                    "/ColorSpace /DeviceGray",
                    "\x01")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteDrawingPdf(path, "0 0 612 792", c.resources, c.content, c.objects);
        const Measured m = Measure(path, 300);
        EXPECT_GE(m.cost.work, 0);
    }
}

}  // namespace
}  // namespace sv::vx::test
