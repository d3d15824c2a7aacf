#include "foundation/CHighPerfTimer.h"

#include <chrono>
#include <utility>

namespace sv {

namespace {

constexpr std::int64_t kFrequency = 1'000'000'000;  // steady_clock is read in nanoseconds
constexpr int kOverheadSamples = 1000;

std::int64_t ReadSteadyClock() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// sum / count rounded to the nearest whole number, a half to the even neighbour.
std::int64_t RoundHalfEven(std::int64_t sum, std::int64_t count) {
    std::int64_t q = sum / count;
    const std::int64_t r2 = (sum % count) * 2;
    if (r2 > count || (r2 == count && (q % 2) != 0)) ++q;
    return q;
}

// Mean cost of two back-to-back counter reads. It is a property of the machine, so it is
// measured once per process: timers are made per page and per file, and must stay cheap.
std::int64_t MeasuredOverhead() {
    static const std::int64_t overhead = [] {
        std::int64_t sum = 0;
        for (int i = 0; i < kOverheadSamples; ++i) {
            const std::int64_t a = ReadSteadyClock();
            const std::int64_t b = ReadSteadyClock();
            sum += b - a;
        }
        return RoundHalfEven(sum, kOverheadSamples);
    }();
    return overhead;
}

}  // namespace

CHighPerfTimer::CHighPerfTimer() : frequency_(kFrequency), overhead_(MeasuredOverhead()) { StartTimer(); }

CHighPerfTimer::CHighPerfTimer(Counter counter, std::int64_t overhead)
    : counter_(std::move(counter)), frequency_(kFrequency), overhead_(overhead) {
    StartTimer();
}

std::int64_t CHighPerfTimer::ReadCounter() const { return counter_ ? counter_() : ReadSteadyClock(); }

bool CHighPerfTimer::Supported() const { return std::chrono::steady_clock::is_steady; }

void CHighPerfTimer::StartTimer() {
    m_Start = ReadCounter();
    lastInterval_ = m_Start;
    stop_ = 0;
    intervals_ = 0;
}

void CHighPerfTimer::StopTimer() { stop_ = ReadCounter(); }

double CHighPerfTimer::Span(std::int64_t later, std::int64_t earlier, std::int32_t ReturnAccuracy) const {
    // Scale before dividing: ticks times the accuracy is exact in a double for any span a timer
    // sees, so a whole number of ticks at the counter's own accuracy stays a whole number.
    return static_cast<double>(later - earlier - overhead_) * ReturnAccuracy / static_cast<double>(frequency_);
}

double CHighPerfTimer::TimeElapsed(std::int32_t ReturnAccuracy) {
    if (m_Start == 0) return 0;
    if (stop_ == 0) StopTimer();
    return Span(stop_, m_Start, ReturnAccuracy);
}

double CHighPerfTimer::TimeElapsedCont(std::int32_t ReturnAccuracy) const {
    if (m_Start == 0) return 0;
    return Span(ReadCounter(), m_Start, ReturnAccuracy);
}

double CHighPerfTimer::TimeInterval(std::int32_t ReturnAccuracy) {
    if (lastInterval_ == 0) return 0;
    stop_ = ReadCounter();
    const double span = Span(stop_, lastInterval_, ReturnAccuracy);
    lastInterval_ = ReadCounter();
    ++intervals_;
    return span;
}

double CHighPerfTimer::TimeDifStart(const CHighPerfTimer& oStart, std::int32_t ReturnAccuracy) const {
    if (m_Start == 0) return 0;
    return Span(m_Start, oStart.m_Start, ReturnAccuracy);
}

double CHighPerfTimer::TimeIntervalAverage(std::int32_t ReturnAccuracy) {
    if (m_Start == 0 || intervals_ == 0) return 0;
    StopTimer();
    return TimeElapsed(ReturnAccuracy) / intervals_;
}

}  // namespace sv
