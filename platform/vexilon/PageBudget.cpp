/*
 * Keeps the account of one page's processor time and memory, and raises an error when either limit
 * is passed. Start resets the account, AllowPixels raises both limits for a larger page, and Work
 * objects add what the clock advanced between their construction and destruction. Nothing
 * interrupts a page: time is tested when the working code asks, and memory is compared from the
 * figures a caller passes in, not measured.
 */
#include "platform/vexilon/PageBudget.h"

#include "platform/vexilon/CheckedNumber.h"
#include "platform/vexilon/VxError.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <fstream>
#include <string>

#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#define SV_RUNNING_ON_VALGRIND (RUNNING_ON_VALGRIND != 0)
#else
#define SV_RUNNING_ON_VALGRIND false
#endif

namespace sv::vx {

namespace {

// How many times more time a page has than on the release build run alone: under valgrind's
// tools, which run a program some fifty times slower, a hundred (so that its profiles show pages
// read as they are read).
int Slowdown() {
    static const bool valgrind = SV_RUNNING_ON_VALGRIND;
    return valgrind ? 100 : 1;
}

// The first number of a file of the system's (a control group's memory limit: "max" reads as none).
long long NumberInFile(const char* path) {
    std::ifstream in(path);
    long long n = -1;
    // A missing file and text such as "max" both fail to parse and give -1.
    return in >> n ? n : -1;
}

// The machine's memory in bytes, from /proc/meminfo ("MemTotal: 16326224 kB"); -1 when unknown.
long long MachineMemory() {
    std::ifstream in("/proc/meminfo");
    std::string key, unit;
    long long kb = 0;
    // The upper bound on kb keeps the multiplication by 1024 from overflowing.
    while (in >> key >> kb >> unit)
        if (key == "MemTotal:") return kb > 0 && kb < (1LL << 50) ? kb * 1024 : -1;
    return -1;
}

}  // namespace

long long PageBudget::MachineBytes() {
    static const long long bytes = [] {
        long long memory = MachineMemory();
        // The smallest known figure wins: 16 GB of memory under a 4 GB group limit gives 4 GB, so
        // 2 GB for a page.
        for (const char* limit : {"/sys/fs/cgroup/memory.max", "/sys/fs/cgroup/memory/memory.limit_in_bytes"}) {
            const long long n = NumberInFile(limit);
            if (n > 0 && (memory < 0 || n < memory)) memory = n;
        }
        return memory > 0 ? std::max(memory / 2, kPageBytes) : kPageBytes * 4;
    }();
    return bytes;
}

long long PageBudget::BytesOfPixels(long long bytes, long long pixels, long long machineBytes) {
    const double pages = static_cast<double>(std::clamp(pixels, 0LL, kMaxPagePixels)) / kPageBytesPixels;
    if (pages <= 1) return bytes;
    // For 500 MB and 70,000,000 pixels, pages is 1.75 and wanted 875 MB; machineBytes may lower
    // that, but never below bytes.
    const long long wanted = RoundedTo<long long>(static_cast<double>(bytes) * pages);
    return std::max(bytes, std::min(wanted, machineBytes));
}

std::chrono::nanoseconds PageBudget::DefaultTime() { return std::chrono::nanoseconds(kPageCpuTime) * Slowdown(); }

std::chrono::nanoseconds PageBudget::TimeOfPreference(long long seconds) {
    if (seconds == 0) return kNoPageTimeLimit;
    const auto asked = std::chrono::seconds(std::min(seconds, 1'000'000'000LL)) * kInstrumentedSlowdown * Slowdown();
    // On a plain build 60 gives 60 s, while 10 or a negative number gives the default 30 s.
    return std::max<std::chrono::nanoseconds>(asked, DefaultTime());
}

std::chrono::nanoseconds PageBudget::ThreadCpuTime() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

PageBudget::PageBudget(Clock clock, std::chrono::nanoseconds time, long long bytes)
    : clock_(std::move(clock)), baseTime_(time), time_(time), baseBytes_(bytes), bytes_(bytes) {}

void PageBudget::Start() {
    spent_ = std::chrono::nanoseconds(0);
    time_ = baseTime_;
    bytes_ = baseBytes_;
    // A Start inside running work moves the starting point, so that time already used is not
    // charged to the new page.
    if (depth_ > 0) workStart_ = clock_();
}

void PageBudget::SetTime(std::chrono::nanoseconds time) { baseTime_ = time_ = time; }

void PageBudget::AllowPixels(long long pixels) {
    // Working from the base and keeping the larger value means repeated calls neither compound nor
    // shrink the limit.
    bytes_ = std::max(bytes_, BytesOfPixels(baseBytes_, pixels));
    // No page holds more pixels than the largest the component decodes.
    const double pages = static_cast<double>(std::clamp(pixels, 0LL, kMaxPagePixels)) / kPagePixels;
    if (pages <= 1 || baseTime_ == kNoPageTimeLimit) return;
    // 25,000,000 pixels give 2.5 times the base time: 75 s for 30 s.
    const double time = static_cast<double>(baseTime_.count()) * pages;
    time_ = std::max(time_, std::chrono::nanoseconds(RoundedTo<long long>(time)));
}

PageBudget::Work::Work(PageBudget& budget) : budget_(budget) {
    if (budget_.depth_++ == 0) budget_.workStart_ = budget_.clock_();
}

PageBudget::Work::~Work() {
    // Only the outermost Work adds its time, so nested work is not counted twice; the budget must
    // outlive it.
    if (--budget_.depth_ == 0) budget_.spent_ += budget_.clock_() - budget_.workStart_;
}

std::chrono::nanoseconds PageBudget::Spent() const {
    // Includes the work still running, so a check in the middle of a long step sees its time.
    return depth_ > 0 ? spent_ + (clock_() - workStart_) : spent_;
}

void PageBudget::RaiseTimeSpent(const char* work, std::string_view what) const {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(time_).count();
    std::string text = std::string("Page takes too long: ") + work + " not done within the page's " +
                       std::to_string(ms) + " ms of processor time";
    if (!what.empty()) text += ": " + std::string(what);
    RaiseVxError(text);
}

void PageBudget::CheckDecodeBytes(long long width, long long height, long long bytes, std::string_view what) const {
    if (bytes <= bytes_) return;
    RaiseVxError("Page too large to decode: " + std::to_string(width) + " x " + std::to_string(height) +
                 " pixels would need " + std::to_string(MegabytesNeeded(bytes)) + " MB, more than " +
                 std::to_string(bytes_ >> 20) + " MB: " + std::string(what));
}

void PageBudget::CheckDecodeMemory(long long width, long long height, int bytesPerPixel, std::string_view what) const {
    const long long pixels = width > 0 && height > 0 ? width * height : 0;
    // Dividing the limit compares without multiplying first: 500 MB at 4 bytes allows 131,072,000
    // pixels. A width or height of zero or less counts as no pixels and passes.
    if (pixels > bytes_ / bytesPerPixel) CheckDecodeBytes(width, height, pixels * bytesPerPixel, what);
}

}  // namespace sv::vx
