#include "platform/vexilon/render/PdfRenderService.h"

#include "foundation/SocketMessages.h"
#include "platform/vexilon/Raster.h"
#include "foundation/RegularFile.h"
#include "platform/vexilon/codecs/Resolution.h"
#include "platform/vexilon/render/PdfRenderProtocol.h"

#include <fcntl.h>
#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace sv::vx {

namespace {

void IgnorePopplerMessage(const std::string&, void*) {}

// The request's fixed part; `exact`: the message holds nothing else.
template <class T>
bool Read(const std::string& message, T& value, bool exact = false) {
    if (message.size() < sizeof value || (exact && message.size() != sizeof value)) return false;
    std::memcpy(&value, message.data(), sizeof value);
    return true;
}

template <class T>
std::string Bytes(const T& value) {
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

RenderFileStamp StampOf(const struct stat& st) {
    return {st.st_dev, st.st_ino, st.st_size,
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

// The rows file as this process maps it, mapped again when its size changes.
class RowsMap {
public:
    explicit RowsMap(int fd) : fd_(fd) {}
    ~RowsMap() { Unmap(); }
    std::uint8_t* Map(std::size_t size) {
        if (data_ && size_ == size) return data_;
        Unmap();
        void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
        if (p == MAP_FAILED) return nullptr;
        data_ = static_cast<std::uint8_t*>(p);
        size_ = size;
        return data_;
    }

private:
    void Unmap() {
        if (data_) ::munmap(data_, size_);
        data_ = nullptr;
        size_ = 0;
    }
    int fd_;
    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

// The document the last open request named, read from the file that request opened.
struct OpenDocument {
    int fd = -1;
    std::unique_ptr<poppler::document> doc;
    ~OpenDocument() { Close(); }
    void Close() {
        doc.reset();
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
};

RenderOpenResult Open(OpenDocument& open, const std::string& message) {
    open.Close();
    RenderOpenRequest ask;
    if (!Read(message, ask)) return RenderOpenResult::Unreadable;
    const std::string path = message.substr(sizeof ask);
    if (path.empty() || path.find('\0') != std::string::npos) return RenderOpenResult::Unreadable;
    std::string why;
    open.fd = OpenRegularFile(path, why);
    struct stat st {};
    if (open.fd < 0) return why == kNotRegularFile ? RenderOpenResult::NotRegular : RenderOpenResult::Unreadable;
    if (::fstat(open.fd, &st) != 0) return RenderOpenResult::Unreadable;
    if (!(StampOf(st) == ask.stamp)) return RenderOpenResult::Changed;
    // poppler reads the file this process holds open, whatever the path names by now.
    open.doc.reset(poppler::document::load_from_file("/proc/self/fd/" + std::to_string(open.fd)));
    if (!open.doc || open.doc->is_locked()) {
        open.Close();
        return RenderOpenResult::Unreadable;
    }
    return RenderOpenResult::Opened;
}

poppler::image::format_enum FormatOf(int bitsPerPixel) {
    return bitsPerPixel == 24 ? poppler::image::format_rgb24
           : bitsPerPixel == 1 ? poppler::image::format_mono
                               : poppler::image::format_gray8;
}

// The bytes of the rows file (0 when it cannot be told).
std::uint64_t RowsFileBytes(int rowsFd) {
    struct stat st {};
    return ::fstat(rowsFd, &st) == 0 && st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

bool SaneResolution(double dpi) { return dpi >= kMinDpi && dpi <= kMaxDpi; }  // false for NaN too

RenderPageAnswer RenderPage(const OpenDocument& open, RowsMap& rowsMap, int rowsFd, const std::string& message) {
    RenderPageRequest ask;
    if (!open.doc || !Read(message, ask, true) || (ask.bitsPerPixel != 24 && ask.bitsPerPixel != 8 && ask.bitsPerPixel != 1))
        return {};
    if (ask.filePage < 1 || ask.filePage > open.doc->pages() || !SaneResolution(ask.xDpi) || !SaneResolution(ask.yDpi) ||
        ask.capacity == 0 || ask.capacity > RowsFileBytes(rowsFd))
        return {};
    std::unique_ptr<poppler::page> page(open.doc->create_page(ask.filePage - 1));
    if (!page) return {};
    // The page's size in pixels, as the renderer makes it whichever way the page turns: one whose
    // rows would not fit the rows file is not rendered at all.
    {
        const poppler::rectf box = page->page_rect();
        const bool turned = page->orientation() == poppler::page::landscape || page->orientation() == poppler::page::seascape;
        const double across = std::ceil((turned ? box.height() : box.width()) * ask.xDpi / 72);
        const double down = std::ceil((turned ? box.width() : box.height()) * ask.yDpi / 72);
        const double stride = std::ceil(across / 32) * 32 * ask.bitsPerPixel / 8;
        if (!(across >= 1 && down >= 1 && across <= INT_MAX / 32 && down <= INT_MAX / 32 &&
              stride * down <= static_cast<double>(ask.capacity)))
            return {};
    }
    poppler::page_renderer renderer;
    renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
    renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
    renderer.set_image_format(FormatOf(ask.bitsPerPixel));
    const bool bilevel = ask.bitsPerPixel == 1;
    poppler::image img;
    int across = 0;
    if (bilevel) {
        // poppler hands black and white rows over as if they were not padded, while its bitmap pads
        // them to four bytes: rows of a multiple of 32 pixels have no padding. The page is rendered
        // as a slice that wide, and the pixels past its edge are left out below.
        const poppler::rectf box = page->page_rect();
        const bool turned = page->orientation() == poppler::page::landscape || page->orientation() == poppler::page::seascape;
        across = static_cast<int>(std::lround((turned ? box.height() : box.width()) * ask.xDpi / 72));
        const int down = static_cast<int>(std::lround((turned ? box.width() : box.height()) * ask.yDpi / 72));
        const int sliceWidth = (across + 31) / 32 * 32;
        img = renderer.render_page(page.get(), ask.xDpi, ask.yDpi, 0, 0, sliceWidth, down);
        if (img.is_valid() && (img.bytes_per_row() * 8 != sliceWidth || img.width() != sliceWidth)) img = {};
    } else {
        img = renderer.render_page(page.get(), ask.xDpi, ask.yDpi);
        across = img.width();
    }
    const std::size_t stride = Raster::StrideFor(across, ask.bitsPerPixel);
    if (!img.is_valid() || across <= 0 || img.height() <= 0 || stride * static_cast<std::size_t>(img.height()) > ask.capacity)
        return {};
    std::uint8_t* rows = rowsMap.Map(ask.capacity);
    if (!rows) return {};
    // poppler's black and white rows hold 1 for white, the inverse of ours.
    const int tailBits = bilevel ? across % 8 : 0;
    for (int y = 0; y < img.height(); ++y) {
        std::uint8_t* row = rows + static_cast<std::size_t>(y) * stride;
        std::memcpy(row, img.const_data() + static_cast<std::size_t>(y) * img.bytes_per_row(), stride);
        if (!bilevel) continue;
        for (std::size_t i = 0; i < stride; ++i) row[i] = static_cast<std::uint8_t>(~row[i]);
        if (tailBits != 0) row[stride - 1] &= static_cast<std::uint8_t>(0xFF << (8 - tailBits));
    }
    return {across, img.height()};
}

}  // namespace

int ServePdfRenders(int socket, int rowsFd) {
    poppler::set_debug_error_function(IgnorePopplerMessage, nullptr);
    OpenDocument open;
    RowsMap rowsMap(rowsFd);
    if (!WriteFrame(socket, kRenderGreeting)) return 0;
    for (;;) {
        std::string message;
        // A request longer than any is no request of the program's: the helper ends.
        if (ReadFrame(socket, message, -1, kMaxRenderRequestBytes) != FrameResult::Ok) return 0;
        RenderRequestKind kind{};
        if (!Read(message, kind)) return 2;
        std::string answer;
        if (kind == RenderRequestKind::Open) answer = Bytes(RenderOpenAnswer{Open(open, message)});
        else if (kind == RenderRequestKind::Page) answer = Bytes(RenderPageAnswer(RenderPage(open, rowsMap, rowsFd, message)));
        else return 2;
        if (!WriteFrame(socket, answer)) return 0;
    }
}

}  // namespace sv::vx
