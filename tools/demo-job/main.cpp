// demo-job <folder>: writes the demo job into the folder: a small batch of scanned pages in
// <folder>/scans (a multi-page TIFF whose documents begin with a Code 128 separator page, a
// multi-page PDF whose documents begin with a QR code page) and the project <folder>/demo.svp
// that separates them into documents under <folder>/out with a session report and a pages report.
// The project is plain XML, so it can be read and changed by hand.
#include "foundation/UtilXmlAPI.h"
#include "processing/OutputFolders.h"
#include "reports/SvReports.h"
#include "tests/support/BarcodePages.h"
#include "tests/support/Fixtures.h"

#include <ZXing/BarcodeFormat.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace {

using ZXing::BarcodeFormat;
namespace vxt = sv::vx::test;

constexpr int kDpi = 200;

// A page with a separator symbol at the top and a few lines of text-like marks below it.
sv::vx::Raster SeparatorPage(BarcodeFormat format, const std::string& value, unsigned seed) {
    vxt::PageCanvas page(kDpi);
    const double unit = format == BarcodeFormat::QRCode ? 8 : 3;
    page.Place(vxt::ZxSymbol(format, value), page.Width() / 2.0, page.Height() / 6.0, unit);
    page.AddTextClutter(seed, page.Height() / 3, page.Height() / 2);
    return page.Finish(1);
}

// A content page: text-like marks only.
sv::vx::Raster ContentPage(unsigned seed) {
    vxt::PageCanvas page(kDpi);
    page.AddTextClutter(seed, page.Height() / 10, page.Height() * 9 / 10);
    return page.Finish(1);
}

void WriteScans(const std::string& folder) {
    std::filesystem::create_directories(folder);
    // invoices.tif: INV-1001 (2 pages), INV-1002 (1 page), INV-1003 (3 pages).
    std::vector<sv::vx::Raster> tiff;
    unsigned seed = 1;
    for (const auto& [value, pages] : std::vector<std::pair<std::string, int>>{{"INV-1001", 2}, {"INV-1002", 1},
                                                                               {"INV-1003", 3}}) {
        tiff.push_back(SeparatorPage(BarcodeFormat::Code128, value, seed++));
        for (int i = 0; i < pages; ++i) tiff.push_back(ContentPage(seed++));
    }
    vxt::TiffOptions g4;
    g4.compression = 4;
    vxt::WriteTiff(folder + "/invoices.tif", tiff, g4);

    // orders.pdf: ORD-2001 (1 page), ORD-2002 (2 pages), the separators QR codes.
    std::vector<vxt::PdfPage> pdf;
    for (const auto& [value, pages] : std::vector<std::pair<std::string, int>>{{"ORD-2001", 1}, {"ORD-2002", 2}}) {
        vxt::PdfPage separator;
        separator.kind = vxt::PdfPage::Kind::ScannedImage;
        separator.encoding = vxt::PdfPage::Encoding::G4;
        separator.image = SeparatorPage(BarcodeFormat::QRCode, value, seed++);
        pdf.push_back(separator);
        for (int i = 0; i < pages; ++i) {
            vxt::PdfPage content = separator;
            content.image = ContentPage(seed++);
            pdf.push_back(content);
        }
    }
    vxt::WritePdf(folder + "/orders.pdf", pdf);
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
