#pragma once
// Coroutine frames for routines come from here. g++ 12 never elides a routine's frame allocation,
// and a busy level starts thousands of short routines a second (muzzle flashes, footstep delays,
// reload timers), so frames are kept in a pool of blocks (engine/core/BlockPool.h) and reused: once
// the pool is warm a start costs one pop from a list and no trip to the heap.
#include "engine/core/BlockPool.h"

#include <cstddef>

namespace rm {

class RoutineFramePool {
public:
    static constexpr std::size_t kGranularity = BlockPool::kGranularity;
    static constexpr std::size_t kLargest = BlockPool::kLargest;
    using Stats = BlockPool::Stats;

    static void* allocate(std::size_t size);
    static void release(void* frame, std::size_t size) noexcept;
    static Stats stats();
};

}  // namespace rm
