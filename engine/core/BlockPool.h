#pragma once
// Blocks of memory kept on free lists per size class and reused: once a pool is warm, taking a
// block costs one pop from a list and no trip to the heap. Routine frames (g++ 12 never elides a
// coroutine's frame allocation) and components (every spawn makes some) come from pools of their
// own.
//
// Blocks are taken and given back on the game thread only; a pool takes no locks. Memory is never
// handed back to the heap: a level's peak is a good guess for the next one. A pool is constant-
// initialised and trivially destructible, so blocks of static objects may be given back after
// every destructor of the pool's file would have run.
#include <cstddef>
#include <cstdint>

namespace rm {

class BlockPool {
public:
    static constexpr std::size_t kGranularity = 32;  // size classes are multiples of this
    static constexpr std::size_t kLargest = 2048;    // bigger blocks go straight to the heap

    struct Stats {
        uint64_t heapAllocations = 0;  // chunks for the free lists, plus blocks above kLargest
        uint64_t allocations = 0;      // blocks handed out
        uint64_t releases = 0;         // blocks given back
    };

    constexpr BlockPool() = default;
    void* allocate(std::size_t size);
    void release(void* block, std::size_t size) noexcept;
    Stats stats() const { return stats_; }

private:
    struct FreeBlock {
        FreeBlock* next;
    };
    static constexpr std::size_t kClasses = kLargest / kGranularity;
    void refill(std::size_t cls);

    FreeBlock* free_[kClasses] = {};
    void* chunks_ = nullptr;
    Stats stats_{};
};

}  // namespace rm
