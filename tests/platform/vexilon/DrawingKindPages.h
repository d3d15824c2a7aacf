// Pages of a few kilobytes, each showing one kind of the renderer's work at a size given: the
// kinds whose cost the measure of a page's drawing must weigh as the renderer pays it (images
// scaled to the page, shadings, nested saves, clips, transparency groups and soft masks, text
// clips, many small paths, forms drawing forms, a form drawn over and over, Type 3 glyphs, long
// TJ arrays, runs of q Q, boxes the renderer reads its own way, and those of
// RendererWorkPages.h). Shared by the tests, the drawing-cost benchmark and the limits corpus.
#pragma once

#include "tests/platform/vexilon/BudgetPages.h"
#include "tests/platform/vexilon/RendererWorkPages.h"

#include "platform/vexilon/drawing/PdfDrawingCost.h"
#include "platform/vexilon/codecs/PdfFileSource.h"
#include "platform/vexilon/codecs/PdfPageImages.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <functional>
#include <string>
#include <vector>

namespace sv::vx::test {

namespace kinds {

inline const std::string kLetter = "0 0 612 792";
inline const std::string kHelvetica = "/Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >>";

inline std::string Repeated(const std::string& unit, int count) {
    std::string s;
    s.reserve(unit.size() * static_cast<std::size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) s += unit;
    return s;
}

// A letter page whose content, deflated, is `count` copies of `unit` between `before` and `after`.
inline void WriteDeflatedDrawing(const std::string& path, const std::string& mediaBox, const std::string& resources,
                                 const std::string& before, const std::string& unit, std::size_t count,
                                 const std::string& after, const std::vector<std::string>& objects = {}) {
    std::string whole;
    {
        Pl_String sink("deflated", nullptr, whole);
        Pl_Flate flate("deflate", &sink, Pl_Flate::a_deflate);
        flate.write(reinterpret_cast<const unsigned char*>(before.data()), before.size());
        std::string piece;
        for (std::size_t i = 0; i < 4096 && i < count; ++i) piece += unit;
        for (std::size_t done = 0; done < count; done += 4096) {
            const std::size_t n = std::min<std::size_t>(4096, count - done);
            flate.write(reinterpret_cast<const unsigned char*>(piece.data()), n * unit.size());
        }
        flate.write(reinterpret_cast<const unsigned char*>(after.data()), after.size());
        flate.finish();
    }
    std::vector<std::string> all = {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                    "<< /Type /Page /Parent 2 0 R /MediaBox [" + mediaBox + "] /Resources << " +
                                        resources + " >> /Contents 4 0 R >>",
                                    PdfStream("/Filter /FlateDecode", whole)};
    all.insert(all.end(), objects.begin(), objects.end());
    WriteRawPdf(path, all);
}

}  // namespace kinds

// `count` draws of a 4 x 4 grey image, each scaled to the whole letter page.
inline void WriteScaledImagesPdf(const std::string& path, int count) {
    WriteDrawingPdf(path, kinds::kLetter, "/XObject << /Im0 5 0 R >>",
                    kinds::Repeated("q 612 0 0 792 0 0 cm /Im0 Do Q\n", count),
                    {PdfStream("/Type /XObject /Subtype /Image /Width 4 /Height 4 /BitsPerComponent 8 "
                               "/ColorSpace /DeviceGray",
                               std::string("\x10\x80\xF0\x40\x20\x90\xE0\x50\x30\xA0\xD0\x60\x40\xB0\xC0\x70", 16))});
}

// `count` axial shadings over the letter page, each through a function stitched of 64 parts.
inline void WriteAxialShadingsPdf(const std::string& path, int count) {
    std::string functions, bounds, encode;
    for (int i = 0; i < 64; ++i) {
        functions += "<< /FunctionType 2 /Domain [0 1] /C0 [" + std::to_string(i % 2) + "] /C1 [" +
                     std::to_string(1 - i % 2) + "] /N 1 >> ";
        if (i > 0) bounds += std::to_string(i / 64.0) + " ";
        encode += "0 1 ";
    }
    WriteDrawingPdf(path, kinds::kLetter, "/Shading << /Sh0 5 0 R >>", kinds::Repeated("/Sh0 sh\n", count),
                    {"<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 612 792] /Extend [true true] "
                     "/Function << /FunctionType 3 /Domain [0 1] /Functions [" + functions + "] /Bounds [" + bounds +
                     "] /Encode [" + encode + "] >> >>"});
}

// `count` graphics states saved one inside the other, each filling the letter page.
inline void WriteNestedSavesPdf(const std::string& path, int count) {
    WriteDrawingPdf(path, kinds::kLetter, "",
                    kinds::Repeated("q 0.5 g 0 0 612 792 re f\n", count) + kinds::Repeated("Q ", count));
}

// 16 clipping paths (diamonds) one inside the other, then `fills` fills of the letter page.
inline void WriteClipsThenFillsPdf(const std::string& path, int fills) {
    std::string clips;
    for (int i = 0; i < 16; ++i) {
        const std::string d = std::to_string(i);
        clips += "306 " + d + " m " + std::to_string(612 - i) + " 396 l 306 " + std::to_string(792 - i) + " l " + d +
                 " 396 l h W n\n";
    }
    WriteDrawingPdf(path, kinds::kLetter, "", clips + kinds::Repeated("0 0 612 792 re f\n", fills));
}

// `count` transparency groups over the letter page, each drawn under a soft mask set anew.
inline void WriteMaskedGroupsPdf(const std::string& path, int count) {
    WriteDrawingPdf(path, kinds::kLetter, "/XObject << /Fm0 5 0 R >> /ExtGState << /GS0 6 0 R >>",
                    kinds::Repeated("/GS0 gs /Fm0 Do\n", count),
                    {PdfStream("/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Group << /S /Transparency >> "
                               "/Resources << >>",
                               "0.3 g 0 0 612 792 re f"),
                     "<< /Type /ExtGState /SMask << /S /Luminosity /G 7 0 R >> >>",
                     PdfStream("/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Group << /S /Transparency "
                               "/CS /DeviceGray >> /Resources << >>",
                               "0.8 g 0 0 612 792 re f")});
}

// `glyphs` glyphs of 48-point Helvetica in text render mode 7 (adding their outlines to the clip),
// 24 to a line, then `fills` fills of the letter page.
inline void WriteTextClipThenFillsPdf(const std::string& path, int glyphs, int fills = 200) {
    std::string text = "BT /F1 48 Tf 7 Tr 20 740 Td 50 TL\n";
    for (int done = 0; done < glyphs; done += 24)
        text += "(" + std::string(static_cast<std::size_t>(std::min(24, glyphs - done)), 'W') + ") Tj T*\n";
    WriteDrawingPdf(path, kinds::kLetter, kinds::kHelvetica,
                    text + "ET\n" + kinds::Repeated("0 0 612 792 re f\n", fills));
}

// `count` filled squares of a third of a point over the letter page, deflated.
inline void WriteTinyPathsPdf(const std::string& path, int count) {
    kinds::WriteDeflatedDrawing(path, kinds::kLetter, "", "", "300 400 0.3 0.3 re f\n",
                                static_cast<std::size_t>(count), "");
}

// Forms each drawing the next twice, `depth` deep; the last fills the letter page.
inline void WriteDoublingFillsPdf(const std::string& path, int depth) {
    std::vector<std::string> forms;
    for (int i = 0; i < depth; ++i) {
        const bool last = i + 1 == depth;
        forms.push_back(PdfStream("/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources << " +
                                      (last ? "" : "/XObject << /F0 " + std::to_string(6 + i) + " 0 R >> ") + ">>",
                                  last ? "0 0 612 792 re f" : "/F0 Do q 1 0 0 1 0.5 0.5 cm /F0 Do Q"));
    }
    WriteDrawingPdf(path, kinds::kLetter, "/XObject << /F0 5 0 R >>", "/F0 Do", forms);
}

// A TJ array of `glyphs` glyphs "W" of Helvetica at `points` points, each moved back by its width.
inline void WriteLongTjPdf(const std::string& path, int glyphs, double points) {
    kinds::WriteDeflatedDrawing(path, kinds::kLetter, kinds::kHelvetica,
                                "BT /F1 " + std::to_string(points) + " Tf 0 0 Td [", "(W) 944 ",
                                static_cast<std::size_t>(glyphs), "] TJ ET");
}

// `count` runs of "q Q" on an A4 page, deflated.
inline void WriteSaveRestoreRunsPdf(const std::string& path, int count) {
    kinds::WriteDeflatedDrawing(path, "0 0 595 842", "", "", "q Q ", static_cast<std::size_t>(count), "");
}

// A page whose MediaBox is written backwards and whose CropBox reaches 3.4e11 points below it
// (the renderer takes the MediaBox's height for it), drawing an inline image of side x side grey
// pixels over it whose data is a few bytes.
inline void WriteOddBoxesImagePdf(const std::string& path, int side) {
    const std::string n = std::to_string(side);
    WriteRawPdf(path, {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                       "<< /Type /Page /Parent 2 0 R /MediaBox [200 200 0 0] /CropBox [0 0 612 -3.4e11] "
                       "/Contents 4 0 R >>",
                       PdfStream("", "q 200 0 0 200 0 0 cm BI /W " + n + " /H " + n +
                                         " /BPC 8 /CS /G ID \x01\x02\x03\x04 EI Q")});
}

// `glyphs` glyphs of a Type 3 font with an empty FontMatrix, whose glyph (d1) strokes a diagonal
// with the dash the page set before the text, [0.01] 0.
inline void WriteDashedType3Pdf(const std::string& path, int glyphs) {
    WriteDrawingPdf(path, kinds::kLetter, "/Font << /F1 5 0 R >>",
                    "[0.01] 0 d 1 w BT /F1 100 Tf 20 300 Td (" + std::string(static_cast<std::size_t>(glyphs), 'a') +
                        ") Tj ET",
                    {"<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [] "
                     "/CharProcs << /a 6 0 R >> /Encoding << /Differences [97 /a] >> /FirstChar 97 /LastChar 97 "
                     "/Widths [1000] >>",
                     PdfStream("", "1000 0 0 0 1000 1000 d1 0 0 m 1000 1000 l S")});
}

// `count` draws of a form of one operator that paints nothing, deflated.
inline void WriteFormDrawsPdf(const std::string& path, int count) {
    kinds::WriteDeflatedDrawing(path, kinds::kLetter, "/XObject << /F0 5 0 R >>", "", "/F0 Do\n",
                                static_cast<std::size_t>(count), "",
                                {PdfStream("/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources << >>", "n")});
}

// A kind of the renderer's work as a page grows with one number: its name, the number it was seen
// at, its page's writer, the largest number the measure may accept of it (about where the page,
// read through the program, takes 25 plain letters' time of `pdftoppm -r 300 -gray`: from the
// largest accepted page's time in drawing_cost_bench's "edge" rows and tools/limits-run, for a
// larger page in proportion to its area; 0: even the smallest is refused) and what a refusal of
// the next number names.
struct DrawingKind {
    std::string name;
    int seen;
    std::function<void(const std::string&, int)> write;
    int mostAccepted;
    std::string refusedFor;
};

// Every kind, one row each: the tests walk it to the largest size accepted, the benchmark renders
// that edge beside pdftoppm and the limits corpus writes it for runs through the program.
inline std::vector<DrawingKind> DrawingKinds() {
    using P = const std::string&;
    const std::string beyond = ", more than the renderer may do for a page of";
    return {
        {"scaled images", 496, WriteScaledImagesPdf, 58, "samples" + beyond},
        {"axial shadings", 72, WriteAxialShadingsPdf, 7, "shaded pixels and mesh parts" + beyond},
        {"nested saves", 256, WriteNestedSavesPdf, 42, beyond},
        {"clips then fills", 200, WriteClipsThenFillsPdf, 55, "pixels of paint" + beyond},
        {"masked groups", 48, WriteMaskedGroupsPdf, 5, beyond},
        {"text clip then fills", 288, [](P p, int n) { WriteTextClipThenFillsPdf(p, n); }, 0, beyond},
        {"fills under a text clip", 200, [](P p, int n) { WriteTextClipThenFillsPdf(p, 288, n); }, 62, beyond},
        {"tiny paths", 310000, WriteTinyPathsPdf, 610'000, ""},
        {"doubling fills", 8, WriteDoublingFillsPdf, 6, beyond},
        {"Type 3 glyphs", 36, [](P p, int n) { WriteType3GlyphsPdf(p, n, 3000, 400); }, 648, "glyphs" + beyond},
        // Glyphs drawing past their font's box, which the renderer therefore does not keep.
        {"Type 3 glyphs past their box", 40960,
         [](P p, int n) { WriteType3GlyphsPdf(p, n, 3000, 400, 0, "0 0 100 100"); }, 25, "glyphs" + beyond},
        {"long TJ 700 pt", 3500, [](P p, int n) { WriteLongTjPdf(p, n, 700); }, 72, "glyphs" + beyond},
        {"long TJ 300 pt", 8192, [](P p, int n) { WriteLongTjPdf(p, n, 300); }, 448, "glyphs" + beyond},
        {"q Q runs", 900000, WriteSaveRestoreRunsPdf, 1'500'000, ""},
        {"odd boxes", 100000, WriteOddBoxesImagePdf, 12247, "pixels"},
        {"dashed Type 3", 500, WriteDashedType3Pdf, 256, beyond},
        {"form draws", 1000000, WriteFormDrawsPdf, 207'000, beyond},
        {"fine dashes", 1000, WriteFineDashesPdf, 0, "dashes" + beyond},
        {"large glyphs", 3000, [](P p, int n) { WriteLargeGlyphsPdf(p, n, 1400); }, 30, "glyphs" + beyond},
        {"zigzag filled", 2000, [](P p, int n) { WriteZigzagPdf(p, n, false); }, 1551, "edges cross its rows"},
        {"zigzag stroked", 2000, [](P p, int n) { WriteZigzagPdf(p, n, true); }, 887, "edges cross its rows"},
        // Its number is its cells across 100 points (the budget's page has cells of a point).
        {"tiling A0", 100, [](P p, int n) { WriteTilingPatternPdf(p, 100.0 / n); }, 4, "pattern cells" + beyond},
        {"patch mesh", 2000, WritePatchMeshPdf, 25, "mesh parts" + beyond},
        {"doubling forms", 100, WriteDoublingFormsPdf, 16, beyond},
        {"tinted shading", 900, WriteTintedShadingPdf, 41, "shaded pixels and mesh parts" + beyond},
        {"function shading", 30, WriteFunctionShadingPdf, 46, "shaded pixels and mesh parts" + beyond},
        {"tinted image", 11264, WriteTintedImagePdf, 3500, "samples" + beyond},
        {"soft-masked images", 64, [](P p, int n) { WriteMaskedImagesPdf(p, n, true); }, 12, "samples" + beyond},
        {"stencil-masked images", 64, [](P p, int n) { WriteMaskedImagesPdf(p, n, false); }, 15, "samples" + beyond},
        {"JBIG2 region", 32768, WriteJbig2RegionPdf, 12247, "JBIG2 data holds"},
        {"JPEG 2000 codestream", 32768, WriteJpxImagePdf, 12200, "samples" + beyond},
        // Its number is the rows' width in thousands of pixels.
        {"CCITT rows", 100000, WriteCcittRowsPdf, 70000, "an image's data decoded would need"},
        {"fonts sharing a program", 2048, WriteSharedFontProgramsPdf, 189, "loads font programs"},
        {"padded font program", 256, WritePaddedFontProgramPdf, 177, "loads a font program of "},
        {"revisited mesh, form and Type 3 font", 2000, WriteRevisitingPdf, 6, "shaded pixels and mesh parts" + beyond},
    };
}

// Whether the measure of a page's drawing accepts the first page of the file at 300 dpi, in the
// page's own box, as a page is checked before it is rendered.
inline bool DrawingAccepted(const std::string& path) {
    QPDF pdf;
    ReadPdfWithQpdf(pdf, path);
    QPDFPageObjectHelper page = QPDFPageDocumentHelper(pdf).getAllPages().at(0);
    return !MeasurePdfPageDrawing(page, 300, 300, PdfDrawingLimitsOf(page, 300, 300)).over;
}

// The largest size of the kind the measure accepts (DrawingAccepted), found by bisection on the
// kind's number with pages written to `path`: 0 when it refuses even 1, `most` (eight times the size
// it was seen at or twice the most it may accept, unless given) when it accepts that. Assumes a
// larger number never draws less.
inline int LargestAcceptedSize(const DrawingKind& kind, const std::string& path, int most = 0) {
    if (most <= 0) most = std::max(kind.seen * 8, kind.mostAccepted * 2);
    const auto accepted = [&](int size) {
        kind.write(path, size);
        return DrawingAccepted(path);
    };
    if (!accepted(1)) return 0;
    int low = 1, high = std::clamp(kind.seen, 2, most);
    while (accepted(high)) {
        if (high >= most) return most;
        low = high;
        high = high > most / 2 ? most : high * 2;
    }
    while (high - low > 1) {
        const int middle = low + (high - low) / 2;
        (accepted(middle) ? low : high) = middle;
    }
    return low;
}

}  // namespace sv::vx::test
