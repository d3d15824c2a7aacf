#include "platform/vexilon/barcodes/ReadingContext.h"

#include "platform/vexilon/VxError.h"
#include "platform/vexilon/barcodes/ZxReading.h"

#include <cstring>

namespace sv::vx {

namespace {

// A cheap fingerprint of the pixels, so a page changed in place is converted again. Four
// independent lanes keep the multiplications from waiting on each other.
std::uint64_t Fingerprint(const std::vector<std::uint8_t>& data) {
    constexpr std::uint64_t kPrime = 0x100000001B3ull;
    std::uint64_t lane[4] = {0x9E3779B97F4A7C15ull ^ data.size(), 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull,
                             0x27D4EB2F165667C5ull};
    const std::uint8_t* p = data.data();
    const std::size_t blocks = data.size() / 32;
    for (std::size_t i = 0; i < blocks; ++i, p += 32) {
        for (int k = 0; k < 4; ++k) {
            std::uint64_t w;
            std::memcpy(&w, p + 8 * k, 8);
            lane[k] = (lane[k] ^ w) * kPrime;
            lane[k] ^= lane[k] >> 29;
        }
    }
    std::uint64_t h = lane[0];
    for (int k = 1; k < 4; ++k) h = (h ^ lane[k]) * kPrime;
    for (const std::uint8_t* end = data.data() + data.size(); p < end; ++p) h = (h ^ *p) * kPrime;
    return h;
}

}  // namespace

ReadingContext::ReadingContext(const StopHook& stop) : stop_(&stop), memo_(std::make_unique<MatrixMemo>()) {}

ReadingContext::~ReadingContext() = default;

void ReadingContext::CheckStop() const { RaiseIfStopped(*stop_, "Barcode reading"); }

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
    if (mine) {
        turned_ = turned;
        turnedSerial_ = page.serial;
    }
    return {turned->View(), page.bilevel, turned, nullptr, 0};
}

}  // namespace sv::vx
