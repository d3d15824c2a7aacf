// demo-job <folder>: writes the demo job into the folder: a small batch of scanned pages in
// <folder>/scans (a multi-page TIFF whose documents begin with a Code 128 separator page, a
// multi-page PDF whose documents begin with a QR code page) and the project <folder>/demo.svp
// that separates them into documents under <folder>/out with a session report and a pages report.
// The project is plain XML, so it can be read and changed by hand. The pages are drawn here and
// written by the program's own imaging component; the symbols come from ZXing-cpp's writer.
#include "foundation/UtilXmlAPI.h"
#include "platform/vexilon/Raster.h"
#include "platform/vexilon/codecs/DocumentWriter.h"
#include "processing/OutputFolders.h"
#include "reports/SvReports.h"

#include <ZXing/BarcodeFormat.h>
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <vector>

namespace {

using ZXing::BarcodeFormat;

constexpr int kDpi = 200;
constexpr int kPageWidth = kDpi * 827 / 100;    // A4: 8.27 x 11.69 inches
constexpr int kPageHeight = kDpi * 1169 / 100;

// A white 1-bit A4 page at kDpi.
sv::vx::Raster BlankPage() {
    return sv::vx::Raster::Blank(kPageWidth, kPageHeight, 1, kDpi, kDpi);
}

void FillBlack(sv::vx::Raster& page, int x0, int y0, int x1, int y1) {
    for (int y = std::max(0, y0); y < std::min(page.height, y1); ++y) {
        for (int x = std::max(0, x0); x < std::min(page.width, x1); ++x) page.SetBlack1(x, y, true);
    }
}

// Draws the symbol centred at (cx, cy), `unit` pixels per module; 1-D symbols get bars
// `barHeight` pixels high.
void PlaceSymbol(sv::vx::Raster& page, BarcodeFormat format, const std::string& value, int cx, int cy, int unit,
                 int barHeight) {
    ZXing::MultiFormatWriter writer(format);
    writer.setMargin(0);
    const ZXing::BitMatrix matrix = writer.encode(std::wstring(value.begin(), value.end()), 0, 0);
    const bool linear = format != BarcodeFormat::QRCode;
    const int rows = linear ? 1 : matrix.height();
    const int width = matrix.width() * unit;
    const int height = linear ? barHeight : rows * unit;
    const int left = cx - width / 2;
    const int top = cy - height / 2;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < matrix.width(); ++column) {
            if (!matrix.get(column, row)) continue;
            const int y0 = top + row * unit;
            FillBlack(page, left + column * unit, y0, left + (column + 1) * unit, linear ? top + height : y0 + unit);
        }
    }
}

// Lines of letter-like marks between top and bottom, which no reader takes for a code.
void AddTextLines(sv::vx::Raster& page, unsigned seed, int top, int bottom) {
    std::mt19937 random(seed);
    const int glyphHeight = kDpi / 10;
    const int glyphWidth = kDpi / 16;
    const int stroke = kDpi / 100;
    for (int line = top; line + glyphHeight < bottom; line += glyphHeight * 2) {
        for (int x = kDpi / 2; x + glyphWidth < page.width - kDpi / 2; x += glyphWidth + glyphWidth / 3) {
            if (random() % 7 == 0) {
                x += glyphWidth;  // a word gap
                continue;
            }
            const unsigned shape = random();
            if (shape & 1) FillBlack(page, x, line, x + stroke, line + glyphHeight);
            if (shape & 2) FillBlack(page, x + glyphWidth - stroke, line, x + glyphWidth, line + glyphHeight);
            if (shape & 4) FillBlack(page, x, line, x + glyphWidth, line + stroke);
            if (shape & 8) FillBlack(page, x, line + glyphHeight / 2, x + glyphWidth, line + glyphHeight / 2 + stroke);
            if (shape & 16) FillBlack(page, x, line + glyphHeight - stroke, x + glyphWidth, line + glyphHeight);
        }
    }
}

// A page with a separator symbol at the top and a few lines of text below it.
sv::vx::Raster SeparatorPage(BarcodeFormat format, const std::string& value, unsigned seed) {
    sv::vx::Raster page = BlankPage();
    const bool qr = format == BarcodeFormat::QRCode;
    PlaceSymbol(page, format, value, kPageWidth / 2, kPageHeight / 6, qr ? 8 : 3, kDpi / 2);
    AddTextLines(page, seed, kPageHeight / 3, kPageHeight / 2);
    return page;
}

// A content page: text only.
sv::vx::Raster ContentPage(unsigned seed) {
    sv::vx::Raster page = BlankPage();
    AddTextLines(page, seed, kPageHeight / 10, kPageHeight * 9 / 10);
    return page;
}

// Documents of a separator page (the value) followed by content pages, written as one file.
void WriteBatch(const std::string& path, const std::string& format, BarcodeFormat symbology,
                const std::vector<std::pair<std::string, int>>& documents, unsigned& seed) {
    sv::vx::DocumentWriter writer(path, sv::vx::DocumentWriter::Start::New, sv::vx::WriteOptions{}, format);
    for (const auto& [value, pages] : documents) {
        writer.AppendPage(SeparatorPage(symbology, value, seed++), nullptr);
        for (int i = 0; i < pages; ++i) writer.AppendPage(ContentPage(seed++), nullptr);
    }
    writer.Commit();
}

void WriteScans(const std::string& folder) {
    std::filesystem::create_directories(folder);
    unsigned seed = 1;
    // invoices.tif (G4): INV-1001 (2 pages), INV-1002 (1 page), INV-1003 (3 pages).
    WriteBatch(folder + "/invoices.tif", "TIFF", BarcodeFormat::Code128,
               {{"INV-1001", 2}, {"INV-1002", 1}, {"INV-1003", 3}}, seed);
    // orders.pdf: ORD-2001 (1 page), ORD-2002 (2 pages), the separators QR codes.
    WriteBatch(folder + "/orders.pdf", "PDF", BarcodeFormat::QRCode, {{"ORD-2001", 1}, {"ORD-2002", 2}}, seed);
}

void Set(pugi::xml_node root, const std::string& path, const std::string& value) {
    sv::EnsureElementPath(root, path, false).text().set(value.c_str());
}

void WriteProject(const std::string& folder) {
    sv::SvReports reports;
    reports.NewReport("$RSES", "Session report");
    reports.NewReport("$RDOC", "Output pages");

    sv::XmlDoc project = sv::NewXmlDocument("Sortivo", "ISO-8859-1");
    pugi::xml_node root = project->document_element().append_child("Root");
    Set(root, "Main/Profile", "105");             // document processing
    Set(root, "Doc/Profile", "101");              // separate: a document begins at a separator page
    Set(root, "Doc/SecondaryBc", "103");          // the second barcode may stand for the first
    Set(root, "Doc/DeleteDocIdPage", "1");        // separator pages are not kept in the documents
    // Each document is named by the separator's value, whichever of the two barcodes it is, and
    // keeps the format of its input.
    Set(root, "Doc/FileName", sv::GetOutputFolderTemplate() + "|<BcValue>|<InpExt>");
    Set(root, "Barcode1/Type", "3");              // Code 128
    Set(root, "Barcode2/Type", "36");             // QR
    Set(root, "Input/Tiff", "1");
    Set(root, "Input/Pdf", "1");
    Set(root, "Input/Source", "\"" + folder + "/scans\" ");  // opened in the window, it runs as it is
    Set(root, "Output/Root", folder + "/out/");
    Set(root, "Reports/Reports1", reports.reportsText);
    Set(root, "Reports/Selected", reports.selectedText);
    sv::SaveXml(project, folder + "/demo.svp");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: demo-job <folder>" << std::endl;
        return 2;
    }
    try {
        const std::string folder = std::filesystem::absolute(argv[1]).lexically_normal().string();
        WriteScans(folder + "/scans");
        WriteProject(folder);
        std::cout << folder << "/demo.svp" << std::endl;
    } catch (const std::exception& error) {
        std::cerr << "demo-job: " << error.what() << std::endl;
        return 1;
    }
    return 0;
}
