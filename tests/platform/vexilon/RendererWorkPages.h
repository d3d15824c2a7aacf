// Pages of a few kilobytes whose cost to the renderer lies in what it does with a construct rather
// than in what the content draws: colour spaces whose tint transform runs for every pixel painted,
// function-based shadings, images under soft and stencil masks, JBIG2, JPEG 2000 and CCITT images whose
// data holds far more than their dictionary says, font programs set up over and over or inflating
// to hundreds of megabytes, and Type 3 glyphs set over each other. Shared by the tests, the
// drawing-cost benchmark and the limits corpus.
#pragma once

#include "tests/platform/vexilon/BudgetPages.h"

#include <qpdf/Pl_Flate.hh>
#include <qpdf/Pl_String.hh>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace sv::vx::test {

namespace renderer {

inline const std::string kLetter = "0 0 612 792";

// A PostScript calculator function of two inputs and one output of `tokens` tokens (numbers and
// operators): the two averaged, then turned over again and again.
inline std::string CalculatorProgram(int tokens) {
    std::string program = "{ add 2 div";
    for (int done = 3; done + 3 <= tokens; done += 3) program += " 1 exch sub";
    return program + " }";
}

inline std::string CalculatorFunction(int tokens, const std::string& domain, const std::string& range) {
    return PdfStream("/FunctionType 4 /Domain [" + domain + "] /Range [" + range + "]", CalculatorProgram(tokens));
}

// Bytes deflated as a /FlateDecode stream holds them, made from `write`, which hands pieces to
// the sink it is given.
template <typename Write>
std::string DeflatedBy(Write write) {
    std::string out;
    Pl_String sink("deflated", nullptr, out);
    Pl_Flate flate("deflate", &sink, Pl_Flate::a_deflate);
    write([&](const std::string& piece) {
        flate.write(reinterpret_cast<const unsigned char*>(piece.data()), piece.size());
    });
    flate.finish();
    return out;
}

inline void PutBig32(std::string& s, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xFF);
}

inline void PutBig16(std::string& s, std::uint16_t v) {
    s += static_cast<char>(v >> 8);
    s += static_cast<char>(v & 0xFF);
}

// A font program the machine's packages bring (the window shots need it as well).
inline const char* kFontProgram = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

inline std::string FontProgramBytes() {
    std::ifstream in(kFontProgram, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A TrueType font dictionary of one glyph ("A") whose descriptor is object `descriptor`.
inline std::string TrueTypeFont(int descriptor) {
    return "<< /Type /Font /Subtype /TrueType /BaseFont /DejaVuSans /FirstChar 65 /LastChar 65 /Widths [684] "
           "/FontDescriptor " + std::to_string(descriptor) + " 0 R >>";
}

inline std::string FontDescriptor(int program) {
    return "<< /Type /FontDescriptor /FontName /DejaVuSans /Flags 32 /FontBBox [-1021 -463 1793 1232] /ItalicAngle 0 "
           "/Ascent 928 /Descent -236 /CapHeight 729 /StemV 80 /FontFile2 " + std::to_string(program) + " 0 R >>";
}

}  // namespace renderer

// An axial shading over the letter page in a colour space of two colorants whose tint transform
// is a calculator function of `tokens` tokens: the renderer runs it for every pixel shaded.
inline void WriteTintedShadingPdf(const std::string& path, int tokens) {
    WriteDrawingPdf(path, renderer::kLetter, "/Shading << /Sh0 5 0 R >>", "/Sh0 sh",
                    {"<< /ShadingType 2 /ColorSpace [/DeviceN [/Teal /Ochre] /DeviceGray 6 0 R] /Coords [0 0 612 792] "
                     "/Extend [true true] /Function << /FunctionType 2 /Domain [0 1] /C0 [0 1] /C1 [1 0] /N 1 >> >>",
                     renderer::CalculatorFunction(tokens, "0 1 0 1", "0 1")});
}

// A function-based shading over the letter page whose function is a calculator function of
// `tokens` tokens, run for every pixel.
inline void WriteFunctionShadingPdf(const std::string& path, int tokens) {
    WriteDrawingPdf(path, renderer::kLetter, "/Shading << /Sh0 5 0 R >>", "/Sh0 sh",
                    {"<< /ShadingType 1 /ColorSpace /DeviceGray /Domain [0 1 0 1] /Matrix [612 0 0 792 0 0] "
                     "/Function 6 0 R >>",
                     renderer::CalculatorFunction(tokens, "0 1 0 1", "0 1")});
}

// An image of side x side samples of two colorants, whose tint transform is a calculator function
// of 30 tokens, scaled to the letter page; its samples run through all values, deflated.
inline void WriteTintedImagePdf(const std::string& path, int side) {
    const std::string data = renderer::DeflatedBy([&](const auto& put) {
        std::string row(static_cast<std::size_t>(side) * 2, '\0');
        for (std::size_t i = 0; i < row.size(); ++i) row[i] = static_cast<char>(i * 7 % 251);
        for (int y = 0; y < side; ++y) put(row);
    });
    WriteDrawingPdf(path, renderer::kLetter, "/XObject << /Im0 5 0 R >>", "q 612 0 0 792 0 0 cm /Im0 Do Q",
                    {PdfStream("/Type /XObject /Subtype /Image /Width " + std::to_string(side) + " /Height " +
                                   std::to_string(side) +
                                   " /BitsPerComponent 8 /ColorSpace [/DeviceN [/Teal /Ochre] /DeviceGray 6 0 R] "
                                   "/Filter /FlateDecode",
                               data),
                     renderer::CalculatorFunction(30, "0 1 0 1", "0 1")});
}

// `count` draws of a 4 x 4 grey image scaled to the letter page under a mask of its size: a soft
// mask (`soft`) or a stencil.
inline void WriteMaskedImagesPdf(const std::string& path, int count, bool soft) {
    const std::string samples("\x10\x80\xF0\x40\x20\x90\xE0\x50\x30\xA0\xD0\x60\x40\xB0\xC0\x70", 16);
    const std::string mask = soft ? PdfStream("/Type /XObject /Subtype /Image /Width 4 /Height 4 /BitsPerComponent 8 "
                                              "/ColorSpace /DeviceGray",
                                              std::string("\xFF\x80\x40\xFF\x80\xFF\xFF\x40\x40\xFF\xFF\x80\xFF\x40"
                                                          "\x80\xFF",
                                                          16))
                                  : PdfStream("/Type /XObject /Subtype /Image /Width 4 /Height 4 /ImageMask true "
                                              "/BitsPerComponent 1",
                                              std::string("\x50\x00\xA0\x00\x50\x00\xA0\x00", 8));
    std::string content;
    for (int i = 0; i < count; ++i) content += "q 612 0 0 792 0 0 cm /Im0 Do Q\n";
    WriteDrawingPdf(path, renderer::kLetter, "/XObject << /Im0 5 0 R >>", content,
                    {PdfStream(std::string("/Type /XObject /Subtype /Image /Width 4 /Height 4 /BitsPerComponent 8 "
                                           "/ColorSpace /DeviceGray ") +
                                   (soft ? "/SMask" : "/Mask") + " 6 0 R",
                               samples),
                     mask});
}

// An image that declares 16 x 16 pixels whose JBIG2 data holds a page of that size and a generic
// region of side x side pixels over it, of a few bytes: the renderer decodes the whole region.
inline void WriteJbig2RegionPdf(const std::string& path, int side) {
    using renderer::PutBig32;
    std::string data;
    const auto segment = [&](std::uint32_t number, int type, const std::string& body) {
        PutBig32(data, number);
        data += static_cast<char>(type);  // a page association of one byte
        data += '\0';                     // no segment referred to
        data += '\x01';                   // page 1
        PutBig32(data, static_cast<std::uint32_t>(body.size()));
        data += body;
    };
    std::string page;
    PutBig32(page, 16), PutBig32(page, 16), PutBig32(page, 0), PutBig32(page, 0);
    page += std::string("\0\0\0", 3);  // flags, no striping
    segment(0, 48, page);
    std::string region;
    PutBig32(region, static_cast<std::uint32_t>(side)), PutBig32(region, static_cast<std::uint32_t>(side));
    PutBig32(region, 0), PutBig32(region, 0);
    region += '\0';                                      // combined by OR
    region += '\0';                                      // arithmetic coding, template 0
    region += std::string("\x03\xFF\xFD\xFF\x02\xFE\xFE\xFE", 8);  // the template's adaptive pixels
    region += std::string(32, '\x5A');
    segment(1, 38, region);
    segment(2, 49, "");
    WriteDrawingPdf(path, renderer::kLetter, "/XObject << /Im0 5 0 R >>", "q 612 0 0 792 0 0 cm /Im0 Do Q",
                    {PdfStream("/Type /XObject /Subtype /Image /Width 16 /Height 16 /BitsPerComponent 1 "
                               "/ColorSpace /DeviceGray /Filter /JBIG2Decode",
                               data)});
}

// An image that declares 16 x 16 pixels whose JPEG 2000 codestream is of side x side grey pixels
// in one tile, with no coefficient coded: the renderer decodes the whole of it.
inline void WriteJpxImagePdf(const std::string& path, int side) {
    using renderer::PutBig16;
    using renderer::PutBig32;
    const auto n = static_cast<std::uint32_t>(side);
    std::string c = "\xFF\x4F\xFF\x51";
    PutBig16(c, 41), PutBig16(c, 0);
    PutBig32(c, n), PutBig32(c, n), PutBig32(c, 0), PutBig32(c, 0);  // image size and offset
    PutBig32(c, n), PutBig32(c, n), PutBig32(c, 0), PutBig32(c, 0);  // one tile
    PutBig16(c, 1);
    c += std::string("\x07\x01\x01", 3);  // 8-bit unsigned samples, not subsampled
    // No decomposition, code blocks of 64 x 64, the reversible transform; no quantisation.
    c += std::string("\xFF\x52\x00\x0C\x00\x00\x00\x01\x00\x00\x04\x04\x00\x01", 14);
    c += std::string("\xFF\x5C\x00\x04\x40\x48", 6);
    c += std::string("\xFF\x90\x00\x0A\x00\x00\x00\x00\x00\x0F\x00\x01", 12);  // the tile part: 15 bytes
    c += std::string("\xFF\x93\x00", 3);  // its one packet, empty
    c += "\xFF\xD9";
    WriteDrawingPdf(path, renderer::kLetter, "/XObject << /Im0 5 0 R >>", "q 612 0 0 792 0 0 cm /Im0 Do Q",
                    {PdfStream("/Type /XObject /Subtype /Image /Width 16 /Height 16 /BitsPerComponent 8 "
                               "/ColorSpace /DeviceGray /Filter /JPXDecode",
                               c)});
}

// An image that declares 16 x 16 pixels whose CCITT stream's rows are `thousands` thousand pixels
// wide: the renderer decodes a row at that width, in two lines of numbers as wide, for the image's
// first line.
inline void WriteCcittRowsPdf(const std::string& path, int thousands) {
    WriteDrawingPdf(path, renderer::kLetter, "/XObject << /Im0 5 0 R >>", "q 612 0 0 792 0 0 cm /Im0 Do Q",
                    {PdfStream("/Type /XObject /Subtype /Image /Width 16 /Height 16 /BitsPerComponent 1 "
                               "/ColorSpace /DeviceGray /Filter /CCITTFaxDecode /DecodeParms << /K -1 /Columns " +
                                   std::to_string(static_cast<long long>(thousands) * 1000) + " >>",
                               std::string(64, '\0'))});
}

// `fonts` TrueType font dictionaries sharing one embedded program, each showing a glyph once in a
// grid over the letter page: the renderer sets each one up from its program.
inline void WriteSharedFontProgramsPdf(const std::string& path, int fonts) {
    std::string resources = "/Font <<", content = "BT 0 g\n";
    std::vector<std::string> objects = {PdfStream("/Filter /FlateDecode", Deflated(renderer::FontProgramBytes(), 1)),
                                        renderer::FontDescriptor(5)};
    for (int i = 0; i < fonts; ++i) {
        resources += " /F" + std::to_string(i) + " " + std::to_string(7 + i) + " 0 R";
        content += "/F" + std::to_string(i) + " 8 Tf 1 0 0 1 " + std::to_string(10 + i % 64 * 9) + " " +
                   std::to_string(780 - i / 64 % 96 * 8) + " Tm (A) Tj\n";
        objects.push_back(renderer::TrueTypeFont(6));
    }
    WriteDrawingPdf(path, renderer::kLetter, resources + " >>", content + "ET", objects);
}

// One TrueType font whose embedded program is followed by `megabytes` MB of zeros, a few hundred
// kilobytes deflated, showing a line of text: the renderer holds the program inflated, twice over.
inline void WritePaddedFontProgramPdf(const std::string& path, int megabytes) {
    const std::string program = renderer::DeflatedBy([&](const auto& put) {
        put(renderer::FontProgramBytes());
        const std::string zeros(1 << 20, '\0');
        for (int i = 0; i < megabytes; ++i) put(zeros);
    });
    WriteDrawingPdf(path, renderer::kLetter, "/Font << /F0 7 0 R >>", "BT /F0 24 Tf 72 700 Td (AAAA) Tj ET",
                    {PdfStream("/Filter /FlateDecode", program), renderer::FontDescriptor(5), renderer::TrueTypeFont(6)});
}

// A letter page that keeps coming back to the same few objects, as pages a fuzzer makes from a
// letter do: `blocks` times, a small area filled with a shading pattern of a mesh of 40,000
// triangles (some megabytes of data), a form drawn, and a line of a Type 3 font's glyphs at a size
// of its own.
inline void WriteRevisitingPdf(const std::string& path, int blocks) {
    std::string mesh;
    for (int i = 0; i < 40'000; ++i) {
        for (int k = 0; k < 3; ++k) {
            mesh += '\0';  // a triangle of its own
            const int x = (i % 200) * 300 + k * 150, y = (i / 200) * 300 + (k == 2 ? 150 : 0);
            renderer::PutBig16(mesh, static_cast<std::uint16_t>(x)), renderer::PutBig16(mesh, static_cast<std::uint16_t>(y));
            mesh += static_cast<char>(i * 7 + k);
        }
    }
    std::string procs, content = "0.5 g\n";
    for (int g = 0; g < 16; ++g) procs += " /g" + std::to_string(g) + " " + std::to_string(9 + g) + " 0 R";
    for (int b = 0; b < blocks; ++b) {
        const int x = 20 + b * 37 % 560, y = 20 + b * 53 % 740;
        content += "q /Pattern cs /P0 scn " + std::to_string(x) + " " + std::to_string(y) + " 8 8 re f Q\n";
        content += "q 1 0 0 1 " + std::to_string(x) + " " + std::to_string(y) + " cm /F0 Do Q\n";
        content += "BT /T3 " + std::to_string(6 + b % 97 * 0.37).substr(0, 6) + " Tf " + std::to_string(x) + " " +
                   std::to_string(y) + " Td (abcdefghijklmnop) Tj ET\n";
    }
    std::vector<std::string> objects = {
        "<< /Type /Pattern /PatternType 2 /Shading 6 0 R >>",
        PdfStream("/ShadingType 4 /ColorSpace /DeviceGray /BitsPerCoordinate 16 /BitsPerComponent 8 /BitsPerFlag 8 "
                  "/Decode [0 612 0 792 0 1] /Filter /FlateDecode",
                  Deflated(mesh, 1)),
        PdfStream("/Type /XObject /Subtype /Form /BBox [0 0 40 20] /Resources << >>",
                  "0 0 40 20 re S 5 5 m 35 15 l S"),
        "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] /CharProcs <<" +
            procs + " >> /Encoding << /Differences [97 /g0 /g1 /g2 /g3 /g4 /g5 /g6 /g7 /g8 /g9 /g10 /g11 /g12 /g13 "
                    "/g14 /g15] >> /FirstChar 97 /LastChar 112 /Widths [600 600 600 600 600 600 600 600 600 600 600 "
                    "600 600 600 600 600] >>"};
    for (int g = 0; g < 16; ++g)
        objects.push_back(PdfStream("", "600 0 0 0 500 700 d1 " + std::to_string(50 + g * 20) + " 0 80 600 re f 0 300 500 60 re f"));
    WriteDrawingPdf(path, renderer::kLetter,
                    "/Pattern << /P0 5 0 R >> /XObject << /F0 7 0 R >> /Font << /T3 8 0 R >>", content, objects);
}

}  // namespace sv::vx::test
