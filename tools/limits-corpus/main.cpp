// limits-corpus: the pages of the limits measurement (tools/limits-run), made by code.
//   limits-corpus pages <folder> [set ...]   (the sets named, or all)
//     <folder>/letters   200 one-page letter PDFs drawn as vectors (60 lines of 10-point Helvetica),
//                        every fifth with a Code 128 separator drawn as bars
//     <folder>/book      one PDF of 120 such pages (letters, forms, drawings in turn), a separator
//                        every tenth page, Code 128 and QR Code in turn
//     <folder>/kinds/<kind>  a file of each ordinary kind of page: A4, A3 and letter paper at 200,
//                        300 and 600 dpi in black and white (G4), grey and colour (LZW), JPEG files,
//                        scanned PDFs, PDFs drawn as vectors, an A0 drawing in black and white at
//                        300 dpi, an A3 colour JPEG at 600 dpi with symbols of five symbologies
//                        at five angles, and the office pages drawn as vectors (letter, form, table,
//                        drawings, maps, chart, hatched plan, scanned page with its text, Type 3
//                        text, annotated form); their documents begin with a Code 128 or a QR
//                        Code separator
//     <folder>/hostile/<page>  each hostile page of the page budget in a folder of its own
//     <folder>/drawing/<kind>-<size>  each page kind of the drawing measure at the size it was
//                        seen at and at the largest size the measure accepts, each in a folder of
//                        its own
//   limits-corpus kind <kind> <size> <file.pdf>
//     one page of a kind of the drawing measure at a size (the kind's name as the table gives it)
//   limits-corpus edges <folder> [kind ...]
//     the largest size of each kind (or those named) the measure accepts, found by bisection with
//     pages written in the folder
//   limits-corpus measure <file.pdf> [dpi]
//     the measure of each page's drawing (PdfDrawingCost.h) at the resolution (300 dpi): its work
//     against its limit, each kind's work and count, and the measure's own processor time
//   limits-corpus project <demo|report> <output-root> <project.svp>
//     demo: the demo project's reading and splitting (Code 128, else QR Code, at any angle; a
//     document begins at a separator page, named by its value), separator pages kept, a session
//     report and an output pages report; report: a reporting project reading every symbology at
//     any angle, with a session report.
#include "foundation/UtilXmlAPI.h"
#include "platform/vexilon/Raster.h"
#include "processing/OutputFolders.h"
#include "reports/SvReports.h"
#include "sessioncore/ProjectSettings.h"
#include "tests/platform/vexilon/BudgetPages.h"
#include "tests/platform/vexilon/DrawingKindPages.h"
#include "tests/platform/vexilon/OrdinaryPdfPages.h"
#include "tests/platform/vexilon/VectorPages.h"
#include "tests/support/BarcodePages.h"
#include "tests/support/Fixtures.h"
#include "tests/support/OfficePages.h"
#include "tests/support/PhotoPages.h"

#include "platform/vexilon/codecs/PdfFileSource.h"
#include "platform/vexilon/codecs/PdfPageImages.h"
#include "platform/vexilon/drawing/PdfDrawingCost.h"

#include <ZXing/BarcodeFormat.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace test = sv::vx::test;
using sv::vx::Raster;
using ZXing::BarcodeFormat;

// ---- PDF pages drawn as vectors ----

// A separator symbol drawn as filled boxes, its top left corner at (left, top) in points, `unit`
// points to a module.
std::string SymbolContent(BarcodeFormat format, const std::string& value, double left, double top, double unit) {
    const test::SymbolShape shape = test::ZxSymbol(format, value, 30);
    std::string c = "q 0 g\n";
    char box[128];
    for (const test::SymbolShape::Box& b : shape.boxes) {
        std::snprintf(box, sizeof box, "%.2f %.2f %.2f %.2f re f\n", left + b.x0 * unit, top - b.y1 * unit,
                      (b.x1 - b.x0) * unit, (b.y1 - b.y0) * unit);
        c += box;
    }
    return c + "Q\n";
}

// The content of a letter-sized page of the kind with its separator, if any, in its top right
// corner, where the letter leaves paper.
std::string VectorPageWith(test::VectorPage kind, int seed, BarcodeFormat format, const std::string& value) {
    std::string c = test::VectorPageContent(kind, seed);
    if (!value.empty())
        c += "\n" + SymbolContent(format, value, 400, 785, format == BarcodeFormat::QRCode ? 2.2 : 1.0);
    return c;
}

struct VectorPdfPage {
    test::VectorPage kind;
    BarcodeFormat format;
    std::string value;  // empty: no separator
};

void WriteVectorPdf(const std::string& path, const std::vector<VectorPdfPage>& pages) {
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", "",
                                        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    std::string kids;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        const int page = static_cast<int>(objects.size()) + 1;
        kids += std::to_string(page) + " 0 R ";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> "
                          ">> /Contents " + std::to_string(page + 1) + " 0 R >>");
        objects.push_back(test::PdfStream(
            "", VectorPageWith(pages[p].kind, static_cast<int>(p), pages[p].format, pages[p].value)));
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>";
    test::WriteRawPdf(path, objects);
}

std::string Numbered(const std::string& prefix, int n, int width = 3) {
    std::string digits = std::to_string(n);
    return prefix + std::string(static_cast<std::size_t>(std::max(0, width - static_cast<int>(digits.size()))), '0') +
           digits;
}

void WriteLetters(const std::string& folder) {
    std::filesystem::create_directories(folder);
    for (int i = 0; i < 200; ++i) {
        const std::string value = i % 5 == 0 ? Numbered("LTR-", i) : "";
        WriteVectorPdf(folder + "/" + Numbered("letter-", i) + ".pdf",
                       {{test::VectorPage::Letter, BarcodeFormat::Code128, value}});
    }
}

void WriteBook(const std::string& folder) {
    std::filesystem::create_directories(folder);
    constexpr test::VectorPage kinds[] = {test::VectorPage::Letter, test::VectorPage::Form, test::VectorPage::Drawing};
    std::vector<VectorPdfPage> pages;
    for (int i = 0; i < 120; ++i) {
        const bool separator = i % 10 == 0;
        pages.push_back({kinds[i % 3], i % 20 == 0 ? BarcodeFormat::Code128 : BarcodeFormat::QRCode,
                         separator ? Numbered("BOOK-", i) : ""});
    }
    WriteVectorPdf(folder + "/book.pdf", pages);
}

// ---- Scanned pages ----

struct Paper {
    double widthInches, heightInches;
};
constexpr Paper kA4{8.27, 11.69}, kA3{11.69, 16.54}, kLetter{8.5, 11.0};

enum class Form { G4Tiff, GreyTiff, ColourTiff, GreyJpeg, ColourJpeg, G4Pdf, JpegPdf };

struct ScanKind {
    const char* name;
    Paper paper;
    int dpi;
    Form form;
};

// A4, A3 and letter paper at 200, 300 and 600 dpi in black and white, grey and colour, as TIFF,
// JPEG and PDF files.
constexpr ScanKind kScanKinds[] = {
    {"a4-200-bw", kA4, 200, Form::G4Tiff},          {"a4-300-bw", kA4, 300, Form::G4Tiff},
    {"a4-600-bw", kA4, 600, Form::G4Tiff},          {"letter-300-bw", kLetter, 300, Form::G4Tiff},
    {"a3-300-bw", kA3, 300, Form::G4Tiff},          {"a4-200-grey", kA4, 200, Form::GreyTiff},
    {"a4-300-grey", kA4, 300, Form::GreyTiff},      {"a3-300-grey", kA3, 300, Form::GreyTiff},
    {"letter-600-grey", kLetter, 600, Form::GreyTiff}, {"a4-200-colour", kA4, 200, Form::ColourTiff},
    {"a4-300-colour", kA4, 300, Form::ColourTiff},  {"a4-600-colour", kA4, 600, Form::ColourTiff},
    {"a3-200-colour", kA3, 200, Form::ColourTiff},  {"a4-200-jpeg-grey", kA4, 200, Form::GreyJpeg},
    {"a4-300-jpeg-colour", kA4, 300, Form::ColourJpeg}, {"letter-200-jpeg-colour", kLetter, 200, Form::ColourJpeg},
    {"a4-300-pdf-bw", kA4, 300, Form::G4Pdf},       {"a4-200-pdf-colour", kA4, 200, Form::JpegPdf},
};

bool Colour(Form form) { return form == Form::ColourTiff || form == Form::ColourJpeg || form == Form::JpegPdf; }
bool BlackAndWhite(Form form) { return form == Form::G4Tiff || form == Form::G4Pdf; }

// The colour scan of a grey page: cream paper, blue-black ink.
Raster Coloured(const Raster& grey) {
    Raster r = Raster::Blank(grey.width, grey.height, 24, grey.xDpi, grey.yDpi);
    for (int y = 0; y < grey.height; ++y) {
        const std::uint8_t* g = grey.Row(y);
        std::uint8_t* c = r.Row(y);
        for (int x = 0; x < grey.width; ++x) {
            c[3 * x] = static_cast<std::uint8_t>(g[x] * 250 / 255);
            c[3 * x + 1] = static_cast<std::uint8_t>(g[x] * 244 / 255);
            c[3 * x + 2] = static_cast<std::uint8_t>(20 + g[x] * 210 / 255);
        }
    }
    return r;
}

// Page `index` of a kind's four: office pages in turn, a Code 128 separator on the first and a
// QR Code separator on the third, a photo on the second (dithered in black and white).
Raster ScanPage(const ScanKind& kind, int index) {
    constexpr test::OfficePage kinds[] = {test::OfficePage::Letter, test::OfficePage::Form, test::OfficePage::Table,
                                          test::OfficePage::MixedFonts};
    test::PageCanvas canvas(kind.dpi, static_cast<int>(kind.paper.widthInches * kind.dpi),
                            static_cast<int>(kind.paper.heightInches * kind.dpi));
    test::DrawOfficePage(canvas, kinds[index % 4], static_cast<unsigned>(index + 1));
    const test::SeparatorSpot at = test::SeparatorSpotOf(canvas);
    const std::string value = std::string(kind.name) + "-" + std::to_string(index + 1);
    if (index == 0) canvas.Place(test::ZxSymbol(BarcodeFormat::Code128, value, 30), at.cx, at.cy, at.unit);
    if (index == 2) canvas.Place(test::ZxSymbol(BarcodeFormat::QRCode, value), at.cx, at.cy + 2 * at.unit * 10, at.unit * 2.5);
    if (index == 1) {
        const int w = canvas.Width(), h = canvas.Height();
        if (BlackAndWhite(kind.form))
            test::DrawDitheredPhoto(canvas, w / 2, h * 2 / 3, w * 2 / 5, h / 4, 11);
        else
            canvas.AddPhoto(11, w / 2, h * 2 / 3, w * 9 / 10, h * 11 / 12);
    }
    const Raster page = canvas.Finish(BlackAndWhite(kind.form) ? 1 : 8);
    return Colour(kind.form) ? Coloured(page) : page;
}

void WriteScanKind(const std::string& folder, const ScanKind& kind) {
    std::filesystem::create_directories(folder);
    std::vector<Raster> pages;
    for (int i = 0; i < 4; ++i) pages.push_back(ScanPage(kind, i));
    switch (kind.form) {
        case Form::G4Tiff:
        case Form::GreyTiff:
        case Form::ColourTiff: {
            test::TiffOptions options;
            options.compression = kind.form == Form::G4Tiff ? 4 : 5;
            test::WriteTiff(folder + "/" + kind.name + ".tif", pages, options);
            break;
        }
        case Form::GreyJpeg:
        case Form::ColourJpeg:
            for (std::size_t i = 0; i < pages.size(); ++i)
                test::WriteBytes(folder + "/" + kind.name + "-" + std::to_string(i + 1) + ".jpg", test::MakeJpeg(pages[i], 75));
            break;
        case Form::G4Pdf:
        case Form::JpegPdf: {
            std::vector<test::PdfPage> pdf;
            for (const Raster& page : pages) {
                test::PdfPage p;
                p.kind = test::PdfPage::Kind::ScannedImage;
                p.image = page;
                p.encoding = kind.form == Form::G4Pdf ? test::PdfPage::Encoding::G4 : test::PdfPage::Encoding::Dct;
                pdf.push_back(p);
            }
            test::WritePdf(folder + "/" + kind.name + ".pdf", pdf);
            break;
        }
    }
}

// An A0 drawing scanned in black and white at 300 dpi: sixteen A4 sheets of line art and tables
// side by side, its number in a Code 128 symbol in its title block.
void WriteA0Drawing(const std::string& folder) {
    std::filesystem::create_directories(folder);
    const int width = 9933, height = 14043;
    test::PageCanvas sheet(300, width, height);
    for (int tile = 0; tile < 16; ++tile) {
        test::PageCanvas a4(300);
        test::DrawOfficePage(a4, tile % 5 == 4 ? test::OfficePage::Table : test::OfficePage::LineArt,
                             static_cast<unsigned>(tile + 40));
        const int left = tile % 4 * (width / 4), top = tile / 4 * (height / 4);
        for (int y = 0; y < a4.Height() && top + y < height; ++y)
            std::copy_n(a4.Pixels() + static_cast<std::size_t>(y) * a4.Width(), std::min(a4.Width(), width - left),
                        sheet.Pixels() + static_cast<std::size_t>(top + y) * width + left);
    }
    sheet.Place(test::ZxSymbol(BarcodeFormat::Code128, "A0-DRAWING-4711", 30), width - 900, height - 500, 4);
    test::TiffOptions g4;
    g4.compression = 4;
    test::WriteTiff(folder + "/a0-300-bw.tif", {sheet.Finish(1)}, g4);
}

// A colour scan of an A3 page at 600 dpi (7016 x 9921 pixels, some 70 million) as one JPEG file:
// a letter with a photo and symbols of five symbologies, each turned its own way.
void WriteA3ColourJpeg(const std::string& folder) {
    std::filesystem::create_directories(folder);
    test::PageCanvas canvas(600, 7016, 9921);
    test::DrawOfficePage(canvas, test::OfficePage::Letter, 78);
    canvas.AddPhoto(12, 700, 6200, 3800, 8600);
    struct Symbol {
        BarcodeFormat format;
        const char* value;
        double cx, cy, unit, degrees;
    };
    constexpr Symbol symbols[] = {
        {BarcodeFormat::Code128, "A3-600-COLOUR-128", 5000, 420, 6, 0},
        {BarcodeFormat::QRCode, "A3 600 COLOUR QR", 5600, 2600, 6, 30},
        {BarcodeFormat::DataMatrix, "A3-600-DM", 5600, 4800, 5, 135},
        {BarcodeFormat::PDF417, "A3 600 COLOUR 417", 5400, 7400, 5, 90},
        {BarcodeFormat::Code39, "A3-600-39", 3200, 9300, 4, 200},
    };
    for (const Symbol& s : symbols) {
        const bool linear = s.format == BarcodeFormat::Code128 || s.format == BarcodeFormat::Code39;
        canvas.Place(linear ? test::ZxSymbol(s.format, s.value, 30) : test::ZxSymbol(s.format, s.value), s.cx, s.cy,
                     s.unit, s.degrees);
    }
    test::WriteBytes(folder + "/a3-600-colour.jpg", test::MakeJpeg(Coloured(canvas.Finish(8)), 75));
}

void WriteVectorKind(const std::string& folder) {
    std::filesystem::create_directories(folder);
    WriteVectorPdf(folder + "/pdf-vector.pdf", {{test::VectorPage::Letter, BarcodeFormat::Code128, "PDF-VECTOR-1"},
                                                {test::VectorPage::Form, BarcodeFormat::Code128, ""},
                                                {test::VectorPage::Drawing, BarcodeFormat::QRCode, "PDF-VECTOR-2"},
                                                {test::VectorPage::Letter, BarcodeFormat::Code128, ""}});
}

void WriteOfficeDrawings(const std::string& folder) {
    std::filesystem::create_directories(folder);
    for (const test::OrdinaryPdfPage& page : test::OrdinaryPdfPages()) {
        std::string name = page.name;
        std::replace(name.begin(), name.end(), ' ', '-');
        page.write(folder + "/" + name + ".pdf");
    }
}

// A page kind of the drawing measure at a size, in a folder of its own: "<kind>-<size>" holding
// "<kind>-<size>.pdf", the kind's name with dashes for spaces.
void WriteDrawingKind(const std::string& folder, const test::DrawingKind& kind, int size) {
    std::string name = kind.name + "-" + std::to_string(size);
    std::replace(name.begin(), name.end(), ' ', '-');
    std::filesystem::create_directories(folder + "/" + name);
    kind.write(folder + "/" + name + "/" + name + ".pdf", size);
}

// Each page kind of the drawing measure at the size it was seen at and at the largest size the
// measure accepts (none where it refuses even the smallest).
void WriteDrawingKinds(const std::string& folder) {
    std::filesystem::create_directories(folder);
    const std::string probe = folder + "/probe.pdf";
    for (const test::DrawingKind& kind : test::DrawingKinds()) {
        WriteDrawingKind(folder, kind, kind.seen);
        const int largest = test::LargestAcceptedSize(kind, probe);
        if (largest > 0 && largest != kind.seen) WriteDrawingKind(folder, kind, largest);
    }
    std::filesystem::remove(probe);
}

// The sets of pages by name; `sets` empty: all of them.
void WritePages(const std::string& folder, const std::vector<std::string>& sets) {
    constexpr std::string_view known[] = {"letters", "book", "kinds", "hostile", "drawing"};
    for (const std::string& set : sets)
        if (std::find(std::begin(known), std::end(known), set) == std::end(known))
            throw std::runtime_error("no set of pages named " + set);
    const auto wanted = [&](std::string_view set) { return sets.empty() || std::find(sets.begin(), sets.end(), set) != sets.end(); };
    if (wanted("letters")) WriteLetters(folder + "/letters");
    if (wanted("book")) WriteBook(folder + "/book");
    if (wanted("kinds")) {
        for (const ScanKind& kind : kScanKinds) WriteScanKind(folder + "/kinds/" + kind.name, kind);
        WriteVectorKind(folder + "/kinds/pdf-vector");
        WriteOfficeDrawings(folder + "/kinds/pdf-office");
        WriteA0Drawing(folder + "/kinds/a0-300-bw");
        WriteA3ColourJpeg(folder + "/kinds/a3-600-colour-jpeg");
    }
    if (wanted("hostile")) {
        for (const test::BudgetPage& page : test::BudgetPages()) {
            const std::string name = page.name.substr(0, page.name.find('.'));
            std::filesystem::create_directories(folder + "/hostile/" + name);
            page.write(folder + "/hostile/" + name + "/" + page.name);
        }
    }
    if (wanted("drawing")) WriteDrawingKinds(folder + "/drawing");
}

// ---- The measure of a file's pages ----

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

void MeasurePages(const std::string& path, double dpi) {
    static const char* kKinds[] = {"operators", "path edges", "painting", "dashes", "glyphs", "images",
                                   "shading", "pattern cells", "groups", "fonts"};
    const double start = ThreadSeconds();
    QPDF pdf;
    sv::vx::ReadPdfWithQpdf(pdf, path);
    int number = 0;
    for (QPDFPageObjectHelper page : QPDFPageDocumentHelper(pdf).getAllPages()) {
        const double pageStart = ThreadSeconds();
        const sv::vx::PdfDrawingLimits limits = sv::vx::PdfDrawingLimitsOf(page, dpi, dpi);
        const sv::vx::PdfDrawingCost cost = sv::vx::MeasurePdfPageDrawing(page, dpi, dpi, limits);
        std::printf("page %d: of limit %.3f%s%s, measured in %.3f s; memory %.0f MB (%s); image pixels %.0f\n", ++number,
                    cost.work / limits.work, cost.over ? ", over" : "", cost.cut ? ", cut short" : "",
                    ThreadSeconds() - pageStart, cost.memory / (1 << 20), cost.memoryWhat.c_str(), cost.imagePixels);
        for (std::size_t k = 0; k < sv::vx::kDrawingWorkKinds; ++k)
            if (cost.workOf[k] > 0)
                std::printf("  %-14s work %.3f of limit, count %.0f\n", kKinds[k], cost.workOf[k] / limits.work, cost.countOf[k]);
    }
    std::printf("all pages measured in %.3f s (file read included)\n", ThreadSeconds() - start);
}

// ---- Projects ----

void Set(pugi::xml_node root, const std::string& path, const std::string& value) {
    sv::EnsureElementPath(root, path, false).text().set(value.c_str());
}

void WriteProject(const std::string& kind, const std::string& outputRoot, const std::string& file) {
    sv::SvReports reports;
    reports.NewReport("$RSES", "Session report");
    sv::XmlDoc project = sv::NewXmlDocument("Sortivo", "ISO-8859-1");
    pugi::xml_node root = project->document_element().append_child("Root");
    Set(root, "Input/Tiff", "1");
    Set(root, "Input/Pdf", "1");
    Set(root, "Input/Jpeg", "1");
    Set(root, "Output/Root", outputRoot + "/");
    if (kind == "demo") {
        reports.NewReport("$RDOC", "Output pages");
        Set(root, "Main/Profile", "105");     // document processing
        Set(root, "Doc/Profile", "101");      // a document begins at a separator page
        Set(root, "Doc/SecondaryBc", "103");  // the second barcode may stand for the first
        Set(root, "Doc/DeleteDocIdPage", "0");
        Set(root, "Doc/FileName", sv::GetOutputFolderTemplate() + "|<BcValue>|<InpExt>");
        Set(root, "Barcode1/Type", "3");   // Code 128
        Set(root, "Barcode2/Type", "36");  // QR
    } else {
        Set(root, "Main/Profile", "104");  // reporting
        Set(root, "Barcode/Autodetect", "0");
        for (const std::string_view key : sv::kReportingSymbologyKeys) Set(root, "Barcode/" + std::string(key), "1");
        Set(root, "Barcode/Orientation", "7");  // any angle
    }
    Set(root, "Reports/Reports1", reports.reportsText);
    Set(root, "Reports/Selected", reports.selectedText);
    sv::SaveXml(project, file);
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (args.size() >= 2 && args[0] == "pages") {
            WritePages(std::filesystem::absolute(args[1]).lexically_normal().string(), {args.begin() + 2, args.end()});
            return 0;
        }
        if ((args.size() == 2 || args.size() == 3) && args[0] == "measure") {
            MeasurePages(args[1], args.size() == 3 ? std::stod(args[2]) : 300);
            return 0;
        }
        if (args.size() >= 2 && args[0] == "edges") {
            const std::string probe = args[1] + "/probe.pdf";
            for (const test::DrawingKind& kind : test::DrawingKinds()) {
                if (args.size() > 2 && std::find(args.begin() + 2, args.end(), kind.name) == args.end()) continue;
                std::printf("%s: %d (seen at %d)\n", kind.name.c_str(), test::LargestAcceptedSize(kind, probe), kind.seen);
                std::fflush(stdout);
            }
            std::filesystem::remove(probe);
            return 0;
        }
        if (args.size() == 4 && args[0] == "kind") {
            for (const test::DrawingKind& kind : test::DrawingKinds()) {
                if (kind.name != args[1]) continue;
                kind.write(args[3], std::stoi(args[2]));
                return 0;
            }
            throw std::runtime_error("no kind of page named " + args[1]);
        }
        if (args.size() == 4 && args[0] == "project" && (args[1] == "demo" || args[1] == "report")) {
            WriteProject(args[1], std::filesystem::absolute(args[2]).lexically_normal().string(), args[3]);
            return 0;
        }
    } catch (const std::exception& error) {
        std::cerr << "limits-corpus: " << error.what() << std::endl;
        return 1;
    }
    std::cerr << "usage: limits-corpus pages <folder> [letters|book|kinds|hostile|drawing ...]\n"
                 "       limits-corpus kind <kind> <size> <file.pdf>\n"
                 "       limits-corpus edges <folder> [kind ...]\n"
                 "       limits-corpus measure <file.pdf> [dpi]\n"
                 "       limits-corpus project <demo|report> <output-root> <project.svp>"
              << std::endl;
    return 2;
}
