// The reading context: what it keeps of a page never changes a result (pages read before,
// the same raster changed in place, two contexts on two threads), and its stop hook ends
// a page's reading partway, for every kind of reader.
#include "platform/vexilon/barcodes/ReadingContext.h"
#include "platform/vexilon/objects/ImageObject.h"
#include "platform/vexilon/objects/ReaderObject.h"
#include "tests/platform/vexilon/ReaderTestUtil.h"
#include "tests/support/PhotoPages.h"

#include "foundation/SvError.h"

#include <thread>

namespace sv::vx::test {
namespace {

using ZXing::BarcodeFormat;

// One reader of each path: ZXing linear codes, our own symbologies and the three matrix readers.
std::vector<ReaderSettings> EveryReader() {
    // Tests index into this order: ReadAlone and ReadWith return one entry for each reader in the
    // same sequence, so [2] is the QR reader's texts and [4] the PDF417 reader's. A new reader put
    // before those shifts the indexes.
    return {OneD(sym::kCode128 | sym::kCode39, dir::kAnyAngle), OneD(sym::kPatch | sym::kPostnetFamily),
            Matrix(BarcodeReaderKind::Qr), Matrix(BarcodeReaderKind::DataMatrix), Matrix(BarcodeReaderKind::Pdf417)};
}

// Symbols go down the page 450 apart from y = 250, so four of them stand at 250, 700, 1150 and
// 1600, above the patch symbol at 1900. A fifth would start at 2050, just below where the patch
// starts.
Raster PageOf(const std::vector<std::pair<BarcodeFormat, std::string>>& symbols, int bpp) {
    PageCanvas canvas(200);
    int y = 250;
    for (const auto& [format, text] : symbols) {
        canvas.Place(ZxSymbol(format, text), 800, y, format == BarcodeFormat::Code128 ? 2 : 4);
        y += 450;
    }
    // Placed on every page whatever the caller asks for, so the patch and postnet reader of
    // EveryReader has something to find too.
    canvas.Place(PatchSymbol('T', 200), 1300, 1900, 1, 0, 60);
    if (bpp != 24) return canvas.Finish(bpp);
    // A clean colour scan: even light, no noise, no JPEG.
    PhotoLook scan;
    scan.lightFall = 0;
    scan.noise = 0;
    scan.jpegQuality = 0;
    // The colour page is built from the 8-bit page, whereas the other depths come straight from
    // the canvas.
    return PhotoOf(canvas.Finish(8), scan);
}

// Every reader's texts, read alone through fresh contexts.
std::vector<std::vector<std::string>> ReadAlone(const Raster& page) {
    std::vector<std::vector<std::string>> texts;
    for (const ReaderSettings& r : EveryReader()) texts.push_back(Texts(ReadPageBarcodes(r, page)));
    return texts;
}

std::vector<std::vector<std::string>> ReadWith(ReadingContext& context, const Raster& page) {
    std::vector<std::vector<std::string>> texts;
    for (const ReaderSettings& r : EveryReader()) texts.push_back(Texts(ReadPageBarcodes(r, page, context)));
    return texts;
}

TEST(ReadingContext, ResultsNeverDependOnWhatWasReadBefore) {
    for (int bpp : {1, 8, 24}) {
        SCOPED_TRACE(bpp);
        const Raster first = PageOf({{BarcodeFormat::QRCode, "FIRST QR"}, {BarcodeFormat::Code128, "FIRST-128"},
                                     {BarcodeFormat::DataMatrix, "FIRST DM"}},
                                    bpp);
        const Raster second = PageOf({{BarcodeFormat::PDF417, "SECOND PDF417"}, {BarcodeFormat::Code39, "SECOND39"}},
                                     bpp);
        const auto firstAlone = ReadAlone(first), secondAlone = ReadAlone(second);
        // The comparisons below would also hold if every read found nothing; these two checks make
        // sure the reference texts hold real results.
        ASSERT_EQ(firstAlone[2], std::vector<std::string>{"FIRST QR"});
        ASSERT_EQ(secondAlone[4], std::vector<std::string>{"SECOND PDF417"});

        ReadingContext context;
        EXPECT_EQ(ReadWith(context, first), firstAlone);
        EXPECT_EQ(ReadWith(context, second), secondAlone);
        // Going back to the first page shows whether anything kept from the second one leaks into
        // it.
        EXPECT_EQ(ReadWith(context, first), firstAlone);
        // The same raster given other pixels in place is another page.
        Raster changing = first;
        // This read comes before the overwrite so that the context has already seen this raster
        // with its old pixels.
        EXPECT_EQ(ReadWith(context, changing), firstAlone);
        // Copies into the existing buffer, so its address and size stay as they were and only the
        // pixels differ. std::copy does not grow the target, so both pages need the same size and
        // depth.
        std::copy(second.data.begin(), second.data.end(), changing.data.begin());
        EXPECT_EQ(ReadWith(context, changing), secondAlone);
    }
}

// The pixels of a view, row by row.
std::vector<std::uint8_t> PixelsOf(const GreyView& v) {
    std::vector<std::uint8_t> out;
    // Takes width bytes of each row and skips the rest of the stride, so views with different row
    // padding compare equal.
    for (int y = 0; y < v.height; ++y) out.insert(out.end(), v.data + y * v.stride, v.data + y * v.stride + v.width);
    return out;
}

TEST(ReadingContext, PagesHandedOutAfterAReadFollowChangesInPlace) {
    for (int bpp : {1, 8, 24}) {
        SCOPED_TRACE(bpp);
        Raster page = PageOf({{BarcodeFormat::Code128, "BEFORE-128"}}, bpp);
        const Raster other = PageOf({{BarcodeFormat::QRCode, "AFTER QR"}}, bpp);
        ReadingContext context;
        // The texts found are of no interest here; the reads only give the context a chance to
        // keep something of the old pixels.
        for (const ReaderSettings& r : {OneD(sym::kCode39, dir::kHorizontal), Matrix(BarcodeReaderKind::Qr)})
            ReadPageBarcodes(r, page, context);
        std::copy(other.data.begin(), other.data.end(), page.data.begin());
        // The temporary page lives until the end of this statement, so PixelsOf copies its pixels
        // out before they are freed.
        EXPECT_EQ(PixelsOf(context.Prepared(page).view), PixelsOf(PrepareGreyPage(other).view));
        ReadingContext fresh;
        EXPECT_EQ(PixelsOf(context.ForLibrary(page).view), PixelsOf(fresh.ForLibrary(other).view));
    }
}

TEST(ReadingContext, ContextsOnTwoThreadsReadAsOne) {
    const Raster pages[] = {PageOf({{BarcodeFormat::QRCode, "THREAD ONE"}, {BarcodeFormat::Code128, "ONE-128"}}, 1),
                            PageOf({{BarcodeFormat::DataMatrix, "THREAD TWO"}, {BarcodeFormat::Code39, "TWO39"}}, 8)};
    const std::vector<std::vector<std::string>> alone[] = {ReadAlone(pages[0]), ReadAlone(pages[1])};
    std::vector<std::vector<std::string>> got[2][3];
    auto work = [&](int t) {
        ReadingContext context;
        // Thread 0 reads pages 0, 1, 0 and thread 1 reads 1, 0, 1, so each context changes page
        // every round. Each thread writes only its own row of `got`, which needs no lock as it is
        // read after both joins.
        for (int round = 0; round < 3; ++round) got[t][round] = ReadWith(context, pages[(t + round) % 2]);
    };
    std::thread a(work, 0), b(work, 1);
    a.join();
    b.join();
    for (int t = 0; t < 2; ++t)
        for (int round = 0; round < 3; ++round) EXPECT_EQ(got[t][round], alone[(t + round) % 2]) << t << " " << round;
}

// Says stop from its n-th question on; counts the questions.
class StopAfter final : public StopHook {
public:
    explicit StopAfter(int n) : n_(n) {}
    // The question that gets the first yes is counted too: with n = 2 the first answer is no, the
    // second yes, and Asked() is then 2.
    bool StopRequested() const override { return ++asked_ >= n_; }
    int Asked() const { return asked_; }

private:
    int n_;
    // Mutable because StopRequested is const, and a plain int, so one hook serves one thread.
    mutable int asked_ = 0;
};

TEST(ReadingContext, StopHookEndsReadingPartwayThroughAPage) {
    const Raster page = PageOf({{BarcodeFormat::QRCode, "STOP QR"}, {BarcodeFormat::Code128, "STOP-128"},
                                {BarcodeFormat::DataMatrix, "STOP DM"}, {BarcodeFormat::PDF417, "STOP PDF417"}},
                               1);
    for (const ReaderSettings& r : EveryReader()) {
        SCOPED_TRACE(static_cast<int>(r.kind) * 1000 + r.type);
        // How often a whole read of the page asks; a hook saying stop at any of those
        // questions ends the read with an error, never with fewer results.
        const StopHook& never = NeverStop();
        // A limit far above what a page should need, so this hook counts without stopping the
        // read.
        StopAfter counting(1'000'000);
        ReadingContext full(counting);
        const auto hits = ReadPageBarcodes(r, page, full);
        EXPECT_FALSE(hits.empty());
        const int questions = counting.Asked();
        EXPECT_GE(questions, 2);  // at least one question after the page's reading began
        // The first, the second and the very last question. The last one works only if a fresh
        // context asks equally often on each read.
        for (int n : {1, 2, questions}) {
            StopAfter stop(n);
            ReadingContext context(stop);
            EXPECT_THROW(ReadPageBarcodes(r, page, context), SvError) << "stop at question " << n;
            // Equality shows that the read ends at the first yes and does not ask again.
            EXPECT_EQ(stop.Asked(), n);
            context.SetStopHook(never);
            // The context whose read was cut short is used again: whatever it kept by then must
            // still give the full result.
            EXPECT_EQ(Texts(ReadPageBarcodes(r, page, context)), Texts(hits));
        }
    }
}

TEST(ReadingContext, ImagesSharingAContextEachReadTheirOwnPage) {
    auto original = std::make_shared<ImageObject>();
    original->SetRaster(PageOf({{BarcodeFormat::QRCode, "ORIGINAL"}}, 1));
    std::shared_ptr<ImageObject> copy = original->Duplicate();
    copy->SetRaster(PageOf({{BarcodeFormat::QRCode, "COPY"}}, 8));
    copy->ShareReading(*original);
    auto reader = CreateQrReader();
    // The alternation makes each read after the first follow one of the other image's page through
    // the shared context.
    for (const auto& [image, text] : {std::pair{original, "ORIGINAL"}, {copy, "COPY"}, {original, "ORIGINAL"},
                                      {copy, "COPY"}}) {
        reader->image = image;
        const auto result = reader->FirstBarcode();
        ASSERT_TRUE(result);
        EXPECT_EQ(result->Hit().text, text);
    }
}

TEST(ReadingContext, ImageObjectsPassTheirStopHookToTheirReaders) {
    auto image = std::make_shared<ImageObject>();
    image->SetRaster(PageOf({{BarcodeFormat::QRCode, "SCRIPTED"}}, 1));
    auto reader = CreateQrReader();
    reader->image = image;
    StopAfter stop(1);
    image->SetStopHook(stop);
    EXPECT_THROW(reader->FirstBarcode(), SvError);
    // StopAfter keeps saying yes once its count is reached, so the hook has to be replaced before
    // the same image can be read.
    image->SetStopHook(NeverStop());
    const auto result = reader->FirstBarcode();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->Hit().text, "SCRIPTED");
}

}  // namespace
}  // namespace sv::vx::test
