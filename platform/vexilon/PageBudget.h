// What the work on one page may take: processor time and memory. Opening the page (decoding or
// rendering it), every reader that reads it and copying it count against one budget.
//
// What decides a page is what it is: a page is refused for what it declares (pixels, image sizes,
// array lengths, bytes and operators of content) and for the work counted on it (strips, scans,
// the renderer's work measured before rendering, the readers' windows), each limit set from the
// page's pixels with ample room for every ordinary page, so that a page gets the same outcome on
// every machine and under any load. Time is only the last guard, for what no count foresees: a
// page's processor time may be kPageCpuTime for each kPagePixels of it, some twenty times what the
// dearest ordinary page of its size takes; long work asks the budget between its steps (bands,
// strips, rows, windows, symbols) and ends with the page refused once its time is spent. The
// guard may be raised or turned off (SetTime: the user's preference).
//
// Time is the processor time of the thread doing the work (and of a process that did a step of
// it, Charge), never the wall clock; it counts only while work on the page runs (Work), not the
// script between two reads, which its own time-out bounds, nor the set-up of a file or a process.
// The clock is injectable so that tests need no timing.
//
// A budget belongs to the reading context of a page (an image object's); a call without one
// makes its own. Threads: a budget is used by one thread at a time.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

namespace sv::vx {

// How many times slower than the release build an instrumented build (the address sanitizer's)
// runs: its pages get that many times the time, so that they read as the release build reads them.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr int kInstrumentedSlowdown = 10;
#else
inline constexpr int kInstrumentedSlowdown = 1;
#endif

// The processor time and memory of one page. The time is the last guard: the dearest ordinary
// pages of up to kPagePixels (an A4 page at 300 dpi read for every symbology at any angle, a
// letter drawn as vectors rendered with its file's set-up) take about 1.5 s on a loaded core.
// kPageTimePreference is the seconds the user's preference gives it unless changed.
inline constexpr int kPageTimePreference = 30;
inline constexpr std::chrono::milliseconds kPageCpuTime{1000 * kPageTimePreference * kInstrumentedSlowdown};
// The memory of a page: kPageBytes, and for a page of more than kPageBytesPixels that again for
// each as many more (AllowPixels): an A3 page at 600 dpi in colour (70 million pixels) takes some
// 670 MB to read for every symbology at any angle. However large a page, its memory stays within
// half the machine's (or its control group's): on a machine of 4 GB or more that never decides a
// page, which holds at most kMaxPagePixels.
inline constexpr long long kPageBytes = 500LL << 20;
inline constexpr long long kPageBytesPixels = 40'000'000;
// The pixels whose work a page's time pays for; a larger page gets that time again for each as
// many more (AllowPixels): decoding and reading cost so much a pixel.
inline constexpr long long kPagePixels = 10'000'000;
// A page time that never runs out: the guard turned off.
inline constexpr std::chrono::nanoseconds kNoPageTimeLimit = std::chrono::nanoseconds::max();

// The whole megabytes a refusal says a page would need: rounded up, so that a need over a limit
// never reads as the limit itself.
constexpr long long MegabytesNeeded(long long bytes) { return (bytes + (1LL << 20) - 1) >> 20; }

class PageBudget {
public:
    using Clock = std::function<std::chrono::nanoseconds()>;
    // The processor time of the calling thread.
    static std::chrono::nanoseconds ThreadCpuTime();

    // The time of a page: kPageCpuTime, or a hundred times that under valgrind, whose tools run a
    // program some fifty times slower (so that its profiles show pages read as they are read).
    static std::chrono::nanoseconds DefaultTime();
    // The time of a page from the user's preference: `seconds` for each kPagePixels (kPageCpuTime
    // when fewer or not given (negative); under the instrumented builds and valgrind as many times
    // more as DefaultTime), kNoPageTimeLimit for 0.
    static std::chrono::nanoseconds TimeOfPreference(long long seconds);

    explicit PageBudget(Clock clock = ThreadCpuTime, std::chrono::nanoseconds time = DefaultTime(),
                        long long bytes = kPageBytes);

    // A new page: nothing of the budget is spent, and its time is the budget's own.
    void Start();

    // The time of a page of kPagePixels or fewer from now on, the page under way's too
    // (kNoPageTimeLimit: no limit).
    void SetTime(std::chrono::nanoseconds time);
    std::chrono::nanoseconds BaseTime() const { return baseTime_; }

    // The page holds `pixels` (as declared for decoding, or read): from now until Start its time
    // is at least the budget's time for each kPagePixels of them, and its memory the budget's
    // bytes for each kPageBytesPixels of them (within MachineBytes).
    void AllowPixels(long long pixels);
    // The most memory a page may be given: half the machine's or its control group's, whichever
    // is less (never less than kPageBytes).
    static long long MachineBytes();
    // The memory of a page of `pixels` from a budget of `bytes` (for kPageBytesPixels or fewer)
    // on a machine that gives a page at most `machineBytes`.
    static long long BytesOfPixels(long long bytes, long long pixels, long long machineBytes = MachineBytes());

    // Work on the page: its processor time counts against the budget from construction to
    // destruction. Work may nest inside work (only the outermost counts).
    class Work {
    public:
        explicit Work(PageBudget& budget);
        ~Work();
        Work(const Work&) = delete;
        Work& operator=(const Work&) = delete;

    private:
        PageBudget& budget_;
    };

    // Work done on the page elsewhere (by a process that did a step of it): its processor time
    // counts as spent.
    void Charge(std::chrono::nanoseconds time) { spent_ += time; }

    // The processor time spent on the page so far.
    std::chrono::nanoseconds Spent() const;
    std::chrono::nanoseconds Time() const { return time_; }
    bool TimeSpent() const { return time_ != kNoPageTimeLimit && Spent() >= time_; }
    // Raises "Page takes too long: <work> not done within the page's 30000 ms of processor time:
    // <what>" once the time is spent.
    void Check(const char* work, std::string_view what = {}) const {
        if (TimeSpent()) RaiseTimeSpent(work, what);
    }
    [[noreturn]] void RaiseTimeSpent(const char* work, std::string_view what) const;

    // The memory the page may take.
    long long Bytes() const { return bytes_; }
    long long BaseBytes() const { return baseBytes_; }
    // Raises "Page too large to decode: W x H pixels would need N MB, more than 500 MB: <what>"
    // when decoding a page of width x height would take more than Bytes() (its raster and the
    // decoder's own images together).
    void CheckDecodeBytes(long long width, long long height, long long bytes, std::string_view what) const;
    // The same at `bytesPerPixel` bytes for each pixel over all the images the decoder makes.
    void CheckDecodeMemory(long long width, long long height, int bytesPerPixel, std::string_view what) const;

private:
    Clock clock_;
    std::chrono::nanoseconds baseTime_;  // for a page of kPagePixels or fewer
    std::chrono::nanoseconds time_;
    long long baseBytes_;  // for a page of kPageBytesPixels or fewer
    long long bytes_;
    std::chrono::nanoseconds spent_{0};    // by work that has ended
    std::chrono::nanoseconds workStart_{0};  // clock reading when the outermost work began
    int depth_ = 0;                          // work under way, nested
};

}  // namespace sv::vx
