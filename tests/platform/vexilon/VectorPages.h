// PDF pages drawn as vectors, as office programs and mail gateways write them: a letter of 60 lines
// of 10-point Helvetica, a form of ruled cells with their labels, and a drawing of lines and curves;
// no image. Shared by the render tests and the rendering benchmarks.
#pragma once

#include "tests/platform/vexilon/WriterSupport.h"

#include <cstdio>
#include <string>
#include <vector>

namespace sv::vx::test {

enum class VectorPage { Letter, Form, Drawing };

// The content stream of one letter-sized page of the kind; `colour` adds a red heading and a blue
// rule to it.
inline std::string VectorPageContent(VectorPage kind, int seed = 0, bool colour = false) {
    std::string c;
    char buf[160];
    if (colour) c += "1 0 0 rg BT /F1 18 Tf 72 750 Td (Quarterly statement) Tj ET 0 0 1 RG 3 w 72 740 m 540 740 l S 0 g 0 G ";
    switch (kind) {
        case VectorPage::Letter:
            c += "BT /F1 10 Tf 12 TL 72 720 Td ";
            for (int line = 0; line < 60; ++line) {
                std::snprintf(buf, sizeof buf,
                              "(Line %02d of page %d: the quick brown fox jumps over the lazy dog, 0123456789 times.) Tj T* ",
                              line + 1, seed + 1);
                c += buf;
            }
            c += "ET";
            break;
        case VectorPage::Form:
            c += "0.5 w ";
            for (int row = 0; row <= 30; ++row) {
                std::snprintf(buf, sizeof buf, "72 %d m 540 %d l S ", 90 + row * 20, 90 + row * 20);
                c += buf;
            }
            for (int col = 0; col <= 4; ++col) {
                std::snprintf(buf, sizeof buf, "%d 90 m %d 690 l S ", 72 + col * 117, 72 + col * 117);
                c += buf;
            }
            c += "BT /F1 9 Tf ";
            for (int row = 0; row < 30; ++row)
                for (int col = 0; col < 4; ++col) {
                    std::snprintf(buf, sizeof buf, "1 0 0 1 %d %d Tm (Field %d.%d: %d) Tj ", 76 + col * 117, 96 + row * 20,
                                  row + 1, col + 1, (row * 37 + col * 11 + seed) % 1000);
                    c += buf;
                }
            c += "ET";
            break;
        case VectorPage::Drawing:
            c += "0.7 w ";
            for (int i = 0; i < 400; ++i) {
                const int x = 72 + (i * 37 + seed) % 460, y = 90 + (i * 53) % 600;
                std::snprintf(buf, sizeof buf, "%d %d m %d %d %d %d %d %d c S ", x, y, x + 40, y + 60, x + 80, y - 30, x + 120,
                              y + 20);
                c += buf;
            }
            for (int i = 0; i < 40; ++i) {
                std::snprintf(buf, sizeof buf, "%d %d 30 20 re S ", 80 + (i % 8) * 55, 100 + (i / 8) * 120);
                c += buf;
            }
            break;
    }
    return c;
}

// A PDF of `pages` letter-sized pages of the kind.
inline void WriteVectorPdf(const std::string& path, VectorPage kind, int pages = 1, bool colour = false) {
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", "",
                                        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    std::string kids;
    for (int p = 0; p < pages; ++p) {
        const int page = static_cast<int>(objects.size()) + 1;
        kids += std::to_string(page) + " 0 R ";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> "
                          "/Contents " + std::to_string(page + 1) + " 0 R >>");
        objects.push_back(PdfStream("", VectorPageContent(kind, p, colour)));
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>";
    WriteRawPdf(path, objects);
}

}  // namespace sv::vx::test
