// Corrupt JPEG data that libjpeg reads past (the page still decodes) is kept as the page's
// warning on every path that decodes JPEG data (JPEG files, scanned PDF images, JPEG-in-TIFF)
// and never reaches the terminal.

#include "tests/support/Fixtures.h"
#include "WriterSupport.h"

#include "platform/vexilon/codecs/PageAppend.h"
#include "platform/vexilon/codecs/PageLoader.h"
#include "platform/vexilon/objects/ImageObject.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <fcntl.h>
#include <unistd.h>

namespace sv::vx::test {
namespace {

constexpr const char* kWarning = "Corrupt JPEG data: premature end of data segment";

// A JPEG file whose entropy-coded data holds a restart marker in its middle: libjpeg warns
// and fills the rest of the page.
std::vector<std::uint8_t> CorruptJpeg() {
    std::vector<std::uint8_t> jpeg = MakeJpeg(MakePattern(200, 150, 8, 200, 9));
    const std::size_t middle = jpeg.size() / 2;
    jpeg[middle] = 0xFF;
    jpeg[middle + 1] = 0xD3;
    return jpeg;
}

// Standard error of this process, caught in a file while `action` runs.
std::string StandardErrorOf(const TempDir& dir, const std::function<void()>& action) {
    const std::string path = dir.File("stderr.txt");
    std::fflush(stderr);
    const int saved = ::dup(2);
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(file, 2);
    ::close(file);
    action();
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    const std::vector<std::uint8_t> bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

TEST(DecoderWarnings, CorruptJpegDataIsThePagesWarningOnEveryPathAndStaysOffTheTerminal) {
    TempDir dir;
    const std::vector<std::uint8_t> jpeg = CorruptJpeg();
    const std::string jpg = dir.File("corrupt.jpg"), tif = dir.File("corrupt.tif"), pdf = dir.File("corrupt.pdf");
    WriteBytes(jpg, jpeg);
    AppendJpegToTiff(tif, jpg, {});
    WriteRawPdf(pdf, {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 72 54] /Contents 4 0 R "
                      "/Resources << /XObject << /Im0 5 0 R >> >> >>",
                      PdfStream("", "q 72 0 0 54 0 0 cm /Im0 Do Q"),
                      PdfStream("/Type /XObject /Subtype /Image /Width 200 /Height 150 /ColorSpace /DeviceGray "
                                "/BitsPerComponent 8 /Filter /DCTDecode",
                                std::string(jpeg.begin(), jpeg.end()))});
    const std::string clean = dir.File("clean.jpg");
    WriteBytes(clean, MakeJpeg(MakePattern(200, 150, 8, 200, 9)));

    const std::string terminal = StandardErrorOf(dir, [&] {
        for (const std::string& path : {jpg, tif, pdf}) {
            SCOPED_TRACE(path);
            const LoadedPage page = LoadPage(path, 1);
            EXPECT_EQ(page.raster.width, 200);
            EXPECT_EQ(page.warning.rfind(kWarning, 0), 0u) << page.warning;
        }
        // The image object keeps the warning of the page it opened last.
        ImageObject image;
        image.OpenPage(jpg, 1);
        EXPECT_EQ(image.LoadWarning().rfind(kWarning, 0), 0u) << image.LoadWarning();
        EXPECT_EQ(image.Duplicate()->LoadWarning(), image.LoadWarning());
        image.OpenPage(clean, 1);
        EXPECT_EQ(image.LoadWarning(), "");
    });
    EXPECT_EQ(terminal, "");
}

}  // namespace
}  // namespace sv::vx::test
