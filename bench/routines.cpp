// What a timed routine costs the frame loop: a whole short routine (start, one frame's wait, the
// resume, the end), a bare resume of a routine that waits every frame against the virtual
// per-frame call it replaces, and a child that finishes without waiting. Heap allocations are
// counted by replacing the global operator new here; the figure to watch is heap_allocs/start.
#include "engine/routines/RoutineFramePool.h"
#include "engine/routines/RoutineScheduler.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace {
uint64_t g_heapAllocations = 0;
}

// Out of line, so g++ does not inline the free() into callers and then see new paired with free.
[[gnu::noinline]] void* operator new(std::size_t size) {
    ++g_heapAllocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using rm::Routine;
using rm::RoutineOwner;
using rm::RoutineScheduler;

Routine oneFrame(int* work) {
    co_await rm::waitFrame();
    ++*work;
}

Routine everyFrame(int* work) {
    for (;;) {
        co_await rm::waitFrame();
        ++*work;
    }
}

Routine quickChild(int* work) {
    ++*work;
    co_return;
}

Routine childLoop(int* work, const bool* stop) {
    while (!*stop) {
        co_await quickChild(work);
        co_await rm::waitFrame();
    }
}

constexpr int kBatch = 256;

void BM_StartWaitResumeEnd(benchmark::State& state) {
    RoutineScheduler scheduler;
    RoutineOwner owner;
    int work = 0;
    for (int warm = 0; warm < 4; ++warm) {
        for (int i = 0; i < kBatch; ++i) (void)scheduler.start(oneFrame(&work), owner);
        scheduler.resumeFrame();
    }
    const uint64_t heapBefore = g_heapAllocations;
    const uint64_t poolHeapBefore = rm::RoutineFramePool::stats().heapAllocations;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) (void)scheduler.start(oneFrame(&work), owner);
        scheduler.resumeFrame();
    }
    benchmark::DoNotOptimize(work);
    const double starts = static_cast<double>(state.iterations()) * kBatch;
    state.counters["routine"] = benchmark::Counter(starts, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["heap_allocs/start"] = static_cast<double>(g_heapAllocations - heapBefore) / starts;
    state.counters["pool_chunks/start"] =
        static_cast<double>(rm::RoutineFramePool::stats().heapAllocations - poolHeapBefore) / starts;
}
BENCHMARK(BM_StartWaitResumeEnd);

void BM_Resume(benchmark::State& state) {
    const int routines = static_cast<int>(state.range(0));
    RoutineScheduler scheduler;
    RoutineOwner owner;
    int work = 0;
    for (int i = 0; i < routines; ++i) (void)scheduler.start(everyFrame(&work), owner);
    scheduler.resumeFrame();
    const uint64_t heapBefore = g_heapAllocations;
    for (auto _ : state) scheduler.resumeFrame();
    benchmark::DoNotOptimize(work);
    const double resumes = static_cast<double>(state.iterations()) * routines;
    state.counters["resume"] = benchmark::Counter(resumes, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["heap_allocs/resume"] = static_cast<double>(g_heapAllocations - heapBefore) / resumes;
    scheduler.killAll(owner);
}
BENCHMARK(BM_Resume)->Arg(1000);

// What a routine that waits every frame replaces: a component's virtual per-frame entry.
struct Behaviour {
    virtual ~Behaviour() = default;
    virtual void update() = 0;
};
struct Counter final : Behaviour {
    int* work;
    explicit Counter(int* w) : work(w) {}
    void update() override { ++*work; }
};

void BM_VirtualUpdate(benchmark::State& state) {
    const int objects = static_cast<int>(state.range(0));
    int work = 0;
    std::vector<std::unique_ptr<Behaviour>> behaviours;
    for (int i = 0; i < objects; ++i) behaviours.push_back(std::make_unique<Counter>(&work));
    for (auto _ : state) {
        for (auto& b : behaviours) b->update();
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(work);
    state.counters["call"] = benchmark::Counter(static_cast<double>(state.iterations()) * objects,
                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_VirtualUpdate)->Arg(1000);

// A `co_await Child()` that finishes at once, plus the parent's one-frame wait around it.
void BM_SyncChildPerFrame(benchmark::State& state) {
    const int routines = static_cast<int>(state.range(0));
    RoutineScheduler scheduler;
    RoutineOwner owner;
    int work = 0;
    bool stop = false;
    for (int i = 0; i < routines; ++i) (void)scheduler.start(childLoop(&work, &stop), owner);
    for (int warm = 0; warm < 4; ++warm) scheduler.resumeFrame();
    const uint64_t heapBefore = g_heapAllocations;
    for (auto _ : state) scheduler.resumeFrame();
    benchmark::DoNotOptimize(work);
    const double children = static_cast<double>(state.iterations()) * routines;
    state.counters["child+resume"] =
        benchmark::Counter(children, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["heap_allocs/child"] = static_cast<double>(g_heapAllocations - heapBefore) / children;
    stop = true;
    scheduler.killAll(owner);
}
BENCHMARK(BM_SyncChildPerFrame)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
