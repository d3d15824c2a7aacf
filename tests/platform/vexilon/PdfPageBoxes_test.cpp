// PDF pages copied into a document keep the boxes they are read in, written as plain numbers in
// order: pages whose boxes are reversed, hold a lone sign, lie partly or wholly outside the
// MediaBox, or are inherited, each copy reopened by the reader at the size of its source.

#include "tests/support/Fixtures.h"
#include "WriterSupport.h"

#include "foundation/SvError.h"
#include "platform/vexilon/codecs/DocumentWriter.h"
#include "platform/vexilon/codecs/ImageDocument.h"
#include "platform/vexilon/codecs/PdfPageBoxes.h"

#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <optional>
#include <string>

namespace sv::vx::test {
namespace {

// A one-page PDF with the page's own entries (`page`, e.g. "/MediaBox [0 0 1 1]") and the page
// tree's (`tree`); the page draws a black square.
void WriteBoxPage(const std::string& path, const std::string& page, const std::string& tree = "") {
    WriteRawPdf(path, {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 " + tree + " >>",
                       "<< /Type /Page /Parent 2 0 R " + page + " /Contents 4 0 R /Resources << >> >>",
                       PdfStream("", "0 0 0 rg 20 -80 40 40 re f 20 20 40 40 re f")});
}

struct Size {
    int width = 0, height = 0;
    bool operator==(const Size&) const = default;
};

// The page's size as the reader opens it; none when it does not.
std::optional<Size> OpenedSize(const std::string& path) {
    try {
        ImageDocument doc(path);
        const LoadedPage page = doc.ReadPage(1);
        return Size{page.raster.width, page.raster.height};
    } catch (const SvError&) {
        return std::nullopt;
    }
}

// The box the page itself holds for the key: four numbers, else none.
std::optional<PdfRect> OwnBox(const std::string& path, const char* key) {
    QPDF pdf;
    pdf.processFile(path.c_str());
    QPDFObjectHandle page = QPDFPageDocumentHelper(pdf).getAllPages().front().getObjectHandle();
    QPDFObjectHandle value = page.getKey(key);
    if (!value.isArray() || value.getArrayNItems() != 4) return std::nullopt;
    PdfRect box{};
    for (int i = 0; i < 4; ++i) {
        if (!value.getArrayItem(i).isNumber()) return std::nullopt;
        box[static_cast<std::size_t>(i)] = value.getArrayItem(i).getNumericValue();
    }
    return box;
}

std::string BoxText(const PdfRect& b) {
    return std::to_string(b[0]) + " " + std::to_string(b[1]) + " " + std::to_string(b[2]) + " " + std::to_string(b[3]);
}

struct BoxCase {
    const char* name;
    const char* page;  // the page's own entries
    const char* tree;  // the page tree's
    PdfRect media;     // the copy's MediaBox
    std::optional<PdfRect> crop;  // the copy's CropBox, none when it has none
    bool sourceOpens;  // the source page is one the reader draws
};

TEST(PdfPageBoxes, EachCopiedPageHoldsItsBoxesAsNumbersAndOpensAtItsSourcesSize) {
    const BoxCase cases[] = {
        {"a lone sign and reversed corners", "/MediaBox [0 - 200 -200] /CropBox [0 0 100 -100]", "",
         {0, -200, 200, 0}, PdfRect{0, -100, 100, 0}, true},
        {"reversed MediaBox, no CropBox", "/MediaBox [300 400 0 0]", "", {0, 0, 300, 400}, std::nullopt, true},
        {"CropBox partly outside the MediaBox", "/MediaBox [0 0 200 200] /CropBox [100 100 300 300]", "",
         {0, 0, 200, 200}, PdfRect{100, 100, 200, 200}, true},
        {"CropBox wider and taller than the MediaBox", "/MediaBox [0 0 200 100] /CropBox [-50 -50 500 80]", "",
         {0, 0, 200, 100}, PdfRect{0, 0, 200, 100}, true},
        {"CropBox wholly outside the MediaBox", "/MediaBox [0 0 200 200] /CropBox [300 300 400 400]", "",
         {0, 0, 200, 200}, PdfRect{0, 0, 200, 200}, false},
        {"MediaBox of no width", "/MediaBox [0 0 0 100]", "", {0, 0, 612, 792}, std::nullopt, false},
        {"MediaBox that is no box, the tree's taken", "/MediaBox [0 0 (a) 100]", "/MediaBox [0 0 300 150]",
         {0, 0, 300, 150}, std::nullopt, true},
        {"boxes only in the tree, the CropBox reversed", "", "/MediaBox [0 0 300 300] /CropBox [250 250 50 50]",
         {0, 0, 300, 300}, PdfRect{50, 50, 250, 250}, true},
        {"no MediaBox anywhere", "", "", {0, 0, 612, 792}, std::nullopt, true},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string source = dir.File("source.pdf"), copy = dir.File("copy.pdf"), plain = dir.File("plain.pdf");
        WriteBoxPage(source, c.page, c.tree);
        {
            DocumentWriter writer(copy, DocumentWriter::Start::New, {});
            writer.AppendPages(source, 1, 1);
            writer.Commit();
        }
        EXPECT_EQ(OwnBox(copy, "/MediaBox"), c.media);
        EXPECT_EQ(OwnBox(copy, "/CropBox"), c.crop);
        // The size a page of those boxes in plain numbers opens at.
        WriteBoxPage(plain, "/MediaBox [" + BoxText(c.crop.value_or(c.media)) + "]");
        const std::optional<Size> expected = OpenedSize(plain);
        ASSERT_TRUE(expected);
        EXPECT_EQ(OpenedSize(copy), expected);
        const std::optional<Size> sourceSize = OpenedSize(source);
        EXPECT_EQ(sourceSize.has_value(), c.sourceOpens);
        if (c.sourceOpens) { EXPECT_EQ(sourceSize, expected); }
    }
}

TEST(PdfPageBoxes, AnOrdinaryPageIsLeftAsItIs) {
    TempDir dir;
    const std::string source = dir.File("source.pdf");
    WriteBoxPage(source, "/MediaBox [0 0 612 792] /TrimBox [10 10 602 782]");
    QPDF pdf;
    pdf.processFile(source.c_str());
    QPDFObjectHandle page = QPDFPageDocumentHelper(pdf).getAllPages().front().getObjectHandle();
    const std::string before = page.unparseResolved();
    NormalizePdfPageBoxes(page);
    EXPECT_EQ(page.unparseResolved(), before);
}

TEST(PdfPageBoxes, OtherBoxesAreCutToTheMediaBoxOrDroppedWhenUnreadable) {
    TempDir dir;
    const std::string source = dir.File("source.pdf");
    WriteBoxPage(source, "/MediaBox [0 0 200 200] /BleedBox [-10 -10 210 100] /TrimBox [0 - 5] "
                         "/ArtBox [300 300 400 400]");
    QPDF pdf;
    pdf.processFile(source.c_str());
    QPDFObjectHandle page = QPDFPageDocumentHelper(pdf).getAllPages().front().getObjectHandle();
    NormalizePdfPageBoxes(page);
    EXPECT_EQ(page.getKey("/BleedBox").unparse(), "[ 0 0 200 100 ]");
    EXPECT_FALSE(page.hasKey("/TrimBox"));
    EXPECT_FALSE(page.hasKey("/ArtBox"));
}

}  // namespace
}  // namespace sv::vx::test
