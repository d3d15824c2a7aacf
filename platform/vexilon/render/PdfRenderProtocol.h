// What the program and its render helper (sortivo-render, PdfRenderService.h) say to each other
// over the helper's socket, one framed message each way (foundation/SocketMessages.h): the
// helper's greeting, then requests that open a file and render a page of it, each answered
// once. A rendered page's rows go through a memory file both map, as a Raster holds them.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

namespace sv::vx {

// The helper's file name, beside the program that starts it.
inline constexpr const char* kRenderProgramName = "sortivo-render";
// The helper's socket and its memory file for the rows, as it finds them when started.
inline constexpr int kRenderSocketFd = 3;
inline constexpr int kRenderRowsFd = 4;
// The helper's first message once it is ready: a helper of another build answers another one.
inline constexpr const char* kRenderGreeting = "sortivo-render protocol 2";

// The file a PDF document was opened from, so that the helper renders that very file.
struct RenderFileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modifiedNs = 0;
    bool operator==(const RenderFileStamp&) const = default;
};

enum class RenderRequestKind : std::uint32_t { Open = 1, Page = 2 };
// The longest request: an open request with a path of the system's longest.
inline constexpr std::size_t kMaxRenderRequestBytes = 64 + 4096;

// Opens the file (its path follows the struct in the message), when it is a regular file.
struct RenderOpenRequest {
    RenderRequestKind kind = RenderRequestKind::Open;
    RenderFileStamp stamp;
};
enum class RenderOpenResult : std::int32_t { Opened = 0, Unreadable = 1, Changed = 2, NotRegular = 3 };
struct RenderOpenAnswer {
    RenderOpenResult result = RenderOpenResult::Unreadable;
};

// Renders a page of the file opened last into the rows file, at 24 (colour), 8 (grey) or 1 bit
// (black and white, 1 black) a pixel. The helper refuses (an answer of no image) a page the file
// does not have, a resolution that no page has (Resolution.h), a
// capacity beyond its rows file, and a page whose rows would not fit the capacity, before it
// renders anything.
struct RenderPageRequest {
    RenderRequestKind kind = RenderRequestKind::Page;
    int filePage = 0;  // 1-based
    double xDpi = 0, yDpi = 0;
    int bitsPerPixel = 8;
    std::uint64_t capacity = 0;  // the bytes of the rows file
};
struct RenderPageAnswer {
    int width = 0;  // 0: no image (a damaged page, or one larger than the rows file)
    int height = 0;
};

}  // namespace sv::vx
