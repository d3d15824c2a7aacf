#include "platform/vexilon/barcodes/ReadingContext.h"

#include "platform/vexilon/VxError.h"
#include "platform/vexilon/barcodes/ZxReading.h"

#include <cstring>

namespace sv::vx {

namespace {

// The 128-bit product of a and b, its halves folded together.
std::uint64_t FoldedProduct(std::uint64_t a, std::uint64_t b) {
    __extension__ using Wide = unsigned __int128;
    const Wide m = static_cast<Wide>(a) * b;
    return static_cast<std::uint64_t>(m) ^ static_cast<std::uint64_t>(m >> 64);
}

// A cheap fingerprint of the pixels, so a page changed in place is converted again. Each of
// eight independent lanes folds 16 bytes at a time into itself through one wide
// multiplication (a change in either half changes the product), so the multiplications do
// not wait on each other.
std::uint64_t Fingerprint(const std::vector<std::uint8_t>& data) {
    constexpr int kLanes = 8;
    constexpr std::uint64_t kKey[kLanes] = {0xA0761D6478BD642Full, 0xE7037ED1A0B428DBull, 0x8EBC6AF09C88C6E3ull,
                                            0x589965CC75374CC3ull, 0x1D8E4E27C47D124Full, 0x9E3779B97F4A7C15ull,
                                            0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull};
    std::uint64_t lane[kLanes];
    for (int k = 0; k < kLanes; ++k) lane[k] = kKey[(k + 3) % kLanes] ^ data.size();
    const std::uint8_t* p = data.data();
    const std::size_t blocks = data.size() / (16 * kLanes);
    for (std::size_t i = 0; i < blocks; ++i, p += 16 * kLanes) {
        for (int k = 0; k < kLanes; ++k) {
            std::uint64_t a, b;
            std::memcpy(&a, p + 16 * k, 8);
            std::memcpy(&b, p + 16 * k + 8, 8);
            lane[k] = FoldedProduct(a ^ lane[k], b ^ kKey[k]);
        }
    }
    std::uint64_t h = data.size();
    for (int k = 0; k < kLanes; ++k) h = FoldedProduct(h ^ lane[k], kKey[k]);
    for (const std::uint8_t* end = data.data() + data.size(); p < end; ++p) h = FoldedProduct(h ^ *p, kKey[0]);
    return h;
}

}  // namespace

ReadingContext::ReadingContext(const StopHook& stop, PageBudget budget)
    : stop_(&stop), budget_(std::move(budget)), memo_(std::make_unique<MatrixMemo>()) {}

ReadingContext::~ReadingContext() = default;

void ReadingContext::CheckStop() const {
    RaiseIfStopped(*stop_, "Barcode reading");
    // Where no page was begun, a budget is the read's own: between reads there is none to ask.
    if (pageBegun_ || steady_.raster != nullptr) budget_.Check("barcode reading");
}

PageBudget& ReadingContext::BudgetOfRead(const Raster& raster) {
    if (!pageBegun_ || (pageRaster_ != nullptr && pageRaster_ != &raster)) budget_.Start();
    if (pageBegun_) pageRaster_ = &raster;
    budget_.AllowPixels(static_cast<long long>(raster.width) * raster.height);
    return budget_;
}

void ReadingContext::CheckReadingMemory(const Raster& raster, long long readBytes) {
    readBytes_ = static_cast<long long>(raster.data.size()) + readBytes;
    CheckReadingMemoryBeside(0);
}

void ReadingContext::CheckReadingMemoryBeside(long long bytes) const {
    const long long total = readBytes_ + bytes;
    if (total <= budget_.Bytes() || steady_.raster == nullptr) return;
    RaiseVxError("Barcode reading: the page (" + std::to_string(steady_.raster->width) + " x " +
                 std::to_string(steady_.raster->height) + " pixels) would need " + std::to_string(MegabytesNeeded(total)) +
                 " MB to read, more than " + std::to_string(budget_.Bytes() >> 20) + " MB");
}

std::uint64_t ReadingContext::FingerprintOf(const Raster& raster) {
    if (steady_.raster != &raster) return Fingerprint(raster.data);
    if (!steady_.hashed) steady_.hash = Fingerprint(raster.data), steady_.hashed = true;
    return steady_.hash;
}

const ReadingContext::LastPage& ReadingContext::Converted(LastPage& slot, const Raster& raster, bool threshold) {
    CheckReaderPage(raster);
    const std::uint64_t hash = FingerprintOf(raster);
    const bool same = slot.grey && slot.data == raster.data.data() && slot.size == raster.data.size() &&
                      slot.width == raster.width && slot.height == raster.height &&
                      slot.bpp == raster.bitsPerPixel && slot.hash == hash;
    if (!same) {
        // The last page's pixels are converted over when no page handed out holds them.
        std::shared_ptr<GreyImage> grey = std::move(slot.grey);
        if (!grey || grey.use_count() != 1) grey = std::make_shared<GreyImage>();
        slot = {};
        if (threshold) ConvertToReaderPage(raster, *grey);
        else ConvertToLuminance(raster, *grey);
        slot = {raster.data.data(), raster.data.size(), raster.width, raster.height, raster.bitsPerPixel, hash,
                std::move(grey), ++serials_};
        CheckStop();
    }
    return slot;
}

GreyPage ReadingContext::Prepared(const Raster& raster) {
    const LastPage& last = Converted(last_, raster, true);
    GreyPage page;
    page.view = last.grey->View();
    page.bilevel = true;
    page.keepAlive = last.grey;
    page.context = this;
    page.serial = last.serial;
    return page;
}

GreyPage ReadingContext::ForLibrary(const Raster& raster) {
    if (raster.bitsPerPixel == 1) return Prepared(raster);
    CheckReaderPage(raster);
    GreyPage page;
    if (raster.bitsPerPixel == 24) {
        const LastPage& last = Converted(lastLuminance_, raster, false);
        page.view = last.grey->View();
        page.keepAlive = last.grey;
    } else {
        page.view = {raster.data.data(), raster.width, raster.height, static_cast<int>(raster.stride)};
    }
    page.bilevel = false;
    return page;
}

GreyPage ReadingContext::QuarterTurned(const GreyPage& page) {
    const bool mine = page.context == this && page.serial != 0;
    if (mine && turnedSerial_ == page.serial && turned_) return {turned_->View(), page.bilevel, turned_, nullptr, 0};
    std::shared_ptr<GreyImage> turned;
    if (mine) {
        // The last page's copy is turned over again when no page handed out holds it: a
        // fresh page-sized buffer costs more in page faults than the turn itself.
        if (turned_ && turned_.use_count() == 1) turned = std::move(turned_);
        turned_.reset();
        turnedSerial_ = 0;
    }
    if (!turned) turned = std::make_shared<GreyImage>();
    turned->AssignQuarterTurn(page.view);
    CheckStop();
    if (mine) {
        turned_ = turned;
        turnedSerial_ = page.serial;
    }
    return {turned->View(), page.bilevel, turned, nullptr, 0};
}

}  // namespace sv::vx
