#include "engine/routines/RoutineFramePool.h"

#include "engine/routines/RoutineScheduler.h"

#include "support/HeapCounter.h"

#include <gtest/gtest.h>

#include <cstring>

namespace rm::test {
namespace {

Routine leaf(int* work) {
    co_await waitFrame();
    ++*work;
}

Routine small(int* work) {
    co_await waitFrame();
    ++*work;
}

// A frame in another size class: the buffer lives across a wait, so it is part of the frame.
Routine midSized(int* work) {
    char buffer[1200];
    std::memset(buffer, *work & 0x7f, sizeof buffer);
    co_await waitSeconds(0.05f);
    co_await leaf(work);
    co_await waitUntil([work] { return *work >= 0; });
    *work += buffer[*work % sizeof buffer] >= 0;
}

Routine waitsOn(RoutineRef other, int* work) {
    co_await other;
    ++*work;
}

Routine large(int* work) {
    char buffer[3 * RoutineFramePool::kLargest];
    std::memset(buffer, 1, sizeof buffer);
    co_await waitFrame();
    *work += buffer[*work % sizeof buffer];
}

struct Waves {
    RoutineScheduler scheduler;
    RoutineOwner owner;
    int work = 0;
    double time = 0;

    void startWave(int n) {
        for (int i = 0; i < n; ++i) {
            RoutineRef r = scheduler.start(i % 2 ? midSized(&work) : small(&work), owner);
            (void)scheduler.start(waitsOn(r, &work), owner);
        }
    }
    void runOut() {
        while (scheduler.liveCount() > 0) {
            scheduler.beginFrame(time += 1.0 / 60.0);
            scheduler.resumeFrame();
        }
    }
};

TEST(RoutineFramePool, OnceWarmAStartCostsAtMostOneHeapAllocationAndAResumeNone) {
    constexpr int kWave = 64;  // each starts two routines; half of them enter a child
    Waves run;
    run.startWave(kWave);  // warms the free lists and the scheduler's own tables
    run.runOut();

    const RoutineFramePool::Stats poolBefore = RoutineFramePool::stats();
    const uint64_t heapBefore = heapAllocations();
    run.startWave(kWave);
    const uint64_t heapAfterStarts = heapAllocations();
    run.runOut();
    const uint64_t heapAfterResumes = heapAllocations();
    const RoutineFramePool::Stats poolAfter = RoutineFramePool::stats();

    EXPECT_LE(heapAfterStarts - heapBefore, 2u * kWave);
    EXPECT_EQ(heapAfterResumes - heapAfterStarts, 0u);
    EXPECT_EQ(poolAfter.heapAllocations, poolBefore.heapAllocations);  // every frame was reused
    EXPECT_EQ(poolAfter.allocations - poolBefore.allocations, 2u * kWave + kWave / 2);
    EXPECT_EQ(poolAfter.releases - poolAfter.allocations, poolBefore.releases - poolBefore.allocations);
    EXPECT_EQ(run.work, 2 * (2 * kWave + kWave / 2));
}

// Frames above the largest size class skip the free lists: still one heap allocation per start.
TEST(RoutineFramePool, AFrameTooLargeForThePoolIsOneHeapAllocation) {
    Waves run;
    for (int warm = 0; warm < 2; ++warm) {  // both of the scheduler's frame lists get used
        (void)run.scheduler.start(large(&run.work), run.owner);
        run.runOut();
    }
    const RoutineFramePool::Stats poolBefore = RoutineFramePool::stats();
    const uint64_t heapBefore = heapAllocations();
    (void)run.scheduler.start(large(&run.work), run.owner);
    run.runOut();
    EXPECT_EQ(heapAllocations() - heapBefore, 1u);
    EXPECT_EQ(RoutineFramePool::stats().releases - poolBefore.releases, 1u);
    EXPECT_EQ(run.work, 3);
}

}  // namespace
}  // namespace rm::test
