// The vertex buffer's reset (Buf_Clear, a ReDim of both arrays to the capacity) at a capacity of
// 1,000,000 entries (16 MB), after 0, 1,000, 100,000 and every entry of it were used: the reset should
// cost in proportion to what was used. The references: zeroing the whole buffer, and a fresh zeroed
// allocation of both arrays in place of the old ones (what each reset cost before: the C library
// zeroes the whole block it hands back). Goal: the reset after 1,000 entries at most 1/100 of either.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>

#include "core/names.h"
#include "core/velmm1.h"

namespace {

constexpr int32_t kCapacity = 1000000;

void BM_BufClearAfterUse(benchmark::State& state) {
    VELMM1 m1;
    m1.VertexCapacity = kCapacity;
    core::Buf_Clear(m1);
    const auto used = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        for (int32_t i = 0; i < used; ++i) core::Buf_Put(m1, i, -i);
        // The reset alone is timed (pausing the timer costs more than a small reset).
        const auto start = std::chrono::steady_clock::now();
        core::Buf_Clear(m1);
        benchmark::DoNotOptimize(m1.VertexCount);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(BM_BufClearAfterUse)
    ->Arg(0)
    ->Arg(1000)
    ->Arg(100000)
    ->Arg(kCapacity)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// The reference: both arrays zeroed whole.
void BM_ZeroWholeBuffer(benchmark::State& state) {
    VELMM1 m1;
    m1.VertexCapacity = kCapacity;
    core::Buf_Clear(m1);
    for (auto _ : state) {
        std::fill_n(m1.VertexX.data(), m1.VertexX.size(), 0.0);
        std::fill_n(m1.VertexY.data(), m1.VertexY.size(), 0.0);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ZeroWholeBuffer)->Unit(benchmark::kMicrosecond);

// The reference: both arrays allocated anew, zeroed, in place of the old ones.
void BM_FreshZeroedBuffer(benchmark::State& state) {
    const auto n = static_cast<size_t>(kCapacity) + 1;
    void* x = std::calloc(n, sizeof(double));
    void* y = std::calloc(n, sizeof(double));
    for (auto _ : state) {
        void* fx = std::calloc(n, sizeof(double));
        void* fy = std::calloc(n, sizeof(double));
        std::free(x);
        std::free(y);
        x = fx;
        y = fy;
        benchmark::DoNotOptimize(x);
        benchmark::DoNotOptimize(y);
    }
    std::free(x);
    std::free(y);
}
BENCHMARK(BM_FreshZeroedBuffer)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
