// Pages that cost far more than one page's budget unless the work on them is bounded where it is
// done: PDF pages that are huge, declare huge images or whose streams inflate far, and TIFF pages
// whose layout makes decoding slow or whose data runs past the end of the file. Each is a small file written here (the largest
// a few megabytes, made by a short loop), shared by the tests and the codecs' benchmarks.
#pragma once

#include "tests/platform/vexilon/WriterSupport.h"
#include "tests/support/Fixtures.h"

#include "foundation/LittleEndian.h"

#include <qpdf/Pl_Flate.hh>
#include <qpdf/Pl_String.hh>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sv::vx::test {

// One empty page of the given MediaBox, with more keys of the page dictionary ("/Rotate 90").
inline void WriteEmptyPdfPage(const std::string& path, const std::string& mediaBox, const std::string& pageKeys) {
    WriteRawPdf(path, {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                       "<< /Type /Page /Parent 2 0 R /MediaBox [" + mediaBox + "] " + pageKeys + " /Contents 4 0 R >>",
                       PdfStream("", "")});
}

// A letter page that draws an inline image declaring width x height 8-bit grey pixels (over the
// whole page), whose data is a few bytes.
inline void WriteInlineImagePdf(const std::string& path, int width, int height) {
    const std::string content = "q 612 0 0 792 0 0 cm BI /W " + std::to_string(width) + " /H " + std::to_string(height) +
                                " /BPC 8 /CS /G ID \x01\x02\x03\x04 EI Q";
    WriteRawPdf(path, {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>",
                       PdfStream("", content)});
}

// A letter page showing one 10 x 10 grey image whose /Decode array holds `pairs` pairs (200,000
// pairs: some 800 KB).
inline void WriteLongDecodePdf(const std::string& path, int pairs) {
    std::string decode;
    decode.reserve(static_cast<std::size_t>(pairs) * 4);
    for (int i = 0; i < pairs; ++i) decode += "0 1 ";
    WriteRawPdf(path, {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /XObject << /Im0 5 0 R >> "
                       ">> /Contents 4 0 R >>",
                       PdfStream("", "q 612 0 0 792 0 0 cm /Im0 Do Q"),
                       PdfStream("/Type /XObject /Subtype /Image /Width 10 /Height 10 /BitsPerComponent 8 "
                                 "/ColorSpace /DeviceGray /Decode [" + decode + "]",
                                 std::string(100, '\x80'))});
}

// A letter page that strokes `lines` lines across it, each dashed a thousandth of a point on and
// off: 43 bytes of operators for each line, and for a thousand lines minutes of the renderer's
// time.
inline void WriteFineDashesPdf(const std::string& path, int lines) {
    std::string content;
    for (int i = 0; i < lines; ++i) content += "[0.001 0.001] 0 d 1 w 0 0 m 612 792 l S ";
    WriteRawPdf(path, {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>",
                       PdfStream("", content)});
}

// `count` copies of `unit` deflated (as a /FlateDecode stream holds them), made a piece at a time.
inline std::string Deflated(const std::string& unit, std::size_t count) {
    std::string out;
    Pl_String sink("deflated", nullptr, out);
    Pl_Flate flate("deflate", &sink, Pl_Flate::a_deflate);
    std::string piece;
    for (std::size_t i = 0; i < 4096 && i < count; ++i) piece += unit;
    for (std::size_t done = 0; done < count; done += 4096) {
        const std::size_t n = std::min<std::size_t>(4096, count - done);
        flate.write(reinterpret_cast<const unsigned char*>(piece.data()), n * unit.size());
    }
    flate.finish();
    return out;
}

// One page of the MediaBox drawing `content` with the resources, the objects after the content
// stream (object 5 on).
inline void WriteDrawingPdf(const std::string& path, const std::string& mediaBox, const std::string& resources,
                            const std::string& content, const std::vector<std::string>& objects = {}) {
    std::vector<std::string> all = {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                    "<< /Type /Page /Parent 2 0 R /MediaBox [" + mediaBox + "] /Resources << " +
                                        resources + " >> /Contents 4 0 R >>",
                                    PdfStream("", content)};
    all.insert(all.end(), objects.begin(), objects.end());
    WriteRawPdf(path, all);
}

// A letter page of `glyphs` glyphs "W" of Helvetica at `points` points drawn over each other
// (the character spacing takes back each glyph's width) from the page's bottom left corner:
// some 3 KB for 3000 glyphs, minutes of the renderer's time at 1400 points.
inline void WriteLargeGlyphsPdf(const std::string& path, int glyphs, double points) {
    WriteDrawingPdf(path, "0 0 612 792", "/Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >>",
                    "BT /F1 " + std::to_string(points) + " Tf " + std::to_string(-0.944 * points) + " Tc 0 0 Td (" +
                        std::string(static_cast<std::size_t>(glyphs), 'W') + ") Tj ET");
}

// A letter page of one path zigzagging `points` times between the bottom and the top of the page,
// filled, or stroked a point wide: each of its edges crosses every row of the page.
inline void WriteZigzagPdf(const std::string& path, int points, bool stroke) {
    std::string content = "1 w 0 0 m ";
    for (int i = 1; i < points; ++i)
        content += std::to_string(612.0 * i / points).substr(0, 7) + (i % 2 ? " 792 l " : " 0 l ");
    WriteDrawingPdf(path, "0 0 612 792", "", content + (stroke ? "S" : "f"));
}

// An A0 page filled with a tiling pattern whose cells of `cell` points are drawn anew one by one
// (its step is not the cell's size): some 700 bytes, eight million cells for cells of a point.
inline void WriteTilingPatternPdf(const std::string& path, double cell) {
    const std::string c = std::to_string(cell), step = std::to_string(cell * 1.01);
    WriteDrawingPdf(path, "0 0 2384 3370", "/Pattern << /P1 5 0 R >>", "/Pattern cs /P1 scn 0 0 2384 3370 re f",
                    {PdfStream("/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 " + c + " " + c +
                                   "] /XStep " + step + " /YStep " + step + " /Resources << >>",
                               "0 0 " + std::to_string(cell / 2) + " " + std::to_string(cell / 2) + " re f")});
}

// A letter page shaded by a Coons patch mesh of `patches` patches over it, each with a dark and a
// light corner (which the renderer divides into thousands of parts), 8-bit coordinates, deflated.
inline void WritePatchMeshPdf(const std::string& path, int patches) {
    std::string data;
    for (int i = 0; i < patches; ++i) {
        data += '\0';  // a patch of its own: twelve points, four colours
        for (int k = 0; k < 12; ++k) data += static_cast<char>((k * 37 + i) % 256), data += static_cast<char>((k * 91 + i) % 256);
        data += std::string("\0\xFF\0\xFF", 4);
    }
    WriteDrawingPdf(path, "0 0 612 792", "/Shading << /S1 5 0 R >>", "/S1 sh",
                    {PdfStream("/ShadingType 6 /ColorSpace /DeviceGray /BitsPerCoordinate 8 /BitsPerComponent 8 "
                               "/BitsPerFlag 8 /Decode [0 612 0 792 0 1] /Filter /FlateDecode",
                               Deflated(data, 1))});
}

// A letter page showing `glyphs` glyphs at `points` points of a Type 3 font whose one glyph draws
// `squares` squares over 1000 x 1000 units and moves on by `width` thousandths of an em (0: the
// glyphs are set over each other); the font's box is `fontBox`.
inline void WriteType3GlyphsPdf(const std::string& path, int glyphs, int squares, double points, int width = 1000,
                                const std::string& fontBox = "0 0 1000 1000") {
    std::string proc = "1000 0 0 0 1000 1000 d1 ";
    for (int i = 0; i < squares; ++i) proc += std::to_string(i % 30 * 33) + " " + std::to_string(i / 30 % 30 * 33) + " 30 30 re f ";
    WriteDrawingPdf(path, "0 0 612 792", "/Font << /F1 5 0 R >>",
                    "BT /F1 " + std::to_string(points) + " Tf 20 300 Td (" +
                        std::string(static_cast<std::size_t>(glyphs), 'a') + ") Tj ET",
                    {"<< /Type /Font /Subtype /Type3 /FontBBox [" + fontBox + "] /FontMatrix [0.001 0 0 0.001 0 0] "
                     "/CharProcs << /a 6 0 R >> /Encoding << /Differences [97 /a] >> /FirstChar 97 /LastChar 97 "
                     "/Widths [" + std::to_string(width) + "] >>",
                     PdfStream("", proc)});
}

// A letter page drawing a form that draws the next form twice, a little apart, `depth` forms down:
// 2^depth drawings of the last one, a square.
inline void WriteDoublingFormsPdf(const std::string& path, int depth) {
    std::vector<std::string> forms;
    for (int i = 0; i < depth; ++i) {
        const bool last = i + 1 == depth;
        forms.push_back(PdfStream("/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources << " +
                                      (last ? "" : "/XObject << /F0 " + std::to_string(6 + i) + " 0 R >> ") + ">>",
                                  last ? "100 100 10 10 re f" : "/F0 Do q 1 0 0 1 0.5 0.5 cm /F0 Do Q"));
    }
    WriteDrawingPdf(path, "0 0 612 792", "/XObject << /F0 5 0 R >>", "/F0 Do", forms);
}

// A letter page whose content stream, some 16 KB, inflates to 16 MB of drawing operators.
inline void WriteInflatingContentPdf(const std::string& path) {
    WriteRawPdf(path, {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>",
                       PdfStream("/Filter /FlateDecode", Deflated("q Q ", 4 << 20))});
}

// A letter page that is one scanned 100 x 100 grey image (squares of 10 pixels, black at the top
// left), whose data inflates to 32 MB: its samples, then zeros.
inline void WriteInflatingImagePdf(const std::string& path) {
    std::string samples(10000, '\0');
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) samples[static_cast<std::size_t>(y * 100 + x)] = (x / 10 + y / 10) % 2 ? '\xFF' : '\0';
    std::string data;
    Pl_String sink("deflated", nullptr, data);
    Pl_Flate flate("deflate", &sink, Pl_Flate::a_deflate);
    flate.write(reinterpret_cast<const unsigned char*>(samples.data()), samples.size());
    const std::string zeros(1 << 20, '\0');
    for (int i = 0; i < 32; ++i) flate.write(reinterpret_cast<const unsigned char*>(zeros.data()), zeros.size());
    flate.finish();
    WriteRawPdf(path, {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /XObject << /Im0 5 0 R >> "
                       ">> /Contents 4 0 R >>",
                       PdfStream("", "q 612 0 0 792 0 0 cm /Im0 Do Q"),
                       PdfStream("/Type /XObject /Subtype /Image /Width 100 /Height 100 /BitsPerComponent 8 "
                                 "/ColorSpace /DeviceGray /Filter /FlateDecode",
                                 data)});
}

// A little-endian TIFF of one uncompressed page of width x height 1-bit pixels (MinIsWhite) in
// `strips` strips of `rowsPerStrip` rows, each `stripBytes` long; every strip's data is the same
// run of bytes, stored once after the tags (`storedBytes` of it: fewer than a strip makes every
// strip run past the end of the file). Written as bytes: a million strips take a moment.
inline void WriteStripTiff(const std::string& path, std::uint32_t width, std::uint32_t height, std::uint16_t bits,
                           std::uint32_t rowsPerStrip, std::uint32_t stripBytes, std::uint32_t storedBytes) {
    const std::uint32_t strips = (height + rowsPerStrip - 1) / rowsPerStrip;
    struct Entry {
        std::uint16_t tag, type;
        std::uint32_t count, value;
    };
    const std::uint32_t entries = 9;
    const std::uint32_t ifdEnd = 8 + 2 + entries * 12 + 4;
    const std::uint32_t data = ifdEnd;
    const std::uint32_t offsetsAt = data + storedBytes;
    const std::uint32_t countsAt = offsetsAt + (strips > 1 ? 4 * strips : 0);
    const std::uint32_t single = strips > 1 ? 0 : 1;
    const Entry tags[entries] = {{256, 4, 1, width},
                                 {257, 4, 1, height},
                                 {258, 3, 1, bits},
                                 {259, 3, 1, 1},
                                 {262, 3, 1, bits == 1 ? 0u : 1u},
                                 {273, 4, strips, single ? data : offsetsAt},
                                 {277, 3, 1, 1},
                                 {278, 4, 1, rowsPerStrip},
                                 {279, 4, strips, single ? stripBytes : countsAt}};
    std::vector<std::uint8_t> b = {'I', 'I', 42, 0};
    AppendLe32(b, 8);
    AppendLe16(b, static_cast<std::uint16_t>(entries));
    for (const Entry& e : tags) {
        AppendLe16(b, e.tag);
        AppendLe16(b, e.type);
        AppendLe32(b, e.count);
        if (e.type == 3) {
            AppendLe16(b, static_cast<std::uint16_t>(e.value));
            AppendLe16(b, 0);
        } else {
            AppendLe32(b, e.value);
        }
    }
    AppendLe32(b, 0);
    b.resize(b.size() + storedBytes, 0);
    if (strips > 1) {
        b.reserve(b.size() + 8ull * strips);
        for (std::uint32_t s = 0; s < strips; ++s) AppendLe32(b, data);
        for (std::uint32_t s = 0; s < strips; ++s) AppendLe32(b, stripBytes);
    }
    WriteBytes(path, b);
}

// 1 x 1,000,000 1-bit pixels, one row a strip: some 8 MB of strip offsets and sizes.
inline void WriteMillionStripTiff(const std::string& path) { WriteStripTiff(path, 1, 1'000'000, 1, 1, 1, 1); }

// 10000 x 10000 8-bit grey pixels in one strip of 100,000,000 bytes, of which the file holds 1,000.
inline void WriteCutStripTiff(const std::string& path) {
    WriteStripTiff(path, 10000, 10000, 8, 10000, 100'000'000, 1000);
}

// Every hostile page above as the budget's benchmarks and the limits measurement take it, by its
// file's name.
struct BudgetPage {
    std::string name;
    std::function<void(const std::string&)> write;
};
inline std::vector<BudgetPage> BudgetPages() {
    return {
        {"wide.pdf", [](const std::string& p) { WriteEmptyPdfPage(p, "0 0 65000 108", ""); }},
        {"wide-turned.pdf", [](const std::string& p) { WriteEmptyPdfPage(p, "0 0 65000 108", "/Rotate 90"); }},
        {"wide-backwards.pdf", [](const std::string& p) { WriteEmptyPdfPage(p, "65000 108 0 0", ""); }},
        {"tall.pdf", [](const std::string& p) { WriteEmptyPdfPage(p, "0 0 108 65000", ""); }},
        {"inline-image.pdf", [](const std::string& p) { WriteInlineImagePdf(p, 100000, 100000); }},
        {"long-decode.pdf", [](const std::string& p) { WriteLongDecodePdf(p, 200000); }},
        {"inflating-content.pdf", [](const std::string& p) { WriteInflatingContentPdf(p); }},
        {"inflating-image.pdf", [](const std::string& p) { WriteInflatingImagePdf(p); }},
        {"million-strips.tif", [](const std::string& p) { WriteMillionStripTiff(p); }},
        {"cut-strip.tif", [](const std::string& p) { WriteCutStripTiff(p); }},
        {"fine-dashes.pdf", [](const std::string& p) { WriteFineDashesPdf(p, 1000); }},
        {"wide-30000.pdf", [](const std::string& p) { WriteEmptyPdfPage(p, "0 0 30000 200", ""); }},
        {"large-glyphs.pdf", [](const std::string& p) { WriteLargeGlyphsPdf(p, 3000, 1400); }},
        {"zigzag-filled.pdf", [](const std::string& p) { WriteZigzagPdf(p, 2000, false); }},
        {"zigzag-stroked.pdf", [](const std::string& p) { WriteZigzagPdf(p, 2000, true); }},
        {"tiling-a0.pdf", [](const std::string& p) { WriteTilingPatternPdf(p, 1); }},
        {"patch-mesh.pdf", [](const std::string& p) { WritePatchMeshPdf(p, 2000); }},
        {"type3-glyphs.pdf", [](const std::string& p) { WriteType3GlyphsPdf(p, 2000, 3000, 400); }},
        {"doubling-forms.pdf", [](const std::string& p) { WriteDoublingFormsPdf(p, 100); }},
        {"many-scans.jpg",
         [](const std::string& p) {
             WriteBytes(p, MakeJpeg(MakePattern(2000, 2000, 8), JpegForm{90, false, false, 3}));
         }},
    };
}

}  // namespace sv::vx::test
