// Damaged and hostile files through every entry point of the imaging component:
// each format cut at several points, garbage behind each format's signature, and
// the special cases (no pages, encrypted, missing). Every failure must be a clear
// SvError or error answer, never a crash, and a failed append keeps its destination.

#include "tests/support/Fixtures.h"
#include "WriterSupport.h"

#include "foundation/SvError.h"
#include "platform/vexilon/codecs/PageLoader.h"
#include "platform/vexilon/objects/ImageObject.h"
#include "platform/vexilon/objects/VxCxImage.h"

#include <gtest/gtest.h>
#include <qpdf/QPDFWriter.hh>
#include <pugixml.hpp>
#include <tiffio.h>

#include <QImage>
#include <QString>

#include <algorithm>
#include <filesystem>

namespace sv::vx::test {
namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<std::uint8_t>;

struct BadFile {
    std::string name;
    Bytes bytes;
    std::string format;  // what the intact file was
    int pages = 1;       // pages of the intact file: at least one of them must be refused
};

Bytes Cut(const Bytes& b, double part) {
    return Bytes(b.begin(), b.begin() + static_cast<long>(static_cast<double>(b.size()) * part));
}

Bytes Garbage(std::size_t size, unsigned seed) {
    Bytes g(size);
    for (std::size_t i = 0; i < size; ++i) g[i] = static_cast<std::uint8_t>((i * 7919 + seed * 104729) % 251);
    return g;
}

Bytes QtFile(const TempDir& dir, const char* name) {
    QImage colour(60, 40, QImage::Format_RGB888);
    colour.fill(QColor(200, 30, 40));
    for (int x = 0; x < 60; x += 3) colour.setPixelColor(x, x % 40, QColor(10, 20, 30));
    const std::string path = dir.File(name);
    if (!colour.save(QString::fromStdString(path))) throw std::runtime_error(std::string("cannot write ") + name);
    return ReadBytes(path);
}

// The intact files, one per format, and from them the damaged ones.
struct Corpus {
    TempDir dir;
    std::string goodTiff, goodPdf, goodJpeg;
    std::vector<BadFile> bad;

    Corpus() {
        goodTiff = dir.File("good.tif");
        TiffOptions g4;
        g4.compression = COMPRESSION_CCITTFAX4;
        WriteTiff(goodTiff, {MakePattern(80, 60, 1, 300, 1), MakePattern(80, 60, 1, 300, 2),
                             MakePattern(80, 60, 1, 300, 3)}, g4);
        const std::string lzw = dir.File("lzw.tif");
        TiffOptions lzwStrips;
        lzwStrips.compression = COMPRESSION_LZW;
        lzwStrips.rowsPerStrip = 8;
        WriteTiff(lzw, {MakePattern(64, 48, 8, 200, 4), MakePattern(64, 48, 24, 200, 5)}, lzwStrips);
        goodPdf = dir.File("good.pdf");
        WritePdf(goodPdf, {{PdfPage::Kind::ScannedImage, MakePattern(200, 100, 1, 100, 1), PdfPage::Encoding::G4},
                           {PdfPage::Kind::ScannedImage, MakePattern(120, 80, 24, 100, 2), PdfPage::Encoding::Dct},
                           {PdfPage::Kind::Vector}});
        goodJpeg = dir.File("good.jpg");
        WriteBytes(goodJpeg, MakeJpeg(MakePattern(64, 48, 24, 96, 1)));

        const struct {
            std::string ext, format;
            Bytes bytes;
            int pages;
        } intact[] = {{"tif", "TIFF", ReadBytes(goodTiff), 3},
                      {"tif", "TIFF", ReadBytes(lzw), 2},
                      {"pdf", "PDF", ReadBytes(goodPdf), 3},
                      {"jpg", "JPEG", ReadBytes(goodJpeg), 1},
                      {"png", "PNG", QtFile(dir, "good.png"), 1},
                      {"bmp", "BMP", QtFile(dir, "good.bmp"), 1},
                      {"gif", "GIF", MakeGif(MakeIndexPattern(37, 23, 6)), 1}};
        int n = 0;
        for (const auto& f : intact) {
            const std::string stem = "f" + std::to_string(n++) + "_";
            bad.push_back({stem + "header." + f.ext, Bytes(f.bytes.begin(), f.bytes.begin() + 16), f.format, f.pages});
            for (const double part : {0.1, 0.3, 0.6, 0.9}) {
                bad.push_back({stem + "cut" + std::to_string(static_cast<int>(part * 100)) + "." + f.ext,
                               Cut(f.bytes, part), f.format, f.pages});
            }
            // The signature kept, everything behind it garbage.
            Bytes g = Garbage(4000, static_cast<unsigned>(n));
            std::copy(f.bytes.begin(), f.bytes.begin() + 8, g.begin());
            bad.push_back({stem + "garbage." + f.ext, g, f.format, f.pages});
        }
        bad.push_back({"empty.tif", {}, "TIFF", 1});
        bad.push_back({"noise.tif", Garbage(5000, 99), "TIFF", 1});
        bad.push_back({"bad_ifd.tif", {'I', 'I', 42, 0, 0xFF, 0xFF, 0xFF, 0x7F}, "TIFF", 1});
        const std::string noPages = "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
                                    "2 0 obj << /Type /Pages /Kids [] /Count 0 >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n";
        bad.push_back({"no_pages.pdf", Bytes(noPages.begin(), noPages.end()), "PDF", 1});
        const std::string locked = dir.File("locked.pdf");
        WritePdf(locked, {{PdfPage::Kind::Vector}}, "secret");
        bad.push_back({"locked.pdf", ReadBytes(locked), "PDF", 1});

        for (const BadFile& b : bad) WriteBytes(Path(b), b.bytes);
    }

    std::string Path(const BadFile& b) const { return dir.File(b.name); }
};

const Corpus& TheCorpus() {
    static const Corpus corpus;
    return corpus;
}

void ExpectNoAnswerOrXml(const std::string& answer, const std::string& context) {
    if (answer.empty()) return;
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_string(answer.c_str())) << context << ": " << answer;
}

TEST(BadInput, OpenPageAndInfoRefuseCleanly) {
    const Corpus& c = TheCorpus();
    ImageObject img;
    for (const BadFile& b : c.bad) {
        const std::string path = c.Path(b);
        int refused = 0;
        for (int page = 1; page <= b.pages; ++page) {
            try {
                img.OpenPage(path, page);
            } catch (const SvError& e) {
                ++refused;
                EXPECT_NE(std::string(e.description()).find(path), std::string::npos) << b.name << ": " << e.what();
            }
            ExpectNoAnswerOrXml(img.RunCommand("TiffInfoXml[" + path + "?" + std::to_string(page) + "]"), b.name);
        }
        EXPECT_GT(refused, 0) << b.name << " opened every page";
        ExpectNoAnswerOrXml(img.RunCommand("TiffInfoXml[" + path + "]"), b.name);
        ExpectNoAnswerOrXml(img.RunCommand("HashInfoXml[" + path + "]"), b.name);
    }
    // Files that are unreadable as a whole give no answer at all.
    for (const char* name : {"empty.tif", "noise.tif", "bad_ifd.tif", "f0_header.tif", "locked.pdf"}) {
        EXPECT_EQ(img.RunCommand("TiffInfoXml[" + c.dir.File(name) + "]"), "") << name;
    }

    // Missing files, pages out of range, and the reason for an encrypted PDF.
    img.OpenPage(c.goodTiff, 2);
    const std::pair<std::string, int> refused[] = {{c.dir.File("missing.tif"), 1}, {c.goodTiff, 0}, {c.goodTiff, 4},
                                                   {c.goodPdf, 4}, {c.goodJpeg, 2}, {c.goodPdf, -1}};
    for (const auto& [path, page] : refused) EXPECT_THROW(img.OpenPage(path, page), SvError) << path << " " << page;
    try {
        img.OpenPage(c.dir.File("locked.pdf"), 1);
        ADD_FAILURE() << "an encrypted PDF opened";
    } catch (const SvError& e) {
        EXPECT_NE(std::string(e.description()).find("encrypted"), std::string::npos) << e.what();
    }
    // Each refusal kept the page held before.
    ASSERT_TRUE(img.Source());
    EXPECT_EQ(img.Source()->path, c.goodTiff);
    EXPECT_EQ(img.Source()->pageNumber, 2);
}

TEST(BadInput, VxCxImageRaisesAndReports) {
    const Corpus& c = TheCorpus();
    VxCxImage img;
    for (const BadFile& b : c.bad) {
        const std::string path = c.Path(b);
        int refused = 0;
        for (int page = 1; page <= b.pages; ++page) {
            try {
                img.LoadPage(path, page == 1 ? 0 : page);
                EXPECT_TRUE(img.IsValid()) << b.name;
            } catch (const SvError&) {
                ++refused;
                EXPECT_FALSE(img.IsValid()) << b.name;
                EXPECT_NE(img.ErrorText(), "") << b.name;
            }
        }
        EXPECT_GT(refused, 0) << b.name << " loaded every page";
        try {
            EXPECT_LE(img.PageCount(path), b.pages) << b.name;
        } catch (const SvError&) {
            EXPECT_NE(img.ErrorText(), "") << b.name;
        }
    }
}

// The file offsets of the directories of a TIFF, page by page.
std::vector<std::uint64_t> DirectoryOffsets(const std::string& path) {
    std::vector<std::uint64_t> offsets;
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (!tif) return offsets;
    do {
        offsets.push_back(TIFFCurrentDirOffset(tif));
    } while (TIFFReadDirectory(tif));
    TIFFClose(tif);
    return offsets;
}

// A multi-page TIFF cut inside its chain of page directories is damaged as a whole: it is
// neither counted as the pages before the cut nor read, so a run reports it instead of
// taking it as a shorter file.
TEST(BadInput, ATiffWhosePageChainIsCutIsRefusedWhole) {
    TempDir dir;
    const std::string intact = dir.File("intact.tif");
    std::vector<Raster> pages;
    for (unsigned i = 0; i < 4; ++i) pages.push_back(MakePattern(120, 90, 1, 200, 40 + i));
    WriteTiff(intact, pages, TiffOptions{COMPRESSION_CCITTFAX4});
    const Bytes bytes = ReadBytes(intact);
    const std::vector<std::uint64_t> dirs = DirectoryOffsets(intact);
    ASSERT_EQ(dirs.size(), 4u);
    ASSERT_TRUE(std::is_sorted(dirs.begin(), dirs.end()));

    // The error says which pages were found and which were not, with libtiff's reason once.
    const struct {
        const char* name;
        std::uint64_t size;
        const char* found;
    } cuts[] = {{"inside the last directory", dirs[3] + 6, "pages 1 to 3 were found, the pages after page 3 cannot be found ("},
                {"before the last directory", dirs[3], "pages 1 to 3 were found, the pages after page 3 cannot be found ("},
                {"just before the third directory", dirs[2] - 1,
                 "pages 1 to 2 were found, the pages after page 2 cannot be found ("},
                {"inside the second directory", dirs[1] + 2, "page 1 was found, the pages after it cannot be found ("}};
    ImageObject img;
    VxCxImage vx;
    EXPECT_NE(img.RunCommand("TiffInfoXml[" + intact + "]").find("<pages>4</pages>"), std::string::npos);
    for (const auto& cut : cuts) {
        SCOPED_TRACE(cut.name);
        const std::string path = dir.File(std::string("cut") + std::to_string(cut.size) + ".tif");
        WriteBytes(path, Bytes(bytes.begin(), bytes.begin() + static_cast<long>(cut.size)));
        EXPECT_EQ(img.RunCommand("TiffInfoXml[" + path + "]"), "");
        EXPECT_EQ(img.RunCommand("TiffInfoXml[" + path + "?1]"), "");
        try {
            img.OpenPage(path, 1);
            ADD_FAILURE() << "a page of the cut file opened";
        } catch (const SvError& e) {
            const std::string text = e.description();
            EXPECT_EQ(text.rfind(std::string("Damaged or incomplete TIFF file: ") + cut.found, 0), 0u) << text;
            EXPECT_TRUE(text.ends_with("): " + path)) << text;
            EXPECT_EQ(text.find(path), text.size() - path.size()) << "the path once: " << text;
        }
        EXPECT_THROW(vx.PageCount(path), SvError);
    }
}

// Three scanned pages as an image-to-PDF tool writes them (each page, its content and its JPEG
// image in turn, the page tree and catalogue after them, the cross-reference table and trailer
// last), cut at two thirds of its bytes: without a trailer no reader finds the document's root,
// so no page opens and the file is reported damaged, not as a file without scanned pages.
TEST(BadInput, AnImagePdfCutShortOpensNoPageAndSaysItIsDamaged) {
    TempDir dir;
    std::vector<std::string> objects;
    for (int p = 0; p < 3; ++p) {
        const std::vector<std::uint8_t> jpeg = MakeJpeg(MakePattern(300, 200, 24, 100, 60 + static_cast<unsigned>(p)));
        objects.push_back("<< /Type /Page /Parent 10 0 R /MediaBox [0 0 216 144] /Contents " + std::to_string(3 * p + 2) +
                          " 0 R /Resources << /XObject << /Im0 " + std::to_string(3 * p + 3) + " 0 R >> >> >>");
        objects.push_back(PdfStream("", "q\n216 0 0 144 0 0 cm\n/Im0 Do\nQ"));
        objects.push_back(PdfStream("/Type /XObject /Subtype /Image /Width 300 /Height 200 /ColorSpace /DeviceRGB "
                                    "/BitsPerComponent 8 /Filter /DCTDecode",
                                    std::string(jpeg.begin(), jpeg.end())));
    }
    objects.push_back("<< /Type /Pages /Kids [1 0 R 4 0 R 7 0 R] /Count 3 >>");
    objects.push_back("<< /Type /Catalog /Pages 10 0 R >>");
    const std::string whole = dir.File("whole.pdf"), cut = dir.File("cut.pdf");
    WriteRawPdf(whole, objects, 11);
    ASSERT_EQ(PageCount(whole), 3);
    Bytes bytes = ReadBytes(whole);
    bytes.resize(bytes.size() * 2 / 3);
    WriteBytes(cut, bytes);

    ImageObject img;
    EXPECT_EQ(img.RunCommand("TiffInfoXml[" + cut + "]"), "");
    for (int page = 1; page <= 3; ++page) {
        try {
            LoadPage(cut, page);
            ADD_FAILURE() << "page " << page << " of the cut file opened";
        } catch (const SvError& e) {
            EXPECT_EQ(std::string(e.description()), "Cannot open PDF file (damaged or not a PDF): " + cut);
        }
    }
}

// Three G4 pages with the catalogue and the page tree before the pages, as image-to-PDF tools
// write them through a writer that puts what the first page needs first, cross-reference table
// and trailer included (linearized; also with its objects in object streams), cut anywhere from a
// tenth to four fifths of its bytes: a reader then finds the catalogue but no page, and the file
// is damaged, not one without scanned pages.
TEST(BadInput, AnImagePdfWithItsCatalogueFirstCutShortSaysItIsDamaged) {
    TempDir dir;
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>",
                                        "<< /Type /Pages /Kids [3 0 R 6 0 R 9 0 R] /Count 3 >>"};
    for (int p = 0; p < 3; ++p) {
        const Raster page = MakePattern(400, 300, 1, 200, 70 + static_cast<unsigned>(p));
        const std::vector<std::uint8_t> g4 = EncodeG4(page);
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 144 108] /Resources << /XObject << /Im0 " +
                          std::to_string(3 * p + 4) + " 0 R >> >> /Contents " + std::to_string(3 * p + 5) + " 0 R >>");
        objects.push_back(PdfStream("/Type /XObject /Subtype /Image /Width 400 /Height 300 /ColorSpace /DeviceGray "
                                    "/BitsPerComponent 1 /Filter /CCITTFaxDecode /DecodeParms << /K -1 /Columns 400 "
                                    "/Rows 300 /BlackIs1 false >>",
                                    std::string(g4.begin(), g4.end())));
        objects.push_back(PdfStream("", "q\n144 0 0 108 0 0 cm\n/Im0 Do\nQ"));
    }
    const std::string plain = dir.File("plain.pdf");
    WriteRawPdf(plain, objects);
    for (const bool objectStreams : {false, true}) {
        const std::string whole = dir.File("whole.pdf");
        {
            QPDF pdf;
            pdf.processFile(plain.c_str());
            QPDFWriter writer(pdf, whole.c_str());
            writer.setLinearization(true);
            if (objectStreams) writer.setObjectStreamMode(qpdf_o_generate);
            writer.write();
        }
        PdfOptions scannedOnly;
        scannedOnly.readMode = 1;
        ASSERT_EQ(PageCount(whole, scannedOnly), 3);
        const Bytes bytes = ReadBytes(whole);
        for (int tenths = 1; tenths <= 8; ++tenths) {
            SCOPED_TRACE(std::to_string(tenths * 10) + "%" + (objectStreams ? " with object streams" : ""));
            const std::string cut = dir.File("cut.pdf");
            WriteBytes(cut, Bytes(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() * tenths / 10)));
            for (const int mode : {1, 2}) {
                PdfOptions options;
                options.readMode = mode;
                try {
                    const int pages = PageCount(cut, options);
                    ADD_FAILURE() << pages << " pages counted in read mode " << mode;
                } catch (const SvError& e) {
                    EXPECT_NE(std::string(e.description()).find("(damaged"), std::string::npos) << e.description();
                }
            }
        }
    }
}

// Appends from a damaged source answer an error and leave an existing destination
// byte for byte as it was; so do appends into a damaged destination.
TEST(BadInput, AppendsFailWithoutTouchingTheDestination) {
    const Corpus& c = TheCorpus();
    ImageObject img;
    VxCxImage vx;
    const std::string tiffDest = c.dir.File("dest.tif"), pdfDest = c.dir.File("dest.pdf");
    fs::copy_file(c.goodTiff, tiffDest, fs::copy_options::overwrite_existing);
    fs::copy_file(c.goodPdf, pdfDest, fs::copy_options::overwrite_existing);
    const Bytes tiffBefore = ReadBytes(tiffDest), pdfBefore = ReadBytes(pdfDest);

    for (const BadFile& b : c.bad) {
        const std::string path = c.Path(b);
        const std::string range = b.format == "JPEG" || b.format == "PNG" || b.format == "BMP" || b.format == "GIF"
                                      ? "?page=0?pages=0"
                                      : "?page=1?pages=" + std::to_string(b.pages);

        EXPECT_NE(img.RunCommand("AppendPages[" + tiffDest + "?src=" + path + "?page=1?pages=" +
                                 std::to_string(b.pages) + "]"),
                  "")
            << b.name;
        EXPECT_NE(img.RunCommand("Jpeg2Tiff[" + tiffDest + "?src=" + path + "]"), "") << b.name;
        EXPECT_EQ(ReadBytes(tiffDest), tiffBefore) << b.name;

        vx.SetParam("PdfAppendImagePages", pdfDest + "?src=" + path + range);
        EXPECT_NE(vx.ErrorText(), "") << b.name;
        vx.SetParam("PdfAppendPdfPages", pdfDest + "?src=" + path + range);
        EXPECT_NE(vx.ErrorText(), "") << b.name;
        EXPECT_EQ(ReadBytes(pdfDest), pdfBefore) << b.name;

        // The damaged file as the destination of a good page (an empty file and a
        // PDF without pages are sound destinations).
        if (b.name == "empty.tif" || b.name == "no_pages.pdf") continue;
        if (b.format == "TIFF") {
            EXPECT_NE(img.RunCommand("AppendPages[" + path + "?src=" + c.goodTiff + "?page=1?pages=1]"), "") << b.name;
            EXPECT_NE(img.RunCommand("Jpeg2Tiff[" + path + "?src=" + c.goodJpeg + "]"), "") << b.name;
        } else if (b.format == "PDF") {
            vx.SetParam("PdfAppendImagePages", path + "?src=" + c.goodTiff + "?page=1?pages=1");
            EXPECT_NE(vx.ErrorText(), "") << b.name;
            vx.SetParam("PdfAppendPdfPages", path + "?src=" + c.goodPdf + "?page=1?pages=1");
            EXPECT_NE(vx.ErrorText(), "") << b.name;
        }
        if (b.format == "TIFF" || b.format == "PDF") { EXPECT_EQ(ReadBytes(path), b.bytes) << b.name; }
    }
}

}  // namespace
}  // namespace sv::vx::test
