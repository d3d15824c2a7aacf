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
// Nothing waits on the helper without a bound, and no bound is the wall clock's: while it has a
// request (its start, a file's opening, a page), a helper that does nothing for 10 s (neither runs
// nor waits for a processor: stopped, or blocked in the system on a file that does not answer) is
// ended ("the render helper gave no answer for 10 s"), and so is one that spends more than twice
// the page's time and 10 s blocked in the system (reading a file that answers ever more slowly).
// A helper that does nothing while it opens or renders a file, and is not stopped, is blocked in
// the system on that file (a network file that stopped answering): the page is refused with error
// kFileNotAnswering, and so is every later page of the file, without a helper, as long as the
// system holds that helper (a helper blocked so cannot end until the system lets it go).
// A helper that runs or waits for a processor is never taken for hung, however busy the machine:
// its start and a file's opening are bounded by the page's time of its processor time, as a
// page's render is. An answer that has come is read whatever a bound says. A wait that a stop
// hook can end lets the program's pending events run (DoEvents.h), so that a termination signal
// or a stop command that comes while a page renders reaches the hook at once.
//
// Threads: a RenderProcess is used by one thread at a time; a helper dies with the thread that
// started it, and is started again for the next page when it did. A page asked for while another
// one's render waits (from an event run during that wait) is refused.
#pragma once

#include "foundation/ProcessProgress.h"
#include "foundation/StopHook.h"
#include "platform/vexilon/PageBudget.h"
#include "platform/vexilon/Raster.h"
#include "platform/vexilon/render/PdfRenderProtocol.h"

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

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
// The same of a file open as `fd`.
RenderFileStamp RenderFileStampOf(int fd);

// How long a helper with a request may go without doing anything, or blocked in the system.
// Injectable, so that tests need not wait.
struct RenderWatch {
    using WallClock = std::function<std::chrono::steady_clock::time_point()>;
    // The helper neither running nor waiting for a processor this long ends it.
    std::chrono::nanoseconds stillLimit = std::chrono::seconds(10);
    // How many times the page's time (PageBudget::Time) the helper may spend blocked in the system
    // on one request, stillLimit more.
    int blockedTimesPageTime = 2;
    WallClock clock = [] { return std::chrono::steady_clock::now(); };
};

class RenderProcess {
public:
    // progress: what the helper has done (ProgressOfProcess: it runs one thread).
    explicit RenderProcess(std::string program = RenderProgram(), ProgressClock progress = ProgressOfProcess,
                           RenderWatch watch = {});
    ~RenderProcess();
    RenderProcess(const RenderProcess&) = delete;
    RenderProcess& operator=(const RenderProcess&) = delete;

    // The page rendered; raises as said above, and "Cannot render PDF page N: ..." when the
    // helper cannot be started or gives no answer, the file is not the one opened or is no
    // regular file, or poppler gives no image.
    Raster Render(const RenderJob& job, PageBudget& budget, const StopHook& stop = NeverStop());

    // Ends the helper (killed, and waited for a second at most: one blocked in the system is
    // reaped later); the next page starts another one.
    void End();
    // The helper's process id; 0 when none runs.
    pid_t Pid() const { return pid_; }

private:
    struct Answer;
    void Start(const PageBudget& budget, const StopHook& stop, const RenderJob& job);
    void Open(const PageBudget& budget, const StopHook& stop, const RenderJob& job);
    // Sends a request (none: waits for the greeting) and waits for its answer while the helper's
    // time on it stays within `limit`, the stop hook lets it go on and the helper stays within the
    // watch's bounds for a page of the budget's time.
    Answer Ask(const std::string& request, std::chrono::nanoseconds limit, const PageBudget& budget,
               const StopHook& stop);
    // Raises what an answer that is none says, the helper ended; `step` names a start or an
    // opening that ran over the page's time, `onFile` a request on the job's file.
    [[noreturn]] void RaiseNoAnswer(const Answer& answer, const RenderJob& job, const char* step, bool onFile);
    // Raises kFileNotAnswering for a file whose helper the system still holds.
    void RefuseUnansweredFile(const RenderJob& job);
    // Kills the helper (unless it ended already), waits for it and says how it ended.
    std::string Kill();
    // Waits for helpers killed before that had not ended yet.
    void Reap();

    std::string program_;
    ProgressClock progress_;
    RenderWatch watch_;
    bool busy_ = false;  // a page's render waits
    std::vector<pid_t> unreaped_;
    pid_t pid_ = 0;
    int socket_ = -1;
    int rows_ = -1;  // the memory file the rows come through
    std::size_t rowsSize_ = 0;
    std::uint8_t* rowsData_ = nullptr;
    std::size_t rowsMapped_ = 0;
    std::string openPath_;  // the file the helper has open
    RenderFileStamp openStamp_;
    // Files that gave a helper no answer, with that helper (not ended yet) and the page.
    struct Unanswered {
        std::string path;
        RenderFileStamp stamp;
        pid_t helper = 0;
        int page = 0;
    };
    std::vector<Unanswered> unanswered_;
};

}  // namespace sv::vx
