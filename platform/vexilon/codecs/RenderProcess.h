// PDF pages rendered in a process apart: the render helper (sortivo-render, beside the program),
// which poppler's rendering needs because it cannot be stopped part way. A RenderProcess belongs
// to a reader (the image object that opens pages, a document writer, a one-off load): it starts
// the helper at the first page rendered, keeps it for every PDF file the reader opens after, and
// ends it when it goes (or at End), so no helper outlives its owner or the program.
//
// What a page's render takes of the helper's processor time counts against the page's budget
// (PageBudget.h); the helper's start and the opening of a file do not. The helper is ended, and
// the page refused, once the page's time is spent ("Page takes too long: rendering not done
// within ..."), at once when the stop hook asks ("Rendering stopped"), and when it ends itself
// (a page that needs more than its memory); the next page starts another one.
//
// Threads: a RenderProcess is used by one thread at a time; a helper dies with the thread that
// started it, and is started again for the next page when it did.
#pragma once

#include "foundation/StopHook.h"
#include "platform/vexilon/PageBudget.h"
#include "platform/vexilon/Raster.h"
#include "platform/vexilon/render/PdfRenderProtocol.h"

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>

namespace sv::vx {

// The page to render: which page of which file, at what resolution and depth (24, 8 or 1 bit),
// and the size in pixels it is expected at (rows of that size, turned either way, are room).
struct RenderJob {
    std::string path;
    RenderFileStamp stamp;  // of the file as the document was opened
    int filePage = 1;
    double xDpi = 300, yDpi = 300;
    int bitsPerPixel = 8;
    double width = 0, height = 0;
};

// The render helper beside the running program.
std::string RenderProgram();

// The file's stamp (device, inode, size, modification time); a default one when it cannot be read.
RenderFileStamp RenderFileStampOf(const std::string& path);

class RenderProcess {
public:
    // The processor time a process has used.
    using CpuClock = std::function<std::chrono::nanoseconds(pid_t pid)>;
    static std::chrono::nanoseconds ProcessCpuTime(pid_t pid);

    explicit RenderProcess(std::string program = RenderProgram(), CpuClock clock = ProcessCpuTime);
    ~RenderProcess();
    RenderProcess(const RenderProcess&) = delete;
    RenderProcess& operator=(const RenderProcess&) = delete;

    // The page rendered; raises as said above, and "Cannot render PDF page N: ..." when the
    // helper cannot be started, the file is not the one opened, or poppler gives no image.
    Raster Render(const RenderJob& job, PageBudget& budget, const StopHook& stop = NeverStop());

    // Ends the helper (killed and waited for); the next page starts another one.
    void End();
    // The helper's process id; 0 when none runs.
    pid_t Pid() const { return pid_; }

private:
    struct Answer;
    void Start(const PageBudget& budget, const StopHook& stop, const RenderJob& job);
    void Open(const StopHook& stop, const RenderJob& job);
    // Sends a request (none: waits for the greeting) and waits for its answer while the helper's
    // time on it stays within `limit` and the stop hook lets it go on.
    Answer Ask(const std::string& request, std::chrono::nanoseconds limit, const StopHook& stop);
    // Kills the helper (unless it ended already), waits for it and says how it ended.
    std::string Kill();

    std::string program_;
    CpuClock clock_;
    pid_t pid_ = 0;
    int socket_ = -1;
    int rows_ = -1;  // the memory file the rows come through
    std::size_t rowsSize_ = 0;
    std::uint8_t* rowsData_ = nullptr;
    std::size_t rowsMapped_ = 0;
    std::string openPath_;  // the file the helper has open
    RenderFileStamp openStamp_;
};

}  // namespace sv::vx
