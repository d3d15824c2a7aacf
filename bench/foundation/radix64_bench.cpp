// Radix64 coding and MD5 over 1 MB of bytes of every value.
#include <benchmark/benchmark.h>

#include <string>

#include "foundation/UtilMd5.h"
#include "foundation/UtilRadix64.h"

namespace {

// Times three operations over one fixed pseudo-random megabyte, built before the timed loop so
// that only the coding or hashing is measured. The seed is constant, so each run works on the same
// bytes.
std::string MakeMegabyte() {
    std::string data(1 << 20, '\0');
    unsigned x = 12345;
    for (char& c : data) {
        // Unsigned arithmetic wraps, and the top byte is kept because the low bits of such a
        // generator repeat quickly; the first byte is 211.
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 24);
    }
    return data;
}

void BM_Radix64Encode1MB(benchmark::State& state) {
    const std::string data = MakeMegabyte();
    for (auto _ : state) benchmark::DoNotOptimize(sv::Radix64Encode(data));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(data.size()));
}
BENCHMARK(BM_Radix64Encode1MB)->Unit(benchmark::kMillisecond);

void BM_Radix64Decode1MB(benchmark::State& state) {
    const std::string coded = sv::Radix64Encode(MakeMegabyte());
    for (auto _ : state) benchmark::DoNotOptimize(sv::Radix64Decode(coded));
    // Throughput counts the coded text read, not the bytes decoded, unlike the encoding benchmark,
    // which counts raw bytes.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(coded.size()));
}
BENCHMARK(BM_Radix64Decode1MB)->Unit(benchmark::kMillisecond);

void BM_Md5Of1MB(benchmark::State& state) {
    const std::string data = MakeMegabyte();
    for (auto _ : state) benchmark::DoNotOptimize(sv::Md5OfString(data));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(data.size()));
}
BENCHMARK(BM_Md5Of1MB)->Unit(benchmark::kMillisecond);

}  // namespace
