// Input files are opened only when they are regular files (foundation/RegularFile.h), and never
// wait on what is not one: a FIFO without a writer in a listed file's place is refused at once, by
// the program's readers and by the render helper, also when it is put there after the file was
// listed and opened.

#include "tests/platform/vexilon/VectorPages.h"
#include "tests/platform/vexilon/WriterSupport.h"

#include "platform/vexilon/PageBudget.h"
#include "platform/vexilon/codecs/ImageDocument.h"
#include "platform/vexilon/codecs/ImageFormat.h"
#include "platform/vexilon/codecs/PdfFileSource.h"
#include "platform/vexilon/codecs/PageLoader.h"
#include "platform/vexilon/codecs/PdfReader.h"
#include "platform/vexilon/codecs/TiffWriter.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace sv::vx::test {
namespace {

using std::chrono::seconds;

// The readers' own openings of a FIFO in a file's place.
TEST(RegularFile, ReadersOpenNothingButRegularFiles) {
    TempDir dir;
    const std::string fifo = dir.File("fifo.pdf");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    EXPECT_EQ(DetectImageFormat(fifo), "");
    EXPECT_EQ(ErrorOf([&] { ImageDocument doc(fifo); }), "Cannot open (not a regular file): " + fifo);
    EXPECT_EQ(ErrorOf([&] { RequireImageFormat(fifo); }), "Cannot open (not a regular file): " + fifo);
    EXPECT_EQ(ErrorOf([&] { RequireImageFormat(dir.File("missing.pdf")); }), "File not found: " + dir.File("missing.pdf"));
    EXPECT_EQ(ErrorOf([&] { ReadImageFileBytes(fifo); }), "Cannot read (not a regular file): " + fifo);
    EXPECT_EQ(ErrorOf([&] { PdfDocument doc(fifo); }), "Cannot open PDF file (not a regular file): " + fifo);
    EXPECT_EQ(ErrorOf([&] { TiffHandle::Open(fifo, "r"); }), "Cannot open TIFF file " + fifo + ": not a regular file");
    QPDF pdf;
    EXPECT_THROW(ReadPdfWithQpdf(pdf, fifo), std::exception);
}

// A FIFO renamed over a PDF after its document was opened, before its page is rendered: neither
// the program nor the helper waits on it, and the page is refused.
TEST(RegularFile, AFifoPutInTheFilesPlaceAfterItWasOpenedIsRefused) {
    TempDir dir;
    const std::string path = dir.File("letter.pdf"), fifo = dir.File("fifo");
    WriteVectorPdf(path, VectorPage::Letter);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    PdfDocument doc(path);
    ASSERT_EQ(::rename(fifo.c_str(), path.c_str()), 0);
    PageBudget budget(PageBudget::ThreadCpuTime, seconds(600));
    EXPECT_EQ(ErrorOf([&] { doc.ReadPage(1, {}, budget); }), "Cannot render PDF page 1: not a regular file: " + path);
}

}  // namespace
}  // namespace sv::vx::test
