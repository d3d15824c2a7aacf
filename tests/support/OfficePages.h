// Pages as offices print them, for the barcode readers' benchmarks and tests: a letter in a
// proportional font at letter size, a form, a table, a page of mixed fonts and sizes with a
// turned block of text, and a page of line art, drawn at 300 dpi on an A4 canvas with the
// DejaVu fonts the install script installs (fonts-dejavu-core). A separator page is one of
// them with a Code 128 symbol in its top right corner, where each kind leaves paper.
#pragma once

#include "tests/support/BarcodePages.h"

#include <string>

namespace sv::vx::test {

enum class OfficePage { Letter, Form, Table, MixedFonts, LineArt };
inline constexpr OfficePage kOfficePages[] = {OfficePage::Letter, OfficePage::Form, OfficePage::Table,
                                              OfficePage::MixedFonts, OfficePage::LineArt};

const char* OfficePageName(OfficePage kind);

// Whether the fonts are installed (tests that draw text skip without them).
bool OfficeFontsFound();

// Draws the kind of page over the canvas (an A4 canvas at 300 dpi; another size is drawn in
// proportion), its words chosen by the seed. Raises when the fonts are missing. Qt draws
// text only within a GUI application: a program without one gets one on the offscreen
// platform, its locale left as it was.
void DrawOfficePage(PageCanvas& canvas, OfficePage kind, unsigned seed);

// The kind of page drawn as vectors (text, lines and fills, the fonts embedded) into a new PDF
// file of one A4 page, as an office program prints it to PDF.
void WriteOfficePdf(const std::string& path, OfficePage kind, unsigned seed);

// Where a separator's symbol goes on a page of any kind: the centre of the paper each kind
// leaves in its top right corner, and the module (pixels) that fits it.
struct SeparatorSpot {
    double cx, cy, unit;
};
SeparatorSpot SeparatorSpotOf(const PageCanvas& canvas);

// The page of that kind at 1 or 8 bits, A4 at `dpi`, with a Code 128 symbol of `value` at the
// separator's spot, turned clockwise by `degrees`, unless value is empty.
Raster OfficePageWith(OfficePage kind, unsigned seed, const std::string& value, int bitsPerPixel,
                      double degrees = 0, int dpi = 300);

}  // namespace sv::vx::test
