// CVarMemoryPoolCtrl against malloc/free: Alloc+Free pairs of 16 to 4096 bytes, on one thread and
// on eight threads sharing one pool (as the engines share the application's pool). After the
// benchmarks it prints the ratio pool time / malloc time for each thread count.

#include "foundation/VarMemoryPoolCtrl.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace {

// The request sizes, spread over 16..4096 bytes; the same sequence for both allocators.
constexpr size_t kSizeCount = 1024;

std::array<unsigned, kSizeCount> MakeSizes() {
    std::array<unsigned, kSizeCount> sizes{};
    uint32_t state = 2463534242u; // xorshift: a fixed, repeatable spread
    for (auto& size : sizes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        size = 16 + state % (4096 - 16 + 1);
    }
    return sizes;
}

const std::array<unsigned, kSizeCount> kSizes = MakeSizes();

// Blocks held at once by one thread: a small working set, as a package's buffers are.
constexpr size_t kHeld = 8;

CVarMemoryPoolCtrl* g_Pool = nullptr;

void BM_VarMemoryPool(benchmark::State& state) {
    std::array<void*, kHeld> held{};
    std::array<unsigned, kHeld> heldSizes{};
    size_t next = static_cast<size_t>(state.thread_index()) * 131;
    for (auto _ : state) {
        size_t slot = next % kHeld;
        if (held[slot] != nullptr) {
            g_Pool->Free(held[slot], heldSizes[slot]);
        }
        unsigned size = kSizes[next % kSizeCount];
        void* block = g_Pool->Alloc(size);
        benchmark::DoNotOptimize(block);
        static_cast<char*>(block)[0] = 1;
        held[slot] = block;
        heldSizes[slot] = size;
        ++next;
    }
    for (size_t i = 0; i < kHeld; ++i) {
        g_Pool->Free(held[i], heldSizes[i]);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_Malloc(benchmark::State& state) {
    std::array<void*, kHeld> held{};
    size_t next = static_cast<size_t>(state.thread_index()) * 131;
    for (auto _ : state) {
        size_t slot = next % kHeld;
        std::free(held[slot]);
        void* block = std::malloc(kSizes[next % kSizeCount]);
        benchmark::DoNotOptimize(block);
        static_cast<char*>(block)[0] = 1;
        held[slot] = block;
        ++next;
    }
    for (void* block : held) {
        std::free(block);
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_VarMemoryPool)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_Malloc)->Threads(1)->Threads(8)->UseRealTime();

// Keeps the time per Alloc+Free pair of each run, by benchmark and thread count.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations == 0) {
                continue;
            }
            // Real time of the whole run divided by the pairs all threads did together.
            double perPair = run.real_accumulated_time / static_cast<double>(run.iterations) * 1e9;
            std::string name = run.run_name.function_name;
            m_Times[name][run.threads] = perPair;
        }
    }

    void PrintRatios() const {
        auto pool = m_Times.find("BM_VarMemoryPool");
        auto heap = m_Times.find("BM_Malloc");
        if (pool == m_Times.end() || heap == m_Times.end()) {
            return;
        }
        std::printf("\nAlloc+Free of 16..4096 bytes, ns per pair over all threads (wall clock):\n");
        for (const auto& [threads, poolTime] : pool->second) {
            auto it = heap->second.find(threads);
            if (it == heap->second.end() || it->second <= 0) {
                continue;
            }
            std::printf("  %d thread(s): pool %.1f ns, malloc %.1f ns, ratio pool/malloc %.2f\n", threads,
                        poolTime, it->second, poolTime / it->second);
        }
    }

private:
    std::map<std::string, std::map<int, double>> m_Times;
};

} // namespace

int main(int argc, char** argv) {
    CVarMemoryPoolCtrl pool;
    // The application's pool: unit 128, 16 blocks per chunk, 512 classes, 30 % growth.
    if (!pool.Init(128, 16, 512, 30.0f)) {
        std::fprintf(stderr, "The memory pool could not be initialised.\n");
        return 1;
    }
    g_Pool = &pool;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    g_Pool = nullptr;
    pool.Uninit();
    return 0;
}
