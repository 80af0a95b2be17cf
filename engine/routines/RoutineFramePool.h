#pragma once
// Coroutine frames for routines come from here. g++ 12 never elides a routine's frame allocation,
// and a busy level starts thousands of short routines a second (muzzle flashes, footstep delays,
// reload timers), so frames are kept on free lists per size class and reused: once the pool is
// warm a start costs one pop from a list and no trip to the heap.
//
// Frames are created and destroyed on the game thread only; the pool takes no locks. Memory is
// never handed back to the heap: a level's peak of routines is a good guess for the next one.
#include <cstddef>
#include <cstdint>

namespace rm {

class RoutineFramePool {
public:
    static constexpr std::size_t kGranularity = 32;  // size classes are multiples of this
    static constexpr std::size_t kLargest = 2048;    // bigger frames go straight to the heap

    struct Stats {
        uint64_t heapAllocations = 0;  // chunks for the free lists, plus frames above kLargest
        uint64_t allocations = 0;      // frames handed out
        uint64_t releases = 0;         // frames given back
    };

    static void* allocate(std::size_t size);
    static void release(void* frame, std::size_t size) noexcept;
    static Stats stats();
};

}  // namespace rm
