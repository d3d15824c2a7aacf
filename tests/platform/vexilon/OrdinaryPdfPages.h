// PDF pages as offices, drawing programs and map makers print them, drawn as vectors by code: a
// letter of 60 lines of 10-point Helvetica, a form, a ruled table, a technical drawing of tens of
// thousands of short lines with circles, dashed centre lines, hatching and dimensions, a map of
// filled areas, roads and labels, a chart with smooth shadings and translucent parts, a plan
// hatched with tiling patterns, a scanned page with its invisible text, a page set in a Type 3
// bitmap font and a form with annotations. No page an ordinary document holds is ever refused
// for what it draws: the tests and the codecs' benchmarks measure these.
#pragma once

#include "tests/platform/vexilon/BudgetPages.h"

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace sv::vx::test {

namespace ordinary {

inline std::string N(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

inline const char* kHelvetica = "/F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";

inline std::string Words(std::mt19937& rng, int words) {
    static const char* kWords[] = {"invoice", "payment", "account", "delivery", "order", "the",   "of",
                                   "balance", "received", "statement", "quarterly", "office", "and", "please"};
    std::string s;
    for (int i = 0; i < words; ++i) s += std::string(i ? " " : "") + kWords[rng() % std::size(kWords)];
    return s;
}

inline std::string Text(double x, double y, double size, const std::string& text) {
    return "BT /F1 " + N(size) + " Tf " + N(x) + " " + N(y) + " Td (" + text + ") Tj ET\n";
}

// A circle of four curves.
inline std::string Circle(double cx, double cy, double r) {
    const double k = 0.5523 * r;
    return N(cx + r) + " " + N(cy) + " m " + N(cx + r) + " " + N(cy + k) + " " + N(cx + k) + " " + N(cy + r) + " " +
           N(cx) + " " + N(cy + r) + " c " + N(cx - k) + " " + N(cy + r) + " " + N(cx - r) + " " + N(cy + k) + " " +
           N(cx - r) + " " + N(cy) + " c " + N(cx - r) + " " + N(cy - k) + " " + N(cx - k) + " " + N(cy - r) + " " +
           N(cx) + " " + N(cy - r) + " c " + N(cx + k) + " " + N(cy - r) + " " + N(cx + r) + " " + N(cy - k) + " " +
           N(cx + r) + " " + N(cy) + " c ";
}

}  // namespace ordinary

// A letter page of `lines` lines of 10-point Helvetica, as ps2pdf writes one.
inline void WriteLetterPdf(const std::string& path, int lines = 60) {
    std::mt19937 rng(1);
    std::string content = ordinary::Text(72, 740, 14, "Hamilton and Smith Supplies");
    for (int i = 0; i < lines; ++i) content += ordinary::Text(72, 710 - i * 11, 10, ordinary::Words(rng, 12));
    WriteDrawingPdf(path, "0 0 612 792", "/Font << " + std::string(ordinary::kHelvetica) + " >>", content);
}

// A form: labels, boxes with values, check boxes, a ruled remarks box, signature lines.
inline void WriteFormPdf(const std::string& path) {
    std::mt19937 rng(2);
    std::string c = ordinary::Text(60, 780, 18, "Delivery Claim Form") + "0.7 w\n";
    for (int i = 0; i < 14; ++i) {
        const double y = 730 - i * 32;
        c += ordinary::Text(60, y + 8, 9, ordinary::Words(rng, 2)) + "200 " + ordinary::N(y) + " 330 24 re S\n" +
             ordinary::Text(206, y + 8, 10, ordinary::Words(rng, 3));
    }
    for (int i = 0; i < 9; ++i) c += ordinary::N(60 + i % 3 * 170) + " " + ordinary::N(250 - i / 3 * 20) + " 10 10 re S\n";
    c += "60 60 475 130 re S\n";
    for (int i = 1; i < 6; ++i) c += "66 " + ordinary::N(60 + i * 22) + " m 529 " + ordinary::N(60 + i * 22) + " l S\n";
    c += "60 30 m 300 30 l S 360 30 m 535 30 l S\n";
    WriteDrawingPdf(path, "0 0 595 842", "/Font << " + std::string(ordinary::kHelvetica) + " >>", c);
}

// A ruled table of 40 rows by 7 columns with a shaded header and a figure in every cell.
inline void WriteTablePdf(const std::string& path) {
    std::mt19937 rng(3);
    std::string c = "0.9 g 50 760 495 18 re f 0 g 0.5 w\n";
    for (int r = 0; r <= 41; ++r) c += "50 " + ordinary::N(778 - r * 18) + " m 545 " + ordinary::N(778 - r * 18) + " l S\n";
    for (int col = 0; col <= 7; ++col) c += ordinary::N(50 + col * 70.7) + " 40 m " + ordinary::N(50 + col * 70.7) + " 778 l S\n";
    for (int r = 0; r < 41; ++r)
        for (int col = 0; col < 7; ++col)
            c += ordinary::Text(54 + col * 70.7, 765 - r * 18, 8, std::to_string(rng() % 100000));
    WriteDrawingPdf(path, "0 0 595 842", "/Font << " + std::string(ordinary::kHelvetica) + " >>", c);
}

// A technical drawing on a sheet of width x height points: walls as polylines of `segments` short
// lines, circles, dashed centre lines, hatched areas (clipped), dimension figures, a title block.
inline void WriteTechnicalDrawingPdf(const std::string& path, double width, double height, int segments,
                                     unsigned seed = 4) {
    std::mt19937 rng(seed);
    const auto u = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    std::string c = "1 J 1 j\n";
    for (int i = 0; i < segments;) {
        double x = u(0, width), y = u(0, height);
        c += ordinary::N(rng() % 4 ? 0.5 : 1.4) + " w " + ordinary::N(x) + " " + ordinary::N(y) + " m ";
        for (int k = 5 + static_cast<int>(rng() % 30); k > 0; --k, ++i) {
            (rng() % 2 ? x : y) += u(-70, 70);
            c += ordinary::N(x) + " " + ordinary::N(y) + " l ";
        }
        c += "S\n";
    }
    c += "0.5 w\n";
    for (int i = 0; i < segments / 20; ++i) c += ordinary::Circle(u(0, width), u(0, height), u(1, 30)) + "S\n";
    for (int i = 0; i < segments / 400; ++i) {
        const double x = u(0, width), y = u(0, height), w = u(20, 190), h = u(20, 190);
        c += "q " + ordinary::N(x) + " " + ordinary::N(y) + " " + ordinary::N(w) + " " + ordinary::N(h) + " re W n ";
        for (double t = -h; t < w; t += 5)
            c += ordinary::N(x + t) + " " + ordinary::N(y) + " m " + ordinary::N(x + t + h) + " " + ordinary::N(y + h) + " l ";
        c += "S Q " + ordinary::N(x) + " " + ordinary::N(y) + " " + ordinary::N(w) + " " + ordinary::N(h) + " re S\n";
    }
    c += "[5 1.5 1 1.5] 0 d\n";
    for (int i = 0; i < segments / 100; ++i)
        c += ordinary::N(u(0, width)) + " " + ordinary::N(u(0, height)) + " m " + ordinary::N(u(0, width)) + " " +
             ordinary::N(u(0, height)) + " l S\n";
    c += "[] 0 d\n";
    for (int i = 0; i < segments / 40; ++i)
        c += ordinary::Text(u(0, width), u(0, height), 6, std::to_string(static_cast<int>(u(10, 9999))) + " mm");
    c += ordinary::N(width - 300) + " 10 290 60 re S " + ordinary::Text(width - 290, 40, 14, "DRAWING No. 4711-B");
    WriteDrawingPdf(path, "0 0 " + ordinary::N(width) + " " + ordinary::N(height),
                    "/Font << " + std::string(ordinary::kHelvetica) + " >>", c);
}

// A map: paper, filled areas of smooth outlines, roads stroked twice (casing and fill, round joins),
// a dotted boundary and labels along the roads, turned.
inline void WriteMapPdf(const std::string& path, double width, double height, int points, unsigned seed = 5) {
    std::mt19937 rng(seed);
    const auto u = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    std::string c = "0.94 0.92 0.86 rg 0 0 " + ordinary::N(width) + " " + ordinary::N(height) + " re f\n";
    for (int i = 0; i < points / 400; ++i) {
        const double cx = u(0, width), cy = u(0, height), r = u(12, 140);
        c += ordinary::N(u(0.6, 0.9)) + " 0.85 0.7 rg 0.45 0.55 0.45 RG 0.5 w ";
        for (int k = 0; k <= 200; ++k) {
            const double a = k * 2 * M_PI / 200, rr = r * (0.7 + 0.3 * std::sin(a * 7 + i));
            c += ordinary::N(cx + rr * std::cos(a)) + " " + ordinary::N(cy + rr * std::sin(a)) + (k ? " l " : " m ");
        }
        c += "b\n";
    }
    for (int pass = 0; pass < 2; ++pass) {
        std::mt19937 roads(seed + 1);
        const auto v = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(roads); };
        c += pass == 0 ? "0.35 G 3.8 w 1 J 1 j\n" : "1 0.86 0.47 RG 2.6 w\n";
        for (int i = 0; i < points / 300; ++i) {
            double x = v(0, width), y = v(0, height), angle = v(0, 6.28);
            c += ordinary::N(x) + " " + ordinary::N(y) + " m ";
            for (int k = 0; k < 150; ++k) {
                angle += v(-0.3, 0.3);
                x += 3.6 * std::cos(angle), y += 3.6 * std::sin(angle);
                c += ordinary::N(x) + " " + ordinary::N(y) + " l ";
            }
            c += "S\n";
        }
    }
    c += "0.3 G 0.8 w [0.8 2] 0 d 20 20 m " + ordinary::N(width - 20) + " " + ordinary::N(height - 20) + " l S [] 0 d 0 g\n";
    for (int i = 0; i < points / 200; ++i) {
        const double a = u(-0.7, 0.7);
        c += "BT /F1 7 Tf " + ordinary::N(std::cos(a)) + " " + ordinary::N(std::sin(a)) + " " + ordinary::N(-std::sin(a)) +
             " " + ordinary::N(std::cos(a)) + " " + ordinary::N(u(0, width)) + " " + ordinary::N(u(0, height)) +
             " Tm (Millbrook Road) Tj ET\n";
    }
    WriteDrawingPdf(path, "0 0 " + ordinary::N(width) + " " + ordinary::N(height),
                    "/Font << " + std::string(ordinary::kHelvetica) + " >>", c);
}

// A chart: a page-wide axial shading, 12 bars filled with a shading pattern, 3 translucent
// boxes in a transparency group, one soft-masked caption box, axis text.
inline void WriteChartPdf(const std::string& path) {
    std::mt19937 rng(6);
    std::string c = "q 0 0 595 842 re W n /Sh0 sh Q\n";
    for (int i = 0; i < 12; ++i)
        c += "/Pattern cs /P0 scn " + ordinary::N(60 + i * 40) + " 100 28 " + ordinary::N(80 + rng() % 500) + " re f\n";
    c += "/G0 Do q /GS0 gs 0.2 0.4 0.8 rg 300 700 250 80 re f Q 0 g\n";
    for (int i = 0; i < 12; ++i) c += ordinary::Text(60 + i * 40, 85, 8, "Q" + std::to_string(i % 4 + 1));
    const std::string axial = "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 595 842] /Extend [true true] "
                              "/Function << /FunctionType 2 /Domain [0 1] /C0 [0.8 0.87 1] /C1 [1 1 1] /N 1 >> >>";
    WriteDrawingPdf(path, "0 0 595 842",
                    "/Font << " + std::string(ordinary::kHelvetica) + " >> /Shading << /Sh0 " + axial +
                        " >> /Pattern << /P0 << /PatternType 2 /Shading " + axial + " /Matrix [0.1 0 0 1 0 0] >> >> "
                        "/XObject << /G0 5 0 R >> /ExtGState << /GS0 << /SMask << /S /Luminosity /G 6 0 R >> >> >>",
                    c,
                    {PdfStream("/Type /XObject /Subtype /Form /BBox [0 0 595 842] /Group << /S /Transparency >> "
                               "/Resources << /ExtGState << /A << /ca 0.5 >> >> >>",
                               "/A gs 1 0.4 0 rg 100 400 200 150 re f 150 450 200 150 re f 200 500 200 150 re f"),
                     PdfStream("/Type /XObject /Subtype /Form /BBox [300 700 550 780] /Group << /S /Transparency >>",
                               "0.5 g 300 700 250 80 re f")});
}

// A plan whose rooms are hatched with tiling patterns: cells of 6 points drawn once and copied,
// and of 4 points drawn anew (their step a little larger than the cell), 60 rooms.
inline void WriteHatchedPlanPdf(const std::string& path) {
    std::mt19937 rng(7);
    std::string c = "0.6 w\n";
    for (int i = 0; i < 60; ++i) {
        const double x = rng() % 1000, y = rng() % 1500, w = 40 + rng() % 160, h = 40 + rng() % 160;
        c += std::string("/Pattern cs ") + (i % 2 ? "/P0" : "/P1") + " scn " + ordinary::N(x) + " " + ordinary::N(y) +
             " " + ordinary::N(w) + " " + ordinary::N(h) + " re B\n";
    }
    WriteDrawingPdf(path, "0 0 1191 1684", "/Pattern << /P0 5 0 R /P1 6 0 R >>", c,
                    {PdfStream("/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 6 6] /XStep 6 "
                               "/YStep 6 /Resources << >>",
                               "0.3 w 0 0 m 6 6 l S"),
                     PdfStream("/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 4 4] /XStep 4.5 "
                               "/YStep 4.5 /Resources << >>",
                               "0.3 w 0 4 m 4 0 l S")});
}

// A scanned page: an image of 2550 x 3300 black-and-white pixels over the page (its data a few
// bytes) and its recognised text, invisible, 3000 glyphs.
inline void WriteScannedWithTextPdf(const std::string& path) {
    std::mt19937 rng(8);
    std::string c = "q 612 0 0 792 0 0 cm /Im0 Do Q BT 3 Tr /F1 10 Tf\n";
    for (int i = 0; i < 60; ++i) c += "1 0 0 1 72 " + ordinary::N(740 - i * 11) + " Tm (" + ordinary::Words(rng, 8) + ") Tj\n";
    WriteDrawingPdf(path, "0 0 612 792",
                    "/Font << " + std::string(ordinary::kHelvetica) + " >> /XObject << /Im0 5 0 R >>", c + "ET",
                    {PdfStream("/Type /XObject /Subtype /Image /Width 2550 /Height 3300 /BitsPerComponent 1 "
                               "/ColorSpace /DeviceGray",
                               std::string(64, '\xFF'))});
}

// A page set in a Type 3 bitmap font (as old typesetting writes one): 3000 glyphs, each an
// inline image of 20 x 30 pixels.
inline void WriteType3TextPdf(const std::string& path) {
    std::string text;
    for (int i = 0; i < 50; ++i) text += "a";
    std::string c = "BT /T3 9 Tf\n";
    for (int line = 0; line < 60; ++line) c += "1 0 0 1 72 " + ordinary::N(740 - line * 11) + " Tm (" + text + ") Tj\n";
    const std::string glyph = "600 0 0 0 600 900 d1 q 600 0 0 900 0 0 cm BI /W 20 /H 30 /IM true /BPC 1 ID " +
                              std::string(90, '\x55') + " EI Q";
    WriteDrawingPdf(path, "0 0 612 792", "/Font << /T3 5 0 R >>", c + "ET",
                    {"<< /Type /Font /Subtype /Type3 /FontBBox [0 0 600 900] /FontMatrix [0.001 0 0 0.001 0 0] "
                     "/CharProcs << /a 6 0 R >> /Encoding << /Differences [97 /a] >> /FirstChar 97 /LastChar 97 "
                     "/Widths [600] >>",
                     PdfStream("", glyph)});
}

// A form of twenty filled-in fields, each an annotation with its own appearance.
inline void WriteAnnotatedFormPdf(const std::string& path) {
    std::string annots;
    std::vector<std::string> objects;
    for (int i = 0; i < 20; ++i) {
        const double y = 760 - i * 34;
        annots += std::to_string(5 + 2 * i) + " 0 R ";
        objects.push_back("<< /Type /Annot /Subtype /Widget /FT /Tx /Rect [200 " + ordinary::N(y) + " 530 " +
                          ordinary::N(y + 24) + "] /AP << /N " + std::to_string(6 + 2 * i) + " 0 R >> >>");
        objects.push_back(PdfStream("/Type /XObject /Subtype /Form /BBox [0 0 330 24] /Resources << /Font << " +
                                        std::string(ordinary::kHelvetica) + " >> >>",
                                    "0.95 g 0 0 330 24 re f 0 g BT /F1 10 Tf 4 8 Td (field value " + std::to_string(i) +
                                        ") Tj ET"));
    }
    std::vector<std::string> all = {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << " +
                                        std::string(ordinary::kHelvetica) + " >> >> /Contents 4 0 R /Annots [" +
                                        annots + "] >>",
                                    PdfStream("", ordinary::Text(60, 800, 16, "Application"))};
    all.insert(all.end(), objects.begin(), objects.end());
    WriteRawPdf(path, all);
}

// Every ordinary page with its name, and the resolutions it is read at.
struct OrdinaryPdfPage {
    const char* name;
    std::function<void(const std::string&)> write;
};
inline std::vector<OrdinaryPdfPage> OrdinaryPdfPages() {
    return {{"letter", [](const std::string& p) { WriteLetterPdf(p); }},
            {"form", [](const std::string& p) { WriteFormPdf(p); }},
            {"table", [](const std::string& p) { WriteTablePdf(p); }},
            {"drawing A4", [](const std::string& p) { WriteTechnicalDrawingPdf(p, 595, 842, 20000); }},
            {"drawing A3", [](const std::string& p) { WriteTechnicalDrawingPdf(p, 1191, 842, 60000); }},
            {"map A4", [](const std::string& p) { WriteMapPdf(p, 595, 842, 60000); }},
            {"map A3", [](const std::string& p) { WriteMapPdf(p, 1191, 842, 150000); }},
            {"chart", [](const std::string& p) { WriteChartPdf(p); }},
            {"hatched plan A2", [](const std::string& p) { WriteHatchedPlanPdf(p); }},
            {"scanned with text", [](const std::string& p) { WriteScannedWithTextPdf(p); }},
            {"Type 3 text", [](const std::string& p) { WriteType3TextPdf(p); }},
            {"annotated form", [](const std::string& p) { WriteAnnotatedFormPdf(p); }},
            {"drawing A0", [](const std::string& p) { WriteTechnicalDrawingPdf(p, 3370, 2384, 300000, 9); }}};
}

}  // namespace sv::vx::test
